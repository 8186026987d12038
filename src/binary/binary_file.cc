// The binary message file: the fixed fields, the hash tables, the offset pool and the
// message pool, assembled as one image and written with one write.

#include <cstring>
#include <memory>
#include <new>

#include "binary/binary_generator.h"
#include "binary/hash.h"
#include "driver/messages.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// Stores fields one after the other within a fixed capacity; a field that would not fit is
// left out and marks the image as overflowed, so a table that disagrees with its counts
// can never write past the buffer.
class ImageWriter {
 public:
  ImageWriter(uint8_t* data, uint64_t capacity) : data_(data), capacity_(capacity) {}

  void u32(uint32_t value) {
    if (!room(4)) return;
    uint8_t* p = data_ + pos_;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
    pos_ += 4;
  }
  // A size field: a value beyond 32 bits cannot be stored and overflows the image.
  void size32(uint64_t value) {
    if (value > UINT32_MAX) {
      overflow_ = true;
      return;
    }
    u32(static_cast<uint32_t>(value));
  }
  // Passes over bytes that are already in place.
  void skip(uint64_t size) {
    if (room(size)) pos_ += size;
  }
  void bytes(const uint8_t* source, uint64_t size) {
    if (!room(size)) return;
    if (size != 0) std::memcpy(data_ + pos_, source, static_cast<size_t>(size));
    pos_ += size;
  }

  bool overflowed() const { return overflow_; }
  uint64_t size() const { return pos_; }

 private:
  bool room(uint64_t size) {
    if (pos_ + size <= capacity_) return true;
    overflow_ = true;
    return false;
  }

  uint8_t* data_;
  uint64_t capacity_;
  uint64_t pos_ = 0;
  bool overflow_ = false;
};

}  // namespace

bool BinaryGenerator::writeBinaryFile(const std::filesystem::path& path) {
  const uint64_t languageCount = languages.size();
  const uint64_t identifierCount = identifiers.size();
  const uint64_t poolSize = messagePool.size();
  const uint64_t head = imageHeadSize();

  // The pool builders leave room for the other fields around the pool, so the image is
  // completed in place; a pool laid out for other tables gets an image buffer of its own.
  const bool inPlace = messagePool.headroom() == head && messagePool.tailroom() >= kImageTailSize &&
                       offsetPool.size() == identifierCount * languageCount;
  std::unique_ptr<uint8_t[]> ownImage;
  uint8_t* image = nullptr;
  uint64_t capacity = 0;
  if (inPlace) {
    image = messagePool.frame();
    capacity = head + poolSize + messagePool.tailroom();
  } else {
    capacity =
        poolSize + 512 + 4 * (languageCount + identifierCount + identifierCount * languageCount);
    ownImage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!ownImage) return false;
    image = ownImage.get();
  }

  ImageWriter writer(image, capacity);
  writer.u32(hashSeed);
  writer.u32(hashName("MessageData", hashSeed));
  writer.u32(0);
  writer.size32(languageCount);
  writer.size32(identifierCount);
  writer.u32(indexed ? 1 : 0);
  for (const HashedName& language : languages) writer.u32(language.hash);
  for (const HashedName& identifier : identifiers) writer.u32(identifier.hash);
  writer.size32(4 * identifierCount * languageCount);
  for (uint32_t offset : offsetPool) writer.u32(offset);
  writer.size32(poolSize);
  if (inPlace) {
    writer.skip(poolSize);
  } else {
    writer.bytes(messagePool.data(), poolSize);
  }
  writer.u32(hashName("EndOfRecord", hashSeed));
  if (writer.overflowed() || (inPlace && writer.size() != head + poolSize + kImageTailSize)) {
    printError(getMessage(kMsgBufferOverflow));
    return false;
  }

  // Only now, with the whole image known, is the file created.
  File file;
  if (!openFile(file, path, "wb")) return false;
  file.write(image, static_cast<size_t>(writer.size()));
  if (!file.close()) {
    // A truncated image is worse than none: an application would load it.
    removeWrittenFile(path);
    return false;
  }
  return true;
}

}  // namespace korvane
