// Spreadsheets read directly: the project's own workbooks (tests/fixtures, made by
// make_workbooks.py) give the very outputs of the CSV that LibreOffice exports from them, in
// every mode; a formatted number warns at its cell; worksheets are picked by name; options
// of the other kind of sheet and files that hold no spreadsheet are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

#ifndef KORVANE_HAVE_SPREADSHEETS
#define KORVANE_HAVE_SPREADSHEETS 0
#endif

namespace korvane::e2e {
namespace {

constexpr bool kReadsSpreadsheets = KORVANE_HAVE_SPREADSHEETS != 0;

std::string fixture(const std::string& name) {
  return fileBytes(std::string(KORVANE_SOURCE_DIR "/tests/fixtures/") + name);
}

// The messages workbook in each form: the CSV export is the reference the others must meet.
const char kCsv[] = "messages.csv";
const char* const kWorkbooks[] = {"messages.xlsx", "messages_resaved.xlsx", "messages.ods"};

// The code points of a UTF-8 text, ascending, line ends left out: a font with a glyph for
// every character of a sheet.
std::vector<uint32_t> codePointsOf(const std::string& text) {
  std::set<uint32_t> codes;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length && at + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    }
    if (code != '\n' && code != '\r') codes.insert(code);
    at += length;
  }
  return {codes.begin(), codes.end()};
}

// What a run did, the sheet's name in its console lines replaced by SHEET.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // every file of the sandbox but the inputs
};

std::string withoutName(std::string text, const std::string& name) {
  for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += 5) {
    text.replace(at, name.size(), "SHEET");
  }
  return text;
}

// Runs the tool on a sheet of these bytes named `name`, with `args` before it (a font with
// a glyph for every character of the CSV export is font.bin).
Outcome convert(const std::string& name, const std::string& bytes,
                const std::vector<std::string>& args) {
  Sandbox box;
  box.write(name, bytes);
  box.write("font.bin", fontFile(codePointsOf(fixture(kCsv))));
  std::vector<std::string> arguments = args;
  arguments.push_back(name);
  const auto run = box.run(arguments);
  Outcome outcome{run.status, withoutName(run.out, name), withoutName(run.err, name), {}};
  for (const std::string& file : box.files()) {
    if (file != name && file != "font.bin") outcome.files[file] = box.read(file);
  }
  return outcome;
}

void expectSame(const Outcome& expected, const Outcome& actual, const std::string& what) {
  EXPECT_EQ(actual.status, expected.status) << what;
  EXPECT_EQ(actual.out, expected.out) << what;
  EXPECT_EQ(actual.err, expected.err) << what;
  std::vector<std::string> names;
  for (const auto& [file, bytes] : expected.files) names.push_back(file);
  std::vector<std::string> actualNames;
  for (const auto& [file, bytes] : actual.files) actualNames.push_back(file);
  ASSERT_EQ(actualNames, names) << what;
  for (const auto& [file, bytes] : expected.files) {
    EXPECT_TRUE(actual.files.at(file) == bytes) << what << ": " << file << " differs";
  }
}

// The source output's line of a text, as msg_<language>.inc holds it.
std::string sourceLine(const std::string& identifier, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line = "/* " + identifier + " */ \"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    line += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
  }
  return line + "\",";
}

// A sandbox name for a fixture: `base` with the fixture's own extension.
std::string sheetName(const std::string& base, const std::string& fixtureName) {
  return base + fixtureName.substr(fixtureName.rfind('.'));
}

class Spreadsheet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kReadsSpreadsheets) GTEST_SKIP() << "this build reads CSV sheets only";
  }
};

const std::vector<std::vector<std::string>> kModes = {
    {}, {"-s"}, {"-m", "font.bin"}, {"--check"}, {"--statistics", "-s", "-p", "texts"}};

std::string modeName(const std::vector<std::string>& mode) {
  std::string name = "mode:";
  for (const std::string& arg : mode) name += " " + arg;
  return name;
}

