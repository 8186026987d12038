// Every path the tool takes may hold spaces and characters beyond ASCII: the sheet, the
// output directory, the prefix, the metrics file, the files to replace and their output
// names. Runs under such names write the same bytes as runs under plain names, put them
// under the right names, and quote the names in UTF-8 (or in Shift_JIS on such a console).
//
// Under Wine the arguments reach the program through the wide command line, which Wine
// builds from the argument bytes by the Unix locale's codeset: the harness runs it under
// C.UTF-8 for that reason (under plain C, Wine takes the bytes as ASCII and the names
// arrive garbled before the tool sees them).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

using FileMap = std::map<std::string, std::string>;

const std::string kSheetName = "メッセージ 表.csv";
const std::string kOutputDirectory = "出力 先";
const std::string kPrefix = "ゲーム";
const std::string kFontName = "フォント 情報.bin";
const std::string kInputDirectory = "入力 元";

const std::string kSeedLine = "Using hash seed value: 0xA3F6C23E";
// "はい" in the ja column: two characters the font below holds.
const char kSheet[] = "id,en,ja\r\nHELLO,Hi,\xE3\x81\xAF\xE3\x81\x84\r\nBYE,Bye,\r\n";

// A font for every character of kSheet, its records in ascending code point order.
std::string font() {
  const uint32_t codePoints[] = {'B', 'H', 'e', 'i', 'y', 0x3044, 0x306F};
  std::string bytes = le32(0x3BA5E2D0) + le32(0) + le32(7) + std::string(20, '\0');
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, '\0');
  return bytes;
}

// The regular files of a directory of the sandbox with their bytes.
FileMap contents(const Sandbox& box, const std::string& directory) {
  FileMap found;
  for (const std::string& name : box.files(directory)) {
    found[name] = box.read(directory + "/" + name);
  }
  return found;
}

// Console lines, each ended by a line feed.
std::string lines(std::initializer_list<std::string> texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + "\n";
  return joined;
}

// The same files under other names, for comparing a run with a reference run.
FileMap renamed(const FileMap& files, const std::map<std::string, std::string>& names) {
  FileMap result;
  for (const auto& [name, bytes] : files) {
    const auto other = names.find(name);
    result[other == names.end() ? name : other->second] = bytes;
  }
  return result;
}

