// The plain message pool: its layout, and its writing from the sheet's texts. The texts are
// read in hash order, scattered over the sheet, so copying them waits on memory far more
// than it works. Every piece's place in the file is known once the offsets are, so the
// pieces are gathered side by side in runs of about a megabyte, and each thread writes its
// own runs at their places in the file: nobody waits for the pieces before its own.

#include "outputs/binary/message_pool.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "outputs/binary/text_pieces.h"
#include "platform/file.h"
#include "tasks/ranges.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// The plain pool is gathered in pieces of this many texts (about half a megabyte in the usual
// sheets), whatever the languages they belong to; each text is asked for this many texts
// ahead.
constexpr size_t kPieceTexts = size_t{1} << 13;
constexpr size_t kAhead = 16;
// Pieces are gathered and written in runs of about this many bytes: writes of a megabyte are
// copied into the system's cache fastest.
constexpr uint64_t kRunBytes = uint64_t{1} << 20;
// Each thread that writes the pool is given this many of its bytes at least, and no more
// threads than this write it: the system's copy of the pool into the file bounds the step,
// and more writers only compete for the memory.
constexpr uint64_t kBytesPerThread = uint64_t{4} << 20;
constexpr size_t kMostWriteThreads = 8;
// The steps that only visit the texts (their sizes, their offsets) give a thread this many
// pieces at least.
constexpr size_t kPiecesPerThread = 4;

// The bytes a piece of the plain pool takes.
size_t pieceBytes(const TextPieces& cut, size_t k, const std::vector<TextColumn>& texts) {
  size_t size = 0;
  forEachText(cut, k, texts, [&](size_t l, size_t, const MessageText& text) {
    if (!sharesFirstLanguage(l, text)) size += size_t{text.size} + 1;
  });
  return size;
}

// Where each piece of `cut` starts in the pool, and the pool's end: the pieces' sizes are
// summed side by side, and a running sum gives each piece its start.
std::vector<uint64_t> pieceStarts(const TextPieces& cut, const std::vector<TextColumn>& texts) {
  const size_t pieces = cut.count();
  std::vector<uint64_t> start(pieces + 1, 0);
  runTasks(pieces, threadsForWork(pieces, kPiecesPerThread),
           [&](size_t k) { start[k + 1] = pieceBytes(cut, k, texts); });
  for (size_t k = 0; k < pieces; ++k) start[k + 1] += start[k];
  return start;
}

// A run of pieces [first, end) gathered and written at once: at its place in the file, or in
// turn after the runs before it.
struct PieceRun {
  size_t first;
  size_t end;
};

// The pieces in runs of about kRunBytes (a piece larger than that is a run of its own).
std::vector<PieceRun> cutIntoRuns(const std::vector<uint64_t>& start) {
  std::vector<PieceRun> runs;
  const size_t pieces = start.size() - 1;
  for (size_t k = 0; k < pieces;) {
    size_t end = k + 1;
    while (end < pieces && start[end + 1] - start[k] <= kRunBytes) ++end;
    runs.push_back({k, end});
    k = end;
  }
  return runs;
}

class PlainPoolWriter {
 public:
  PlainPoolWriter(File& out, const std::vector<TextColumn>& texts, const TextPieces& cut,
                  const std::vector<uint64_t>& start)
      : out_(out), texts_(texts), cut_(cut), start_(start), runs_(cutIntoRuns(start)) {
    for (const PieceRun& run : runs_) {
      const uint64_t bytes = start_[run.end] - start_[run.first];
      if (bytes > largest_) largest_ = static_cast<size_t>(bytes);
    }
  }

