/*
 * Checks how a count of items is cut into index ranges, and how those ranges are handed to
 * threads. Pieces have a fixed size and parts a fixed number; the first tests hold pieceRange and
 * partRange to an exact tiling of [0, count). The loop tests then take those two functions as the
 * reference for what forEachPiece and forEachPart pass to their callbacks. Calls collects the
 * callbacks' arguments from several threads, and its counters are read after the loop has
 * returned.
 */
#include "tasks/ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The ranges must tile [0, count): each begins where the one before it ended, none runs
// backwards, and the last ends at count; so every item is in exactly one, in order.
void expectTiling(const std::vector<Range>& ranges, size_t count, const std::string& what) {
  // With no ranges the loop is skipped and this 0 is compared with count, so an empty list tiles
  // nothing but a count of 0.
  size_t next = 0;
  for (size_t k = 0; k < ranges.size(); ++k) {
    EXPECT_EQ(ranges[k].begin, next) << what << ", range " << k;
    EXPECT_LE(ranges[k].begin, ranges[k].end) << what << ", range " << k;
    EXPECT_EQ(ranges[k].size(), ranges[k].end - ranges[k].begin) << what << ", range " << k;
    next = ranges[k].end;
  }
  EXPECT_EQ(next, count) << what;
}

// Counts around the seams: empty, one item, and one under, at and over one to three pieces.
std::vector<size_t> countsAround(size_t pieceSize) {
  std::vector<size_t> counts = {0, 1};
  for (size_t n = 1; n <= 3; ++n) {
    for (size_t count : {n * pieceSize - 1, n * pieceSize, n * pieceSize + 1}) {
      // 0 and 1 are in the list already; a pieceSize of 1 would add them again (1 * 1 - 1 = 0).
      if (count > 1) counts.push_back(count);
    }
  }
  return counts;
}

TEST(RangesTest, PiecesAreFullButTheLastAndCoverEveryItemOnce) {
  for (size_t pieceSize : {1, 2, 7, 16384}) {
    for (size_t count : countsAround(pieceSize)) {
      const std::string what =
          std::to_string(count) + " items in pieces of " + std::to_string(pieceSize);
      const size_t pieces = pieceCount(count, pieceSize);
      // The quotient rounded up: 15 items in pieces of 7 make 2 + 1 = 3 pieces, 14 make 2, and 0
      // items make none.
      EXPECT_EQ(pieces, count / pieceSize + (count % pieceSize != 0 ? 1 : 0)) << what;
      std::vector<Range> ranges;
      for (size_t k = 0; k < pieces; ++k) ranges.push_back(pieceRange(count, pieceSize, k));
      expectTiling(ranges, count, what);
      for (size_t k = 0; k < pieces; ++k) {
        if (k + 1 < pieces) {
          EXPECT_EQ(ranges[k].size(), pieceSize) << what << ", piece " << k;
        } else {
          // The last piece may be full but not empty. An empty one would still pass expectTiling,
          // so its lower bound is checked here.
          EXPECT_GE(ranges[k].size(), 1u) << what << ", last piece";
          EXPECT_LE(ranges[k].size(), pieceSize) << what << ", last piece";
        }
      }
    }
  }
}

// Sizes that differ by one at most, however the counts divide; more parts than items leave
// some parts empty, and still no item out or twice.
TEST(RangesTest, PartsAreNearlyEqualAndCoverEveryItemOnce) {
  for (size_t count : {0, 1, 2, 7, 8, 9, 100, 8193, 49153}) {
    for (size_t parts : {1, 2, 3, 8, 13, 100, 9000}) {
      const std::string what = std::to_string(count) + " items in " + std::to_string(parts);
      std::vector<Range> ranges;
      for (size_t p = 0; p < parts; ++p) ranges.push_back(partRange(count, parts, p));
      expectTiling(ranges, count, what);
      for (size_t p = 0; p < parts; ++p) {
        // The bounds are the quotient rounded down and up: 100 items in 13 parts give sizes 7 or
        // 8, 2 items in 8 parts give 0 or 1.
        EXPECT_GE(ranges[p].size(), count / parts) << what << ", part " << p;
        EXPECT_LE(ranges[p].size(), (count + parts - 1) / parts) << what << ", part " << p;
      }
    }
  }
}

