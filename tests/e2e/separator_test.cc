// Sheets whose fields are separated by ';' or tabs. Without --separator, a sheet whose
// first record shows such a separator fails with one located line and writes nothing, in
// every mode; with it, the sheet gives exactly the files of its comma-separated twin, in
// every output and encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

const char kSeedLine[] = "Using hash seed value: 0xA3F6C23E\n";
const std::string kReadFailed = "Error: Failed to read CSV file: sheet.csv\n";

// The line of a sheet that shows ';' (or tabs) at `place` in `cell`.
std::string otherSeparator(const std::string& place, bool tabs, const std::string& cell = "A1") {
  return "Error: sheet.csv:" + place + ": the fields are separated by " +
         (tabs ? "tabs" : "\";\"") + ", not by commas: pass --separator " +
         (tabs ? "tab" : "semicolon") + " or save the sheet with commas (cell " + cell + ")\n";
}

// `utf8` as UTF-16LE behind its byte order mark.
std::string utf16leWithMark(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// The modes a run may be in; each reads the sheet first.
struct Mode {
  const char* name;
  std::vector<std::string> args;
  const char* out;  // what a run that fails on its sheet prints
};
const Mode kModes[] = {
    {"binary", {}, kSeedLine},
    {"source", {"-s"}, ""},
    {"check", {"--check"}, kSeedLine},
};

TEST(Separator, ASheetThatShowsAnotherSeparatorFailsWithOneLine) {
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<std::string> args;
    std::string line;
  };
  const std::string ja = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";
  const Case cases[] = {
      {"semicolons", "id;en;ja\r\nHELLO;Hello;Konnichiwa\r\n", {}, otherSeparator("1:3", false)},
      // The form spreadsheets and scripts write: the grammar stops after the first quote.
      {"quoted semicolons",
       "\"id\";\"en\";\"ja\"\r\n\"HELLO\";\"Hello\";\"Konnichiwa\"\r\n",
       {},
       otherSeparator("1:5", false)},
      {"tabs", "id\ten\tja\r\nHELLO\tHello\tKonnichiwa\r\n", {}, otherSeparator("1:3", true)},
      {"quoted tabs",
       "\"id\"\t\"en\"\r\n\"HELLO\"\t\"Hello\"\r\n",
       {},
       otherSeparator("1:5", true)},
      {"LF line ends", "id;en\nHELLO;Hello\n", {}, otherSeparator("1:3", false)},
      // Read by commas, a record after such a header breaks the grammar too; the header
      // names the cause.
      {"a quoted cell after the header",
       "id;en;ja\r\nHELLO;\"Hello; you\";x\r\n",
       {},
       otherSeparator("1:3", false)},
      {"a header of no other line", "id\ten", {}, otherSeparator("1:3", true)},
      {"a quoted header cell after a comma",
       "id,\"en\";\"ja\"\r\nA,a\r\n",
       {},
       otherSeparator("1:8", false, "B1")},
      {"UTF-16 with a mark",
       utf16leWithMark("id;en;ja\r\nHELLO;Hello;" + ja + "\r\n"),
       {},
       otherSeparator("1:3", false)},
      {"UTF-8 with a mark", "\xEF\xBB\xBF\"id\"\t\"en\"\r\n", {}, otherSeparator("1:5", true)},
      {"Shift_JIS",
       toShiftJis("id;en;ja\r\nHELLO;Hello;" + ja + "\r\n"),
       {"--sheet-encoding", "shift_jis"},
       otherSeparator("1:3", false)},
      // A quoted field closed before a ';' in a later record is the grammar's fault as ever.
      {"a later record",
       "id,en\r\nHELLO,\"Hi\";x\r\n",
       {},
       "Error: sheet.csv:2:11: text after the closing quote; a quote inside quotes is written "
       "as two quotes (cell B2, en)\n"},
  };
  for (const Mode& mode : kModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ": " + c.what);
      Sandbox box;
      box.write("msg.bin", "stale msg.bin");
      box.write("sheet.csv", c.sheet);
      const Snapshot before = snapshot(box);
      std::vector<std::string> args = mode.args;
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.push_back("sheet.csv");
      const auto run = box.run(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, nl(mode.out));
      EXPECT_EQ(run.err, nl(kReadFailed + c.line));
      EXPECT_EQ(snapshot(box), before);
    }
  }
}

