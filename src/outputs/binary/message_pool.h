#pragma once
// The message pool in either form, and the offset pool that points into it.
//
// The plain pool is every stored text as NUL-terminated UTF-8, language by language; its
// bytes are the sheet's texts themselves, so laying it out only sets the texts' offsets,
// and writing it copies them from the sheet into the file. The indexed pool (see
// indexed_pool.h) holds glyph codes of its own.

#include <cstdint>
#include <vector>

#include "outputs/binary/message_text.h"
#include "outputs/binary/name_tables.h"
#include "outputs/binary/text_pieces.h"

namespace korvane {

class File;

struct MessagePool {
  bool indexed = false;  // the pool holds glyph codes
  // The glyph codes of the indexed pool, piece by piece in the pool's order; empty for the
  // plain pool, whose bytes are the texts' own.
  std::vector<PoolBytes> units;
  uint64_t size = 0;  // in bytes, of either form
  // Where each piece of the plain pool's layout starts, and its end: the pieces are written
  // side by side at these places.
  std::vector<uint64_t> pieceStarts;
};

// The bytes of an indexed pool's pieces.
uint64_t indexedBytes(const MessagePool& pool);

// Lays the texts out as the plain pool: sets the pool's size and every text's entry of
// `offsets` (sized to the tables' texts); false when offsets would not fit 32 bits.
bool layOutPlainPool(const NameTables& tables, MessagePool& pool, PoolOffsets& offsets);

// Writes the pool's bytes (a plain pool's from the tables' texts); false when they do not
// come to pool.size.
bool writeMessagePool(File& out, const MessagePool& pool, const NameTables& tables);

// For a pool laid out in pieces of `cut`: turns each entry of `offsets` from its place within
// its piece (or kSharedText) into its place in the pool, piece k starting at byte start[k].
void placeOffsets(const TextPieces& cut, size_t languages, const std::vector<uint64_t>& start,
                  PoolOffsets& offsets);

}  // namespace korvane
