// The inspector end to end: sheets converted by the tool, written back by the inspector and
// converted again give the same binary file byte for byte; its header lines, its checks and
// every error, in English and Japanese. KORVANE_INSPECT_EXE names another build of it (the
// Windows one under Wine), as KORVANE_EXE does for the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

std::string inspectorPath() {
  const char* chosen = std::getenv("KORVANE_INSPECT_EXE");
  return chosen != nullptr && *chosen != '\0' ? chosen : KORVANE_DEFAULT_INSPECT_EXE;
}

// The harness starts whatever KORVANE_EXE names, so for one run it names the inspector.
// The tests of one process run one after the other, and the child never sees the variable.
Run inspect(const Sandbox& box, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}) {
  const char* previous = std::getenv("KORVANE_EXE");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("KORVANE_EXE", inspectorPath().c_str(), 1);
  Run run = box.run(args, env);
  if (previous != nullptr) {
    setenv("KORVANE_EXE", saved.c_str(), 1);
  } else {
    unsetenv("KORVANE_EXE");
  }
  return run;
}

// A font metrics file with one record per code point, in ascending order.
std::string fontOf(const std::set<uint32_t>& codePoints) {
  std::string bytes = le32(0x3BA5E2D0) + le32(0) + le32(static_cast<uint32_t>(codePoints.size())) +
                      std::string(20, '\0');
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, '\x22');
  return bytes;
}

void convert(const Sandbox& box, std::vector<std::string> args) {
  const auto run = box.run(args);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
}

// Converts `sheet`, writes it back with the include files (and the font), converts that,
// and expects the same binary file; returns the sheet the inspector wrote.
std::string roundTrip(const Sandbox& box, const std::string& sheet,
                      const std::vector<std::string>& options = {}) {
  box.write("sheet.csv", sheet);
  std::vector<std::string> first = options;
  first.insert(first.end(), {"-p", "first", "sheet.csv"});
  convert(box, first);
  std::vector<std::string> args = {"first.bin",           "--ids", "first_id_hash.inc", "--langs",
                                   "first_lang_hash.inc", "--csv", "back.csv"};
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "-m") args.insert(args.end(), {"-m", options[i + 1]});
  }
  const auto run = inspect(box, args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> second = options;
  second.insert(second.end(), {"-p", "second", "back.csv"});
  convert(box, second);
  EXPECT_TRUE(box.read("second.bin") == box.read("first.bin")) << "sheet:\n"
                                                               << sheet << "\nwritten back:\n"
                                                               << box.read("back.csv");
  return box.read("back.csv");
}

TEST(Inspector, ExampleSheetRoundTrip) {
  Sandbox box;
  const std::string sheet = fileBytes(KORVANE_SOURCE_DIR "/examples/messages.csv");
  ASSERT_FALSE(sheet.empty());
  const std::string back = roundTrip(box, sheet);
  // Identifiers in the file's order (ascending hash), comments gone, quotes where needed,
  // the empty ja cell of BYE empty again, CR LF at every record's end.
  EXPECT_EQ(back,
            "id,en,ja\r\n"
            "BYE,Goodbye.,\r\n"
            "MENU_QUIT,\"Quit \"\"now\"\"?\",今すぐ終了しますか？\r\n"
            "HELLO,\"Hello, {}!\",こんにちは、{}さん！\r\n"
            "SCORE,Score: {f0>6},スコア: {f0>6}\r\n"
            "TITLE,Star Harbor,スターハーバー\r\n"
            "TWO_LINES,\"First line\r\nSecond line\",一行目\r\n"
            "MENU_START,Start,スタート\r\n");
}

TEST(Inspector, FixtureSheetsRoundTrip) {
  const struct {
    const char* name;
    std::string sheet;
  } kSheets[] = {
      {"empty sheet", ""},
      {"header only", "id,en,ja\r\n"},
      {"no languages", "id\r\nA\r\nB\r\n"},
      {"comments, gaps and an empty header",
       "id,en,,ja\r\n#note,x,y,z\r\n,lost,lost,lost\r\nA,a,skipped,\r\nB,,,b\r\n"},
      {"ragged records", "id,en,ja\r\nA,a\r\nB,b,bb,extra\r\nC\r\n"},
      {"quotes and line ends",
       "id,en,ja\r\n\"a,b\",\"x\"\"y\",\"cr\rlf\nboth\r\n\"\r\n\"#not a comment\",\" \",\r\n"},
      {"names that need quoting", "id,\"en,GB\",\"ja \"\"JP\"\"\"\r\n\"comma,name\",a,b\r\n"},
      {"UTF-16LE with its mark", std::string("\xFF\xFE"
                                             "i\0d\0,\0e\0n\0\r\0\n\0H\0I\0,\0\x42\x30",
                                             24)},
      {"braces and SUB", "id,en,ja\r\nA,{{}}{0}{,\x1A\r\n"},
  };
  for (const auto& c : kSheets) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    roundTrip(box, c.sheet);
  }
}

