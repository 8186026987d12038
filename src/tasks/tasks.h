#pragma once
// Independent pieces of work run side by side on the processor's cores.

#include <cstddef>
#include <functional>

namespace korvane {

// Calls task(0) to task(count - 1), each exactly once, on up to `maxThreads` threads (the
// calling one among them); returns when all are done. The tasks must not share what they
// write. With one core, or when no thread can be started, they run in turn. When a task
// throws, the tasks not yet started are dropped and the first exception is rethrown.
void runTasks(size_t count, size_t maxThreads, const std::function<void(size_t)>& task);

}  // namespace korvane
