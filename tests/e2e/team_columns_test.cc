// The sheet's own "#" columns, length limits, the character list and the pseudo-language, as
// a team meets them: the "#" columns reach no file of any output, the limits warn at their
// cells, the character list holds what the texts draw, and the generated language is a
// language like the others in every output.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// A sheet as rows of cells, written as CSV with CR LF.
using Rows = std::vector<std::vector<std::string>>;

std::string csv(const Rows& rows) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) {
      if (k > 0) text += ',';
      const bool quote = row[k].find_first_of(",\"\r\n") != std::string::npos;
      if (!quote) {
        text += row[k];
        continue;
      }
      text += '"';
      for (char c : row[k]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

// The rows with a column inserted at `at`: the header, then one cell per row (a row that is
// too short for it stays as it is).
Rows withColumn(Rows rows, size_t at, const std::vector<std::string>& cells) {
  for (size_t r = 0; r < rows.size() && r < cells.size(); ++r) {
    if (rows[r].size() < at) continue;
    rows[r].insert(rows[r].begin() + static_cast<std::ptrdiff_t>(at), cells[r]);
  }
  return rows;
}

const Rows kPlain = {
    {"id", "en", "de"},
    {"TITLE", "Title", "Titel"},
    {"HELLO", "Hi {}, {>3} left", "Hallo {}, noch {>3}"},
    {"# section", "x", "y"},
    {"EMPTY", "Only English", ""},
    {"SHORT", "Short"},
};

// Every output mode: its options and a file to replace that uses every list.
const struct Mode {
  const char* name;
  std::vector<std::string> options;
} kModes[] = {
    {"binary", {}},
    {"indexed", {"-m", "font.bin"}},
    {"source", {"-s"}},
    {"binary replace", {"--replace", "in.h"}},
    {"indexed replace", {"-m", "font.bin", "--replace", "in.h"}},
    {"source replace", {"-s", "--replace", "in.h"}},
    {"characters", {"--characters", "chars.txt", "--depfile", "out.d"}},
    {"list", {"-s", "--list-outputs", "--characters", "chars.txt"}},
    {"check", {"--check", "--statistics"}},
};

constexpr const char* kToReplace =
    "$OUTPUT_NAME:out.h$\n$ID_LIST$\n$LANGUAGE_LIST$\n$IF:SOURCE$\n$MESSAGE_LIST:de$\n"
    "$MESSAGE_LIST$\n$ENDIF$\n";

std::string everyCharacterFont() {
  std::vector<uint32_t> codePoints;
  for (uint32_t c = 0x20; c < 0x7F; ++c) codePoints.push_back(c);
  return fontFile(codePoints);
}

// Runs `options` on `sheet` in a sandbox of its own; the files it leaves, the sheet and the
// inputs left out.
struct Result {
  Run run;
  Snapshot files;
};
Result runOn(const std::string& sheet, const std::vector<std::string>& options) {
  Sandbox box;
  box.write("messages.csv", sheet);
  box.write("in.h", kToReplace);
  box.write("font.bin", everyCharacterFont());
  std::vector<std::string> args = options;
  args.push_back("messages.csv");
  Result result{box.run(args), snapshot(box)};
  for (const char* input : {"messages.csv", "in.h", "font.bin"}) result.files.erase(input);
  return result;
}

// Each kind of "#" column, anywhere in the header, in every output mode: every file, line and
// status as the same sheet without it gives, byte for byte.
TEST(TeamColumns, HashColumnsReachNoOutput) {
  const struct {
    const char* name;
    Rows rows;
  } sheets[] = {
      {"#note first", withColumn(kPlain, 1, {"#note", "a title", "greets {}", "", "", ""})},
      {"#notes between", withColumn(kPlain, 2, {"#notes", "n1", "n2, \"quoted\"", "", "n4", ""})},
      {"#context last", withColumn(kPlain, 3, {"#context", "menu", "dialog", "", "", ""})},
      {"#maxlen", withColumn(kPlain, 3, {"#maxlen", "20", "", "1", "40", "5"})},
      {"#maxlen:de", withColumn(kPlain, 1, {"#maxlen:de", "", "30", "", "", ""})},
      {"comment with spaces",
       withColumn(kPlain, 2, {"#Notes for translators", "x", "y", "z", "w", "v"})},
      {"all of them",
       withColumn(withColumn(withColumn(kPlain, 1, {"#context", "c", "", "", "", ""}), 3,
                             {"#maxlen", "9", "30", "", "", ""}),
                  5, {"#", "", "", "", "", ""})},
  };
  for (const Mode& mode : kModes) {
    const Result plain = runOn(csv(kPlain), mode.options);
    for (const auto& sheet : sheets) {
      SCOPED_TRACE(std::string(mode.name) + ", " + sheet.name);
      const Result team = runOn(csv(sheet.rows), mode.options);
      EXPECT_EQ(team.run.status, plain.run.status);
      EXPECT_EQ(team.run.out, plain.run.out);
      EXPECT_EQ(team.run.err, plain.run.err);
      EXPECT_EQ(team.files, plain.files);
    }
  }
}

// The checks name the sheet's own cells, the "#" columns counted, as a spreadsheet shows them.
TEST(TeamColumns, ReportsNameTheSheetsCells) {
  Sandbox box;
  box.write("messages.csv", csv(withColumn(kPlain, 1, {"#note", "", "", "", "", ""})));
  const auto run = box.run({"--strict", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Warning: messages.csv:5:21: empty text: the text of the first language "
                        "(en) is shown (cell D5, de)\n"
                        "Warning: messages.csv:6:1: empty text: the text of the first language "
                        "(en) is shown (cell D6, de)\n"
                        "Error: --strict: 2 warnings fail the run\n"));
}

TEST(TeamColumns, LengthLimitsWarnAtTheirCells) {
  const std::string sheet = csv({
      {"id", "en", "de", "#maxlen", "#maxlen:de"},
      {"FITS", "Hello", "Hallo", "5", ""},
      {"OVER", "Hello!", "Hallo", "5", ""},     // en 6 over 5
      {"WIDE", "Grüße", "Grüße!", "5", "6"},    // multi-byte characters count once; de has 6
      {"WIDTH", "{>6}x", "", "6", ""},          // the width counts 6; an empty text falls back
      {"DE", "ok", "zu lang", "", "3"},         // de alone
      {"BREAK", "a\r\nb", "a\r\nbc", "3", ""},  // a line break is one character
      {"BAD", "x", "y", "abc", "0"},
      {"# row", "far too long for any limit", "", "1", ""},
  });
  const std::string expected =
      "Warning: messages.csv:3:6: 6 characters, the limit is 5 (cell B3, en)\n"
      "Warning: messages.csv:5:7: 7 characters, the limit is 6 (cell B5, en)\n"
      "Warning: messages.csv:6:7: 7 characters, the limit is 3 (cell C6, de)\n"
      "Warning: messages.csv:8:4: 4 characters, the limit is 3 (cell C7, de)\n"
      "Warning: messages.csv:10:9: a length limit is a whole number from 1 up, not \"abc\"; the "
      "cell sets no limit (cell D8)\n"
      "Warning: messages.csv:10:13: a length limit is a whole number from 1 up, not \"0\"; the "
      "cell sets no limit (cell E8)\n";
  Sandbox box;
  box.write("messages.csv", sheet);
  // The generated language has no limit of its own, though its texts are longer.
  const auto run = box.run({"--pseudo-language", "en_XA", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, nl(expected));
  EXPECT_TRUE(box.exists("msg.bin"));
  // A strict run fails on them and writes nothing.
  Sandbox strict;
  strict.write("messages.csv", sheet);
  const auto failed = strict.run({"--strict", "messages.csv"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, nl("Warning: messages.csv:5:13: empty text: the text of the first "
                           "language (en) is shown (cell C5, de)\n" +
                           expected + "Error: --strict: 7 warnings fail the run\n"));
  EXPECT_EQ(strict.files(), std::vector<std::string>{"messages.csv"});
  // A check counts them.
  const auto check = strict.run({"--check", "-s", "messages.csv"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(nl("Checked: 0 errors, 6 warnings\n")), std::string::npos);
}

TEST(TeamColumns, ErrorsOfTheNewColumns) {
  const struct {
    const char* header;
    std::vector<std::string> options;
    const char* err;
  } cases[] = {
      {"id,en,de,#maxlen:fr",
       {},
       "Error: messages.csv:1:10: #maxlen:fr names no language column of the sheet (cell D1)\n"},
      {"id,en,#maxlen:de,de,#maxlen:de",
       {},
       "Error: messages.csv:1:21: a second length limit column for de (the first is column C) "
       "(cell E1)\n"},
      {"id,#maxlen,en,#maxlen",
       {},
       "Error: messages.csv:1:15: a second length limit column for every language (the first "
       "is column B) (cell D1)\n"},
      {"id,en,de",
       {"--pseudo-language", "de"},
       "Error: messages.csv:1:7: the pseudo-language de is already a column of the sheet (cell "
       "C1)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    Sandbox box;
    box.write("messages.csv", std::string(c.header) + "\r\nA,1,2,3,4\r\n");
    std::vector<std::string> args = c.options;
    args.push_back("messages.csv");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_EQ(box.files(), std::vector<std::string>{"messages.csv"});
  }
}

// The generated language is a language like any other: its name checked as one, placed
// after the sheet's last column, and in the statistics.
TEST(TeamColumns, PseudoLanguageNameIsCheckedAndCounted) {
  Sandbox box;
  box.write("messages.csv", "id,en,#note,de\r\nA,Hi,n,\r\nB,,n,Da\r\n");
  const auto run = box.run({"--pseudo-language", "en-XA", "--statistics", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, nl("Warning: messages.csv:1:1: the language name en-XA is not a valid C "
                        "and C++ identifier: ./msg_lang_hash.inc would not compile (cell E1)\n"
                        "Warning: messages.csv:3:3: empty text in the first language, which every "
                        "other language falls back to (cell B3, en)\n"));
  EXPECT_NE(run.out.find(nl("en-XA: 2 texts, 1 empty, 50.0% translated\n")), std::string::npos)
      << run.out;
  EXPECT_NE(box.read("msg_lang_hash.inc").find("en-XA = 0x"), std::string::npos);
}

// The generated texts are the ones a sheet with that column written out gives, in every
// output: accented, grown inside brackets, placeholders as they stand.
TEST(TeamColumns, PseudoLanguageIsAColumnInEveryOutput) {
  const Rows plain = {
      {"id", "en", "#note"}, {"HELLO", "Hello", "a greeting"}, {"COUNT", "{} of {>3}", ""}};
  const Rows written = {{"id", "en", "en_XA"},
                        {"HELLO", "Hello", "[Ĥéļļö~~~]"},
                        {"COUNT", "{} of {>3}", "[{} öƒ {>3}~~~~~~]"}};
  for (const Mode& mode : kModes) {
    if (std::string(mode.name).find("indexed") != std::string::npos) continue;
    SCOPED_TRACE(mode.name);
    std::vector<std::string> options = mode.options;
    options.insert(options.end(), {"--pseudo-language", "en_XA"});
    const Result generated = runOn(csv(plain), options);
    const Result expected = runOn(csv(written), mode.options);
    EXPECT_EQ(generated.run.status, expected.run.status);
    EXPECT_EQ(generated.run.out, expected.run.out);
    EXPECT_EQ(generated.run.err, expected.run.err);
    EXPECT_EQ(generated.files, expected.files);
  }
}

// In the indexed output only the font's characters are used: without the accented forms
// the letters stay plain, and without "~" the padding is the first stand-in the font has.
TEST(TeamColumns, PseudoLanguageKeepsToTheFont) {
  std::vector<uint32_t> font;
  for (uint32_t c = 0x20; c < 0x7E; ++c) font.push_back(c);  // no "~"
  font.push_back(0xE9);                                      // é
  const struct {
    std::string sheet;
    std::vector<std::string> options;
  } runs[] = {
      {csv({{"id", "en"}, {"HELLO", "Hello {}"}}), {"--pseudo-language", "en_XA"}},
      {csv({{"id", "en", "en_XA"}, {"HELLO", "Hello {}", "[Héllo {}.....]"}}), {}},
  };
  Snapshot files[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox box;
    box.write("messages.csv", runs[k].sheet);
    box.write("font.bin", fontFile(font));
    std::vector<std::string> args = runs[k].options;
    args.insert(args.end(), {"-m", "font.bin", "messages.csv"});
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    files[k] = snapshot(box);
    files[k].erase("messages.csv");
  }
  EXPECT_EQ(files[0], files[1]);
}

// An independent reading of the list: every character of the texts outside "{...}", "{{" as
// a brace, no control characters, in code point order.
std::string expectedList(const std::vector<std::string>& texts, const std::string& extra) {
  std::set<uint32_t> found;
  auto add = [&](const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      uint32_t c = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
      if (c >= 0x20 && c != 0x7F) found.insert(c);
      i += n;
    }
  };
  const std::regex placeholder(R"(\{[^{}]*\})");
  for (std::string text : texts) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "{{") == 0) {
        plain += '\x01';  // a brace no placeholder may take
        ++i;
      } else {
        plain += text[i];
      }
    }
    plain = std::regex_replace(plain, placeholder, "");
    for (char& c : plain) c = c == '\x01' ? '{' : c;
    add(plain);
  }
  add(extra);
  std::string list;
  for (uint32_t c : found) {
    if (c < 0x80) {
      list += static_cast<char>(c);
    } else if (c < 0x800) {
      list += static_cast<char>(0xC0 | (c >> 6));
      list += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      list += static_cast<char>(0xE0 | (c >> 12));
      list += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      list += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return list + "\n";
}

TEST(TeamColumns, CharacterListHoldsWhatTheTextsDraw) {
  const Rows rows = {
      {"id", "en", "ja", "#note", "de"},
      {"A", "Hi {0:>4}, {{x}}", "こんにちは\tです", "QQQ", "Grüß {}"},
      {"B", "Two\r\nlines", "", "", "Zwei {>3} Zeilen"},  // ja falls back to en
      {"# row", "Zz", "", "", "Ωmega"},                   // in the source output only
      {"", "never", "", "", ""},
  };
  const std::vector<std::string> every = {"Hi {0:>4}, {{x}}", "こんにちは\tです",
                                          "Grüß {}",          "Two\r\nlines",
                                          "Two\r\nlines",     "Zwei {>3} Zeilen"};
  Sandbox box;
  box.write("messages.csv", csv(rows));
  auto run = box.run({"--characters", "chars.txt", "messages.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.read("chars.txt"), expectedList(every, ""));
  EXPECT_NE(run.out.find(nl("Output character list: chars.txt\n")), std::string::npos);
  // The source output writes the "#" rows too; the extra characters are added.
  std::vector<std::string> withRow = every;
  withRow.insert(withRow.end(), {"Zz", "Ωmega", "Zz"});
  run = box.run(
      {"-s", "--characters", "chars.txt", "--characters-extra", "0123456789", "messages.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.read("chars.txt"), expectedList(withRow, "0123456789"));
  // Some languages alone, the generated one among them.
  run = box.run({"--characters", "chars.txt", "--characters-language", "ja",
                 "--characters-language", "en_XA", "--pseudo-language", "en_XA", "messages.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.read("chars.txt"),
            expectedList({"こんにちは\tです", "Two\r\nlines", "[Ĥî {0:>4}, {{ẋ}}~~~~~~~~~]",
                          "[Ţŵö\r\nļîñéš~~~~~~~]"},
                         ""));
  run = box.run({"--characters", "chars.txt", "--characters-language", "fr", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: --characters-language fr names no language of the sheet\n"));
}

// The list is an output of the run: left alone when unchanged, and not written by a run
// that fails, such as one whose font lacks a character.
TEST(TeamColumns, CharacterListIsAnOutputOfTheRun) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nA,Hi\r\n");
  ASSERT_EQ(box.run({"--characters", "chars.txt", "messages.csv"}).status, 0);
  const std::filesystem::path list = box.dir() / "chars.txt";
  const auto old = std::filesystem::last_write_time(list) - std::chrono::hours(1);
  std::filesystem::last_write_time(list, old);
  ASSERT_EQ(box.run({"--characters", "chars.txt", "messages.csv"}).status, 0);
  EXPECT_EQ(std::filesystem::last_write_time(list), old);
  Sandbox font;
  font.write("messages.csv", "id,en\r\nA,Hi\r\n");
  font.write("font.bin", fontFile({'H'}));
  const auto run = font.run({"-m", "font.bin", "--characters", "chars.txt", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Unregistered character detected.: i (U+0069)"), std::string::npos);
  EXPECT_EQ(font.files(), (std::vector<std::string>{"font.bin", "messages.csv"}));
}

}  // namespace
}  // namespace korvane::e2e
