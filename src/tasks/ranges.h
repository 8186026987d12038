#pragma once
// Work split into ranges of items side by side: the one place where the arithmetic of a
// range's first and last item is written, so that no step drops or repeats an item at the
// seams between ranges.
//
// Two ways to split `count` items: pieces of a fixed size (the last one shorter), for work
// whose cost per item is known and whose pieces should stay in the cache; or a given number
// of parts of nearly equal size, for work shared among a known number of threads.

#include <cstddef>
#include <cstdint>

#include "tasks/tasks.h"

namespace korvane {

// Items [begin, end).
struct Range {
  size_t begin = 0;
  size_t end = 0;

  size_t size() const { return end - begin; }
};

// `count` items in pieces of `pieceSize` (above 0): how many pieces there are, and which
// items piece k holds.
inline size_t pieceCount(size_t count, size_t pieceSize) {
  return (count + pieceSize - 1) / pieceSize;
}
inline Range pieceRange(size_t count, size_t pieceSize, size_t k) {
  const size_t begin = k * pieceSize;
  return {begin, count - begin < pieceSize ? count : begin + pieceSize};
}

// `count` items in `parts` parts (above 0) whose sizes differ by one at most: which items
// part p holds.
inline Range partRange(size_t count, size_t parts, size_t p) {
  return {p * count / parts, (p + 1) * count / parts};
}

// How many parts of about `partSize` items (above 0) `count` items are shared out in: one
// below `splitFrom` items, where splitting costs more than it saves, and never none.
inline size_t partCount(size_t count, size_t partSize, size_t splitFrom) {
  return count < splitFrom || count <= partSize ? 1 : pieceCount(count, partSize);
}

// The threads a step of `work` units (bytes, texts, rows) is shared among: one for every
// `perThread` units (above 0), at least one, and at most `most` and the processors the process
// may use. Starting a thread, and its share of the memory traffic, costs more than a small
// step saves, so every step sizes its own from its work, never the run from its largest.
inline size_t threadsForWork(uint64_t work, uint64_t perThread, size_t most = SIZE_MAX) {
  const uint64_t wanted = work / perThread;
  size_t threads = taskThreadCount();
  if (most < threads) threads = most;
  if (wanted < threads) threads = static_cast<size_t>(wanted);
  return threads == 0 ? 1 : threads;
}

// Calls body(k, range) for every piece of `count` items, side by side on up to
// `maxThreads` threads.
template <class Body>
void forEachPiece(size_t count, size_t pieceSize, size_t maxThreads, const Body& body) {
  runTasks(pieceCount(count, pieceSize), maxThreads,
           [&](size_t k) { body(k, pieceRange(count, pieceSize, k)); });
}

// Calls body(p, range) for every one of `parts` parts of `count` items, side by side on up
// to `maxThreads` threads.
template <class Body>
void forEachPart(size_t count, size_t parts, size_t maxThreads, const Body& body) {
  runTasks(parts, maxThreads, [&](size_t p) { body(p, partRange(count, parts, p)); });
}

}  // namespace korvane
