#include "sheet/csv_table.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file.h"
#include "tasks/ranges.h"
#include "tasks/tasks.h"
#include "text/shift_jis.h"

namespace korvane {

namespace {
// Offsets into the table are 32-bit and its counts signed 32-bit, so a sheet must stay
// below 2 GiB; a larger one is refused before anything is allocated for it.
constexpr uint64_t kMaxSheetSize = 0x7FFFFFFF;
// Sheets are read in pieces of at least this many bytes, as many side by side as the
// process has processors.
constexpr uint64_t kReadPiece = uint64_t{4} << 20;

std::string hexByte(uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return {'0', 'x', digits[b >> 4], digits[b & 15]};
}

// Turns Shift_JIS bytes into UTF-8 through the project's table; false, with the place of
// the first bytes it does not map, when there are any. Lines are counted by line feeds and
// characters within them, as an editor shows the place.
bool shiftJisToUtf8(const uint8_t* data, uint64_t size, std::string& utf8,
                    CsvTable::Undecodable& failure) {
  utf8.clear();
  utf8.reserve(size + size / 2);
  const uint8_t* end = data + size;
  uint64_t line = 1;
  uint64_t column = 1;
  for (const uint8_t* p = data; p < end;) {
    uint32_t codePoint = 0;
    const int length = decodeShiftJis(p, end, codePoint);
    if (length == 0) {
      failure.found = true;
      failure.line = line;
      failure.column = column;
      failure.bytes = hexByte(p[0]);
      if (end - p >= 2 && ((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC))) {
        failure.bytes += " " + hexByte(p[1]);
      }
      return false;
    }
    appendUtf8(utf8, codePoint);
    p += length;
    if (codePoint == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return true;
}

}  // namespace

TextEncoding detectEncoding(const CharacterReader& reader, bool& bomFound) {
  const uint8_t* d = reader.data;
  const uint64_t n = reader.size;
  bomFound = true;
  if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return TextEncoding::Utf8;
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0) {
    return TextEncoding::Utf32LE;
  }
  if (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF) {
    return TextEncoding::Utf32BE;
  }
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) return TextEncoding::Utf16LE;
  if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) return TextEncoding::Utf16BE;
  bomFound = false;
  return TextEncoding::Utf8;
}

uint64_t byteOrderMarkLength(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return 3;
    case TextEncoding::Utf16BE:
    case TextEncoding::Utf16LE:
      return 2;
    case TextEncoding::Utf32BE:
    case TextEncoding::Utf32LE:
      return 4;
  }
  return 0;
}

// The sheet is read into memory of its own rather than mapped: a mapped file that another
// program cuts short takes the pages from under the parser (a bus error), and one rewritten
// in place would change bytes after they were checked. A large sheet is read in pieces side
// by side, since copying from the system's cache and touching fresh memory is work that
// shares out well.
bool CsvTable::readWhole(File& file, uint64_t size) {
  uint8_t* bytes = source_.allocate(size);
  if (bytes == nullptr) return false;
  const size_t threads = taskThreadCount();
  const size_t pieces = size < kReadPiece             ? 1
                        : size / kReadPiece < threads ? static_cast<size_t>(size / kReadPiece)
                                                      : threads;
  std::atomic<bool> whole{true};
  forEachPart(static_cast<size_t>(size), pieces, pieces, [&](size_t, Range piece) {
    if (file.readAt(piece.begin, bytes + piece.begin, piece.size()) != piece.size()) whole = false;
  });
  // A file that grew while it was read is no longer the one measured.
  uint8_t extra;
  if (!whole || file.readAt(size, &extra, 1) != 0) {
    source_.reset();
    return false;
  }
  return true;
}

bool CsvTable::load(const std::filesystem::path& path, bool shiftJis) {
  undecodable = Undecodable{};
  status_ = LoadStatus{};
  status_.limit = kMaxSheetSize;
  File file;
  if (!openFile(file, path, "rb")) {
    status_.failure = LoadFailure::Open;
    status_.errorCode = file.errorCode();
    return false;
  }
  uint64_t size = 0;
  // A directory or a device opens on some systems but is no sheet.
  if (!file.regularFileSize(size)) {
    status_.failure = LoadFailure::NotRegular;
    return false;
  }
  status_.size = size;
  if (size > kMaxSheetSize) {
    status_.failure = LoadFailure::TooLarge;
    return false;
  }
  // The table keeps the bytes: its UTF-8 cells are slices of them, not copies.
  clear();
  if (!readWhole(file, size)) {
    status_.failure = LoadFailure::Read;
    status_.errorCode = EIO;
    return false;
  }
  file.discard();

  CharacterReader reader;
  reader.data = source_.data();
  reader.size = source_.size();
  bool bomFound = false;
  const TextEncoding encoding = detectEncoding(reader, bomFound);
  status_.byteOrderMark = bomFound;
  uint64_t start = bomFound ? byteOrderMarkLength(encoding) : 0;
  if (shiftJis && !bomFound) {
    // A mark names the sheet's encoding whatever the option says; without one the sheet
    // is decoded whole into UTF-8 and parsed as such. Lines and characters stay where
    // they were, so every later report places itself in the file as it is.
    std::string utf8;
    if (!shiftJisToUtf8(source_.data(), source_.size(), utf8, undecodable)) {
      source_.reset();
      status_.failure = LoadFailure::Parse;
      return false;
    }
    if (!source_.copy(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size())) {
      status_.failure = LoadFailure::Read;
      return false;
    }
    start = 0;
  }
  if (parseSource(encoding, start)) return true;
  status_.failure = LoadFailure::Parse;
  return false;
}

}  // namespace korvane
