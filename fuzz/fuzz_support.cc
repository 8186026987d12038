/*
 * Helpers for fuzz targets: they build inputs, run the sheet parser and turn a broken expectation
 * into an abort through fail(). Text can go from UTF-8 to code points with decodeUtf8 and on to
 * another encoding with encodeWithMark, whose output parseSheetBytes can read; quotedCsv writes a
 * table back as CSV and tableDifference compares two tables. decodeUtf8 does no checking, so its
 * text has to be one that isValidUtf8 accepts. The state kept between calls is the scratch
 * directory, created on first use.
 */
#include "fuzz_support.h"

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/file.h"
#include "platform/platform.h"

namespace korvane::fuzz {

void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "INVARIANT BROKEN: %s\n", what);
  if (!detail.empty()) {
    // A string_view need not end in a NUL, so its length is passed as the precision.
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  // The runner closes the target's own standard error, where the tool prints its messages;
  // the sanitizer's report stream stays open, so the broken invariant is named there too.
  std::string summary = std::string("INVARIANT BROKEN: ") + what;
  if (!detail.empty()) summary.append(" -- ").append(detail.substr(0, 200));
  __sanitizer_report_error_summary(summary.c_str());
  std::abort();
}

// Written from the Unicode table of well-formed sequences rather than taken from the
// decoder under test, so the two can disagree.
bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  while (p < end) {
    const uint8_t b = *p;
    int length = 0;
    // Range allowed for the second byte, narrowed below for four lead bytes. E0 needs at least A0
    // and F0 at least 90, or the form would be overlong; ED stops at 9F to keep out surrogates,
    // and F4 at 8F to stay within U+10FFFF. Example: ED A0 80 would be U+D800 and is refused
    // because A0 > 9F.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (b < 0x80) {
      ++p;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      // 80 to BF cannot start a character, C0 and C1 could only start overlong forms, and F5 and
      // up would pass U+10FFFF.
      return false;
    }
    // The length test comes first, so p[1] is not read when the text stops inside a character.
    if (end - p < length || p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

std::vector<uint32_t> decodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  while (p < end) {
    const uint8_t b = *p;
    // The lead byte alone gives the length, and the bytes after it are not checked against `end`.
    // 0x7F >> length then keeps the lead's payload bits: E2 82 AC has length 3 and mask 0x0F, and
    // grows from 2 to 0x82 to 0x20AC.
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    out.push_back(cp);
    p += length;
  }
  return out;
}

