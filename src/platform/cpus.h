#pragma once
// How many processors the process may run on.

#include <cstddef>

namespace korvane {

// The processors the process may run on (its affinity mask, which taskset and container
// CPU limits narrow); at least 1.
size_t usableCpuCount();

}  // namespace korvane
