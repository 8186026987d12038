#pragma once
// The sheet's mistakes that would surface only later, in the application's compiler or on a
// player's screen: names that break or miss the generated code, placeholders the formatter
// would show as they stand, translations that take other arguments than the first language.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/csv_table.h"

namespace korvane {

// Where the sheet's names go in this run, which decides what is a mistake.
struct SheetCheckSettings {
  // Source output: identifiers go into comments too, languages into table file names, and
  // duplicates are found here (the binary output finds them among its sorted hashes).
  bool sourceOutput = false;
  // Empty texts in a language after the first are findings too.
  bool strict = false;
  // Source output: one message table file is written per language.
  bool tableFiles = false;
  // The outputs that list the identifiers and the language names as C names, which a name
  // that is no C identifier keeps from compiling (UTF-8); empty when none is named.
  std::string identifierOutput;
  std::string languageOutput;
  // A generated language's column (sheet/team_columns.h), or 0: its texts are made from the
  // first language's and are not checked again, only counted.
  int32_t generatedColumn = 0;
};

// What a finding says; the errors come first.
enum class FindingKind : uint8_t {
  IdentifierControl,     // an identifier holds a control character
  LanguageControl,       // a language name holds a control character
  IdentifierCommentEnd,  // source output: an identifier holds "*/"
  DuplicateIdentifier,   // source output: two rows with one identifier
  SameTableFile,         // source output: two languages give one table file name
  SameLanguage,          // binary output: two columns with one language name
  // Warnings from here on.
  IdentifierNotC,
  LanguageNotC,
  IdentifierSpace,
  LanguageSpace,
  MalformedPlaceholder,
  ArgumentsDiffer,
  EmptyFirstText,  // the first language's, which every other language falls back to
  EmptyText,       // strict runs only
};
constexpr int kFindingKinds = static_cast<int>(FindingKind::EmptyText) + 1;

// Whether a finding of this kind fails every run.
constexpr bool isError(FindingKind kind) { return kind < FindingKind::IdentifierNotC; }

// One mistake at one cell of the sheet.
struct Finding {
  FindingKind kind;
  int32_t row;     // of the cell, 0 for the header
  int32_t column;  // of the cell, 0 for an identifier
  // The earlier row or column of a duplicate; the character (1-based) of a malformed
  // brace; the control character's code point; the first language's column of a text.
  uint32_t other = 0;
};

// The texts of one language column.
struct LanguageStatistics {
  int32_t column = 0;
  std::string name;
  uint64_t texts = 0;  // message rows
  uint64_t empty = 0;  // of them with an empty text
};

class SheetChecks {
 public:
  // Checks the header and the identifiers, which is where every error lies. Prints nothing.
  void checkNames(const CsvTable& table, const SheetCheckSettings& settings);
  // Checks every text once: placeholders, empty texts, statistics. Finds warnings only, so
  // it may run beside the outputs while errorCount() is read. Prints nothing.
  void checkTexts(const CsvTable& table, const SheetCheckSettings& settings);
  // Both, in turn.
  void run(const CsvTable& table, const SheetCheckSettings& settings) {
    checkNames(table, settings);
    checkTexts(table, settings);
  }

  // The console lines of the findings, (error, text): the first few of each kind per
  // column in row order, each at its cell of the sheet at `sheetPath`, then a count of the
  // rest of each kind per column.
  std::vector<std::pair<bool, std::string>> lines(const std::filesystem::path& sheetPath,
                                                  const CsvTable& table) const;
  // Prints those lines.
  void print(const std::filesystem::path& sheetPath, const CsvTable& table) const;
  // Prints one line per language: texts, empty texts and the share translated.
  void printStatistics() const;

  // Errors, all among the names.
  size_t errorCount() const { return errors_; }
  // Warnings, empty texts of strict runs included.
  size_t warningCount() const { return nameWarnings_ + textWarnings_; }

  // Lines of one kind shown per column before the rest are only counted.
  static constexpr size_t kShownPerColumn = 3;

  std::vector<Finding> nameFindings;  // the ones shown, in row order
  std::vector<Finding> textFindings;
  // The number of findings of each kind in each column: counts[kind * columns + column].
  std::vector<uint64_t> nameCounts;
  std::vector<uint64_t> textCounts;
  std::vector<LanguageStatistics> statistics;  // language columns in sheet order

 private:
  size_t errors_ = 0;
  size_t nameWarnings_ = 0;
  size_t textWarnings_ = 0;
  int32_t columns_ = 1;
  // What the names were checked for, which the lines say.
  SheetCheckSettings settings_;
};

// The end of a run's checks, in one line: how many errors and warnings were found.
void printCheckSummary(size_t errors, size_t warnings);

// The share of `translated` texts in `texts`, rounded to one decimal ("96.7%"); "100.0%"
// only when every text is there.
std::string translatedShare(uint64_t translated, uint64_t texts);

// Whether `name` is an identifier in both C and C++: [A-Za-z_][A-Za-z0-9_]*, no keyword.
bool isPortableIdentifier(std::string_view name);

// The argument indices the placeholders of `text` take, as the formatter numbers them
// ("{}" the next, "~" keeping it), in ascending order without repeats; `malformed` is the
// 1-based character of the first "{" that begins no placeholder, or 0.
std::vector<int32_t> placeholderArguments(std::string_view text, uint32_t& malformed);

// The spreadsheet's name of a column: "C".
std::string columnName(int32_t column);

// The console text of a finding about the cell (row, column) at `place` of the sheet
// `file` (UTF-8): the reason `why` (UTF-8), the cell and, for a text, its language.
std::string locatedText(const std::string& file, const SheetPlace& place, const CsvTable& table,
                        int32_t row, int32_t column, const std::string& why);

// The line that counts `more` findings in `column` (the sheet's) of `file` beyond those
// shown, naming their kind by the catalog message `name` (none when it is negative).
std::string moreLikeThisLine(const std::string& file, uint64_t more, int32_t column, int name);

// Prints (error, text) lines as errors or warnings.
void printLines(const std::vector<std::pair<bool, std::string>>& lines);

}  // namespace korvane
