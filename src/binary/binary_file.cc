// The binary message file: the fixed fields, the hash tables, the offset pool and the
// message pool. The file is created only once every field is known to fit, and is written
// through one buffer, so the pool's texts go from the sheet to the file without a copy of
// the whole pool in memory.

#include <cstring>

#include "binary/binary_generator.h"
#include "binary/hash.h"
#include "driver/messages.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// Stores 32-bit little-endian fields in a block of its own, handed to the file when full.
class FieldWriter {
 public:
  explicit FieldWriter(File& out) : out_(out) {}
  ~FieldWriter() { flush(); }

  void u32(uint32_t value) {
    if (used_ == sizeof block_) flush();
    uint8_t* p = block_ + used_;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
    used_ += 4;
  }
  void flush() {
    out_.write(block_, used_);
    used_ = 0;
  }

 private:
  File& out_;
  uint8_t block_[1 << 14];
  size_t used_ = 0;
};

}  // namespace

bool BinaryGenerator::writeBinaryFile(const std::filesystem::path& path) {
  const uint64_t languageCount = languages.size();
  const uint64_t identifierCount = identifiers.size();
  const uint64_t offsetCount = identifierCount * languageCount;
  // Tables that disagree with their counts, or sizes beyond the file's 32-bit fields, would
  // give a file an application misreads; nothing is written for them.
  if (offsetPool.size() != offsetCount || languageCount > UINT32_MAX ||
      identifierCount > UINT32_MAX || 4 * offsetCount > UINT32_MAX ||
      messagePoolSize > kMaxPoolSize || (indexed && messagePool.size() != messagePoolSize)) {
    printError(getMessage(kMsgBufferOverflow));
    return false;
  }

  File file;
  if (!openFile(file, path, "wb")) return false;
  bool complete = true;
  {
    FieldWriter fields(file);
    fields.u32(hashSeed);
    fields.u32(hashName("MessageData", hashSeed));
    fields.u32(0);
    fields.u32(static_cast<uint32_t>(languageCount));
    fields.u32(static_cast<uint32_t>(identifierCount));
    fields.u32(indexed ? 1 : 0);
    for (const HashedName& language : languages) fields.u32(language.hash);
    for (const HashedName& identifier : identifiers) fields.u32(identifier.hash);
    fields.u32(static_cast<uint32_t>(4 * offsetCount));
    for (uint32_t offset : offsetPool) fields.u32(offset);
    fields.u32(static_cast<uint32_t>(messagePoolSize));
    fields.flush();
    complete = writeMessagePool(file);
    fields.u32(hashName("EndOfRecord", hashSeed));
  }
  if (!complete) printError(getMessage(kMsgBufferOverflow));
  if (!file.close() || !complete) {
    // A truncated image is worse than none: an application would load it.
    removeWrittenFile(path);
    return false;
  }
  return true;
}

}  // namespace korvane