// The CSV half holds on every build: the export converts cleanly in every mode, and its
// cells are what the spreadsheet shows (the cases of the workbook, one row each).
TEST(SpreadsheetExport, ConvertsInEveryModeWithTheCellsAsShown) {
  for (const auto& mode : kModes) {
    const Outcome csv = convert("texts.csv", fixture(kCsv), mode);
    EXPECT_EQ(csv.status, 0) << modeName(mode) << "\n" << csv.err;
    EXPECT_EQ(csv.err, "") << modeName(mode);
  }
  const Outcome source = convert("texts.csv", fixture(kCsv), {"-s"});
  const struct {
    const char* file;
    const char* identifier;
    const char* text;
  } kCells[] = {
      {"msg_en.inc", "QUOTE", "She said \"yes\"."},
      {"msg_en.inc", "COLORS", "red, green, blue"},
      {"msg_ja.inc", "TWO_LINES", "一行目\n二行目"},
      {"msg_fr.inc", "PRIZE", "Gagné ! 🎉"},
      {"msg_ja.inc", "COMING_SOON", "Coming soon"},  // empty: the first language's text
      {"msg_en.inc", "COUNT", "1"},
      {"msg_ja.inc", "COUNT", "2.5"},
      {"msg_en.inc", "STAGE", "Stage 1"},
      {"msg_ja.inc", "STAGE", "2"},
      {"msg_ja.inc", "PRESS_START", "スタートを押す"},
      {"msg_ja.inc", "READ_KANJI", "漢字を読む"},
      {"msg_ja.inc", "SCORE", "{1>4}中{0}"},
      {"msg_en.inc", "SPACING", "  Name:\tvalue "},
      {"msg_en.inc", "UNDERSCORE", "file_x0041_name"},
  };
  for (const auto& cell : kCells) {
    const auto file = source.files.find(cell.file);
    ASSERT_NE(file, source.files.end()) << cell.file;
    EXPECT_NE(file->second.find(nl(sourceLine(cell.identifier, cell.text) + "\n")),
              std::string::npos)
        << cell.file << " " << cell.identifier;
  }
  const auto ids = source.files.find("msg_id.inc");
  ASSERT_NE(ids, source.files.end());
  EXPECT_EQ(ids->second.find("menu"), std::string::npos) << "the comment row is left out";
}

