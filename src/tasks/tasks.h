#pragma once
// Independent pieces of work run side by side on the processors the process may use, by
// one pool of threads that the run starts once and every parallel step shares.

#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

namespace korvane {

// The most threads runTasks ever uses: the processors the process may run on.
size_t taskThreadCount();

// Calls task(0) to task(count - 1), each exactly once, on up to `maxThreads` threads (the
// calling one among them); returns when all are done. The tasks must not share what they
// write. With one processor, when no thread can be started, or when called from inside a
// task, they run in turn on the calling thread. When a task throws, the tasks not yet
// started are dropped and the first exception is rethrown.
void runTasks(size_t count, size_t maxThreads, const std::function<void(size_t)>& task);

// One piece of work run beside the caller's own, on a thread of its own; in the caller's
// thread at once when no thread can be started.
class BackgroundTask {
 public:
  BackgroundTask() = default;
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  // Waits for a task still running; what it threw is dropped.
  ~BackgroundTask();

  // Starts `task`; once per object.
  void start(std::function<void()> task);
  // Returns once the task has finished; rethrows what it threw.
  void wait();

 private:
  std::thread thread_;
  std::exception_ptr failed_;
};

}  // namespace korvane