TEST(Paths, BinaryOutputWithIndexedStringsUnderJapaneseNames) {
  Sandbox reference;
  reference.write("sheet.csv", kSheet);
  reference.write("font.bin", font());
  reference.mkdir("out");
  const auto plain = reference.run({"-o", "out", "-p", "game", "-m", "font.bin", "sheet.csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;

  Sandbox box;
  box.write(kSheetName, kSheet);
  box.write(kFontName, font());
  box.mkdir(kOutputDirectory);
  const auto run = box.run({"-o", kOutputDirectory, "-p", kPrefix, "-m", kFontName, kSheetName});
  EXPECT_EQ(run.status, 0);
  const std::string base = kOutputDirectory + sep() + kPrefix;
  EXPECT_EQ(run.out,
            nl(lines({kSeedLine, "Using metrics file: " + kFontName,
                      "Output binary file: " + base + ".bin",
                      "Output message identifier list: " + base + "_id_hash.inc",
                      "Output language name list: " + base + "_lang_hash.inc", "Succeeded."})));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      contents(box, kOutputDirectory),
      renamed(contents(reference, "out"), {{"game.bin", kPrefix + ".bin"},
                                           {"game_id_hash.inc", kPrefix + "_id_hash.inc"},
                                           {"game_lang_hash.inc", kPrefix + "_lang_hash.inc"}}));
}

TEST(Paths, SourceOutputNamesTablesAfterJapaneseLanguages) {
  // Only ASCII capitals fold in a table's file name; the Japanese language name stays.
  Sandbox reference;
  reference.write("sheet.csv", kSheet);
  reference.mkdir("out");
  const auto plain = reference.run({"-s", "-o", "out", "-p", "game", "sheet.csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;

  const std::string japanese = "日本語";
  const std::string sheet = kSheet;
  Sandbox box;
  // The same rows, the ja column named in Japanese.
  box.write(kSheetName, "id,en," + japanese + sheet.substr(sheet.find("\r\n")));
  box.mkdir(kOutputDirectory);
  const auto run = box.run({"-s", "-o", kOutputDirectory, "-p", kPrefix, kSheetName});
  EXPECT_EQ(run.status, 0);
  const std::string base = kOutputDirectory + sep() + kPrefix;
  EXPECT_EQ(run.out,
            nl(lines({"Output message identifier list: " + base + "_id.inc",
                      "Output message table: " + base + "_en.inc",
                      "Output message table: " + base + "_" + japanese + ".inc", "Succeeded."})));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      contents(box, kOutputDirectory),
      renamed(contents(reference, "out"), {{"game_id.inc", kPrefix + "_id.inc"},
                                           {"game_en.inc", kPrefix + "_en.inc"},
                                           {"game_ja.inc", kPrefix + "_" + japanese + ".inc"}}));
}

struct Output {
  const char* name;
  bool binary;
};
constexpr Output kOutputs[] = {{"binary", true}, {"source", false}};

TEST(Paths, FilesToReplaceAndOutputNamesUnderJapaneseNames) {
  const std::string header = kInputDirectory + "/ヘッダ ファイル.h";
  const std::string named = kInputDirectory + "/名前 付き.h";
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write(kSheetName, kSheet);
    box.mkdir(kOutputDirectory);
    box.write(header, "$IF:BINARY$\n// \xE3\x81\xAF\xE3\x81\x84\n$ENDIF$\n");
    box.write(named, "$OUTPUT_NAME:生成 済み.h$\n$IF:SOURCE$\n");
    std::vector<std::string> args = {"-o",   kOutputDirectory, "-p",  kPrefix,   "--replace",
                                     header, "--replace",      named, kSheetName};
    if (!output.binary) args.insert(args.begin(), "-s");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0);
    const std::string into = kOutputDirectory + sep();
    const std::string progress =
        output.binary ? lines({kSeedLine, "Output binary file: " + into + kPrefix + ".bin"}) : "";
    EXPECT_EQ(run.out,
              nl(progress +
                 lines({"Execute text replace: " + header + " -> " + into + "ヘッダ ファイル.h",
                        "Execute text replace: " + named + " -> " + into + "生成 済み.h",
                        "Succeeded."})));
    EXPECT_EQ(run.err, "");
    const std::string binary = output.binary ? "1" : "0";
    const std::string source = output.binary ? "0" : "1";
    FileMap expected = {
        {"ヘッダ ファイル.h", nl("#if " + binary +
                                 "   /* auto generated: IF:BINARY */\n"
                                 "// \xE3\x81\xAF\xE3\x81\x84\n#endif  /* auto generated */\n")},
        {"生成 済み.h", nl("#if " + source + "   /* auto generated: IF:SOURCE */\n")},
    };
    FileMap found = contents(box, kOutputDirectory);
    if (output.binary) {
      EXPECT_EQ(found.count(kPrefix + ".bin"), 1u);
      found.erase(kPrefix + ".bin");
    }
    EXPECT_EQ(found, expected);
  }
}

TEST(Paths, AJapaneseFileReplacedIntoItsOwnDirectoryGetsTheSuffix) {
  // The same-file test must see through the name's conversion to the platform's own.
  const std::string name = "ヘッダ ファイル.h";
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write(kSheetName, kSheet);
    box.write(name, "$IF:TRUE$\n");
    std::vector<std::string> args = {"--replace", name, kSheetName};
    if (!output.binary) args.insert(args.begin(), "-s");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string progress =
        output.binary ? lines({kSeedLine, "Output binary file: ./msg.bin"}) : "";
    EXPECT_EQ(run.out,
              nl(progress + lines({"Execute text replace: " + name + " -> ./" + name + ".replaced",
                                   "Succeeded."})));
    EXPECT_EQ(box.read(name), "$IF:TRUE$\n");
    EXPECT_EQ(box.read(name + ".replaced"), nl("#if 1   /* auto generated: IF:TRUE */\n"));
  }
}

