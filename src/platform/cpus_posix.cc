// POSIX: the processors of the affinity mask. The count of the machine's processors would
// start threads that only take turns on the few the process is allowed.

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/cpus.h"

namespace korvane {

size_t usableCpuCount() {
#ifdef CPU_ALLOC
  // The mask is sized for the machine's processors, which may exceed CPU_SETSIZE.
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  const int possible = configured > CPU_SETSIZE ? static_cast<int>(configured) : CPU_SETSIZE;
  cpu_set_t* mask = CPU_ALLOC(possible);
  if (mask != nullptr) {
    const size_t bytes = CPU_ALLOC_SIZE(possible);
    CPU_ZERO_S(bytes, mask);
    const int count = sched_getaffinity(0, bytes, mask) == 0 ? CPU_COUNT_S(bytes, mask) : 0;
    CPU_FREE(mask);
    if (count > 0) return static_cast<size_t>(count);
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

}  // namespace korvane