TEST(SpreadsheetExport, WorksheetWithACsvSheetIsRefused) {
  const Outcome run = convert("texts.csv", fixture(kCsv), {"-s", "--worksheet", "Texts"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      nl("Error: --worksheet names a worksheet of a spreadsheet, and SHEET is a CSV sheet\n"));
  EXPECT_TRUE(run.files.empty());
}

// A build without zlib or RapidXML says so, and refuses a workbook with what it needs.
TEST(SpreadsheetExport, ABuildWithoutSupportRefusesWorkbooks) {
  if (kReadsSpreadsheets) GTEST_SKIP() << "this build reads spreadsheets";
  Sandbox box;
  const auto version = box.run({"--version"});
  EXPECT_NE(version.out.find(nl("\nThis build reads CSV sheets only: .xlsx and .ods sheets need "
                                "zlib and RapidXML (packages zlib1g-dev and librapidxml-dev).\n")),
            std::string::npos)
      << version.out;
  const Outcome run = convert("texts.xlsx", fixture("messages.xlsx"), {"-s"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: SHEET\n"
                        "Error: SHEET: this build of the tool reads CSV sheets only; build it with "
                        "zlib and RapidXML (packages zlib1g-dev and librapidxml-dev) to read .xlsx "
                        "and .ods sheets, or save the sheet as CSV (UTF-8, comma-separated)\n"));
  EXPECT_TRUE(run.files.empty());
}

TEST_F(Spreadsheet, EveryFormGivesTheOutputsOfTheCsvExport) {
  for (const auto& mode : kModes) {
    const Outcome csv = convert("texts.csv", fixture(kCsv), mode);
    ASSERT_EQ(csv.status, 0) << modeName(mode);
    for (const char* workbook : kWorkbooks) {
      expectSame(csv, convert(sheetName("texts", workbook), fixture(workbook), mode),
                 modeName(mode) + ", " + workbook);
    }
  }
}

// The second worksheet, by name, against the same cells as CSV.
TEST_F(Spreadsheet, WorksheetReadsTheOneItNames) {
  const Outcome csv = convert("notes.csv",
                              "id,en,de\r\n"
                              "NOTE_WRITERS,Ask the writers,Das Team fragen\r\n"
                              "NOTE_LENGTH,At most 40 characters,Höchstens 40 Zeichen\r\n",
                              {"-s"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(csv.files.count("msg_de.inc"), 1u);
  for (const char* workbook : kWorkbooks) {
    expectSame(
        csv,
        convert(sheetName("notes", workbook), fixture(workbook), {"-s", "--worksheet", "Notes"}),
        workbook);
  }
}

// A number in another format than General is read as its shortest decimal form, with a
// warning at its cell; the run still converts. A boolean is TRUE or FALSE.
TEST_F(Spreadsheet, AFormattedNumberWarnsAtItsCellAndConverts) {
  const Outcome csv = convert("formatted.csv",
                              "id,en,ja\r\n"
                              "PRICE,Price,価格\r\n"
                              "AMOUNT,Amount,2.5\r\n"
                              "SHARE,0.25,割合\r\n"
                              "ENABLED,TRUE,FALSE\r\n",
                              {});
  ASSERT_EQ(csv.status, 0) << csv.err;
  Outcome expected = csv;
  expected.err =
      nl("Warning: SHEET: sheet \"Texts\", cell C3 (ja): a number in a format other than General "
         "(0.00) is read as 2.5; store it as text to keep what the cell shows\n"
         "Warning: SHEET: sheet \"Texts\", cell B4 (en): a number in a format other than General "
         "(0%) is read as 0.25; store it as text to keep what the cell shows\n");
  expectSame(expected, convert("formatted.xlsx", fixture("formatted.xlsx"), {}), "formatted");
}

// Every refusal fails the run with its reason and writes nothing.
TEST_F(Spreadsheet, RefusalsNameTheirReasonAndWriteNothing) {
  const std::string xlsx = fixture("messages.xlsx");
  const std::string ods = fixture("messages.ods");
  const std::string kRead = "Error: Failed to read CSV file: SHEET\n";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> args;
    std::string err;  // empty: only the start is known, `start`
    std::string start;
  } kCases[] = {
      {"texts.xlsx",
       xlsx,
       {"-s", "--worksheet", "Nope"},
       kRead + "Error: SHEET: there is no worksheet \"Nope\"; the workbook has \"Texts\", "
               "\"Notes\"\n",
       ""},
      {"texts.ods",
       ods,
       {"-s", "--worksheet", "Nope"},
       kRead + "Error: SHEET: there is no worksheet \"Nope\"; the workbook has \"Texts\", "
               "\"Notes\"\n",
       ""},
      {"texts.xlsx",
       xlsx,
       {"-s", "--sheet-encoding", "utf-8"},
       "Error: --sheet-encoding applies to CSV sheets, and SHEET is a spreadsheet\n",
       ""},
      {"texts.ods",
       ods,
       {"-s", "--sheet-encoding", "shift_jis"},
       "Error: --sheet-encoding applies to CSV sheets, and SHEET is a spreadsheet\n",
       ""},
      // Known by its content, whatever its name says.
      {"texts.xlsx",
       fixture("not_a_sheet.zip"),
       {"-s"},
       kRead + "Error: SHEET: a ZIP file that is neither an .xlsx nor an .ods spreadsheet\n",
       ""},
      {"texts.xlsx",
       xlsx.substr(0, xlsx.size() / 2),
       {"-s"},
       "",
       kRead + "Error: SHEET: the spreadsheet is damaged: "},
      {"texts.ods",
       ods.substr(0, ods.size() - 100),
       {"-s"},
       "",
       kRead + "Error: SHEET: the spreadsheet is damaged: "},
  };
  for (const auto& c : kCases) {
    const std::string what = std::string(c.name) + " " + modeName(c.args);
    const Outcome run = convert(c.name, c.bytes, c.args);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.out, "") << what;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, nl(c.err)) << what;
    } else {
      EXPECT_EQ(run.err.rfind(nl(c.start), 0), 0u) << what << "\n" << run.err;
      EXPECT_EQ(run.err.find('\n', nl(c.start).size()), run.err.size() - 1) << what << run.err;
    }
    EXPECT_TRUE(run.files.empty()) << what;
  }
}

}  // namespace
}  // namespace korvane::e2e
