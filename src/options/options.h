#pragma once
// The options record every generator receives: what the command line asked of the run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

constexpr uint32_t kDefaultHashSeed = 0xA3F6C23E;

// What a run writes. Each kind is one output of its own, with the files and replace
// conditions it answers; the command line names the source output, and a font metrics file
// turns the binary output's texts into indexed strings.
enum class OutputKind : uint8_t {
  Binary,   // the binary message file with plain texts, and its hash lists
  Indexed,  // the same file with indexed strings
  Source,   // the identifier list and one message table per language
};

// What a generator reads; it never changes it.
struct Options {
  std::filesystem::path inputFile;
  std::filesystem::path outputDirectory{"./"};
  std::filesystem::path prefix{"msg"};
  std::filesystem::path metricsFile;
  std::vector<std::filesystem::path> replaceFiles;
  std::filesystem::path depfile;  // empty: no dependency file
  OutputKind output = OutputKind::Binary;
  bool quiet = false;  // no information lines, only warnings and errors
  uint32_t hashSeed = kDefaultHashSeed;
  // After the outputs, one line per language: texts, empty texts, share translated.
  bool statistics = false;
  // Every warning of the sheet's checks, and every empty text after the first language,
  // fails the run before anything is written.
  bool strict = false;
  // Reads and checks the inputs, writes nothing; fails when anything was found.
  bool checkOnly = false;
  // A sheet without a byte order mark is Shift_JIS (code page 932), not UTF-8.
  bool sheetShiftJis = false;
  bool sheetEncodingGiven = false;  // --sheet-encoding was given, which only a CSV sheet takes
  // The character that separates a CSV sheet's fields: ',', ';' or a tab.
  char separator = ',';
  // --separator was given, which only a CSV sheet takes. Without it a sheet whose first
  // record shows another separator fails rather than read as one column.
  bool separatorGiven = false;
  // The worksheet of a spreadsheet sheet to read; empty: the first of the workbook.
  std::string worksheet;
  // Prints the paths of the files the run would write, one per line, and writes nothing.
  bool listOutputs = false;
  // The character list of the texts (empty: none), the characters added to it, and the
  // languages it is made of (empty: every language).
  std::filesystem::path charactersFile;
  std::string charactersExtra;
  std::vector<std::string> charactersLanguages;
  // The generated language added after the last column (empty: none).
  std::string pseudoLanguage;
  // Exchange files for translators (exchange/). A run that exports writes the XLIFF files
  // into `exportXliff` and the PO files into `exportPo` and nothing else; a run that
  // imports merges the `importFiles` into the sheet, written over it or to `importOutput`.
  std::filesystem::path exportXliff;
  bool xliffVersion2 = false;  // --xliff-version 2.0
  std::filesystem::path exportPo;
  std::vector<std::filesystem::path> importFiles;
  std::filesystem::path importOutput;
  bool importPartial = false;  // takes the good units of the files, lists the rest
};

}  // namespace korvane
