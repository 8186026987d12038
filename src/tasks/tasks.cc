#include "tasks/tasks.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cpus.h"

namespace korvane {

void runTasks(size_t count, size_t maxThreads, const std::function<void(size_t)>& task) {
  // Each thread takes the next task not yet taken, so a long task does not hold up the
  // short ones behind it.
  std::atomic<size_t> next{0};
  // A task that throws (out of memory, say) ends the work; the first exception reaches
  // the caller once every thread has stopped.
  std::mutex failedMutex;
  std::exception_ptr failed;
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < count;) {
      try {
        task(k);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failedMutex);
        if (!failed) failed = std::current_exception();
        next.store(count);
      }
    }
  };
  // The processors the process may run on: threads beyond them only take turns.
  size_t threads = usableCpuCount();
  if (threads > maxThreads) threads = maxThreads;
  if (threads > count) threads = count;
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads started so far, and this one, share the tasks
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace korvane
