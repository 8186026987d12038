// The plain message pool: its layout, and its writing from the sheet's texts. The texts are
// read in hash order, scattered over the sheet, so copying them waits on memory far more
// than it works. Pieces of the pool are gathered side by side, each into one of a ring of
// buffers, while one task writes the gathered pieces in order; a gatherer waits only for its
// buffer to have been written, the writer only for a piece someone is gathering (one it
// finds unclaimed it gathers itself, so the pool is written whole however few threads run).

#include "outputs/binary/message_pool.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "outputs/binary/text_pieces.h"
#include "platform/file.h"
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

// The bytes a piece of the plain pool takes.
size_t pieceBytes(const TextPieces& cut, size_t k, const std::vector<TextColumn>& texts) {
  size_t size = 0;
  forEachText(cut, k, texts, [&](size_t l, size_t, const MessageText& text) {
    if (!sharesFirstLanguage(l, text)) size += size_t{text.size} + 1;
  });
  return size;
}

class PlainPoolWriter {
 public:
  PlainPoolWriter(File& out, const std::vector<TextColumn>& texts, size_t threads)
      : out_(out),
        texts_(texts),
        cut_(cutIntoPieces(texts, kPieceTexts)),
        pieces_(cut_.count()),
        ring_(threads + 2),
        ready_(pieces_, 0) {}

  // The bytes written, once every piece is.
  uint64_t run(size_t threads) {
    runTasks(threads, threads, [&](size_t task) {
      if (task == 0) {
        writeAll();
      } else {
        while (gatherNext()) {
        }
      }
    });
    return bytesWritten_;
  }

 private:
  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
  };

  void gather(size_t piece, Buffer& buffer) const {
    const size_t size = pieceBytes(cut_, piece, texts_);
    if (size > buffer.capacity) {
      buffer.bytes.reset(new uint8_t[size]);
      buffer.capacity = size;
    }
    uint8_t* to = buffer.bytes.get();
    forEachText<kAhead>(cut_, piece, texts_, [&](size_t l, size_t, const MessageText& text) {
      if (sharesFirstLanguage(l, text)) return;
      if (text.size != 0) std::memcpy(to, text.data, text.size);
      to += text.size;
      *to++ = 0;
    });
    buffer.size = size;
  }

  // Running out of memory wakes everyone: nobody waits for anything more.
  void fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    pieceReady_.notify_all();
    bufferFree_.notify_all();
  }

  void gatherOrFail(size_t piece) {
    try {
      gather(piece, ring_[piece % ring_.size()]);
    } catch (...) {
      fail();
      throw;
    }
  }

  // Claims the next piece and gathers it once its buffer is free; false when none is left.
  bool gatherNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (claimed_ == pieces_ || failed_) return false;
    const size_t piece = claimed_++;
    if (!(piece < written_ + ring_.size())) {
      ++gatherersWaiting_;
      bufferFree_.wait(lock, [&] { return failed_ || piece < written_ + ring_.size(); });
      --gatherersWaiting_;
    }
    if (failed_) return false;
    lock.unlock();
    gatherOrFail(piece);
    lock.lock();
    ready_[piece] = 1;
    const bool wake = writerWaits_ && piece == written_;
    lock.unlock();
    if (wake) pieceReady_.notify_one();
    return true;
  }

  // Waits for `piece` to be gathered, gathering it itself when nobody has claimed it; false
  // when a gatherer failed.
  bool awaitPiece(std::unique_lock<std::mutex>& lock, size_t piece) {
    while (ready_[piece] == 0 && !failed_) {
      if (claimed_ == piece) {
        // Nobody has it yet, and its buffer is free, as every piece before it is written.
        claimed_++;
        lock.unlock();
        gatherOrFail(piece);
        lock.lock();
        ready_[piece] = 1;
        break;
      }
      writerWaits_ = true;
      pieceReady_.wait(lock);
      writerWaits_ = false;
    }
    return !failed_;
  }

  void writeAll() {
    for (size_t piece = 0; piece < pieces_; ++piece) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!awaitPiece(lock, piece)) return;
      lock.unlock();
      const Buffer& buffer = ring_[piece % ring_.size()];
      out_.write(buffer.bytes.get(), buffer.size);
      bytesWritten_ += buffer.size;
      lock.lock();
      ++written_;
      const bool wake = gatherersWaiting_ != 0;
      lock.unlock();
      if (wake) bufferFree_.notify_all();
    }
  }

  File& out_;
  const std::vector<TextColumn>& texts_;
  const TextPieces cut_;
  const size_t pieces_;
  std::vector<Buffer> ring_;
  // Each side is woken only when what it waits for has come: the writer for the piece it
  // is to write next, a gatherer for a free buffer.
  std::mutex mutex_;
  std::condition_variable pieceReady_;
  std::condition_variable bufferFree_;
  size_t claimed_ = 0;  // pieces taken by a gatherer
  size_t written_ = 0;  // pieces written; the buffer of piece k is free once k - ring < written
  std::vector<uint8_t> ready_;
  bool failed_ = false;  // a gatherer ran out of memory
  bool writerWaits_ = false;
  size_t gatherersWaiting_ = 0;
  uint64_t bytesWritten_ = 0;
};

}  // namespace

bool layOutPlainPool(std::vector<TextColumn>& texts, MessagePool& pool) {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the texts, which spares a copy of them all. The
  // pieces' sizes are summed side by side, a running sum gives each piece its start, and
  // then every piece sets its texts' offsets; the shared texts follow once the first
  // language's are set.
  const TextPieces cut = cutIntoPieces(texts, kPieceTexts);
  const size_t pieces = cut.count();
  const size_t threads = taskThreadCount();
  std::vector<uint64_t> start(pieces + 1, 0);
  runTasks(pieces, threads, [&](size_t k) { start[k + 1] = pieceBytes(cut, k, texts); });
  for (size_t k = 0; k < pieces; ++k) start[k + 1] += start[k];
  if (start[pieces] > kMaxPoolSize) return false;
  runTasks(pieces, threads, [&](size_t k) {
    uint64_t at = start[k];
    forEachText(cut, k, texts, [&](size_t l, size_t, MessageText& text) {
      if (sharesFirstLanguage(l, text)) return;
      text.offset = static_cast<uint32_t>(at);
      at += uint64_t{text.size} + 1;
    });
  });
  runTasks(pieces, threads, [&](size_t k) {
    forEachText(cut, k, texts, [&](size_t l, size_t i, MessageText& text) {
      if (sharesFirstLanguage(l, text)) text.offset = texts[0][i].offset;
    });
  });
  PoolBytes().swap(pool.units);
  pool.size = start[pieces];
  pool.indexed = false;
  return true;
}

bool writeMessagePool(File& out, const MessagePool& pool, const std::vector<TextColumn>& texts) {
  if (pool.indexed) {
    out.write(pool.units.data(), pool.units.size());
    return pool.units.size() == pool.size;
  }
  const size_t threads =
      taskThreadCount() < kMostWriteThreads ? taskThreadCount() : kMostWriteThreads;
  return PlainPoolWriter(out, texts, threads).run(threads) == pool.size;
}

}  // namespace korvane