TEST(Separator, TheLineInJapanese) {
  Sandbox box;
  box.write("sheet.csv", "id\ten\r\nA\ta\r\n");
  const auto run = box.run({"-s", "sheet.csv"}, {"LC_ALL=ja_JP.UTF-8"});
  EXPECT_EQ(run.status, 1);
  const std::string err =
      "Error: CSVファイルの読み込みに失敗しました: sheet.csv\n"
      "Error: sheet.csv:1:3: フィールドがカンマではなくタブで区切られています．--separator tab "
      "を指定するか，シートをカンマ区切りで保存してください (セル A1)\n";
  EXPECT_EQ(run.err, nl(onWindows() ? toShiftJis(err) : err));
  EXPECT_EQ(box.files(), std::vector<std::string>{"sheet.csv"});
}

TEST(Separator, ASheetWithoutASignStaysWhatItReads) {
  // One column whose later cells hold ';' is a one-column sheet, with the warning it
  // always had; and where commas were chosen, a ';' header is that sheet too.
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<std::string> args;
    std::string err;
    std::string ids;
  };
  const std::string noLanguage =
      "Warning: messages.csv:1:1: the header row names no language column\n";
  const Case cases[] = {
      {"one column",
       "id\r\nA;B\r\n",
       {},
       noLanguage +
           "Warning: messages.csv:2:1: the identifier A;B is not a valid C and C++ identifier: "
           "./msg_id.inc would not compile (cell A2)\n",
       "A;B,\n"},
      {"commas chosen",
       "id;en;ja\r\nA;a;b\r\n",
       {"--separator", "comma"},
       noLanguage +
           "Warning: messages.csv:1:1: fields are separated by commas; this header holds \";\"\n"
           "Warning: messages.csv:2:1: the identifier A;a;b is not a valid C and C++ identifier: "
           "./msg_id.inc would not compile (cell A2)\n",
       "A;a;b,\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("messages.csv", c.sheet);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-s", "messages.csv"});
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, nl("Output message identifier list: ./msg_id.inc\nSucceeded.\n"));
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_EQ(box.read("msg_id.inc"), nl(c.ids));
  }
}

