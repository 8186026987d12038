#include "binary/pool_buffer.h"

#include <new>

namespace korvane {

bool PoolBuffer::allocate(uint64_t headroom, uint64_t size, uint64_t tailroom) {
  const uint64_t total = headroom + size + tailroom;
  if (total > SIZE_MAX || total < size) return false;
  // Left uninitialised: the pool's bytes are all stored by its builder, and the room is
  // written only by the image's fields.
  std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[total == 0 ? 1 : total]);
  if (!storage) return false;
  storage_ = std::move(storage);
  headroom_ = static_cast<size_t>(headroom);
  size_ = static_cast<size_t>(size);
  tailroom_ = static_cast<size_t>(tailroom);
  return true;
}

}  // namespace korvane
