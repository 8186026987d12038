#pragma once
// The binary output's records of names, which every part of it reads: a name with its hash,
// and the tables sized once and filled later.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace korvane {

// A language (header cell) or identifier (first cell of a row) with its hash. The name is a
// view of the sheet's cell, valid while the sheet is held.
struct HashedName {
  std::string_view name;
  uint32_t hash = 0;
  int32_t index = 0;  // sheet column of a language, sheet row of an identifier
};

// Sizes a vector without writing its new elements: the large tables are filled in ranges
// side by side, and touching fresh memory is then also shared out rather than done in one
// pass before.
template <class T>
struct FillLaterAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FillLaterAllocator<U>;
  };
  FillLaterAllocator() = default;
  template <class U>
  FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
  // The tables sized this way are filled whole: a large one is asked for large pages.
  T* allocate(size_t n) {
    T* p = std::allocator<T>::allocate(n);
    adviseLargePages(p, n * sizeof(T));
    return p;
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The bytes of an indexed pool, sized once and then filled in pieces side by side.
using PoolBytes = std::vector<uint8_t, FillLaterAllocator<uint8_t>>;
// The offset pool, likewise: the place of every (identifier, language) text in the message
// pool, entry identifier * languages + language.
using PoolOffsets = std::vector<uint32_t, FillLaterAllocator<uint32_t>>;

// Offsets and the pool's size are stored in 32 bits.
constexpr uint64_t kMaxPoolSize = UINT32_MAX;

}  // namespace korvane