// The cells of a sheet with every kind of text a separator meets: the other separators,
// quotes, a line break, Japanese, an empty text and a short record.
const std::vector<std::vector<std::string>> kCells = {
    {"id", "en", "ja"},
    {"TITLE", "Star, \"Harbor\"; the game", "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\t!"},
    {"HELLO", "Two\r\nlines", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
    {"EMPTY", "", ""},
    {"SHORT", "only en"},
};

// Console lines with the line and column after "sheet.csv:" left out.
std::string withoutLineAndColumn(const std::string& text) {
  return std::regex_replace(text, std::regex("sheet\\.csv:[0-9]+:[0-9]+:"), "sheet.csv:");
}

// The cells as a sheet separated by `separator`, records ended by `lineEnd`: a cell is
// quoted where it must be (it holds the separator, a quote or a line break), or every cell
// when `quoteAll`.
std::string sheetOf(char separator, bool quoteAll, const std::string& lineEnd) {
  std::string sheet;
  for (const auto& record : kCells) {
    for (size_t k = 0; k < record.size(); ++k) {
      if (k != 0) sheet += separator;
      const std::string& cell = record[k];
      if (!quoteAll &&
          cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
        sheet += cell;
        continue;
      }
      sheet += '"';
      for (char c : cell) sheet += c == '"' ? std::string("\"\"") : std::string(1, c);
      sheet += '"';
    }
    sheet += lineEnd;
  }
  return sheet;
}

// The code points of the cells' texts, in order, for the font of the indexed strings.
std::vector<uint32_t> fontCodePoints() {
  std::vector<uint32_t> points = {0x09, 0x0A, 0x0D};
  for (uint32_t c = 0x20; c < 0x7F; ++c) points.push_back(c);
  for (uint32_t c : {0x3053u, 0x3061u, 0x306Bu, 0x306Fu, 0x3093u, 0x30B9u, 0x30BFu, 0x30FCu}) {
    points.push_back(c);
  }
  return points;
}

TEST(Separator, AChosenSeparatorGivesTheFilesOfTheCommaSheet) {
  const Mode modes[] = {
      {"binary", {}, ""}, {"source", {"-s"}, ""}, {"indexed", {"-m", "font.bin"}, ""}};
  struct Separator {
    char character;
    const char* word;
  };
  const Separator separators[] = {{';', "semicolon"}, {'\t', "tab"}, {',', "comma"}};
  struct Form {
    const char* what;
    bool quoteAll;
    const char* lineEnd;
  };
  const Form forms[] = {{"quoted where needed", false, "\r\n"},
                        {"all quoted", true, "\r\n"},
                        {"LF line ends", false, "\n"}};
  struct Encoding {
    const char* what;
    std::string (*encode)(const std::string&);
    std::vector<std::string> args;
  };
  const Encoding encodings[] = {
      {"UTF-8", [](const std::string& s) { return s; }, {}},
      {"UTF-16 with a mark", utf16leWithMark, {}},
      {"Shift_JIS",
       [](const std::string& s) { return toShiftJis(s); },
       {"--sheet-encoding", "shift_jis"}},
  };
  for (const Mode& mode : modes) {
    Sandbox reference;
    reference.write("sheet.csv", sheetOf(',', false, "\r\n"));
    reference.write("font.bin", fontFile(fontCodePoints()));
    std::vector<std::string> args = mode.args;
    args.push_back("sheet.csv");
    const auto expected = reference.run(args);
    ASSERT_EQ(expected.status, 0) << mode.name << expected.err;
    // The one warning, of the empty English text: its line and column move with the quoting.
    const std::string emptyFirst =
        nl("Warning: sheet.csv: empty text in the first language, which every other language "
           "falls back to (cell B4, en)\n");
    ASSERT_EQ(withoutLineAndColumn(expected.err), emptyFirst) << mode.name;
    const Snapshot files = snapshot(reference);
    for (const Separator& separator : separators) {
      for (const Form& form : forms) {
        for (const Encoding& encoding : encodings) {
          // The word and the character itself are the same option.
          const bool word = &encoding != &encodings[0];
          SCOPED_TRACE(std::string(mode.name) + ", " + separator.word + (word ? "" : " as such") +
                       ", " + form.what + ", " + encoding.what);
          Sandbox box;
          const std::string sheet =
              encoding.encode(sheetOf(separator.character, form.quoteAll, form.lineEnd));
          box.write("sheet.csv", sheet);
          box.write("font.bin", fontFile(fontCodePoints()));
          std::vector<std::string> run = {
              "--separator", word ? separator.word : std::string(1, separator.character)};
          run.insert(run.end(), encoding.args.begin(), encoding.args.end());
          run.insert(run.end(), args.begin(), args.end());
          const auto result = box.run(run);
          EXPECT_EQ(result.status, 0);
          EXPECT_EQ(result.out, expected.out);
          EXPECT_EQ(withoutLineAndColumn(result.err), emptyFirst);
          Snapshot got = snapshot(box);
          got["sheet.csv"] = files.at("sheet.csv");
          EXPECT_EQ(got, files);
        }
      }
    }
  }
}

TEST(Separator, AnUnknownSeparatorIsRefused) {
  for (const char* value : {"colon", "|", ";;", ""}) {
    SCOPED_TRACE(value);
    Sandbox box;
    box.write("sheet.csv", "id,en\r\nA,a\r\n");
    const auto run = box.run({"--separator", value, "sheet.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, nl(std::string("Error: Unknown separator: ") + value +
                          " (comma, semicolon or tab; also \",\", \";\" or a tab)\n"));
    EXPECT_EQ(box.files(), std::vector<std::string>{"sheet.csv"});
  }
}

}  // namespace
}  // namespace korvane::e2e