  // The bytes written, once every run is.
  uint64_t run() {
    const uint64_t size = start_.back();
    const size_t threads = threadsForWork(size, kBytesPerThread, kMostWriteThreads);
    if (!out_.beginParts(size)) {
      writeInTurn(threads);
      return written_;
    }
    try {
      runTasks(threads, threads, [&](size_t) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[largest_]);
        for (size_t r; (r = next_.fetch_add(1)) < runs_.size();) {
          const size_t bytes = gather(runs_[r], buffer.get());
          out_.writePart(start_[runs_[r].first], buffer.get(), bytes);
        }
      });
    } catch (...) {
      out_.endParts();
      throw;
    }
    out_.endParts();
    return written_;
  }

 private:
  // Gathers a run's texts into `to`; returns their bytes.
  size_t gather(const PieceRun& run, uint8_t* to) {
    uint8_t* const begin = to;
    for (size_t k = run.first; k < run.end; ++k) {
      forEachText<kAhead>(cut_, k, texts_, [&](size_t l, size_t, const MessageText& text) {
        if (sharesFirstLanguage(l, text)) return;
        if (text.size != 0) std::memcpy(to, text.data, text.size);
        to += text.size;
        *to++ = 0;
      });
    }
    const auto bytes = static_cast<size_t>(to - begin);
    written_.fetch_add(bytes);
    return bytes;
  }

  // For a stream written in order only (a pipe, a device): runs gathered side by side, a
  // batch at a time, and written in turn.
  void writeInTurn(size_t threads) {
    std::vector<std::unique_ptr<uint8_t[]>> buffers(threads);
    std::vector<size_t> bytes(threads);
    for (std::unique_ptr<uint8_t[]>& buffer : buffers) buffer.reset(new uint8_t[largest_]);
    for (size_t first = 0; first < runs_.size(); first += threads) {
      const size_t batch = runs_.size() - first < threads ? runs_.size() - first : threads;
      runTasks(batch, threads,
               [&](size_t b) { bytes[b] = gather(runs_[first + b], buffers[b].get()); });
      for (size_t b = 0; b < batch; ++b) out_.write(buffers[b].get(), bytes[b]);
    }
  }

  File& out_;
  const std::vector<TextColumn>& texts_;
  const TextPieces& cut_;
  const std::vector<uint64_t>& start_;
  const std::vector<PieceRun> runs_;
  size_t largest_ = 1;  // the bytes of the largest run
  std::atomic<size_t> next_{0};
  std::atomic<uint64_t> written_{0};
};

// The indexed pool's pieces, each at its place in writes of at most kRunBytes, side by side;
// in turn to a stream written in order only.
bool writeIndexedPool(File& out, const MessagePool& pool) {
  const std::vector<PoolBytes>& pieces = pool.units;
  std::vector<uint64_t> start(pieces.size() + 1, 0);
  for (size_t k = 0; k < pieces.size(); ++k) start[k + 1] = start[k] + pieces[k].size();
  auto inRuns = [&](size_t k, auto&& put) {
    const size_t size = pieces[k].size();
    for (size_t at = 0; at < size; at += kRunBytes) {
      put(at, size - at < kRunBytes ? size - at : static_cast<size_t>(kRunBytes));
    }
  };
  if (!out.beginParts(start.back())) {
    for (size_t k = 0; k < pieces.size(); ++k) {
      inRuns(k, [&](size_t at, size_t n) { out.write(pieces[k].data() + at, n); });
    }
    return start.back() == pool.size;
  }
  const size_t threads = threadsForWork(start.back(), kBytesPerThread, kMostWriteThreads);
  try {
    runTasks(pieces.size(), threads, [&](size_t k) {
      inRuns(k,
             [&](size_t at, size_t n) { out.writePart(start[k] + at, pieces[k].data() + at, n); });
    });
  } catch (...) {
    out.endParts();
    throw;
  }
  out.endParts();
  return start.back() == pool.size;
}

}  // namespace

uint64_t indexedBytes(const MessagePool& pool) {
  uint64_t size = 0;
  for (const PoolBytes& piece : pool.units) size += piece.size();
  return size;
}

bool layOutPlainPool(std::vector<TextColumn>& texts, MessagePool& pool) {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the texts, which spares a copy of them all. The
  // pieces' sizes are summed side by side, a running sum gives each piece its start, and
  // then every piece sets its texts' offsets; the shared texts follow once the first
  // language's are set.
  const TextPieces cut = cutIntoPieces(texts, kPieceTexts);
  const size_t pieces = cut.count();
  const size_t threads = threadsForWork(pieces, kPiecesPerThread);
  std::vector<uint64_t> start = pieceStarts(cut, texts);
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
  std::vector<PoolBytes>().swap(pool.units);
  pool.size = start[pieces];
  pool.pieceStarts = std::move(start);
  pool.indexed = false;
  return true;
}

bool writeMessagePool(File& out, const MessagePool& pool, const std::vector<TextColumn>& texts) {
  if (pool.indexed) return writeIndexedPool(out, pool);
  const TextPieces cut = cutIntoPieces(texts, kPieceTexts);
  if (pool.pieceStarts.size() == cut.count() + 1) {
    return PlainPoolWriter(out, texts, cut, pool.pieceStarts).run() == pool.size;
  }
  // A pool laid out by other means: its pieces are placed again.
  const std::vector<uint64_t> start = pieceStarts(cut, texts);
  return PlainPoolWriter(out, texts, cut, start).run() == pool.size;
}

}  // namespace korvane
