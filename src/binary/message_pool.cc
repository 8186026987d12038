// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include <cstring>
#include <memory>

#include "binary/binary_generator.h"
#include "tasks/tasks.h"
#include "platform/prefetch.h"

namespace korvane {

namespace {

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.size == 0;
}

// The plain pool is written in pieces of this many texts (about a megabyte), gathered up to
// this many at a time, side by side; each text is asked for this many texts ahead.
constexpr size_t kPieceTexts = size_t{1} << 14;
constexpr size_t kWavePieces = 4;
constexpr size_t kAhead = 16;

}  // namespace

bool BinaryGenerator::buildMessagePool() {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the texts, which spares a copy of them all.
  uint64_t end = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    TextColumn& language = texts[l];
    for (size_t i = 0; i < language.size(); ++i) {
      MessageText& text = language[i];
      if (sharesFirstLanguage(l, text)) {
        text.offset = texts[0][i].offset;
        continue;
      }
      text.offset = static_cast<uint32_t>(end);
      end += uint64_t{text.size} + 1;
    }
  }
  // Offsets and the pool's size are stored in 32 bits.
  if (end > kMaxPoolSize) return false;
  std::vector<uint8_t>().swap(messagePool);
  messagePoolSize = end;
  indexed = false;
  return true;
}

bool BinaryGenerator::writeMessagePool(File& out) const {
  if (indexed) {
    out.write(messagePool.data(), messagePool.size());
    return messagePool.size() == messagePoolSize;
  }
  // The texts are read in hash order, scattered over the sheet, so copying them waits on
  // memory far more than it works. They are gathered in pieces side by side, a wave of
  // pieces at a time, each piece into a buffer of its own, and the buffers are written in
  // order.
  struct Piece {
    size_t language;
    size_t from;
    size_t to;
  };
  std::vector<Piece> pieces;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t from = 0; from < texts[l].size(); from += kPieceTexts) {
      const size_t to = from + kPieceTexts < texts[l].size() ? from + kPieceTexts : texts[l].size();
      pieces.push_back({l, from, to});
    }
  }
  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
  };
  // Two sets of buffers: one wave is written while the next one is gathered.
  const size_t wave = pieces.size() < kWavePieces ? pieces.size() : kWavePieces;
  std::vector<Buffer> sets[2] = {std::vector<Buffer>(wave), std::vector<Buffer>(wave)};
  size_t setSize[2] = {0, 0};
  auto gather = [this](const Piece& piece, Buffer& buffer) {
    const TextColumn& column = texts[piece.language];
    size_t size = 0;
    for (size_t i = piece.from; i < piece.to; ++i) {
      if (!sharesFirstLanguage(piece.language, column[i])) size += size_t{column[i].size} + 1;
    }
    if (size > buffer.capacity) {
      buffer.bytes.reset(new uint8_t[size]);
      buffer.capacity = size;
    }
    uint8_t* to = buffer.bytes.get();
    for (size_t i = piece.from; i < piece.to; ++i) {
      if (i + kAhead < piece.to) prefetch(column[i + kAhead].data);
      const MessageText& text = column[i];
      if (sharesFirstLanguage(piece.language, text)) continue;
      if (text.size != 0) std::memcpy(to, text.data, text.size);
      to += text.size;
      *to++ = 0;
    }
    buffer.size = size;
  };
  uint64_t written = 0;
  auto writeSet = [&](size_t set) {
    for (size_t k = 0; k < setSize[set]; ++k) {
      out.write(sets[set][k].bytes.get(), sets[set][k].size);
      written += sets[set][k].size;
    }
    setSize[set] = 0;
  };
  size_t current = 0;
  for (size_t first = 0; first < pieces.size(); first += wave) {
    const size_t count = pieces.size() - first < wave ? pieces.size() - first : wave;
    const size_t previous = current ^ 1;
    // Task `count` writes the wave before, if there is one, while the others gather.
    const size_t tasks = count + (setSize[previous] != 0 ? 1 : 0);
    runTasks(tasks, kWavePieces + 1, [&](size_t k) {
      if (k == count) {
        writeSet(previous);
      } else {
        gather(pieces[first + k], sets[current][k]);
      }
    });
    setSize[current] = count;
    current = previous;
  }
  writeSet(current ^ 1);
  return written == messagePoolSize;
}

void BinaryGenerator::releaseSheet() {
  for (TextColumn& language : texts) {
    for (MessageText& text : language) text = MessageText({}, text.offset);
  }
  sheet_.reset();
}

bool BinaryGenerator::buildOffsetPool() {
  const size_t languageCount = languages.size();
  const size_t identifierCount = identifiers.size();
  std::vector<uint32_t> pool(identifierCount * languageCount, 0);
  // Filled in the pool's own order, reading every language's column in step.
  for (size_t i = 0; i < identifierCount && languageCount != 0; ++i) {
    uint32_t* entry = pool.data() + i * languageCount;
    for (size_t l = 0; l < languageCount && l < texts.size(); ++l) {
      // A matrix shorter than the tables leaves its entries 0.
      if (i < texts[l].size()) entry[l] = texts[l][i].offset;
    }
  }
  offsetPool = std::move(pool);
  return true;
}

}  // namespace korvane
