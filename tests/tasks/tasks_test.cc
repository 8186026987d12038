#include "tasks/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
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

// The threads are the run's: however many steps run, no more threads than processors ever
// serve them, and no step has more of them at once than it allows.
TEST(RunTasksTest, StepsShareThePoolsThreadsWithinTheirLimit) {
  std::mutex mutex;
  std::set<std::thread::id> seen;
  for (size_t step = 0; step < 200; ++step) {
    const size_t limit = 1 + step % 4;
    std::atomic<size_t> running{0};
    std::atomic<size_t> most{0};
    runTasks(8, limit, [&](size_t) {
      const size_t now = ++running;
      for (size_t m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      --running;
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
    EXPECT_LE(most.load(), limit) << "step " << step;
  }
  EXPECT_LE(seen.size(), taskThreadCount());
}

// A step started from inside a task runs on that task's thread instead of waiting for the
// pool's threads, which may all be busy with the step around it.
TEST(RunTasksTest, AStepInsideATaskRunsInTurn) {
  std::atomic<int> inner{0};
  runTasks(16, 16, [&](size_t) {
    const std::thread::id self = std::this_thread::get_id();
    runTasks(4, 4, [&](size_t) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      ++inner;
    });
  });
  EXPECT_EQ(inner.load(), 64);
}

// A step started beside the run's own (by a thread of its own) shares the pool with it:
// both finish, each task once.
TEST(RunTasksTest, StepsOfTwoThreadsRunAtOnce) {
  for (int round = 0; round < 20; ++round) {
    std::vector<std::atomic<int>> mine(64);
    std::vector<std::atomic<int>> beside(64);
    auto slow = [](std::vector<std::atomic<int>>& runs, size_t k) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      ++runs[k];
    };
    std::thread other([&] { runTasks(64, 4, [&](size_t k) { slow(beside, k); }); });
    runTasks(64, 8, [&](size_t k) { slow(mine, k); });
    other.join();
    for (size_t k = 0; k < 64; ++k) {
      ASSERT_EQ(mine[k].load(), 1) << round << " " << k;
      ASSERT_EQ(beside[k].load(), 1) << round << " " << k;
    }
  }
}

}  // namespace
}  // namespace korvane
