// The UTF-8 parse keeps its own copy of the sheet grammar in bit masks; the decoding parse
// and the locator walk the grammar itself. Every grammar case, with every separator, at
// every offset from the 32- and 64-byte blocks and from the segments of the parse, read
// through every path (the mask scan in one piece and in segments, the decoder over UTF-8,
// and the loader with every byte order mark and with Shift_JIS) gives the same table, the
// same verdict and the same fault at the same line, column and cell, and the locator finds
// every cell the table holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/table_grid.h"
#include "readers/csv/csv_parse.h"
#include "readers/csv/csv_reader.h"
#include "readers/csv/sheet_text.h"
#include "sheet/csv_table.h"
#include "text/shift_jis.h"

namespace korvane {
namespace {

using test_data::Grid;

// In the cases' text, a character that every encoding writes as bytes that do not decode.
const std::string kBad = "\xEE\x80\x80";  // U+E000
constexpr uint32_t kBadCodePoint = 0xE000;

using test_text::appendCodePoint;
using test_text::appendUnit;
using test_text::codePoints;

// The UTF-8 bytes of `text`, with a byte that leads no sequence for each kBad.
std::string utf8Bytes(const std::string& text) {
  std::string out;
  for (size_t at = 0;;) {
    const size_t bad = text.find(kBad, at);
    if (bad == std::string::npos) return out + text.substr(at);
    out += text.substr(at, bad - at) + "\xFF";
    at = bad + kBad.size();
  }
}

// `text` in `encoding` behind its byte order mark.
std::string withMark(const std::string& text, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return "\xEF\xBB\xBF" + utf8Bytes(text);
  std::string out;
  appendUnit(out, 0xFEFF, encoding);
  for (uint32_t cp : codePoints(text)) {
    if (cp == kBadCodePoint) {
      // Beyond U+10FFFF; a lone low surrogate.
      appendUnit(out, test_text::isUtf32(encoding) ? 0x110000 : 0xDC00, encoding);
    } else {
      appendCodePoint(out, cp, encoding);
    }
  }
  return out;
}

// `text` in Shift_JIS; false when it holds a character the table does not have.
bool toShiftJis(const std::string& text, std::string& out) {
  out.clear();
  for (uint32_t cp : codePoints(text)) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out.push_back(static_cast<char>(0xA1 + (cp - 0xFF61)));
    } else if (cp == kBadCodePoint) {
      out += "\x85\x40";  // no code of the table
    } else {
      const uint16_t code = shiftJisCode(cp);
      if (code == 0) return false;
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return true;
}

enum class Path {
  MasksOneScan,
  MasksSegmented,
  Decoded,  // the grammar itself, over UTF-8: the reference
  Utf8Mark,
  Utf16LE,
  Utf16BE,
  Utf32LE,
  Utf32BE,
  ShiftJis,
};
const std::vector<Path> kAllPaths = {Path::MasksOneScan, Path::MasksSegmented, Path::Decoded,
                                     Path::Utf8Mark,     Path::Utf16LE,        Path::Utf16BE,
                                     Path::Utf32LE,      Path::Utf32BE,        Path::ShiftJis};
const char* const kPathNames[] = {"masks",      "masks in segments", "decoded",
                                  "UTF-8 mark", "UTF-16LE",          "UTF-16BE",
                                  "UTF-32LE",   "UTF-32BE",          "Shift_JIS"};

// Everything a read leaves that a later stage or a report sees.
struct Outcome {
  bool parsed = false;
  int32_t rows = 0;
  int32_t columns = 0;
  Grid cells;  // up to one row and two columns past the counts
  std::vector<int32_t> fieldCounts;
  SheetFault fault = SheetFault::None;
  SheetPlace place;
  CellIndex cell;
  bool cellKnown = false;          // a Shift_JIS sheet whose bytes do not map names no cell
  std::vector<SheetPlace> places;  // of every cell of a parsed table
  // The loader refused a NUL followed by more, which the grammar takes as the text's end.
  bool nulRefused = false;
};

// Reads `table` back, the locator included. The locator must find every field of every
// record and nothing beyond.
Outcome outcomeOf(const CsvTable& table, bool parsed) {
  Outcome o;
  o.parsed = parsed;
  o.rows = table.rowCount;
  o.columns = table.columnCount;
  for (int32_t row = 0; row <= table.rowCount; ++row) {
    o.cells.emplace_back();
    for (int32_t column = 0; column <= table.columnCount + 1; ++column) {
      o.cells.back().emplace_back(table.cell(row, column));
    }
    o.fieldCounts.push_back(table.fieldCount(row));
  }
  SheetFaultReport report;
  if (table.undecodable.found) {
    o.fault = SheetFault::IllFormed;
    o.place = {table.undecodable.line, table.undecodable.column, {}};
  } else if (table.findFault(report)) {
    o.fault = report.fault;
    o.place = report.place;
    o.cell = report.cell;
    o.cellKnown = true;
  }
  EXPECT_EQ(parsed, o.fault == SheetFault::None) << "the locator disagrees with the parse";
  if (!parsed) return o;
  std::vector<CellIndex> cells;
  for (int32_t row = 0; row < table.rowCount; ++row) {
    for (int32_t column = 0; column < table.fieldCount(row); ++column)
      cells.push_back({row, column});
  }
  EXPECT_TRUE(table.locateCells(cells, o.places)) << "a cell of the table is not in the sheet";
  // A walk for each record's first missing field: for the small tables only.
  std::vector<SheetPlace> beyond;
  for (int32_t row = 0; row < table.rowCount && table.rowCount < 100; ++row) {
    EXPECT_FALSE(table.locateCells({{row, table.fieldCount(row)}}, beyond)) << row;
  }
  EXPECT_FALSE(table.locateCells({{table.rowCount, 0}}, beyond));
  return o;
}

// The separators a sheet may have.
constexpr char kSeparators[] = {',', ';', '\t'};

// `text` with its commas and `separator`s swapped: a case written with commas as it reads
// with `separator`, the comma then an ordinary character.
std::string separatedBy(std::string text, char separator) {
  for (char& c : text) {
    if (c == ',') {
      c = separator;
    } else if (c == separator) {
      c = ',';
    }
  }
  return text;
}

// Reads the UTF-8 `text`, separated by `separator`, through `path`; false when the path
// cannot hold it.
bool readThrough(Path path, const std::string& text, char separator, Outcome& outcome) {
  CsvTable table;
  const std::string utf8 = utf8Bytes(text);
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(utf8.data());
  reader.size = utf8.size();
  bool parsed = false;
  SheetReadSettings settings;
  // The grammar alone: the loader's refusal of a sheet that looks separated otherwise is
  // not asked for.
  settings.separator = separator;
  settings.separatorGiven = true;
  std::string bytes;
  switch (path) {
    case Path::MasksOneScan:
    case Path::Decoded:
      parsed = parseCsvText(reader, table, separator,
                            path == Path::Decoded ? Utf8Parse::Decoded : Utf8Parse::Masks);
      break;
    case Path::MasksSegmented: {
      const uint64_t saved = utf8SegmentedFrom;
      utf8SegmentedFrom = 0;
      parsed = parseCsvText(reader, table, separator);
      utf8SegmentedFrom = saved;
      break;
    }
    case Path::ShiftJis:
      if (!toShiftJis(text, bytes)) return false;
      settings.shiftJis = true;
      parsed = readCsvBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), settings,
                            table);
      break;
    default: {
      static const TextEncoding kMarked[] = {TextEncoding::Utf8, TextEncoding::Utf16LE,
                                             TextEncoding::Utf16BE, TextEncoding::Utf32LE,
                                             TextEncoding::Utf32BE};
      const TextEncoding encoding =
          kMarked[static_cast<int>(path) - static_cast<int>(Path::Utf8Mark)];
      // FF FE 00 00 is the UTF-32LE mark, so a UTF-16LE text cannot start with U+0000.
      if (encoding == TextEncoding::Utf16LE && !text.empty() && text[0] == '\0') return false;
      bytes = withMark(text, encoding);
      parsed = readCsvBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), settings,
                            table);
    }
  }
  if (!parsed && table.loadStatus().failure == LoadFailure::Nul) {
    outcome.nulRefused = true;
    return true;
  }
  outcome = outcomeOf(table, parsed);
  return true;
}

