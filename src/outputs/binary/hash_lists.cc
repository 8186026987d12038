// The hash list include files, formatted in pieces side by side and written in order.

#include "outputs/binary/hash_lists.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/platform.h"
#include "platform/prefetch.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

// A list is formatted in pieces of this many entries, a round of pieces side by side, and
// each round written in order; each name is asked for this many entries ahead.
constexpr size_t kPieceEntries = size_t{1} << 14;
constexpr size_t kAhead = 64;

// Sets `out` to the lines of the entries in `range`.
void formatHashLines(std::string& out, const std::vector<HashedName>& entries, Range range,
                     std::string_view indent) {
  const size_t from = range.begin;
  const size_t to = range.end;
  // " = 0x" + eight digits + ",\n", built by hand into text sized once: a list of many
  // thousand identifiers should not cost a formatted print, or a growing string, per line.
  constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr std::string_view kTail = " = 0x00000000,\n";
  constexpr size_t kFirstDigit = 5;
  size_t size = 0;
  for (size_t k = from; k < to; ++k) size += indent.size() + entries[k].name.size() + kTail.size();
  out.resize(size);
  char* p = &out[0];
  // An empty view may have no bytes at all to copy from.
  auto put = [&p](std::string_view text) {
    if (text.empty()) return;
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  for (size_t k = from; k < to; ++k) {
    // The names are views of the sheet, met in hash order, so all over it.
    if (k + kAhead < to) prefetch(entries[k + kAhead].name.data());
    const HashedName& entry = entries[k];
    put(indent);
    put(entry.name);
    std::memcpy(p, kTail.data(), kTail.size());
    for (size_t i = 0; i < 8; ++i) {
      p[kFirstDigit + i] = kDigits[(entry.hash >> (28 - 4 * i)) & 0xF];
    }
    p += kTail.size();
  }
}

}  // namespace

void writeHashLines(File& out, const std::vector<HashedName>& entries, std::string_view indent) {
  const size_t pieces = pieceCount(entries.size(), kPieceEntries);
  const size_t threads = taskThreadCount();
  std::vector<std::string> text(pieces < threads ? pieces : threads);
  for (size_t round = 0; round < pieces; round += text.size()) {
    const size_t count = pieces - round < text.size() ? pieces - round : text.size();
    runTasks(count, count, [&](size_t p) {
      formatHashLines(text[p], entries, pieceRange(entries.size(), kPieceEntries, round + p),
                      indent);
    });
    for (size_t p = 0; p < count; ++p) out.write(text[p]);
  }
}

bool writeHashList(OutputSet& outputs, const std::filesystem::path& path,
                   const std::vector<HashedName>& entries, int failure) {
  // Text mode: the platform's line end goes after every line.
  File file;
  size_t slot = 0;
  if (!outputs.open(file, path, "w", failure, pathToUtf8(path), slot)) return false;
  writeHashLines(file, entries, {});
  // A list cut short would still compile, with names missing: it is never put in place.
  return outputs.close(file, slot);
}

}  // namespace korvane
