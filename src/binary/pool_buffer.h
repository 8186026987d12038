#pragma once
// The message pool's memory, with room before and after the pool for the binary file's
// other fields, so that the file's image is completed around the pool without copying it.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvane {

class PoolBuffer {
 public:
  // Replaces the buffer with `size` pool bytes (left for the caller to fill) between
  // `headroom` and `tailroom` bytes of room; false, leaving it as it was, when the memory
  // cannot be had.
  bool allocate(uint64_t headroom, uint64_t size, uint64_t tailroom);

  // The pool's bytes.
  uint8_t* data() { return storage_.get() + headroom_; }
  const uint8_t* data() const { return storage_.get() + headroom_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t operator[](size_t index) const { return data()[index]; }

  // The whole buffer: the room before the pool, the pool, the room after it.
  uint8_t* frame() { return storage_.get(); }
  size_t headroom() const { return headroom_; }
  size_t tailroom() const { return tailroom_; }

 private:
  std::unique_ptr<uint8_t[]> storage_;
  size_t headroom_ = 0;
  size_t size_ = 0;
  size_t tailroom_ = 0;
};

}  // namespace korvane
