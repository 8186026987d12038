// The import: each file read and matched to a language column, each unit checked against
// the sheet, then the sheet written once with every taken target. A unit that cannot be
// taken is an error that stops the run before anything is written, unless the run takes
// the good units only (--import-partial), which lists the others. Later files win over
// earlier ones for one cell, as later arguments do.

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/file_errors.h"
#include "console/messages.h"
#include "exchange/exchange_run.h"
#include "exchange/markup.h"
#include "exchange/po/po_reader.h"
#include "exchange/sheet_rewrite.h"
#include "exchange/xliff/xliff_reader.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "readers/csv/csv_reader.h"
#include "readers/csv/sheet_locator.h"
#include "text/text_characters.h"

namespace korvane {

namespace {

// Reads a whole regular file; false after reporting.
bool readWhole(const std::filesystem::path& path, std::string& bytes) {
  File file;
  uint64_t size = 0;
  bool read = openFile(file, path, "rb") && file.regularFileSize(size) && size < kMaxSheetSize;
  if (read) {
    bytes.resize(static_cast<size_t>(size));
    read = file.read(bytes.data(), bytes.size()) == bytes.size() && !file.readFailed();
  }
  if (read) return true;
  printError(getMessage(kMsgImportReadFailed, {argString(pathToUtf8(path))}));
  if (file.errorCode() != 0) printFileError(path, file.errorCode());
  reportInputKind(path);
  return false;
}

// A language name as files and sheets may both spell it: ASCII capitals folded, '_' as '-'.
std::string foldedLanguage(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return folded;
}

// "{0}, {1}": the placeholders of a text as they stand, for a message.
std::string shownPlaceholders(std::string_view text) {
  std::string shown;
  forEachTextPiece(text, [&](bool placeholder, std::string_view piece) {
    if (!placeholder) return;
    if (!shown.empty()) shown.append(", ");
    shown.append(piece);
  });
  return shown.empty() ? messageText(kMsgCheckNoArguments) : shown;
}

// The name of the encoding the sheet's bytes are written in.
const char* layoutEncodingName(const CsvLayout& layout) {
  return layout.shiftJis ? "Shift_JIS" : encodingName(layout.encoding);
}

// A taken target, and where it came from for the lines that may report it.
struct Taken {
  std::string text;
  size_t file = 0;
  uint64_t line = 0;
  std::string id;
};

// What one file did to the sheet.
struct FileCounts {
  uint64_t changed = 0, kept = 0, added = 0, left = 0;
};

class Import {
 public:
  Import(const Options& options, const CsvTable& sheet, const TeamColumns& team, OutputSet& outputs)
      : options_(options), sheet_(sheet), team_(team), outputs_(outputs) {
    for (const int32_t row : exchangeRows(sheet)) rows_.emplace(sheet.cell(row, 0), row);
    languages_ = exchangeLanguages(sheet, team);
  }

  // Reads and checks one file; false when it cannot be read at all (after reporting).
  bool readFile(size_t index) {
    const std::filesystem::path& path = options_.importFiles[index];
    shown_ = pathToUtf8(path);
    std::string bytes;
    if (!readWhole(path, bytes)) return false;
    ImportedDocument document;
    ReadFault fault;
    if (!parse(bytes, document, fault)) return reportFault(fault);
    if (document.targetLanguage.empty()) return reportFault({0, kMsgExchangeNoLanguage, {}});
    const int32_t column = languageColumn(document.targetLanguage);
    if (column == 0) return reportUnknownLanguage(document.targetLanguage);
    FileCounts counts;
    for (ImportedUnit& unit : document.units) take(unit, index, column, counts);
    counts_.push_back(counts);
    return true;
  }

  bool finish();

 private:
  bool parse(const std::string& bytes, ImportedDocument& document, ReadFault& fault) const {
    const uint64_t illFormed = firstIllFormedLine(bytes);
    if (illFormed != 0) {
      fault = {illFormed, kMsgExchangeNotUtf8, {}};
      return false;
    }
    size_t first = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    first = bytes.find_first_not_of(" \t\r\n", first);
    if (first == std::string::npos || bytes[first] != '<') return readPo(bytes, document, fault);
    return readXliff(bytes, document, fault);
  }

