// The export: for every language after the first, the units of every message row, then
// the file, written into the run's output set. XLIFF cannot hold every character a cell may
// hold; such cells are found before any file is written, each a located error.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/sheet_checks.h"
#include "console/file_errors.h"
#include "console/messages.h"
#include "exchange/exchange_run.h"
#include "exchange/markup.h"
#include "exchange/po/po_writer.h"
#include "exchange/xliff/xliff_writer.h"
#include "platform/platform.h"
#include "readers/csv/sheet_locator.h"
#include "text/ascii.h"

namespace korvane {

namespace {

// The first code point of UTF-8 `text` at byte `at`.
uint32_t codePointAt(std::string_view text, size_t at) {
  // `at` must be the first byte of a character, as decoding starts right there; the reader still
  // gets the whole text, so its positions count from the text's start.
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  reader.position = at;
  return readCodePoint(reader);
}

// The cell is kept to look up its place later, the code point to name the character in the error.
struct BadCell {
  CellIndex cell;
  uint32_t codePoint;
};

// Every cell an XLIFF file would carry that holds a character XML cannot: each a located
// error. False when there is one.
bool checkXmlCharacters(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                        const std::vector<int32_t>& rows, const std::vector<int32_t>& languages) {
  std::vector<BadCell> bad;
  // Only the first offending character of a cell is recorded, so a cell yields one error at most.
  auto check = [&](std::string_view text, CellIndex cell) {
    const size_t at = findNonXmlCharacter(text);
    if (at != std::string_view::npos) bad.push_back({cell, codePointAt(text, at)});
  };
  for (const int32_t row : rows) {
    check(sheet.cell(row, 0), {row, 0});
    for (const int32_t column : languages) check(sheet.cell(row, column), {row, column});
    // A negative `team.note` means the sheet has no such column. The kept team columns are
    // numbered after the table's own: with 4 columns in the table, the one with `kept` 1 is
    // addressed as column 5.
    if (team.note >= 0) {
      check(team.noteOf(sheet, row), {row, sheet.columnCount + team.columns[team.note].kept});
    }
    if (team.context >= 0) {
      check(team.contextOf(sheet, row), {row, sheet.columnCount + team.columns[team.context].kept});
    }
  }
  if (bad.empty()) return true;
  std::vector<CellIndex> cells;
  for (const BadCell& b : bad) cells.push_back(b.cell);
  std::vector<SheetPlace> places;
  // When the cells cannot be located, default places stand in, one per cell, so that `places[k]`
  // stays valid below and the errors are still printed.
  if (!sheet.locateCells(cells, places)) places.assign(cells.size(), SheetPlace{});
  const std::string file = pathToUtf8(options.inputFile);
  for (size_t k = 0; k < bad.size(); ++k) {
    const std::string why = messageText(kMsgExportNonXml, {argUInt(bad[k].codePoint)});
    printError(locatedText(file, places[k], sheet, bad[k].cell.row, bad[k].cell.column, why));
  }
  return false;
}

// The units of one language.
ExchangeDocument documentOf(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                            const std::vector<int32_t>& rows, const std::vector<uint64_t>& lines,
                            int32_t sourceColumn, int32_t column) {
  // `lines` runs parallel to `rows`: `lines[k]` is the line of `rows[k]`. The units only view the
  // sheet's texts, so the document must be written out before the sheet changes or goes away.
  ExchangeDocument document;
  document.original = pathToUtf8(lastPathComponent(options.inputFile));
  document.sourceLanguage = std::string(sheet.cell(0, sourceColumn));
  document.targetLanguage = std::string(sheet.cell(0, column));
  document.units.reserve(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    const int32_t row = rows[k];
    ExchangeUnit unit;
    unit.id = sheet.cell(row, 0);
    unit.source = sheet.cell(row, sourceColumn);
    unit.target = sheet.cell(row, column);
    unit.note = team.noteOf(sheet, row);
    unit.context = team.contextOf(sheet, row);
    unit.maxLength = team.limitOf(row, column);
    unit.line = lines[k];
    document.units.push_back(unit);
  }
  return document;
}

// PREFIX_LANG.xlf in the XLIFF directory, or PREFIX_LANG.po in the PO one.
std::filesystem::path exchangePath(const Options& options, std::string_view language, bool po) {
  // With the prefix "msg" and the language "FR" the names are "msg_fr.po" and "msg_fr.xlf".
  const std::string name = pathToUtf8(options.prefix) + "_" + asciiLowerCase(language);
  return po ? joinPath(options.exportPo, pathFromUtf8(name + ".po"))
            : joinPath(options.exportXliff, pathFromUtf8(name + ".xlf"));
}

// Writes one exchange file into the set; false after reporting.
bool writeFile(const std::filesystem::path& path, const std::string& bytes, OutputSet& outputs) {
  return writeExchangeOutput(outputs, path, bytes, kMsgOutputExchangeFile,
                             kMsgOutputExchangeFailed);
}

// The lines of the message rows' identifiers in the sheet.
std::vector<uint64_t> rowLines(const CsvTable& sheet, const std::vector<int32_t>& rows) {
  std::vector<CellIndex> cells;
  cells.reserve(rows.size());
  for (const int32_t row : rows) cells.push_back({row, 0});
  std::vector<SheetPlace> places;
  std::vector<uint64_t> lines;
  lines.reserve(rows.size());
  const bool placed = sheet.locateCells(cells, places);
  for (size_t k = 0; k < rows.size(); ++k) {
    lines.push_back(placed ? places[k].line : static_cast<uint64_t>(rows[k]) + 1);
  }
  return lines;
}

}  // namespace

bool writeExchangeOutput(OutputSet& outputs, const std::filesystem::path& path,
                         const std::string& bytes, int writing, int failed, bool overSheet) {
  const std::string shown = pathToUtf8(path);
  printInfo(getMessage(writing, {argString(shown)}));
  File file;
  size_t slot = 0;
  // Opening fills in `slot`, by which the set knows this output in the calls that follow. A
  // failure to open and a failure to close end in the same report below.
  bool written = outputs.open(file, path, "wb", failed, shown, slot);
  if (written) {
    // This needs the slot of a successful open, and it is told to the set before the output is
    // closed.
    if (overSheet) outputs.writeOverSheet(slot);
    file.write(bytes);
    written = outputs.close(file, slot);
  }
  if (written) return true;
  printError(getMessage(failed, {argString(shown)}));
  printFileError(path, file.errorCode());
  return false;
}

SheetCheckSettings exchangeCheckSettings(const Options& options) {
  // Settings not assigned here keep their defaults; strictness alone comes from the options.
  SheetCheckSettings settings;
  settings.strict = options.strict;
  return settings;
}

bool checkUniqueIdentifiers(const Options& options, const CsvTable& sheet,
                            const std::vector<int32_t>& rows) {
  std::unordered_map<std::string_view, int32_t> first;
  std::vector<std::pair<int32_t, int32_t>> repeated;  // (row, the first row)
  for (const int32_t row : rows) {
    // `emplace` leaves an existing entry alone, so each repeat is paired with the first row of
    // that identifier: the same one in rows 2, 5 and 9 gives (5, 2) and (9, 2). This relies on
    // `rows` being ascending.
    const auto [at, added] = first.emplace(sheet.cell(row, 0), row);
    if (!added) repeated.emplace_back(row, at->second);
  }
  if (repeated.empty()) return true;
  std::vector<CellIndex> cells;
  for (const auto& pair : repeated) cells.push_back({pair.first, 0});
  std::vector<SheetPlace> places;
  if (!sheet.locateCells(cells, places)) places.assign(cells.size(), SheetPlace{});
  const std::string file = pathToUtf8(options.inputFile);
  for (size_t k = 0; k < repeated.size(); ++k) {
    const auto [row, earlier] = repeated[k];
    // Rows count from 0 with the header as row 0, while the message counts from 1: row 5 repeating
    // row 2 is reported as 3 and 6, the earlier one first.
    const std::string why = messageText(
        kMsgCheckDuplicateIdentifier, {argString(sheet.cell(row, 0)),
                                       argUInt(uint64_t(earlier) + 1), argUInt(uint64_t(row) + 1)});
    printError(locatedText(file, places[k], sheet, row, 0, why));
  }
  return false;
}

std::vector<int32_t> exchangeRows(const CsvTable& sheet) {
  std::vector<int32_t> rows;
  // Row 0 is the header. The result is ascending, and the empty test must come first because
  // `id[0]` needs a character to read.
  for (int32_t row = 1; row < sheet.rowCount; ++row) {
    const std::string_view id = sheet.cell(row, 0);
    if (!id.empty() && id[0] != '#') rows.push_back(row);
  }
  return rows;
}

std::vector<int32_t> exchangeLanguages(const CsvTable& sheet, const TeamColumns& team) {
  std::vector<int32_t> languages;
  // Column 0 holds the identifiers. The first entry of the result is the source language of an
  // export, so the order of the sheet's columns matters.
  for (int32_t column = 1; column < sheet.columnCount; ++column) {
    if (column != team.pseudoColumn && !sheet.cell(0, column).empty()) languages.push_back(column);
  }
  return languages;
}

void exchangeOutputPaths(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         std::vector<std::filesystem::path>& paths) {
  // Files to import take precedence over any export asked for, and an import has this one output.
  if (!options.importFiles.empty()) {
    paths.push_back(options.importOutput.empty() ? options.inputFile : options.importOutput);
    return;
  }
  const std::vector<int32_t> languages = exchangeLanguages(sheet, team);
  // Starts after the source language and adds XLIFF before PO, the order in which
  // exportExchangeFiles writes them. A sheet with fewer than two languages adds no path.
  for (size_t k = 1; k < languages.size(); ++k) {
    const std::string_view language = sheet.cell(0, languages[k]);
    if (!options.exportXliff.empty()) paths.push_back(exchangePath(options, language, false));
    if (!options.exportPo.empty()) paths.push_back(exchangePath(options, language, true));
  }
}

// Both sheet checks run before the first output is opened. With fewer than two languages the loop
// does not run, and the export succeeds without writing a file.
bool exportExchangeFiles(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         OutputSet& outputs) {
  const std::vector<int32_t> rows = exchangeRows(sheet);
  std::vector<int32_t> languages = exchangeLanguages(sheet, team);
  if (!checkUniqueIdentifiers(options, sheet, rows)) return false;
  const bool xliff = !options.exportXliff.empty();
  // Needed for XLIFF alone: a run that exports only PO files skips it.
  if (xliff && !checkXmlCharacters(options, sheet, team, rows, languages)) return false;
  // The lines are the same for every language, so they are looked up once, ahead of the loop.
  const std::vector<uint64_t> lines = rowLines(sheet, rows);
  const XliffVersion version = options.xliffVersion2 ? XliffVersion::V20 : XliffVersion::V12;
  std::string bytes;
  // The first language is every file's source, and no file of its own.
  for (size_t k = 1; k < languages.size(); ++k) {
    const int32_t column = languages[k];
    const std::string language(sheet.cell(0, column));
    // The language becomes part of a file name. Files of earlier languages may already be in
    // `outputs` when this fails, so the set must not be committed after a false return.
    if (!isPortableFileNameComponent(language)) {
      printError(getMessage(kMsgExchangeLanguageName, {argString(language)}));
      return false;
    }
    const ExchangeDocument document =
        documentOf(options, sheet, team, rows, lines, languages[0], column);
    if (xliff) {
      // One buffer serves every file, so it is emptied before each is built; otherwise the bytes
      // of the previous file could end up in this one.
      bytes.clear();
      writeXliff(document, version, bytes);
      if (!writeFile(exchangePath(options, language, false), bytes, outputs)) return false;
    }
    if (!options.exportPo.empty()) {
      bytes.clear();
      writePo(document, bytes);
      if (!writeFile(exchangePath(options, language, true), bytes, outputs)) return false;
    }
  }
  return true;
}

}  // namespace korvane