// What the loops were called with: each index once, and the range of that index.
struct Calls {
  // The vectors get their full length here because atomics can be neither copied nor moved, so
  // they could not grow later. The counters start at zero.
  explicit Calls(size_t count, size_t indices) : items(count), seen(indices), ranges(indices) {}

  // Runs on several threads at once. The counters are atomic, so an item handed out twice shows as
  // a 2; ranges[k] is a plain write and relies on index k being called once.
  void record(size_t k, Range range) {
    ++seen[k];
    ranges[k] = range;
    for (size_t i = range.begin; i < range.end; ++i) ++items[i];
  }

  std::vector<std::atomic<int>> items;
  std::vector<std::atomic<int>> seen;
  std::vector<Range> ranges;
};

TEST(RangesTest, ForEachPieceCallsEveryPieceOnceWithItsRange) {
  for (size_t threads : {1, 4}) {
    for (size_t count : countsAround(100)) {
      const std::string what =
          std::to_string(count) + " items, " + std::to_string(threads) + " threads";
      const size_t pieces = pieceCount(count, 100);
      Calls calls(count, pieces);
      forEachPiece(count, 100, threads, [&](size_t k, Range range) { calls.record(k, range); });
      for (size_t k = 0; k < pieces; ++k) {
        EXPECT_EQ(calls.seen[k].load(), 1) << what << ", piece " << k;
        EXPECT_EQ(calls.ranges[k].begin, pieceRange(count, 100, k).begin) << what << ", " << k;
        EXPECT_EQ(calls.ranges[k].end, pieceRange(count, 100, k).end) << what << ", " << k;
      }
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(calls.items[i].load(), 1) << what << ", " << i;
    }
  }
}

TEST(RangesTest, ForEachPartCallsEveryPartOnceWithItsRange) {
  // 5 items in 20 parts leave empty parts, and the callback is still expected once for those, with
  // their empty range.
  for (size_t count : {0, 1, 5, 8, 1001}) {
    for (size_t parts : {1, 3, 8, 20}) {
      const std::string what = std::to_string(count) + " items, " + std::to_string(parts);
      Calls calls(count, parts);
      forEachPart(count, parts, 4, [&](size_t p, Range range) { calls.record(p, range); });
      for (size_t p = 0; p < parts; ++p) {
        EXPECT_EQ(calls.seen[p].load(), 1) << what << ", part " << p;
        EXPECT_EQ(calls.ranges[p].begin, partRange(count, parts, p).begin) << what << ", " << p;
        EXPECT_EQ(calls.ranges[p].end, partRange(count, parts, p).end) << what << ", " << p;
      }
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(calls.items[i].load(), 1) << what << ", " << i;
    }
  }
}

TEST(RangesTest, PartCountSplitsFromItsThresholdIntoPartsOfAboutTheSize) {
  struct Case {
    size_t count, partSize, splitFrom, parts;
  };
  // No items still make one part. 19 items under a threshold of 20 stay whole, though parts of 10
  // would make two; 20 reach it and split. From there the quotient is rounded up: 41 by 10 gives
  // 5.
  const Case cases[] = {
      {0, 10, 0, 1},  {1, 10, 0, 1},   {10, 10, 0, 1},  {11, 10, 0, 2},  {20, 10, 0, 2},
      {21, 10, 0, 3}, {19, 10, 20, 1}, {20, 10, 20, 2}, {41, 10, 20, 5}, {65537, 32768, 65536, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(partCount(c.count, c.partSize, c.splitFrom), c.parts)
        << c.count << " items, parts of " << c.partSize << " from " << c.splitFrom;
  }
}

}  // namespace
}  // namespace korvane
