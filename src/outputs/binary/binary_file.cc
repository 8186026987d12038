// The binary message file: the fixed fields, the hash tables, the offset pool and the
// message pool. The file is created only once every field is known to fit, and is written
// through one buffer, so the pool's texts go from the sheet to the file without a copy of
// the whole pool in memory.

#include "outputs/binary/binary_file.h"

#include <new>

#include "console/messages.h"
#include "outputs/binary/hash.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// Appends 32-bit little-endian fields, as many at a time as the file's buffer takes.
void writeU32s(File& out, const uint32_t* values, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The fields are the memory's own bytes, which go out as they stand: the offset pool of a
  // large sheet is tens of megabytes. Writes of a megabyte are copied into the system's
  // cache fastest; larger ones were measured at a third of the speed.
  constexpr size_t kPiece = (size_t{1} << 20) / 4;
  while (count != 0) {
    const size_t n = count < kPiece ? count : kPiece;
    out.write(values, 4 * n);
    values += n;
    count -= n;
  }
#else
  constexpr size_t kBatch = File::writeBufferSize() / 4;
  while (count != 0) {
    const size_t n = count < kBatch ? count : kBatch;
    uint8_t* p = out.room(4 * n);
    for (size_t k = 0; k < n; ++k, p += 4) {
      const uint32_t value = values[k];
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      p[3] = static_cast<uint8_t>(value >> 24);
    }
    out.commit(4 * n);
    values += n;
    count -= n;
  }
#endif
}

// Appends a 32-bit little-endian field to the file's own buffer.
void writeU32(File& out, uint32_t value) { writeU32s(out, &value, 1); }

}  // namespace

bool writeBinaryFile(OutputSet& outputs, const std::filesystem::path& path,
                     const BinaryImage& image, const std::function<void()>& opened) {
  const NameTables& tables = image.tables;
  const PoolOffsets& offsetPool = image.offsets;
  const MessagePool& pool = image.pool;
  const uint32_t hashSeed = tables.hashSeed;
  const uint64_t languageCount = tables.languages.size();
  const uint64_t identifierCount = tables.identifiers.size();
  const uint64_t offsetCount = identifierCount * languageCount;
  // Tables that disagree with their counts, or sizes beyond the file's 32-bit fields, would
  // give a file an application misreads; nothing is written for them.
  if (offsetPool.size() != offsetCount || languageCount > UINT32_MAX ||
      identifierCount > UINT32_MAX || 4 * offsetCount > UINT32_MAX || pool.size > kMaxPoolSize ||
      (pool.indexed && indexedBytes(pool) != pool.size)) {
    printError(getMessage(kMsgBufferOverflow));
    return false;
  }

  File file;
  size_t slot = 0;
  if (!outputs.open(file, path, "wb", kMsgOutputBinaryFailed, pathToUtf8(path), slot)) {
    return false;
  }
  if (opened) opened();
  writeU32(file, hashSeed);
  writeU32(file, hashName("MessageData", hashSeed));
  writeU32(file, 0);
  writeU32(file, static_cast<uint32_t>(languageCount));
  writeU32(file, static_cast<uint32_t>(identifierCount));
  writeU32(file, pool.indexed ? 1 : 0);
  for (const HashedName& language : tables.languages) writeU32(file, language.hash);
  for (const HashedName& identifier : tables.identifiers) writeU32(file, identifier.hash);
  writeU32(file, static_cast<uint32_t>(4 * offsetCount));
  writeU32s(file, offsetPool.data(), offsetPool.size());
  writeU32(file, static_cast<uint32_t>(pool.size));
  bool complete = false;
  bool ranOut = false;
  try {
    complete = writeMessagePool(file, pool, tables);
  } catch (const std::bad_alloc&) {
    // Without memory for its pieces the pool cannot be written whole.
    ranOut = true;
  }
  writeU32(file, hashName("EndOfRecord", hashSeed));
  if (!complete) printError(getMessage(ranOut ? kMsgOutOfMemory : kMsgBufferOverflow));
  // A truncated image is worse than none: an application would load it. The output is
  // dropped with its temporary file.
  return outputs.close(file, slot) && complete;
}

}  // namespace korvane
