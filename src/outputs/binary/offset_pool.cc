// The offset pool: where every (identifier, language) text lies in the message pool.

#include "outputs/binary/message_pool.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

// Identifiers of a range filled side by side.
constexpr size_t kRangeIdentifiers = size_t{1} << 13;
// Offsets a thread fills at least.
constexpr uint64_t kPerThread = uint64_t{1} << 16;

}  // namespace

PoolOffsets buildOffsetPool(const NameTables& tables) {
  const size_t languageCount = tables.languages.size();
  const size_t identifierCount = tables.identifiers.size();
  const std::vector<TextColumn>& texts = tables.texts;
  // Sized without being written, then filled in the pool's own order, reading every
  // language's column in step, in ranges of identifiers side by side, so that touching its
  // fresh memory is shared out too.
  PoolOffsets pool(identifierCount * languageCount);
  if (languageCount == 0) return pool;
  // A small table is filled on one thread, faster than threads could be woken for it.
  const size_t threads = threadsForWork(uint64_t{identifierCount} * languageCount, kPerThread);
  forEachPiece(identifierCount, kRangeIdentifiers, threads, [&](size_t, Range range) {
    for (size_t i = range.begin; i < range.end; ++i) {
      uint32_t* entry = pool.data() + i * languageCount;
      for (size_t l = 0; l < languageCount; ++l) {
        // A matrix shorter than the tables leaves its entries 0.
        entry[l] = l < texts.size() && i < texts[l].size() ? texts[l][i].offset : 0;
      }
    }
  });
  return pool;
}

}  // namespace korvane