  bool reportFault(const ReadFault& fault) const {
    const std::string reason = messageText(fault.message, {argString(fault.argument)});
    if (fault.line == 0) {
      printError(getMessage(kMsgExchangeFault, {argString(shown_), argString(reason)}));
    } else {
      printError(getMessage(kMsgExchangeFaultAt,
                            {argString(shown_), argUInt(fault.line), argString(reason)}));
    }
    return false;
  }

  bool reportUnknownLanguage(const std::string& language) const {
    std::string known;
    for (const int32_t column : languages_) {
      if (!known.empty()) known.append(", ");
      known.append(sheet_.cell(0, column));
    }
    const std::string reason =
        messageText(kMsgExchangeUnknownLanguage, {argString(language), argString(known)});
    printError(getMessage(kMsgExchangeFault, {argString(shown_), argString(reason)}));
    return false;
  }

  int32_t languageColumn(const std::string& language) const {
    for (const int32_t column : languages_) {
      if (sheet_.cell(0, column) == language) return column;
    }
    for (const int32_t column : languages_) {
      if (foldedLanguage(sheet_.cell(0, column)) == foldedLanguage(language)) return column;
    }
    return 0;
  }

  // One line about a unit: an error (or with --import-partial a warning), or a warning.
  void unitLine(const ImportedUnit& unit, int message, std::vector<FormatArg> args, bool error) {
    args.insert(args.begin(), argString(unit.id));
    const std::string reason = messageText(message, args);
    lines_.emplace_back(error,
                        getMessage(kMsgExchangeFaultAt,
                                   {argString(shown_), argUInt(unit.line), argString(reason)}));
  }

  bool checkUnit(const ImportedUnit& unit, int32_t row, int32_t column);
  void take(ImportedUnit& unit, size_t index, int32_t column, FileCounts& counts);
  bool write(const std::vector<CellChange>& changes, const std::vector<const Taken*>& origins);

  const Options& options_;
  const CsvTable& sheet_;
  const TeamColumns& team_;
  std::unordered_map<std::string_view, int32_t> rows_;  // the first row of each identifier
  std::vector<int32_t> languages_;
  std::string shown_;  // the file being read, as the console names it
  std::vector<std::pair<bool, std::string>> lines_;
  size_t errors_ = 0;
  std::map<std::pair<int32_t, int32_t>, Taken> taken_;  // by (row, table column)
  std::vector<FileCounts> counts_;
  OutputSet& outputs_;
};

// Whether the unit's target may be taken into (row, column); lines for what it may not.
bool Import::checkUnit(const ImportedUnit& unit, int32_t row, int32_t column) {
  const std::string_view source = sheet_.cell(row, languages_.empty() ? 1 : languages_[0]);
  bool good = true;
  if (!samePlaceholders(unit.target, source)) {
    unitLine(unit, kMsgImportPlaceholders,
             {argString(shownPlaceholders(unit.target)), argString(shownPlaceholders(source))},
             true);
    good = false;
  }
  const TextLimit limit = team_.limitOf(row, column);
  const uint64_t length = countedLength(unit.target);
  if (limit > 0 && length > limit) {
    unitLine(unit, kMsgImportTooLong, {argUInt(length), argUInt(limit)}, true);
    good = false;
  }
  if (good && unit.source != source) {
    // Translated from a text the sheet no longer holds: taken, unless the run is strict.
    unitLine(unit, kMsgImportOlderSource, {argString(source)}, options_.strict);
    good = !options_.strict;
  }
  return good;
}

void Import::take(ImportedUnit& unit, size_t index, int32_t column, FileCounts& counts) {
  const auto found = rows_.find(unit.id);
  if (found == rows_.end()) {
    unitLine(unit, kMsgImportUnknownUnit, {}, true);
    ++errors_;
    ++counts.left;
    return;
  }
  const int32_t row = found->second;
  if (!unit.translated) {
    ++counts.kept;
    return;
  }
  if (!checkUnit(unit, row, column)) {
    ++errors_;
    ++counts.left;
    return;
  }
  const std::string_view cell = sheet_.cell(row, column);
  if (cell == unit.target) {
    ++counts.kept;
  } else {
    ++(cell.empty() ? counts.added : counts.changed);
  }
  taken_[{row, column}] = Taken{std::move(unit.target), index, unit.line, unit.id};
}

bool Import::finish() {
  for (const auto& [error, text] : lines_) {
    if (error && !options_.importPartial) {
      printError(text);
    } else {
      printWarning(text);
    }
  }
  if (errors_ > 0 && !options_.importPartial) return false;
  for (size_t k = 0; k < counts_.size(); ++k) {
    const std::string file = pathToUtf8(options_.importFiles[k]);
    const FileCounts& c = counts_[k];
    printInfo(getMessage(kMsgImportSummary,
                         {argString(file), argUInt(c.changed), argUInt(c.kept), argUInt(c.added)}));
    if (c.left > 0)
      printWarning(getMessage(kMsgImportUnitsLeft, {argString(file), argUInt(c.left)}));
  }
  // The changes by the sheet's own cells, in its order; the ones that change nothing left.
  std::vector<std::pair<CellIndex, const Taken*>> cells;
  for (const auto& [at, taken] : taken_) {
    if (sheet_.cell(at.first, at.second) == taken.text) continue;
    cells.push_back({sheet_.sheetCell({at.first, at.second}), &taken});
  }
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return a.first.row != b.first.row ? a.first.row < b.first.row : a.first.column < b.first.column;
  });
  std::vector<CellChange> changes;
  std::vector<const Taken*> origins;
  for (const auto& [cell, taken] : cells) {
    changes.push_back({cell.row, cell.column, taken->text});
    origins.push_back(taken);
  }
  return write(changes, origins);
}

}  // namespace

