#include "tasks/tasks.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
  size_t threads = std::thread::hardware_concurrency();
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

BackgroundTask::~BackgroundTask() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundTask::start(std::function<void()> task) {
  auto guarded = [this, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      failed_ = std::current_exception();
    }
  };
  try {
    thread_ = std::thread(guarded);
  } catch (const std::system_error&) {
    guarded();  // no thread to be had: the work is done before the caller's
  }
}

void BackgroundTask::wait() {
  if (thread_.joinable()) thread_.join();
  if (failed_) {
    std::exception_ptr failed = failed_;
    failed_ = nullptr;
    std::rethrow_exception(failed);
  }
}

}  // namespace korvane
