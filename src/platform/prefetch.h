#pragma once
// A hint that memory is about to be read, for loops that visit it out of order.

namespace korvane {

// Asks for the cache line at `address` without waiting for it; never faults.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace korvane
