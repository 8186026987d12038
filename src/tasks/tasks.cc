// The run's thread pool. Threads are started when a step first asks for that many and then
// wait for the next step, so a run pays for each thread once rather than once per step (a
// sheet of many languages would otherwise start threads by the hundred thousand).
//
// A step's caller publishes it, wakes as many waiting threads as it may use, and works on
// the step itself; each thread takes the next task not yet taken, so a long task does not
// hold up the short ones behind it. The caller returns once every thread that joined the
// step has left it, so the step, which lives on the caller's stack, is never read after it
// ends. Steps of different threads (a run's own and one beside it) may be under way at
// once: a waiting thread joins whichever of them still has a seat.

#include "tasks/tasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cpus.h"

namespace korvane {

namespace {

// Set while the thread runs a task: a step started from inside one runs in turn, since the
// pool's threads may all be waiting on the step around it.
thread_local bool insideTask = false;

struct Step {
  const std::function<void(size_t)>* task = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};
  // A task that throws (out of memory, say) ends the step; the first exception reaches
  // the caller once every thread has left.
  std::mutex failedMutex;
  std::exception_ptr failed;
  // Under the pool's lock: threads that may still join, and threads inside.
  size_t seats = 0;
  size_t inside = 0;

  void work() {
    insideTask = true;
    for (size_t k; (k = next.fetch_add(1)) < count;) {
      try {
        (*task)(k);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failedMutex);
        if (!failed) failed = std::current_exception();
        next.store(count);
      }
    }
    insideTask = false;
  }
};

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void run(Step& step, size_t helpers) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (threads_.size() < helpers) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        helpers = threads_.size();  // the threads there are share the tasks
      }
    }
    step.seats = helpers;
    steps_.push_back(&step);
    lock.unlock();
    for (size_t k = 0; k < helpers; ++k) wake_.notify_one();
    step.work();
    lock.lock();
    // No thread joins once the tasks are gone; those inside finish their last task.
    steps_.erase(std::find(steps_.begin(), steps_.end(), &step));
    step.seats = 0;
    left_.wait(lock, [&step] { return step.inside == 0; });
  }

 private:
  // A step that a thread may join, or none.
  Step* stepWithSeat() const {
    for (Step* step : steps_) {
      if (step->seats != 0) return step;
    }
    return nullptr;
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || stepWithSeat() != nullptr; });
      if (stopping_) return;
      Step* step = stepWithSeat();
      --step->seats;
      ++step->inside;
      lock.unlock();
      step->work();
      lock.lock();
      if (--step->inside == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::vector<std::thread> threads_;
  std::vector<Step*> steps_;  // the steps under way
  bool stopping_ = false;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

size_t taskThreadCount() {
  static const size_t count = usableCpuCount();
  return count;
}

void runTasks(size_t count, size_t maxThreads, const std::function<void(size_t)>& task) {
  Step step;
  step.task = &task;
  step.count = count;
  size_t threads = taskThreadCount();
  if (threads > maxThreads) threads = maxThreads;
  if (threads > count) threads = count;
  if (threads <= 1 || insideTask) {
    const bool outer = insideTask;
    step.work();
    insideTask = outer;
  } else {
    pool().run(step, threads - 1);
  }
  if (step.failed) std::rethrow_exception(step.failed);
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
