#include "readers/csv/csv_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "readers/csv/csv_parse.h"
#include "readers/csv/sheet_locator.h"
#include "tasks/ranges.h"
#include "tasks/tasks.h"
#include "text/shift_jis.h"

namespace korvane {

namespace {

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

// The sheet is read into memory of its own rather than mapped: a mapped file that another
// program cuts short takes the pages from under the parser (a bus error), and one rewritten
// in place would change bytes after they were checked. A large sheet is read in pieces side
// by side, since copying from the system's cache and touching fresh memory is work that
// shares out well. False when the `size` bytes cannot be had whole or the file holds more,
// `failure` telling which.
bool readWhole(File& file, uint64_t size, FileBytes& into, LoadFailure& failure) {
  failure = LoadFailure::OutOfMemory;
  uint8_t* bytes = into.allocate(size);
  if (bytes == nullptr) return false;
  failure = LoadFailure::Read;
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
    into.reset();
    return false;
  }
  return true;
}

// Reads the file at `path` into the table's bytes, emptying the table once the file is
// known to be a sheet it can hold.
bool readFile(const std::filesystem::path& path, CsvTable& table, LoadStatus& status) {
  File file;
  if (!openFile(file, path, "rb")) {
    status.failure = LoadFailure::Open;
    status.errorCode = file.errorCode();
    return false;
  }
  uint64_t size = 0;
  // A directory or a device opens on some systems but is no sheet.
  if (!file.regularFileSize(size)) {
    status.failure = LoadFailure::NotRegular;
    return false;
  }
  status.size = size;
  if (size > kMaxSheetSize) {
    status.failure = LoadFailure::TooLarge;
    return false;
  }
  // The table keeps the bytes: its UTF-8 cells are slices of them, not copies.
  table.clear();
  if (!readWhole(file, size, table.bytes(), status.failure)) {
    status.errorCode = EIO;
    return false;
  }
  file.discard();
  return true;
}

bool holdsOtherSeparator(std::string_view cell) {
  return cell.find_first_of(";\t") != std::string_view::npos;
}

// A sheet saved with ';' or tabs and read with commas is one column: a run of no language,
// with include lines that do not compile, would report success. Its first record gives it
// away by one of two signs, and either refuses the sheet: a header of one cell that holds
// a ';' or a tab, or a quoted field of the first record closed right before one, which the
// grammar calls text after the closing quote. A one-column sheet without them stays one.
// True, with the failure in `status`, when the first record shows a sign; unless the sheet
// `parsed`, the first record is walked again (and no further), since a later record of
// such a sheet often breaks the grammar too.
bool showsOtherSeparator(const CsvTable& table, bool parsed, LoadStatus& status) {
  const CharacterReader text = table.sheetText();
  uint32_t found = 0;
  if (parsed) {
    if (table.columnCount != 1 || !holdsOtherSeparator(table.cell(0, 0))) return false;
  } else {
    CsvSyntax syntax;
    syntax.lfRecords = table.lfRecords();
    SheetFaultReport report;
    if (!findFirstRecordFault(text, syntax, report)) {
      // The first record is whole: its fields are the walk's.
      if (report.header.size() != 1 || !holdsOtherSeparator(report.header[0])) return false;
    } else {
      if (report.fault != SheetFault::TextAfterQuote) return false;
      CharacterReader after = text;
      after.position = report.offset;
      found = readCodePoint(after);
      if (found != ';' && found != '\t') return false;
      status.place = report.place;
      status.cell = report.cell;
    }
  }
  if (found == 0) {
    found = findCharacter(text, ';', '\t', status.place);
    status.cell = CellIndex{};
  }
  if (found == 0) return false;
  status.failure = LoadFailure::OtherSeparator;
  status.separatorFound = static_cast<char>(found);
  return true;
}

// The grammar ends the text at its first NUL character, so that every row after one would
// be lost without a word: a binary file given as the sheet, or a save cut short and padded.
// NULs alone to the end of some text are padding, which is warned about; anything else
// after the first, or NULs without text before them, fail the read, unless the text broke
// the grammar before the NUL (that fault is the first).
// False, with the failure in `status`, when the NUL fails the read.
bool acceptsNul(const CsvTable& table, bool parsed, LoadStatus& status) {
  const CharacterReader text = table.sheetText();
  const uint64_t at = table.nulOffset();
  const uint64_t width =
      text.encoding == TextEncoding::Utf8                                                ? 1
      : text.encoding == TextEncoding::Utf16BE || text.encoding == TextEncoding::Utf16LE ? 2
                                                                                         : 4;
  const uint64_t after = at + width < text.size ? text.size - (at + width) : 0;
  const uint8_t* rest = text.data + text.size - after;
  const bool padding = std::all_of(rest, rest + after, [](uint8_t b) { return b == 0; });
  status.nulOffset = at;
  status.bytesAfterNul = after;
  status.nulPlace = table.placeOfOffset(at);
  // A file of NULs alone (a sparse file, say) is no sheet at all, not a padded one.
  if (padding && at > text.position) {
    status.bytesAfterNul = text.size - at;  // the padding, the first NUL's bytes included
    return true;
  }
  if (!parsed) {
    // A quote the NUL left open, or a CR right before it, is the NUL's fault.
    SheetFaultReport report;
    if (table.findFault(report) && report.fault != SheetFault::UnclosedQuote &&
        report.offset + width < at) {
      status.nulOffset = kNoNul;
      return true;
    }
  }
  status.failure = LoadFailure::Nul;
  return false;
}

// Parses the sheet's bytes the table holds, in the encoding their mark names.
bool parseSheetBytes(CsvTable& table, const SheetReadSettings& settings, LoadStatus& status) {
  CharacterReader reader;
  reader.data = table.bytes().data();
  reader.size = table.bytes().size();
  bool bomFound = false;
  const TextEncoding encoding = detectEncoding(reader, bomFound);
  status.byteOrderMark = bomFound;
  uint64_t start = bomFound ? byteOrderMarkLength(encoding) : 0;
  if (settings.shiftJis && !bomFound) {
    // A mark names the sheet's encoding whatever the option says; without one the sheet
    // is decoded whole into UTF-8 and parsed as such. Lines and characters stay where
    // they were, so every later report places itself in the file as it is.
    std::string utf8;
    if (!shiftJisToUtf8(reader.data, reader.size, utf8, table.undecodable)) {
      table.bytes().reset();
      status.failure = LoadFailure::Parse;
      return false;
    }
    if (!table.bytes().copy(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size())) {
      status.failure = LoadFailure::OutOfMemory;
      return false;
    }
    start = 0;
  }
  const bool parsed = parseTableBytes(table, encoding, start, settings.separator);
  if (table.nulOffset() != kNoNul && !acceptsNul(table, parsed, status)) return false;
  const bool commas = settings.separator == ',' && !settings.separatorGiven;
  if (commas && showsOtherSeparator(table, parsed, status)) return false;
  if (parsed) return true;
  status.failure = LoadFailure::Parse;
  return false;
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

bool readCsvSheet(const std::filesystem::path& path, const SheetReadSettings& settings,
                  CsvTable& table) {
  table.undecodable = CsvTable::Undecodable{};
  LoadStatus status;
  status.limit = kMaxSheetSize;
  const bool read = readFile(path, table, status) && parseSheetBytes(table, settings, status);
  table.setLoadStatus(status);
  return read;
}

bool readSheetFile(const std::filesystem::path& path, CsvTable& table, LoadStatus& status) {
  table.undecodable = CsvTable::Undecodable{};
  status.limit = kMaxSheetSize;
  return readFile(path, table, status);
}

bool parseCsvSheet(CsvTable& table, const SheetReadSettings& settings, LoadStatus& status) {
  return parseSheetBytes(table, settings, status);
}

bool readCsvBytes(const uint8_t* data, uint64_t size, const SheetReadSettings& settings,
                  CsvTable& table) {
  table.undecodable = CsvTable::Undecodable{};
  LoadStatus status;
  status.limit = kMaxSheetSize;
  status.size = size;
  bool read = false;
  if (size > kMaxSheetSize) {
    status.failure = LoadFailure::TooLarge;
  } else {
    table.clear();
    read = table.bytes().copy(data, size);
    if (!read) status.failure = LoadFailure::OutOfMemory;
    read = read && parseSheetBytes(table, settings, status);
  }
  table.setLoadStatus(status);
  return read;
}

}  // namespace korvane
