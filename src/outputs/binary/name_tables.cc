// The language table and the identifier table sorted by hash, built from the sheet in one
// pass over its rows.

#include "outputs/binary/name_tables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "checks/sheet_checks.h"
#include "console/messages.h"
#include "outputs/binary/hash.h"
#include "outputs/binary/seed_search.h"
#include "platform/platform.h"
#include "platform/prefetch.h"
#include "readers/csv/sheet_locator.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

// The file stores the offset pool's byte size in 32 bits, so a grid of more texts than
// that can describe is refused before its tables are built.
constexpr uint64_t kMaxTextCount = UINT32_MAX / 4;

// Tables of a few ranges of this many identifiers are filled side by side.
constexpr size_t kRangeSize = size_t{1} << 15;

// The filling of the identifier table gives each thread this many entries at least.
constexpr uint64_t kIdentifiersPerThread = uint64_t{1} << 15;

// How far ahead of the row being hashed its successors' first cells are asked for.
constexpr int32_t kRowsAhead = 8;

// An identifier's hash and its sheet row, the entries sorted in place of the names. Sized
// without being written, as every step that makes them writes each one.
struct HashRow {
  uint32_t hash;
  int32_t row;
};
using HashRows = std::vector<HashRow, FillLaterAllocator<HashRow>>;

// Sorts by hash, three passes of eleven bits each over the low bits first; every pass keeps
// the order of equal digits, so equal hashes stay in row order and a collision report
// names the earlier row first. A large table is sorted in parts side by side: each part
// counts its digits, and the counts, summed bucket by bucket and part by part in turn, give
// every part where its entries of each digit go, in the order one pass would put them.
void sortByHash(HashRows& entries) {
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  const size_t n = entries.size();
  size_t parts = n >= 2 * kRangeSize ? n / kRangeSize : 1;
  if (parts > taskThreadCount()) parts = taskThreadCount();
  HashRows scratch(n);
  std::vector<size_t> start(parts * kBuckets);
  for (int shift = 0; shift < 32; shift += kBits) {
    const HashRow* from = entries.data();
    HashRow* to = scratch.data();
    auto digit = [shift](const HashRow& entry) { return (entry.hash >> shift) & (kBuckets - 1); };
    forEachPart(n, parts, parts, [&](size_t p, Range range) {
      size_t* count = start.data() + p * kBuckets;
      std::fill(count, count + kBuckets, 0);
      for (size_t k = range.begin; k < range.end; ++k) ++count[digit(from[k])];
    });
    size_t sum = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
      for (size_t p = 0; p < parts; ++p) {
        const size_t count = start[p * kBuckets + b];
        start[p * kBuckets + b] = sum;
        sum += count;
      }
    }
    forEachPart(n, parts, parts, [&](size_t p, Range range) {
      size_t* next = start.data() + p * kBuckets;
      for (size_t k = range.begin; k < range.end; ++k) to[next[digit(from[k])]++] = from[k];
    });
    entries.swap(scratch);
  }
}

std::vector<HashedName> languageTable(const CsvTable& sheet, uint32_t seed) {
  std::vector<HashedName> table;
  for (int32_t column = 1; column < sheet.columnCount; ++column) {
    const std::string_view name = sheet.cell(0, column);
    if (name.empty()) continue;
    table.push_back({name, hashName(name, seed), column});
  }
  return table;
}

// The (hash, row) pairs of the message rows in row order. The pairs are sorted, not the
// entries, which keeps the names out of the sort. A large sheet's rows are hashed in ranges
// side by side, and the ranges' entries joined side by side, each range copied to where the
// counts before it put it.
HashRows hashRows(const CsvTable& sheet, uint32_t seed) {
  const size_t rowCount = static_cast<size_t>(sheet.rowCount);
  const size_t ranges = partCount(rowCount, kRangeSize, 2 * kRangeSize);
  std::vector<HashRows> hashed(ranges);
  forEachPart(rowCount, ranges, taskThreadCount(), [&](size_t r, Range range) {
    const auto from = static_cast<int32_t>(range.begin == 0 ? 1 : range.begin);
    const auto to = static_cast<int32_t>(range.end);
    HashRows& found = hashed[r];
    found.reserve(to > from ? static_cast<size_t>(to - from) : 0);
    for (int32_t row = from; row < to; ++row) {
      // Each row's first cell lies a whole record after the last one's: asked for early,
      // it is there when hashed.
      if (row + kRowsAhead < to) prefetch(sheet.cell(row + kRowsAhead, 0).data());
      const std::string_view name = sheet.cell(row, 0);
      if (name.empty() || name[0] == '#') continue;
      found.push_back({hashName(name, seed), row});
    }
  });
  if (ranges == 1) return std::move(hashed[0]);
  std::vector<size_t> at(ranges + 1, 0);
  for (size_t r = 0; r < ranges; ++r) at[r + 1] = at[r] + hashed[r].size();
  HashRows order(at[ranges]);
  runTasks(ranges, taskThreadCount(), [&](size_t r) {
    std::copy(hashed[r].begin(), hashed[r].end(),
              order.begin() + static_cast<std::ptrdiff_t>(at[r]));
    HashRows().swap(hashed[r]);
  });
  return order;
}

