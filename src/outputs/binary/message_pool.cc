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
// sheets), whatever the languages they belong to.
constexpr size_t kPieceTexts = size_t{1} << 13;
// Pieces are gathered and written in runs of about this many bytes: writes of a megabyte are
// copied into the system's cache fastest.
constexpr uint64_t kRunBytes = uint64_t{1} << 20;
// Each thread that writes the pool is given this many of its bytes at least, and no more
// threads than this write it: the system's copy of the pool into the file bounds the step,
// and more writers only compete for the memory.
constexpr uint64_t kBytesPerThread = uint64_t{4} << 20;
constexpr size_t kMostWriteThreads = 8;
// The layout gives a thread this many pieces at least, and the placing of the offsets this
// many texts.
constexpr size_t kPiecesPerThread = 4;
constexpr uint64_t kTextsPerThread = uint64_t{1} << 16;

// The bytes a piece of the plain pool takes; each of its texts' entries of `offsets` is set
// to its place within the piece (see placeOffsets).
uint64_t layOutPiece(const TextPieces& cut, size_t k, const NameTables& tables,
                     PoolOffsets& offsets) {
  const size_t languages = tables.languages.size();
  uint64_t size = 0;
  forEachText<false>(cut, k, tables, [&](size_t l, size_t i, std::string_view text) {
    uint32_t& entry = offsets[i * languages + l];
    if (sharesFirstLanguage(l, text)) {
      entry = kSharedText;
      return;
    }
    entry = static_cast<uint32_t>(size);
    size += uint64_t{text.size()} + 1;
  });
  return size;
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
  PlainPoolWriter(File& out, const NameTables& tables, const TextPieces& cut,
                  const std::vector<uint64_t>& start)
      : out_(out), tables_(tables), cut_(cut), start_(start), runs_(cutIntoRuns(start)) {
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
      forEachText<true>(cut_, k, tables_, [&](size_t l, size_t, std::string_view text) {
        if (sharesFirstLanguage(l, text)) return;
        if (!text.empty()) std::memcpy(to, text.data(), text.size());
        to += text.size();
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
  const NameTables& tables_;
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

void placeOffsets(const TextPieces& cut, size_t languages, const std::vector<uint64_t>& start,
                  PoolOffsets& offsets) {
  // One pass over the offset pool in its own order, identifiers side by side: text n of the
  // pool order lies in piece n / pieceTexts, and a shared text takes the first language's
  // place, set just before it in the same entry's row.
  const size_t identifiers = languages == 0 ? 0 : offsets.size() / languages;
  constexpr size_t kRange = size_t{1} << 13;
  const size_t threads = threadsForWork(offsets.size(), kTextsPerThread);
  forEachPiece(identifiers, kRange, threads, [&](size_t, Range range) {
    for (size_t i = range.begin; i < range.end; ++i) {
      uint32_t* entry = offsets.data() + i * languages;
      for (size_t l = 0; l < languages; ++l) {
        if (entry[l] == kSharedText) {
          entry[l] = entry[0];
        } else {
          entry[l] += static_cast<uint32_t>(start[(l * identifiers + i) / cut.pieceTexts]);
        }
      }
    }
  });
}

bool layOutPlainPool(const NameTables& tables, MessagePool& pool, PoolOffsets& offsets) {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the sheet, which spares a copy of them all. The
  // pieces are laid out side by side, each text placed within its piece; a running sum
  // gives each piece its start, and one pass over the offsets places them in the pool.
  const TextPieces cut = cutIntoPieces(tables, kPieceTexts);
  const size_t pieces = cut.count();
  std::vector<uint64_t> start(pieces + 1, 0);
  runTasks(pieces, threadsForWork(pieces, kPiecesPerThread),
           [&](size_t k) { start[k + 1] = layOutPiece(cut, k, tables, offsets); });
  for (size_t k = 0; k < pieces; ++k) start[k + 1] += start[k];
  if (start[pieces] > kMaxPoolSize) return false;
  placeOffsets(cut, tables.languages.size(), start, offsets);
  std::vector<PoolBytes>().swap(pool.units);
  pool.size = start[pieces];
  pool.pieceStarts = std::move(start);
  pool.indexed = false;
  return true;
}

bool writeMessagePool(File& out, const MessagePool& pool, const NameTables& tables) {
  if (pool.indexed) return writeIndexedPool(out, pool);
  const TextPieces cut = cutIntoPieces(tables, kPieceTexts);
  // A pool of other tables than its layout's is refused rather than written wrong.
  if (pool.pieceStarts.size() != cut.count() + 1) return false;
  return PlainPoolWriter(out, tables, cut, pool.pieceStarts).run() == pool.size;
}

}  // namespace korvane
