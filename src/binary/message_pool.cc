// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "binary/binary_generator.h"
#include "platform/prefetch.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.size == 0;
}

// The plain pool is gathered in pieces of this many texts (about half a megabyte in the usual
// sheets), whatever the languages they belong to; each text is asked for this many texts
// ahead.
constexpr size_t kPieceTexts = size_t{1} << 13;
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
  // memory far more than it works. Pieces of the pool are gathered side by side, each into
  // one of a ring of buffers, while one task writes the gathered pieces in order; a
  // gatherer waits only for its buffer to have been written, the writer only for a piece
  // someone is gathering (one it finds unclaimed it gathers itself, so the pool is written
  // whole however few threads run).
  struct Span {
    size_t language;
    size_t from;
    size_t to;
  };
  std::vector<Span> spans;
  std::vector<size_t> pieceStart{0};  // each piece's first span
  size_t room = kPieceTexts;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t from = 0; from < texts[l].size();) {
      const size_t take = texts[l].size() - from < room ? texts[l].size() - from : room;
      spans.push_back({l, from, from + take});
      from += take;
      room -= take;
      if (room == 0) {
        pieceStart.push_back(spans.size());
        room = kPieceTexts;
      }
    }
  }
  if (pieceStart.back() != spans.size()) pieceStart.push_back(spans.size());
  const size_t pieces = pieceStart.size() - 1;

  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
  };
  const size_t threads = taskThreadCount();
  std::vector<Buffer> ring(threads + 2);
  auto gather = [&](size_t piece, Buffer& buffer) {
    size_t size = 0;
    for (size_t s = pieceStart[piece]; s < pieceStart[piece + 1]; ++s) {
      const TextColumn& column = texts[spans[s].language];
      for (size_t i = spans[s].from; i < spans[s].to; ++i) {
        if (!sharesFirstLanguage(spans[s].language, column[i])) size += size_t{column[i].size} + 1;
      }
    }
    if (size > buffer.capacity) {
      buffer.bytes.reset(new uint8_t[size]);
      buffer.capacity = size;
    }
    uint8_t* to = buffer.bytes.get();
    for (size_t s = pieceStart[piece]; s < pieceStart[piece + 1]; ++s) {
      const Span span = spans[s];
      const TextColumn& column = texts[span.language];
      for (size_t i = span.from; i < span.to; ++i) {
        if (i + kAhead < span.to) prefetch(column[i + kAhead].data);
        const MessageText& text = column[i];
        if (sharesFirstLanguage(span.language, text)) continue;
        if (text.size != 0) std::memcpy(to, text.data, text.size);
        to += text.size;
        *to++ = 0;
      }
    }
    buffer.size = size;
  };

  std::mutex mutex;
  std::condition_variable changed;
  size_t claimed = 0;  // pieces taken by a gatherer
  size_t written = 0;  // pieces written; the buffer of piece k is free once k - ring < written
  std::vector<uint8_t> ready(pieces, 0);
  bool failed = false;  // a gatherer ran out of memory: nobody waits for anything more
  uint64_t bytesWritten = 0;
  auto fail = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    failed = true;
    changed.notify_all();
  };
  auto gatherNext = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (claimed == pieces || failed) return false;
    const size_t piece = claimed++;
    changed.wait(lock, [&] { return failed || piece < written + ring.size(); });
    if (failed) return false;
    lock.unlock();
    try {
      gather(piece, ring[piece % ring.size()]);
    } catch (...) {
      fail();
      throw;
    }
    lock.lock();
    ready[piece] = 1;
    changed.notify_all();
    return true;
  };
  auto writeAll = [&] {
    for (size_t piece = 0; piece < pieces; ++piece) {
      std::unique_lock<std::mutex> lock(mutex);
      while (ready[piece] == 0 && !failed) {
        if (claimed == piece) {
          // Nobody has it yet, and its buffer is free, as every piece before it is written.
          claimed++;
          lock.unlock();
          try {
            gather(piece, ring[piece % ring.size()]);
          } catch (...) {
            fail();
            throw;
          }
          lock.lock();
          ready[piece] = 1;
          break;
        }
        changed.wait(lock);
      }
      if (failed) return;
      lock.unlock();
      const Buffer& buffer = ring[piece % ring.size()];
      out.write(buffer.bytes.get(), buffer.size);
      bytesWritten += buffer.size;
      lock.lock();
      ++written;
      changed.notify_all();
    }
  };
  runTasks(threads, threads, [&](size_t task) {
    if (task == 0) {
      writeAll();
    } else {
      while (gatherNext()) {
      }
    }
  });
  return bytesWritten == messagePoolSize;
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