std::vector<uint8_t> encodeWithMark(const std::vector<uint32_t>& codePoints,
                                    TextEncoding encoding) {
  std::vector<uint8_t> out;
  const bool big = encoding == TextEncoding::Utf16BE || encoding == TextEncoding::Utf32BE;
  auto put16 = [&](uint32_t unit) {
    const uint8_t hi = static_cast<uint8_t>(unit >> 8);
    const uint8_t lo = static_cast<uint8_t>(unit);
    out.push_back(big ? hi : lo);
    out.push_back(big ? lo : hi);
  };
  auto put32 = [&](uint32_t unit) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big ? 24 - 8 * i : 8 * i;
      out.push_back(static_cast<uint8_t>(unit >> shift));
    }
  };
  const bool wide = encoding == TextEncoding::Utf32BE || encoding == TextEncoding::Utf32LE;
  if (encoding == TextEncoding::Utf8) {
    out = {0xEF, 0xBB, 0xBF};
    std::string text;
    for (uint32_t cp : codePoints) appendUtf8(text, cp);
    out.insert(out.end(), text.begin(), text.end());
    return out;
  }
  // Four bytes per code point cover UTF-32 as well as a UTF-16 surrogate pair; the other four are
  // for the mark.
  out.reserve(4 + codePoints.size() * 4);
  if (wide) {
    put32(0xFEFF);
    for (uint32_t cp : codePoints) put32(cp);
  } else {
    // Going through put16 gives the mark the byte order of the text: FE FF for big-endian, FF FE
    // for little-endian.
    put16(0xFEFF);
    for (uint32_t cp : codePoints) {
      if (cp < 0x10000) {
        put16(cp);
      } else {
        // The offset above 0x10000 is split into two 10-bit halves: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        put16(0xD800 + ((cp - 0x10000) >> 10));
        put16(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
    }
  }
  return out;
}

bool parseSheetBytes(CsvTable& table, const uint8_t* data, size_t size, bool& bomFound) {
  CharacterReader reader;
  reader.data = data;
  reader.size = size;
  reader.encoding = detectEncoding(reader, bomFound);
  // Skips the mark, so that it does not become part of the first cell.
  reader.position = bomFound ? byteOrderMarkLength(reader.encoding) : 0;
  return table.parse(reader);
}

bool nulFailsSheet(const uint8_t* data, size_t size) {
  CharacterReader reader;
  reader.data = data;
  reader.size = size;
  bool bomFound = false;
  reader.encoding = detectEncoding(reader, bomFound);
  reader.position = bomFound ? byteOrderMarkLength(reader.encoding) : 0;
  const uint64_t start = reader.position;
  while (reader.position < reader.size) {
    // Kept because a 0 from readCodePoint has two meanings, told apart by whether the position
    // moved.
    const uint64_t at = reader.position;
    if (readCodePoint(reader) != 0) continue;
    if (reader.position == at) return false;  // bytes too few for a character: no NUL
    // The first NUL: padding when every byte after it is zero, and there is text before.
    if (at == start) return true;
    // Tests raw bytes, not characters, so a lone zero byte at the end of UTF-16 text still counts
    // as padding. Read as UTF-8, "a" NUL NUL gives false and "a" NUL "b" gives true.
    return std::any_of(data + reader.position, data + size, [](uint8_t b) { return b != 0; });
  }
  return false;
}

std::string quotedCsv(const CsvTable& table) {
  std::string out;
  // Separators go before each record and field but the first, so the text has no final CR LF. An
  // empty cell becomes "", and a"b becomes "a""b".
  for (int32_t row = 0; row < table.rowCount; ++row) {
    if (row != 0) out += "\r\n";
    for (int32_t column = 0; column < table.columnCount; ++column) {
      if (column != 0) out.push_back(',');
      out.push_back('"');
      for (char c : table.cell(row, column)) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
    }
  }
  return out;
}

std::string tableDifference(const CsvTable& a, const CsvTable& b) {
  // Compared first because the loops below use the bounds of `a` to index both tables.
  if (a.rowCount != b.rowCount || a.columnCount != b.columnCount) {
    return "counts " + std::to_string(a.rowCount) + "x" + std::to_string(a.columnCount) +
           " against " + std::to_string(b.rowCount) + "x" + std::to_string(b.columnCount);
  }
  for (int32_t row = 0; row < a.rowCount; ++row) {
    for (int32_t column = 0; column < a.columnCount; ++column) {
      if (a.cell(row, column) != b.cell(row, column)) {
        return "cell (" + std::to_string(row) + ", " + std::to_string(column) + "): \"" +
               std::string(a.cell(row, column)) + "\" against \"" +
               std::string(b.cell(row, column)) + "\"";
      }
    }
  }
  return {};
}

namespace {

struct ScratchDirectory {
  ScratchDirectory() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) fail("no temporary directory");
    for (int attempt = 0; attempt < 100; ++attempt) {
      path = joinPath(base, pathFromUtf8("korvane-fuzz-" + std::to_string(random())));
      // The result is false when the name is already taken, so an existing directory is not
      // adopted; another random name is tried instead.
      if (std::filesystem::create_directory(path, error)) return;
    }
    fail("cannot create a scratch directory");
  }
  ~ScratchDirectory() {
    std::error_code error;
    // The error_code overload is used because an exception leaving a destructor would terminate
    // the process.
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& scratchDirectory() {
  // Built on the first call and destroyed at normal exit, so the returned reference stays valid in
  // between.
  static ScratchDirectory directory;
  return directory.path;
}

void clearScratchDirectory() {
  std::error_code error;
  // Deletes entry by entry, so the directory itself stays and its path can serve the next input.
  for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory(), error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

void writeFileOrDie(const std::filesystem::path& path, std::string_view bytes) {
  File file;
  if (!openFile(file, path, "wb")) fail("cannot create", pathToUtf8(path));
  file.write(bytes);
  if (!file.close()) fail("cannot write", pathToUtf8(path));
}

std::string readFileOrDie(const std::filesystem::path& path) {
  File file;
  uint64_t size = 0;
  if (!openFile(file, path, "rb") || !file.regularFileSize(size)) {
    fail("cannot open", pathToUtf8(path));
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  // Getting fewer bytes than the size taken beforehand is a failure; otherwise the string would be
  // returned with trailing zeros that the file does not hold.
  if (file.read(bytes.data(), bytes.size()) != bytes.size() || file.readFailed()) {
    fail("cannot read", pathToUtf8(path));
  }
  file.discard();
  return bytes;
}

}  // namespace korvane::fuzz
