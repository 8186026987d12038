/*
 * Runs 0, 1, 3 and 100 tasks on 1, 2 and 8 threads and checks that each index comes up once,
 * counted atomically since threads share the counters.
 */
#include "driver/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace korvane