TEST(Paths, FailuresQuoteJapaneseNamesInUtf8) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::string missingDirectory = "無い 先" + sep() + kPrefix;
  const std::string header = kInputDirectory + "/ヘッダ ファイル.h";
  const Case cases[] = {
      {"missing sheet",
       {"無い 表.csv"},
       lines({kSeedLine}),
       "Error: Failed to read CSV file: 無い 表.csv\n"
       "Error: 無い 表.csv: no such file or directory\n"},
      {"missing sheet, source output",
       {"-s", "無い 表.csv"},
       "",
       "Error: Failed to read CSV file: 無い 表.csv\n"
       "Error: 無い 表.csv: no such file or directory\n"},
      {"missing output directory",
       {"-o", "無い 先", "-p", kPrefix, kSheetName},
       lines({kSeedLine, "Output binary file: " + missingDirectory + ".bin"}),
       "Error: Failed to output binary file: " + missingDirectory + ".bin\n" + "Error: " +
           missingDirectory + ".bin: the output directory does not exist (it is never created)\n"},
      {"missing output directory, source output",
       {"-s", "-o", "無い 先", "-p", kPrefix, kSheetName},
       "Output message identifier list: " + missingDirectory + "_id.inc\n",
       "Error: Failed to create message identifier list: " + missingDirectory + "_id.inc\n" +
           "Error: " + missingDirectory +
           "_id.inc: the output directory does not exist (it is never created)\n"},
      {"metrics file that is not one",
       {"-m", kFontName, kSheetName},
       lines({kSeedLine, "Using metrics file: " + kFontName}),
       "Error: Could not recognize " + kFontName + " as a font metrics file.\n" +
           "Error: Failed to read font metrics: " + kFontName + "\n"},
      {"missing file to replace",
       {"--replace", kInputDirectory + "/無い.h", kSheetName},
       lines({kSeedLine, "Output binary file: ./msg.bin"}),
       "Error: Failed to read file: " + kInputDirectory + "/無い.h\n" +
           "Error: " + kInputDirectory + "/無い.h: no such file or directory\n"},
      {"unknown Japanese command",
       {"-s", "--replace", header, kSheetName},
       "",
       "Error: " + header + ": 2: Unknown command name: 命令\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write(kSheetName, kSheet);
    box.write(kFontName, "");
    box.write(header, "// \xE3\x81\xAF\xE3\x81\x84\n$命令:x$\n");
    const auto run = box.run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, nl(c.out));
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_FALSE(box.exists("無い 先"));
  }
}

TEST(Paths, JapaneseConsolesQuoteJapaneseNames) {
  struct Console {
    const char* locale;
    bool shiftJis;
    bool linuxOnly;
  };
  // Wine takes the code page from the language alone, so its Japanese console is always
  // Shift_JIS. A Shift_JIS locale is left to Linux: Wine 8 does not know glibc's codeset
  // name "SHIFT_JIS" and keeps decoding the arguments as UTF-8, which is no Shift_JIS
  // command line a user could type.
  const Console consoles[] = {{"ja_JP.UTF-8", onWindows(), false}, {"ja_JP.SJIS", true, true}};
  const std::string base = kOutputDirectory + sep() + kPrefix;
  for (const Console& console : consoles) {
    SCOPED_TRACE(console.locale);
    if (console.linuxOnly && onWindows()) continue;
    auto shown = [&console](const std::string& text) {
      return console.shiftJis ? toShiftJis(text) : text;
    };
    Sandbox box;
    box.write(kSheetName, kSheet);
    box.mkdir(kOutputDirectory);
    const std::vector<std::string> env = {std::string("LC_ALL=") + console.locale};
    const auto run = box.run({"-o", kOutputDirectory, "-p", kPrefix, kSheetName}, env);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              nl(shown(lines({"ハッシュのシード値: 0xA3F6C23E",
                              "バイナリファイルを出力: " + base + ".bin",
                              "メッセージIDリストを出力: " + base + "_id_hash.inc",
                              "言語名リストを出力: " + base + "_lang_hash.inc", "成功．"}))));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(box.files(kOutputDirectory),
              (std::vector<std::string>{kPrefix + ".bin", kPrefix + "_id_hash.inc",
                                        kPrefix + "_lang_hash.inc"}));

    const auto failed = box.run({"-s", "無い 表.csv"}, env);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              nl("Error: " + shown("CSVファイルの読み込みに失敗しました: 無い 表.csv") + "\n" +
                 "Error: " + shown("無い 表.csv: ファイルまたはディレクトリがありません") + "\n"));
  }
}

}  // namespace
}  // namespace korvane::e2e