// The identifier table is filled in hash order, each entry from its row's first cell,
// which is asked for ahead, with the place of its row's cells; large tables in ranges side
// by side.
void fillIdentifiers(const CsvTable& sheet, const HashRows& order, NameTables& tables) {
  const size_t count = order.size();
  tables.identifiers.resize(count);
  tables.rows.resize(count);
  const size_t threads = threadsForWork(count, kIdentifiersPerThread);
  forEachPart(count, partCount(count, kRangeSize, 0), threads, [&](size_t, Range range) {
    for (size_t k = range.begin; k < range.end; ++k) {
      if (k + kRowsAhead < range.end) sheet.prefetchRow(order[k + kRowsAhead].row);
      const HashRow entry = order[k];
      tables.identifiers[k] = {sheet.cell(entry.row, 0), entry.hash, entry.row};
      tables.rows[k] = sheet.rowPlace(entry.row);
    }
  });
}

}  // namespace

bool buildNameTables(const CsvTable& sheet, uint32_t seed, NameTables& tables) {
  tables.hashSeed = seed;
  tables.languages = languageTable(sheet, seed);
  HashRows order = hashRows(sheet, seed);
  if (static_cast<uint64_t>(order.size()) * tables.languages.size() > kMaxTextCount) return false;
  sortByHash(order);
  fillIdentifiers(sheet, order, tables);
  tables.sheet = &sheet;
  return true;
}

bool identifiersUnique(const NameTables& tables) {
  // A table of millions of entries is looked over in ranges side by side, each range's last
  // entry set against the next range's first too.
  const std::vector<HashedName>& identifiers = tables.identifiers;
  const size_t count = identifiers.size();
  const size_t ranges = partCount(count, kRangeSize, 2 * kRangeSize);
  std::vector<uint8_t> unique(ranges, 1);
  forEachPart(count, ranges, taskThreadCount(), [&](size_t r, Range range) {
    for (size_t k = range.begin; k + 1 < count && k < range.end; ++k) {
      if (identifiers[k].hash == identifiers[k + 1].hash) {
        unique[r] = 0;
        return;
      }
    }
  });
  for (uint8_t range : unique) {
    if (range == 0) return false;
  }
  return true;
}

bool reportCollisions(const NameTables& tables, const CsvTable* sheet,
                      const std::string& sheetName) {
  const std::vector<HashedName>& identifiers = tables.identifiers;
  const uint32_t hashSeed = tables.hashSeed;
  std::vector<size_t> pairs;  // the first entry of each adjacent pair of equal hashes
  for (size_t k = 0; k + 1 < identifiers.size(); ++k) {
    if (identifiers[k].hash == identifiers[k + 1].hash) pairs.push_back(k);
  }
  if (pairs.empty()) return true;
  // Both rows of every pair, placed in one walk over the sheet.
  std::vector<CellIndex> cells;
  for (size_t k : pairs) {
    cells.push_back({identifiers[k].index, 0});
    cells.push_back({identifiers[k + 1].index, 0});
  }
  std::vector<SheetPlace> places;
  const bool located = !sheetName.empty() && sheet != nullptr;
  if (located) sheet->locateCells(cells, places);
  const std::string& file = sheetName;
  bool sameText = false;
  for (size_t p = 0; p < pairs.size(); ++p) {
    const HashedName& first = identifiers[pairs[p]];
    const HashedName& second = identifiers[pairs[p] + 1];
    printError(getMessage(kMsgHashCollision,
                          {argString(first.name), argString(second.name), argUInt(first.hash)}));
    // One text on two rows is a duplicate, which no seed can part: it is named as one, at
    // its later row (equal hashes keep their rows' order).
    if (first.name == second.name) {
      sameText = true;
      if (located) {
        printError(
            locatedText(file, places[2 * p + 1], *sheet, second.index, 0,
                        messageText(kMsgCheckDuplicateIdentifier,
                                    {argString(second.name), argUInt(uint64_t(first.index) + 1),
                                     argUInt(uint64_t(second.index) + 1)})));
      }
      continue;
    }
    if (!located) continue;
    for (size_t side = 0; side < 2; ++side) {
      const HashedName& entry = side == 0 ? first : second;
      printError(
          cellLine(file, places[2 * p + side], cells[2 * p + side], sheet->cell(0, 0),
                   messageText(kMsgCollidingRow, {argString(entry.name), argUInt(entry.hash)})));
    }
  }
  if (!located || sameText) return false;
  // A bounded search upward from the seed in use; each step hashes the whole table. Past
  // the names where no seed is likely to resolve every pair, the search is not made.
  const uint32_t tries = seedTries(identifiers.size());
  if (tries == 0) {
    printError(getMessage(kMsgSeedSearchSkipped,
                          {argUInt(identifiers.size()),
                           argUInt(static_cast<uint64_t>(std::llround(
                               static_cast<double>(identifiers.size()) *
                               static_cast<double>(identifiers.size() - 1) / 8589934592.0)))}));
    return false;
  }
  std::vector<std::string_view> names;
  names.reserve(identifiers.size());
  for (const HashedName& entry : identifiers) names.push_back(entry.name);
  uint32_t seed = 0;
  if (findResolvingSeed(names, hashSeed, tries, seed)) {
    printError(getMessage(kMsgSeedResolves, {argUInt(seed)}));
  } else {
    printError(getMessage(kMsgNoSeedResolves, {argUInt(hashSeed + 1),
                                               argUInt(static_cast<uint32_t>(hashSeed + tries))}));
  }
  return false;
}

}  // namespace korvane
