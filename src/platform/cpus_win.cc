// Windows: the processors of the process's affinity mask (within its processor group).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/cpus.h"

namespace korvane {

size_t usableCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  size_t count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    for (DWORD_PTR bits = process; bits != 0; bits &= bits - 1) ++count;
  }
  if (count != 0) return count;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<size_t>(info.dwNumberOfProcessors) : 1;
}

}  // namespace korvane