namespace {

// The sheet's bytes as they are on disk, and how they are written.
bool readLayout(const Options& options, const CsvTable& sheet, std::string& bytes,
                CsvLayout& layout) {
  if (!readWhole(options.inputFile, bytes)) return false;
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(bytes.data());
  reader.size = bytes.size();
  bool bom = false;
  layout.encoding = detectEncoding(reader, bom);
  layout.textStart = bom ? static_cast<size_t>(byteOrderMarkLength(layout.encoding)) : 0;
  layout.shiftJis = options.sheetShiftJis && !bom;
  layout.separator = sheet.separator();
  layout.lfRecords = sheet.lfRecords();
  return true;
}

}  // namespace

bool Import::write(const std::vector<CellChange>& changes,
                   const std::vector<const Taken*>& origins) {
  const bool csv = sheet_.worksheet.empty();
  const bool overSheet = options_.importOutput.empty();
  if (!csv && overSheet) {
    printError(getMessage(kMsgImportSpreadsheet, {argString(pathToUtf8(options_.inputFile))}));
    return false;
  }
  const std::filesystem::path& path = overSheet ? options_.inputFile : options_.importOutput;
  std::string original;
  std::string bytes;
  CsvLayout layout;
  if (csv && !readLayout(options_, sheet_, original, layout)) return false;
  // A new sheet in UTF-8 unless the sheet is one, kept byte for byte.
  const bool rewrite =
      csv && (overSheet || (!layout.shiftJis && layout.encoding == TextEncoding::Utf8));
  RewriteFault fault;
  if (!rewrite) {
    writeCsvTable(sheet_, team_, changes, bytes);
  } else if (!rewriteCsv(original, layout, changes, bytes, fault)) {
    if (fault.grammar) {
      printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options_.inputFile))}));
      printError(messageText(kMsgImportSheetChanged));
      return false;
    }
    const Taken& taken = *origins[fault.change];
    const std::string reason = messageText(
        kMsgImportCannotEncode,
        {argString(taken.id), argString(layoutEncodingName(layout)), argUInt(fault.codePoint)});
    printError(
        getMessage(kMsgExchangeFaultAt, {argString(pathToUtf8(options_.importFiles[taken.file])),
                                         argUInt(taken.line), argString(reason)}));
    return false;
  }
  return writeExchangeOutput(outputs_, path, bytes, kMsgOutputSheet, kMsgOutputSheetFailed,
                             overSheet);
}

bool importExchangeFiles(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         OutputSet& outputs) {
  if (!checkUniqueIdentifiers(options, sheet, exchangeRows(sheet))) return false;
  Import import(options, sheet, team, outputs);
  for (size_t k = 0; k < options.importFiles.size(); ++k) {
    outputs.addInput(InputRole::FileToImport, options.importFiles[k]);
    if (!import.readFile(k)) return false;
  }
  return import.finish();
}

}  // namespace korvane
