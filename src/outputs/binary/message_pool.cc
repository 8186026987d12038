// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "outputs/binary/binary_generator.h"
#include "outputs/binary/text_pieces.h"
#include "platform/prefetch.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// The plain pool is gathered in pieces of this many texts (about half a megabyte in the usual
// sheets), whatever the languages they belong to; each text is asked for this many texts
// ahead.
constexpr size_t kPieceTexts = size_t{1} << 13;
constexpr size_t kAhead = 16;
// The writer and the gatherers of the plain pool: the system's copy of the pool into the file
// bounds the step, and more gatherers than this only slow it, competing for the memory.
constexpr size_t kMostWriteThreads = 8;

}  // namespace

bool BinaryGenerator::buildMessagePool() {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the texts, which spares a copy of them all. The
  // pieces' sizes are summed side by side, a running sum gives each piece its start, and
  // then every piece sets its texts' offsets; the shared texts follow once the first
  // language's are set.
  const TextPieces cut = cutIntoPieces(texts, kPieceTexts);
  const size_t pieces = cut.count();
  const size_t threads = taskThreadCount();
  auto forEach = [&](size_t k, auto&& visit) {
    for (size_t s = cut.starts[k]; s < cut.starts[k + 1]; ++s) {
      const TextSpan span = cut.spans[s];
      TextColumn& column = texts[span.language];
      for (size_t i = span.from; i < span.to; ++i) visit(span.language, i, column[i]);
    }
  };
  std::vector<uint64_t> start(pieces + 1, 0);
  runTasks(pieces, threads, [&](size_t k) {
    uint64_t size = 0;
    forEach(k, [&](size_t l, size_t, const MessageText& text) {
      if (!sharesFirstLanguage(l, text)) size += uint64_t{text.size} + 1;
    });
    start[k + 1] = size;
  });
  for (size_t k = 0; k < pieces; ++k) start[k + 1] += start[k];
  // Offsets and the pool's size are stored in 32 bits.
  if (start[pieces] > kMaxPoolSize) return false;
  runTasks(pieces, threads, [&](size_t k) {
    uint64_t at = start[k];
    forEach(k, [&](size_t l, size_t, MessageText& text) {
      if (sharesFirstLanguage(l, text)) return;
      text.offset = static_cast<uint32_t>(at);
      at += uint64_t{text.size} + 1;
    });
  });
  runTasks(pieces, threads, [&](size_t k) {
    forEach(k, [&](size_t l, size_t i, MessageText& text) {
      if (sharesFirstLanguage(l, text)) text.offset = texts[0][i].offset;
    });
  });
  PoolBytes().swap(messagePool);
  messagePoolSize = start[pieces];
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
  const TextPieces cut = cutIntoPieces(texts, kPieceTexts);
  const size_t pieces = cut.count();

  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
  };
  const size_t threads =
      taskThreadCount() < kMostWriteThreads ? taskThreadCount() : kMostWriteThreads;
  std::vector<Buffer> ring(threads + 2);
  auto gather = [&](size_t piece, Buffer& buffer) {
    size_t size = 0;
    for (size_t s = cut.starts[piece]; s < cut.starts[piece + 1]; ++s) {
      const TextSpan span = cut.spans[s];
      const TextColumn& column = texts[span.language];
      for (size_t i = span.from; i < span.to; ++i) {
        if (!sharesFirstLanguage(span.language, column[i])) size += size_t{column[i].size} + 1;
      }
    }
    if (size > buffer.capacity) {
      buffer.bytes.reset(new uint8_t[size]);
      buffer.capacity = size;
    }
    uint8_t* to = buffer.bytes.get();
    for (size_t s = cut.starts[piece]; s < cut.starts[piece + 1]; ++s) {
      const TextSpan span = cut.spans[s];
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

  // Each side is woken only when what it waits for has come: the writer for the piece it
  // is to write next, a gatherer for a free buffer.
  std::mutex mutex;
  std::condition_variable pieceReady;
  std::condition_variable bufferFree;
  size_t claimed = 0;  // pieces taken by a gatherer
  size_t written = 0;  // pieces written; the buffer of piece k is free once k - ring < written
  std::vector<uint8_t> ready(pieces, 0);
  bool failed = false;  // a gatherer ran out of memory: nobody waits for anything more
  bool writerWaits = false;
  size_t gatherersWaiting = 0;
  uint64_t bytesWritten = 0;
  auto fail = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    failed = true;
    pieceReady.notify_all();
    bufferFree.notify_all();
  };
  // Gathers a piece into its buffer; running out of memory wakes everyone before it goes on.
  auto gatherOrFail = [&](size_t piece) {
    try {
      gather(piece, ring[piece % ring.size()]);
    } catch (...) {
      fail();
      throw;
    }
  };
  auto gatherNext = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (claimed == pieces || failed) return false;
    const size_t piece = claimed++;
    if (!(piece < written + ring.size())) {
      ++gatherersWaiting;
      bufferFree.wait(lock, [&] { return failed || piece < written + ring.size(); });
      --gatherersWaiting;
    }
    if (failed) return false;
    lock.unlock();
    gatherOrFail(piece);
    lock.lock();
    ready[piece] = 1;
    const bool wake = writerWaits && piece == written;
    lock.unlock();
    if (wake) pieceReady.notify_one();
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
          gatherOrFail(piece);
          lock.lock();
          ready[piece] = 1;
          break;
        }
        writerWaits = true;
        pieceReady.wait(lock);
        writerWaits = false;
      }
      if (failed) return;
      lock.unlock();
      const Buffer& buffer = ring[piece % ring.size()];
      out.write(buffer.bytes.get(), buffer.size);
      bytesWritten += buffer.size;
      lock.lock();
      ++written;
      const bool wake = gatherersWaiting != 0;
      lock.unlock();
      if (wake) bufferFree.notify_all();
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
}

void BinaryGenerator::retireTexts() {
  // Freeing a matrix of millions of texts takes a good part of a run's time; nothing reads
  // it again. The sheet's bytes stay too: the names of the tables are views of them, and
  // no output is ever written over an input, so they are in nobody's way.
  if (retiredTexts_.empty()) retiredTexts_ = std::move(texts);
  texts.clear();
}

bool BinaryGenerator::buildOffsetPool() {
  const size_t languageCount = languages.size();
  const size_t identifierCount = identifiers.size();
  // Sized without being written, then filled in the pool's own order, reading every
  // language's column in step, in ranges of identifiers side by side, so that touching its
  // fresh memory is shared out too.
  PoolOffsets pool(identifierCount * languageCount);
  const size_t ranges = (identifierCount + kPieceTexts - 1) / kPieceTexts;
  runTasks(languageCount == 0 ? 0 : ranges, taskThreadCount(), [&](size_t r) {
    const size_t to =
        (r + 1) * kPieceTexts < identifierCount ? (r + 1) * kPieceTexts : identifierCount;
    for (size_t i = r * kPieceTexts; i < to; ++i) {
      uint32_t* entry = pool.data() + i * languageCount;
      for (size_t l = 0; l < languageCount; ++l) {
        // A matrix shorter than the tables leaves its entries 0.
        entry[l] = l < texts.size() && i < texts[l].size() ? texts[l][i].offset : 0;
      }
    }
  });
  offsetPool = std::move(pool);
  return true;
}

}  // namespace korvane