std::string placeText(const SheetPlace& place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

// Holds every path's outcome of `text`, separated by `separator`, equal to the grammar's;
// the mask scan checks a text's encoding before its grammar and so keeps no cells of a text
// that does not decode. `reference` gets the grammar's outcome.
void expectPathsAgree(const std::string& text, char separator, Outcome& reference,
                      const std::vector<Path>& paths = kAllPaths) {
  readThrough(Path::Decoded, text, separator, reference);
  const bool decodes = text.substr(0, text.find('\0')).find(kBad) == std::string::npos;
  for (Path path : paths) {
    Outcome o;
    if (path == Path::Decoded || !readThrough(path, text, separator, o)) continue;
    const std::string where =
        std::string(kPathNames[static_cast<int>(path)]) + ", separator " +
        testing::PrintToString(separator) + ": " +
        (text.size() < 1000 ? testing::PrintToString(text)
                            : "a sheet of " + std::to_string(text.size()) + " bytes");
    // The loader (a marked or Shift_JIS sheet) refuses a NUL followed by anything but NULs,
    // or one with no text before it, where the grammar reads it as the end, unless the
    // grammar failed before it.
    const size_t nul = text.find('\0');
    const bool nulThenMore = nul == 0 || (nul != std::string::npos &&
                                          text.find_first_not_of('\0', nul) != std::string::npos);
    const bool loader = path != Path::MasksOneScan && path != Path::MasksSegmented;
    if (o.nulRefused) {
      ASSERT_TRUE(nulThenMore) << where;
      continue;
    }
    if (loader && nulThenMore) {
      ASSERT_FALSE(reference.parsed) << where;
    }
    ASSERT_EQ(o.parsed, reference.parsed) << where;
    ASSERT_EQ(o.fault, reference.fault) << where;
    ASSERT_EQ(placeText(o.place), placeText(reference.place)) << where;
    if (o.cellKnown && reference.cellKnown) {
      ASSERT_EQ(o.cell.row, reference.cell.row) << where;
      ASSERT_EQ(o.cell.column, reference.cell.column) << where;
    }
    const bool masks = path == Path::MasksOneScan || path == Path::MasksSegmented ||
                       path == Path::Utf8Mark || path == Path::ShiftJis;
    if (!decodes && masks) continue;
    ASSERT_EQ(o.rows, reference.rows) << where;
    ASSERT_EQ(o.columns, reference.columns) << where;
    ASSERT_EQ(o.cells, reference.cells) << where;
    ASSERT_EQ(o.fieldCounts, reference.fieldCounts) << where;
    ASSERT_EQ(o.places.size(), reference.places.size()) << where;
    for (size_t k = 0; k < o.places.size(); ++k) {
      ASSERT_EQ(placeText(o.places[k]), placeText(reference.places[k])) << where << " cell " << k;
    }
  }
}

void expectPathsAgree(const std::string& text, char separator,
                      const std::vector<Path>& paths = kAllPaths) {
  Outcome reference;
  expectPathsAgree(text, separator, reference, paths);
}

const std::string Q = "\"";
const std::string kNul(1, '\0');

struct GrammarCase {
  std::string text;  // UTF-8, kBad for bytes that do not decode
  SheetFault fault;
};

// Every rule of the grammar and every way to break it. A case that does not decode holds
// no earlier grammar fault and nothing after a NUL, since the Shift_JIS reader converts the
// whole file before the grammar sees it.
const std::vector<GrammarCase>& grammarCases() {
  static const std::string longText = [] {
    std::string t;
    for (int k = 0; k < 12; ++k) t += "long " + Q + Q + "quoted" + Q + Q + ",\r\ntext ";
    return t;
  }();
  static const std::vector<GrammarCase> cases = {
      {"", SheetFault::None},
      {"id,en\r\nHELLO,Hi", SheetFault::None},  // the last record has no line end
      {"id,en\r\nHELLO,Hi\r\n", SheetFault::None},
      {"a,,b", SheetFault::None},
      {",", SheetFault::None},
      {"\r\n", SheetFault::None},
      {",\r\n,\r\n", SheetFault::None},
      {"id,en,ja\r\nA,1\r\nB,2,3,4\r\nC", SheetFault::None},
      {"a\r\nb\nc", SheetFault::None},  // after CR LF, a lone LF is a character
      {"id,en\nA,x\nB,y", SheetFault::None},
      {"id,en\nA,x\r\nB,y\n", SheetFault::None},
      {"\n", SheetFault::None},
      {Q + "a" + Q + "\nb", SheetFault::None},
      {Q + "x\ny" + Q + "\r\nb\nc", SheetFault::None},
      {"id,en\nA," + Q + "x\r\ny" + Q + "\nB," + Q + "z" + Q + "\r\n", SheetFault::None},
      {Q + "a" + Q + "," + Q + "b,c" + Q, SheetFault::None},
      {"x" + Q + "y,z" + Q, SheetFault::None},
      {Q + "a" + Q + Q + "b,\r\nd" + Q, SheetFault::None},
      {Q + Q, SheetFault::None},
      {Q + Q + Q + Q, SheetFault::None},
      {Q + Q + Q + "a" + Q + Q + Q, SheetFault::None},
      {Q + "a\nb\rc" + Q, SheetFault::None},
      {" a , b ", SheetFault::None},
      // The other separators are ordinary characters, in quotes and out.
      {"a;b\tc,d\r\n" + Q + ";\t" + Q + ",;" + Q + "\t" + Q, SheetFault::None},
      {"id,\xE6\x97\xA5\xE6\x9C\xAC\r\nX," + Q + "\xE3\x81\x93," + Q + Q + "\xE4\xB8\x96" + Q + Q +
           Q + "\r\n\xEF\xBD\xB1\xEF\xBD\xB2,\xE3\x80\x9C",
       SheetFault::None},
      {"\xF0\x9F\x98\x80," + Q + "\xF4\x8F\xBF\xBF" + Q, SheetFault::None},
      {"a\xEF\xBB\xBF,b", SheetFault::None},  // a mark after the start is a character
      {"id,en\r\nLONG," + Q + longText + Q + "\r\nNEXT," + std::string(150, 'y'), SheetFault::None},
      {"a,b" + kNul + "c,d\r\ne", SheetFault::None},
      {Q + "a" + Q + kNul + "junk" + Q, SheetFault::None},
      {"a\r\n" + kNul, SheetFault::None},
      {kNul, SheetFault::None},
      {Q + "ab" + Q + "c", SheetFault::TextAfterQuote},
      {"id,en\r\nA," + Q + "q" + Q + " \r\n", SheetFault::TextAfterQuote},
      {Q + "a" + Q + "b" + Q + "c" + Q, SheetFault::TextAfterQuote},
      {Q + "id" + Q + ";" + Q + "en" + Q, SheetFault::TextAfterQuote},
      {"id,en\r\nA," + Q + "x" + Q + "\t", SheetFault::TextAfterQuote},
      {Q + "ab", SheetFault::UnclosedQuote},
      {Q, SheetFault::UnclosedQuote},
      {Q + Q + Q, SheetFault::UnclosedQuote},
      {"id,en\r\nA,x\r\nB," + Q + "never\r\nclosed", SheetFault::UnclosedQuote},
      {Q + "a" + kNul + Q, SheetFault::UnclosedQuote},
      {"a\rb", SheetFault::LoneCr},
      {"a\r", SheetFault::LoneCr},
      {"\r", SheetFault::LoneCr},
      {"a\r\r\n", SheetFault::LoneCr},
      {"a\r" + kNul + "\n", SheetFault::LoneCr},
      {"id,en\nA,x\ry", SheetFault::LoneCr},
      {Q + "a" + Q + "\rb", SheetFault::LoneCr},
      {"id,en\r\nA," + Q + "q" + Q + "\r", SheetFault::LoneCr},
      {kBad, SheetFault::IllFormed},
      {"id,en\r\nA,x" + kBad + "y", SheetFault::IllFormed},
      {"id,en\r\nA," + Q + "x" + kBad + Q, SheetFault::IllFormed},
      {Q + "a" + Q + kBad, SheetFault::IllFormed},
      {"a,b\r\n" + kBad + "\r\n" + Q + "c", SheetFault::IllFormed},  // before a fault too
  };
  return cases;
}

// Every offset from a 64-byte block's start (and so from a 32-byte half's), and a few past
// the next blocks: each character of a case then falls on every place in a block. A small
// text is scanned in segments of single blocks, so these cross the segments' boundaries too.
std::vector<size_t> pads() {
  std::vector<size_t> offsets;
  for (size_t k = 0; k <= 66; ++k) offsets.push_back(k);
  for (size_t k : {95, 96, 97, 127, 128, 129, 191, 192}) offsets.push_back(k);
  return offsets;
}

TEST(CsvDifferential, EveryGrammarCaseReadsAlikeOnEveryPath) {
  for (char separator : kSeparators) {
    for (const GrammarCase& grammarCase : grammarCases()) {
      const std::string text = separatedBy(grammarCase.text, separator);
      for (size_t pad : pads()) {
        // The case `pad` bytes on: its first field made longer, and the case after a record
        // of its own, so that its first field starts there too (that record's CR LF makes
        // every sheet one whose records end with CR LF).
        Outcome longer;
        expectPathsAgree(std::string(pad, 'x') + text, separator, longer);
        if (HasFatalFailure()) return;
        ASSERT_EQ(longer.fault, grammarCase.fault)
            << testing::PrintToString(text) << " after " << pad;
        if (pad >= 2) expectPathsAgree(std::string(pad - 2, 'p') + "\r\n" + text, separator);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A separator is a separator only where the sheet's own is: the same text reads otherwise
// with each, and none splits a quoted text.
TEST(CsvDifferential, EachSeparatorSeparatesItsOwnFieldsOnly) {
  const std::string text = "id;en\tja,x\r\n" + Q + "a,b;c\td" + Q;
  struct Case {
    char separator;
    std::vector<std::string> header;
  };
  const Case cases[] = {
      {',', {"id;en\tja", "x"}},
      {';', {"id", "en\tja,x"}},
      {'\t', {"id;en", "ja,x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.separator));
    Outcome o;
    expectPathsAgree(text, c.separator, o);
    ASSERT_TRUE(o.parsed);
    ASSERT_EQ(o.rows, 2);
    ASSERT_EQ(o.columns, 2);
    // Each row read two cells past the table, which read as empty.
    EXPECT_EQ(o.cells[0], (std::vector<std::string>{c.header[0], c.header[1], "", ""}));
    EXPECT_EQ(o.cells[1], (std::vector<std::string>{"a,b;c\td", "", "", ""}));
  }
}

// A record of a large sheet, drawn from what the grammar allows.
std::string randomRecord(std::mt19937& random, bool lfRecords) {
  static const std::string fields[] = {
      "ID",
      "",
      "plain text, no quotes",
      Q + "a, " + Q + Q + "b" + Q + Q + "\r\nc" + Q,
      Q + Q,
      "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
      Q + std::string(100, 'q') + "\n" + std::string(90, 'r') + Q,
      std::string(70, 's'),
  };
  std::string record;
  const size_t count = 1 + random() % 5;
  for (size_t k = 0; k < count; ++k) {
    if (k != 0) record += ",";
    record += fields[random() % (sizeof fields / sizeof fields[0])];
  }
  return record + (lfRecords && random() % 2 == 0 ? "\n" : "\r\n");
}

// Sheets of more than a megabyte are scanned in segments side by side: well-formed, with
// LF records, and with a fault of each kind at places spread over the segments. The mask
// scan is read at a block's offset from the start (behind a UTF-8 mark) and not, and in
// Shift_JIS; a decoding path stands for the others, which share its loop.
TEST(CsvDifferential, LargeSheetsReadAlikeOnEveryPath) {
  const std::vector<Path> paths = {Path::MasksOneScan, Path::Utf8Mark, Path::Utf16LE,
                                   Path::ShiftJis};
  std::mt19937 random(21);
  for (bool lfRecords : {false, true}) {
    std::string sheet = lfRecords ? "id,en,ja\n" : "id,en,ja\r\n";
    while (sheet.size() < (uint64_t{5} << 18)) sheet += randomRecord(random, lfRecords);
    for (char separator : kSeparators) {
      expectPathsAgree(separatedBy(sheet, separator), separator, paths);
      expectPathsAgree(separatedBy(sheet + "LAST,record", separator), separator, paths);
    }
  }
  const std::string sheet = [&] {
    std::string s = "id,en,ja\r\n";
    while (s.size() < (uint64_t{5} << 18)) s += randomRecord(random, false);
    return s;
  }();
  const std::string faults[] = {"\r", Q + "x" + Q + "y", kBad, kNul, Q + "never closed"};
  for (size_t k = 1; k <= 4; ++k) {
    // Just after a record's end, at a share of the text that moves over the segments.
    const size_t at = sheet.find("\r\n", sheet.size() * k / 5) + 2;
    for (const std::string& fault : faults) {
      expectPathsAgree(sheet.substr(0, at) + fault + sheet.substr(at), ',', paths);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace korvane
