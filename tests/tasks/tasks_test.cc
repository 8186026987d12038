#include "tasks/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

namespace korvane {
namespace {

TEST(RunTasksTest, EveryTaskRunsExactlyOnce) {
  for (size_t count : {0, 1, 3, 100}) {
    for (size_t threads : {1, 2, 8}) {
      std::vector<std::atomic<int>> runs(count);
      runTasks(count, threads, [&](size_t k) { ++runs[k]; });
      for (size_t k = 0; k < count; ++k) {
        EXPECT_EQ(runs[k].load(), 1) << count << " tasks, " << threads << " threads, task " << k;
      }
    }
  }
}

// A task that throws reaches the caller, on whichever thread it ran, once all have stopped.
TEST(RunTasksTest, ATaskThatThrowsReachesTheCaller) {
  for (size_t threads : {1, 4}) {
    std::atomic<int> finished{0};
    EXPECT_THROW(runTasks(50, threads,
                          [&](size_t k) {
                            if (k == 7) throw std::bad_alloc();
                            ++finished;
                          }),
                 std::bad_alloc)
        << threads;
    EXPECT_LT(finished.load(), 50) << threads;
  }
}

}  // namespace
}  // namespace korvane