TEST(Inspector, NonDefaultSeedAndTheSheetOnStandardOutput) {
  Sandbox box;
  box.write("sheet.csv", "id,en\r\nHELLO,Hi\r\n");
  convert(box, {"--hash-seed", "0x811C9DC5", "sheet.csv"});
  const auto run = inspect(box, {"msg.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "id,0x%08X\r\n"
                "0x%08X,Hi\r\n",
                0x411A658Au /* "en" */, 0x32543B0Bu /* "HELLO" */);
  // Without the include files the names are the hashes, which converting again would hash
  // once more: only the header and the texts can be compared. With the sheet on standard
  // output, the header goes to standard error.
  EXPECT_EQ(run.err, nl("Binary message file: msg.bin\n"
                        "Hash seed: 0x811C9DC5\n"
                        "Languages: 1\n"
                        "Identifiers: 1\n"
                        "Strings: plain (UTF-8)\n"
                        "Offset pool size: 4 bytes\n"
                        "Message pool size: 3 bytes\n"
                        "File size: 51 bytes\n"));
  EXPECT_EQ(run.out, expected);

  // With the names, the same sheet on standard output and in a file.
  const auto named =
      inspect(box, {"msg.bin", "--ids", "msg_id_hash.inc", "--langs", "msg_lang_hash.inc"});
  const auto toFile = inspect(box, {"msg.bin", "--ids", "msg_id_hash.inc", "--langs",
                                    "msg_lang_hash.inc", "--csv", "back.csv"});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(box.read("back.csv"), "id,en\r\nHELLO,Hi\r\n");
  const std::string header = toFile.out.substr(0, toFile.out.find(nl("Output sheet")));
  EXPECT_EQ(named.out, box.read("back.csv"));
  EXPECT_EQ(named.err, header);
  EXPECT_EQ(toFile.out, header + nl("Output sheet: back.csv\n"));
  convert(box, {"--hash-seed", "0x811C9DC5", "-p", "again", "back.csv"});
  EXPECT_TRUE(box.read("again.bin") == box.read("msg.bin"));
  // Standard output redirected to a file is that sheet, which converts back to the file.
  box.write("piped.csv", named.out);
  convert(box, {"--hash-seed", "0x811C9DC5", "-p", "piped", "piped.csv"});
  EXPECT_TRUE(box.read("piped.bin") == box.read("msg.bin"));
}

const char kIndexedSheet[] =
    "id,en,ja\r\n"
    "HELLO,\"Hello, {}!\nBye {{x}\",こんにちは{0}{f0>8X}\r\n"
    "SCORE,{+.2} {<4} {x4~},\r\n"
    "EMPTY,,\x1A\r\n";

std::set<uint32_t> kIndexedCharacters = {' ', '!', ',', 'B',    'H',    'e',    'l',    'o',   'x',
                                         'y', '{', '}', 0x3053, 0x306B, 0x3061, 0x306F, 0x3093};

TEST(Inspector, IndexedStringsWithTheirFontGiveTheSameUnits) {
  Sandbox box;
  box.write("font.bin", fontOf(kIndexedCharacters));
  const std::string back = roundTrip(box, kIndexedSheet, {"-m", "font.bin"});
  // Glyphs back as characters, the "{" glyph doubled, placeholders in their shortest form,
  // and a text of its own that stores nothing as one SUB.
  EXPECT_EQ(back,
            "id,en,ja\r\n"
            "HELLO,\"Hello, {}!\nBye {{x}\",こんにちは{0}{f0>8X}\r\n"
            "SCORE,{+.2} {<4} {~x4},\r\n"
            "EMPTY,,\x1A\r\n");

  // Without the font, the units.
  const auto units = inspect(box, {"first.bin", "--ids", "first_id_hash.inc"});
  ASSERT_EQ(units.status, 0) << units.err;
  EXPECT_NE(units.err.find(nl("Strings: indexed (glyph codes)\n")), std::string::npos);
  // SCORE: "{+.2}", space (glyph 0), "{<4}", space, "{~x4}".
  EXPECT_NE(units.out.find("\r\nSCORE,E202 E501 FFF1 0000 E1FC FFF1 0000 E404 E514 FFF1,\r\n"),
            std::string::npos)
      << units.out;
}

TEST(Inspector, FontProblems) {
  Sandbox box;
  box.write("font.bin", fontOf(kIndexedCharacters));
  box.write("sheet.csv", kIndexedSheet);
  convert(box, {"-m", "font.bin", "sheet.csv"});

  // A font that lacks a glyph the file uses.
  std::set<uint32_t> fewer = {' ', '!'};
  box.write("small.bin", fontOf(fewer));
  auto run = inspect(box, {"msg.bin", "-m", "small.bin"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Glyph 4 has no character in the font metrics file: small.bin\n"));
  EXPECT_EQ(run.out, nl("Using metrics file: small.bin\n"));

  // Not a font at all: the tool's own messages.
  box.write("other.bin", "not a font");
  run = inspect(box, {"msg.bin", "-m", "other.bin"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Could not recognize other.bin as a font metrics file.\n"
                        "Error: Failed to read font metrics: other.bin\n"));

  // A font for a file of plain strings is left unused.
  box.write("plain.csv", "id,en\r\nA,a\r\n");
  convert(box, {"-p", "plain", "plain.csv"});
  run = inspect(box, {"plain.bin", "-m", "font.bin", "--check"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, nl("Warning: The file holds plain strings; the font metrics file is not "
                        "used: font.bin\n"));
  EXPECT_EQ(run.out, nl("Valid binary message file: plain.bin\n"));
}

TEST(Inspector, CheckRefusesDamagedFiles) {
  Sandbox box;
  box.write("sheet.csv", "id,en\r\nHELLO,Hi\r\n");
  convert(box, {"sheet.csv"});
  const std::string image = box.read("msg.bin");
  auto run = inspect(box, {"--check", "msg.bin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl("Valid binary message file: msg.bin\n"));
  EXPECT_EQ(run.err, "");

  const struct {
    std::string bytes;
    const char* error;
  } kDamaged[] = {
      {image.substr(0, 36), "the file ends too early (offset pool, offset 36)"},
      {image.substr(0, 10), "the file ends too early (header, offset 0)"},
      {"", "the file ends too early (header, offset 0)"},
      {image.substr(0, 4) + "XXXX" + image.substr(8),
       "the start tag does not match the seed (header, offset 4)"},
      {image + "!", "bytes follow the end tag (end tag, offset 51)"},
      {image.substr(0, 36) + le32(9) + image.substr(40),
       "a text offset lies outside the message pool (offset pool, offset 36)"},
  };
  for (const auto& damaged : kDamaged) {
    box.write("bad.bin", damaged.bytes);
    for (const bool checkOnly : {true, false}) {
      run = checkOnly ? inspect(box, {"--check", "bad.bin"}) : inspect(box, {"bad.bin"});
      EXPECT_EQ(run.status, 1) << damaged.error;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, nl(std::string("Error: Not a binary message file: bad.bin: ") +
                            damaged.error + "\n"));
    }
  }
}

TEST(Inspector, JapaneseConsoles) {
  Sandbox box;
  box.write("bad.bin", "");
  const std::string error =
      "Error: バイナリメッセージファイルではありません: bad.bin: ファイルが途中で終わっています "
      "(ヘッダ，オフセット 0)\n";
  // Wine gives any Japanese locale the code page 932, whatever its codeset.
  auto run = inspect(box, {"bad.bin"}, {"LC_ALL=ja_JP.UTF-8"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, onWindows() ? nl(toShiftJis(error)) : error);
  run = inspect(box, {"bad.bin"}, {"LC_ALL=ja_JP.SJIS"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl(toShiftJis(error)));

  // A message with its arguments in another order than the English one.
  box.write("sheet.csv", "id,en\r\nHELLO,Hi\r\n");
  convert(box, {"--hash-seed", "1", "sheet.csv"});
  box.write("ids.inc", "HELLO = 0x5B4B101E,\n");
  run = inspect(box, {"msg.bin", "--ids", "ids.inc"}, {"LC_ALL=ja_JP.SJIS"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl(toShiftJis("Error: ids.incの名前 \"HELLO\" はシード値 0x00000001 で"
                                   "ハッシュ値 0x5B4B101E になりません．\n")));
}

TEST(Inspector, IncludeFiles) {
  Sandbox box;
  box.write("sheet.csv", "id,en,ja\r\nHELLO,Hi,\r\nTITLE,T,\r\n");
  convert(box, {"sheet.csv"});

  // A list that names only some hashes: the others are shown as hashes, with a warning.
  box.write("some.inc", "HELLO = 0x5B4B101E,\n");
  auto run = inspect(box, {"msg.bin", "--ids", "some.inc", "--csv", "out.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            nl("Warning: 1 of 2 hashes have no name in some.inc; they are shown as hashes.\n"));
  EXPECT_EQ(box.read("out.csv"), "id,0xCD8AF8FD,0xF679F067\r\nHELLO,Hi,\r\n0xBB24BA78,T,\r\n");

  // A list of another seed belongs to another file.
  box.write("other.csv", "id,en\r\nHELLO,Hi\r\n");
  convert(box, {"--hash-seed", "7", "-p", "other", "other.csv"});
  run = inspect(box, {"msg.bin", "--langs", "other_lang_hash.inc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, nl("Error: The name \"en\" in other_lang_hash.inc does not give the hash "
                        "0x6EF2ACF8 with the seed 0xA3F6C23E.\n"));

  box.write("notalist.inc", "#define HELLO 1\n");
  run = inspect(box, {"msg.bin", "--ids", "notalist.inc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Not a hash list include file: notalist.inc\n"));
  run = inspect(box, {"msg.bin", "--ids", "missing.inc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Failed to read file: missing.inc\n"
                        "Error: missing.inc: no such file or directory\n"));
}

TEST(Inspector, CommandLine) {
  Sandbox box;
  auto run = inspect(box, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("qel-korvane-inspect version 1.2.0 (compiled at ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(nl("\n    qel-korvane-inspect [binary-filename]\n")), std::string::npos);
  EXPECT_NE(run.out.find(nl("    --check:\n        Only checks the file.\n")), std::string::npos);
  run = inspect(box, {"-v", "--nonsense"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line only: " << run.out;

  const struct {
    std::vector<std::string> args;
    const char* error;
  } kErrors[] = {
      {{"--ids"}, "Parameters is missing: --ids"},
      {{"a.bin", "--csv"}, "Parameters is missing: --csv"},
      {{"a.bin", "b.bin"}, "Multiple input files are specified."},
      {{"--check"}, "Input file is not specified."},
      {{"missing.bin"},
       "Failed to read file: missing.bin\nError: missing.bin: no such file or directory"},
  };
  for (const auto& c : kErrors) {
    run = inspect(box, c.args);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, nl(std::string("Error: ") + c.error + "\n"));
  }

  box.write("sheet.csv", "id,en\r\nHELLO,Hi\r\n");
  convert(box, {"sheet.csv"});
  run = inspect(box, {"msg.bin", "--csv", "nowhere/out.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      nl("Error: Failed to write file: nowhere/out.csv\n"
         "Error: nowhere/out.csv: the output directory does not exist (it is never created)\n"));
}

// Random sheets through both executables: every piece a text may hold, with and without a
// font. (Many more run through the generator in process, in the unit tests.)
TEST(Inspector, RandomSheetsRoundTrip) {
  const char* const kPieces[] = {"a",
                                 " ",
                                 ",",
                                 "\"",
                                 "\r\n",
                                 "\n",
                                 "\r",
                                 "{",
                                 "}",
                                 "{}",
                                 "{1}",
                                 "{{",
                                 "{f*<3}",
                                 "\x1A",
                                 "\xC3\xA9",
                                 "\xE3\x81\x82",
                                 "\xF0\x9F\x98\x80"};
  const std::set<uint32_t> characters = {'a', ' ', ',',  '"',    '{',     '}', '*', '<', '3',
                                         '1', 'f', 0xE9, 0x3042, 0x1F600, 'i', 'd', 'n'};
  for (unsigned iteration = 0; iteration < 6; ++iteration) {
    std::mt19937 random(iteration);
    auto pick = [&random](size_t count) {
      return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    };
    auto text = [&](size_t most) {
      std::string out;
      for (size_t n = pick(most + 1); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
      return out;
    };
    auto quoted = [](const std::string& field) {
      std::string out = "\"";
      for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      return out + "\"";
    };
    std::string sheet = "id";
    const size_t languages = 1 + pick(3);
    for (size_t l = 0; l < languages; ++l) sheet += ",l" + std::to_string(l);
    sheet += "\r\n";
    for (size_t r = pick(8); r > 0; --r) {
      // Names hold no control character: those fail the run, as they would change the
      // include files' lines.
      std::string name = "n" + std::to_string(r) + text(2);
      name.erase(std::remove_if(name.begin(), name.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                 name.end());
      sheet += quoted(name);
      for (size_t l = 0; l < languages; ++l) sheet += "," + quoted(pick(4) == 0 ? "" : text(5));
      sheet += "\r\n";
    }
    SCOPED_TRACE(sheet);
    Sandbox box;
    if (iteration % 2 == 0) {
      roundTrip(box, sheet);
    } else {
      box.write("font.bin", fontOf(characters));
      roundTrip(box, sheet, {"-m", "font.bin", "--hash-seed", std::to_string(iteration)});
    }
  }
}

}  // namespace
}  // namespace korvane::e2e
