/*
 * Holds the message catalog to texts written out here in English and Japanese, and checks unused
 * numbers, the filling of placeholders, the conversion to Shift_JIS and the streams that messages
 * are printed to. Language and code page are passed to getMessage explicitly, so the results do
 * not depend on the console of the run; the test of the process-wide choice is the exception, and
 * it puts the shared japaneseMessages back. Expected texts with placeholders go through
 * formatMessage with the catalog's arguments, which leaves the wording as the thing compared.
 */
#include "console/messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/usage_text.h"
#include "console/shift_jis_console.h"
#include "platform/platform.h"

namespace korvane {
namespace {

// A catalog number with its text in both languages. The placeholders stay unfilled here and are
// filled at the comparison, so a changed format specification shows up as well as a changed word.
struct ExpectedText {
  int number;
  const char* english;
  const char* japanese;
};

// Every message but the usage text, as the catalog must hold it.
const ExpectedText kTexts[] = {
    {0, "Execute text replace: {} -> {}",
     "テキスト置換を実行: {} -> {}"},
    {1, "Failed to build message pool.",
     "メッセージプールの構築に失敗しました．"},
    {2, "Failed to build offset pool.",
     "オフセットプールの構築に失敗しました．"},
    {3, "Failed to create message identifier list: {}_id.inc",
     "メッセージIDリストの生成に失敗しました: {}_id.inc"},
    {4, "Failed to open file: {}",
     "{}をオープンできませんでした．"},
    {5, "Failed to output binary file: {}",
     "バイナリファイルの出力に失敗しました: {}"},
    {6, "Failed to output language name hash table: {}",
     "言語名のハッシュ値の出力に失敗しました: {}"},
    {7, "Failed to output message identifier hash table: {}",
     "メッセージIDのハッシュ値の出力に失敗しました: {}"},
    {8, "Failed to read CSV file: {}",
     "CSVファイルの読み込みに失敗しました: {}"},
    {9, "Failed to read file: {}",
     "{}の読み込みに失敗しました．"},
    {10, "Failed to read font metrics: {}",
     "フォントのメトリクス情報の読み込みに失敗しました: {}"},
    {11, "Could not recognize {} as a font metrics file.",
     "{}をフォントのメトリクスファイルとして認識できませんでした．"},
    {12, "Hash value collision detected: {} = {} (0x{f0>8X})",
     "ハッシュ値の衝突を検出しました: {} = {} (0x{f0>8X})"},
    {14, "Input file is not specified.",
     "入力ファイルが未指定です．"},
    {15, "Invalid hash seed value specified: {}",
     "ハッシュ値の指定が不正です: {}"},
    {16, "{}: {}: Language ID \"{}\" is not found.",
     "{}: {}: 言語ID \"{}\" が見つかりませんでした．"},
    {17, "Multiple input files are specified.",
     "入力ファイルが複数指定されています．"},
    {18, "A file to replace was specified, but no replacement was performed.",
     "置換するファイルが指定されましたが，置換が行われませんでした．"},
    {19, "{}: {}: Output name was not specified.",
     "{}: {}: 出力ファイル名が指定されていません．"},
    {20, "The source code output does not support indexed strings.",
     "ソースコードでの出力はインデックス文字列に対応していません．"},
    {21, "{}: {}: The replace command {} does not support binary output.",
     "{}: {}: 置換コマンド {} はバイナリ出力に対応していません．"},
    {22, "{}: {}: The replace command {} does not support source output.",
     "{}: {}: 置換コマンド {} はソース出力に対応していません．"},
    {23, "Output binary file: {}",
     "バイナリファイルを出力: {}"},
    {24, "Output buffer overflow detected.",
     "出力バッファのオーバーフローを検出しました．"},
    {25, "Output language name list: {}",
     "言語名リストを出力: {}"},
    {26, "Output message identifier list: {}",
     "メッセージIDリストを出力: {}"},
    {27, "Output message table: {}",
     "メッセージテーブルを出力: {}"},
    {28, "Parameters is missing: {}",
     "パラメータが不足しています: {}"},
    {29, "Succeeded.",
     "成功．"},
    {30, "{}: {}: Unknown command name: {}",
     "{}: {}: 不明なコマンド名です: {}"},
    {31, "{}: {}: An unknown condition was specified. This value sets 0: {}",
     "{}: {}: 不明な条件が指定されました．この値は0に設定されます: {}"},
    {32, "Unregistered character detected.: {} (U+{f0>4X})",
     "未登録の文字を検出しました: {} (U+{f0>4X})"},
    {33, "An unsupported revision of the metrics file has been specified: {}",
     "未対応のリビジョンのメトリクスファイルが指定されました: {}"},
    {34, "Using hash seed value: 0x{f0>8X}",
     "ハッシュのシード値: 0x{f0>8X}"},
    {35, "Using metrics file: {}",
     "メトリクス情報を使用します: {}"},
    {36, "Failed to output message table: {}",
     "メッセージテーブルの出力に失敗しました: {}"},
    {37, "Failed to write file: {}",
     "{}の書き込みに失敗しました．"},
    {38, "The language name cannot be used in a file name: {}",
     "言語名はファイル名に使用できません: {}"},
    {39, "Glyph index cannot be stored: {} (U+{f0>4X})",
     "グリフのインデックスを格納できません: {} (U+{f0>4X})"},
};

// Three arguments, as many as the fullest text of kTexts takes. Being numbers, they suit both "{}"
// and the hexadecimal placeholders: message 12 ends in "171 = 205 (0x000000EF)". The values
// differ, so arguments that changed places are noticed.
const std::vector<FormatArg> kArgs = {argUInt(0xAB), argUInt(0xCD), argUInt(0xEF)};

// Splits at LF. Blank lines are kept as empty strings, but a final line break leaves no trace: "a"
// and "a\n" both give one line. A caller that cares about the end must compare the whole text too.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(Catalog, EveryMessageInBothLanguages) {
  // Numbers 0 to 39 without 13 make 39 rows. The count stops a row from being dropped from the
  // table unnoticed.
  ASSERT_EQ(std::size(kTexts), 39u);
  for (const ExpectedText& t : kTexts) {
    // With code page 0 the expected text is the plain result of formatMessage, with no conversion
    // in between.
    EXPECT_EQ(getMessage(t.number, kArgs, false, 0), formatMessage(t.english, kArgs)) << t.number;
    EXPECT_EQ(getMessage(t.number, kArgs, true, 0), formatMessage(t.japanese, kArgs)) << t.number;
  }
}

// Compares line by line first, so that a failure names the line, and then as a whole, which also
// covers line breaks that splitLines cannot show.
TEST(Catalog, UsageTextLineByLine) {
  for (bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    // The 28 lines of the first usage text; the tool's options table adds the later options.
    const std::string usage = getMessage(kMsgUsage, {}, japanese, 65001);
    const std::string first = test_data::usageText(japanese, test_data::kFirstUsageLines);
    const std::vector<std::string> expected = splitLines(first);
    const std::vector<std::string> actual = splitLines(usage);
    // This checks the expected side, so a row slipped in among the first ones of kUsage is caught
    // here and not blamed on the catalog.
    ASSERT_EQ(expected.size(), 28u);
    EXPECT_EQ(actual.size(), 28u);
    // The loop is bounded by both sizes because the check of the actual count does not end the
    // test; a short usage text is still compared as far as it goes.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
      EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    // The last line has no line break of its own; printInfo adds it.
    EXPECT_EQ(usage, first);
  }
}

// A number without a text gives one fixed marker, whatever the language, the code page or the
// arguments. The list has a negative number, unused ones and both ends of int, 8 × 2 × 3 = 48
// calls in all.
TEST(Catalog, InvalidNumbers) {
  for (int number : {-1, 159, 259, 439, 440, 1000, INT_MIN, INT_MAX}) {
    for (bool japanese : {false, true}) {
      for (int codePage : {0, 932, 65001}) {
        EXPECT_EQ(getMessage(number, kArgs, japanese, codePage), "** INVALID MESSAGE **") << number;
      }
    }
  }
}

TEST(Catalog, CollisionMessageFillsItsPlaceholders) {
  const std::vector<FormatArg> args = {argString("a"), argString("b"), argUInt(255)};
  // 255 is FF in hexadecimal, and "{f0>8X}" fills it with zeros on the left to eight digits.
  EXPECT_EQ(getMessage(kMsgHashCollision, args, false, 0),
            "Hash value collision detected: a = b (0x000000FF)");
  // The expected bytes are the UTF-8 of the Japanese text, with the arguments unchanged at its
  // end.
  EXPECT_EQ(getMessage(kMsgHashCollision, args, true, 65001),
            "\xE3\x83\x8F\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA5\xE5\x80\xA4\xE3\x81\xAE\xE8\xA1\x9D"
            "\xE7\xAA\x81\xE3\x82\x92\xE6\xA4\x9C\xE5\x87\xBA\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97"
            "\xE3\x81\x9F: a = b (0x000000FF)");
}

TEST(Catalog, CodePages) {
  struct Case {
    int number;
    std::vector<FormatArg> args;
    bool japanese;
    int codePage;
    std::string expected;
  };
  // The two Japanese "Succeeded" rows hold the same three characters: two bytes each make 6 in
  // code page 932, three bytes each make 9 in UTF-8. The row that passes "\xFF" to this message
  // still gets Japanese in 932, because the text has no placeholder and the bad byte does not
  // enter it. With 65001 such a byte passes through and the text stays Japanese.
  const Case cases[] = {
      {kMsgSucceeded, {}, true, 932, "\x90\xAC\x8C\xF7\x81\x44"},
      {kMsgSucceeded, {}, true, 65001, "\xE6\x88\x90\xE5\x8A\x9F\xEF\xBC\x8E"},
      {kMsgSucceeded, {}, false, 932, "Succeeded."},
      {kMsgSucceeded, {}, false, 65001, "Succeeded."},
      // English texts are converted too, since their arguments may be Japanese file names.
      {kMsgReadCsvFailed, {argString("\xE6\x88\x90.csv")}, false, 932,
       "Failed to read CSV file: \x90\xAC.csv"},
      {kMsgReadCsvFailed, {argString("\xE6\x88\x90.csv")}, false, 65001,
       "Failed to read CSV file: \xE6\x88\x90.csv"},
      // An argument that is not UTF-8 cannot be converted: English, unconverted.
      {kMsgReadCsvFailed, {argString("\xFF.csv")}, true, 932, "Failed to read CSV file: \xFF.csv"},
      {kMsgSucceeded, {argString("\xFF")}, true, 932, "\x90\xAC\x8C\xF7\x81\x44"},
      {kMsgReadCsvFailed, {argString("\xFF.csv")}, true, 65001,
       "CSV\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE8\xAA\xAD\xE3\x81\xBF"
       "\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE"
       "\xE3\x81\x97\xE3\x81\x9F: \xFF.csv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getMessage(c.number, c.args, c.japanese, c.codePage), c.expected)
        << c.number << " " << c.codePage;
  }
}

// Every character of the Japanese texts lies in the Shift_JIS table.
TEST(Catalog, EveryJapaneseTextConvertsToShiftJis) {
  // The loop also takes number 13, which kTexts leaves out. The arguments print as ASCII digits
  // and letters, so a failed conversion points to the catalog's own characters.
  for (int number = 0; number < 40; ++number) {
    const std::string utf8 = getMessage(number, kArgs, true, 65001);
    std::string expected;
    ASSERT_TRUE(convertToShiftJis(utf8.data(), utf8.size(), expected)) << number;
    EXPECT_EQ(expected.find("??"), std::string::npos) << number;
    // Ties the two ways together: asking for code page 932 must give the same bytes as converting
    // the UTF-8 text afterwards.
    EXPECT_EQ(getMessage(number, kArgs, true, 932), expected) << number;
  }
}

// The sheet checks' messages: each in both languages, each Japanese text in the Shift_JIS
// table, and the numbers between them left free.
TEST(Catalog, SheetCheckMessages) {
  for (int number = 100; number < 140; ++number) {
    // The numbers 100 to 119 must have texts and 120 to 139 must not, so a message added at 120
    // means raising this bound.
    const bool used = number <= 119;
    const std::string english = getMessage(number, kArgs, false, 65001);
    // Compares two truth values, so it fails in both directions: a used number without a text, and
    // a free number that has one.
    EXPECT_EQ(english == "** INVALID MESSAGE **", !used) << number;
    if (!used) continue;
    const std::string utf8 = getMessage(number, kArgs, true, 65001);
    // An English text left in the Japanese column would convert without trouble, so the difference
    // is checked by itself.
    EXPECT_NE(utf8, english) << number;
    std::string converted;
    ASSERT_TRUE(convertToShiftJis(utf8.data(), utf8.size(), converted)) << number;
    EXPECT_EQ(converted.find("??"), std::string::npos) << number;
  }
  // A brace in a message is written "{{": the reader sees one.
  EXPECT_EQ(getMessage(kMsgCheckMalformedPlaceholder, {argUInt(3)}, false, 65001),
            "the \"{\" at character 3 begins no placeholder and is shown as it stands (\"{{\" "
            "writes a brace)");
}

// The texts about faults around the files and about the dependency file, in both languages;
// the Japanese ones convert for a Shift_JIS console.
TEST(Catalog, FileFaultAndDependencyFileTexts) {
  const ExpectedText texts[] = {
      {80, "It is the sheet of this run: {}", "実行で読み込むシートです: {}"},
      {81, "It is the metrics file of this run: {}", "実行で読み込むメトリクスファイルです: {}"},
      {82, "It is a file to replace of this run: {}", "実行で読み込む置換ファイルです: {}"},
      {83, "It is another output of this run: {}", "同じ実行の別の出力です: {}"},
      {84, "a named pipe, not a regular file", "通常のファイルではなく名前付きパイプです"},
      {85, "a socket, not a regular file", "通常のファイルではなくソケットです"},
      {86, "a device, not a regular file", "通常のファイルではなくデバイスです"},
      {88, "The sheet changed while it was read.", "シートが読み込み中に変更されました．"},
      {89, "There is not enough memory.", "メモリが不足しています．"},
      {90, "The new file could not take the place of the earlier one.",
       "新しいファイルで以前のファイルを置き換えられませんでした．"},
      {140, "Output dependency file: {}", "依存関係ファイルを出力: {}"},
      {141, "Failed to output dependency file: {}", "依存関係ファイルの出力に失敗しました: {}"},
      {142, "A path with a line break cannot be listed in the dependency file: {}",
       "改行を含むパスは依存関係ファイルに書けません: {}"},
      {143, "A path with a line break cannot be listed one per line: {}",
       "改行を含むパスは1行に1つずつ表示できません: {}"},
      {144, "Failed to write the list of outputs to standard output.",
       "出力の一覧を標準出力に書き込めませんでした．"},
  };
  // Each text is compared with code page 0, then fetched again as UTF-8 for the conversion, which
  // shows only that it succeeds, not which bytes it gives.
  for (const ExpectedText& t : texts) {
    EXPECT_EQ(getMessage(t.number, kArgs, false, 0), formatMessage(t.english, kArgs)) << t.number;
    EXPECT_EQ(getMessage(t.number, kArgs, true, 0), formatMessage(t.japanese, kArgs)) << t.number;
    const std::string utf8 = getMessage(t.number, kArgs, true, 65001);
    std::string shiftJis;
    EXPECT_TRUE(convertToShiftJis(utf8.data(), utf8.size(), shiftJis)) << t.number;
  }
}

// The form of getMessage without language and code page reads the global japaneseMessages. The
// earlier value is restored at the end, since other tests in the same process share it; the EXPECT
// checks do not leave the test early, so that line is reached after a mismatch too.
TEST(Catalog, ProcessWideLanguageChoice) {
  const int saved = japaneseMessages;
  japaneseMessages = 0;
  EXPECT_EQ(getMessage(kMsgNoInputFile), "Input file is not specified.");
  japaneseMessages = 1;
  // The expected side asks for multibyteCodePage() itself, so the check holds whichever code page
  // the machine uses.
  EXPECT_EQ(getMessage(kMsgNoInputFile), getMessage(kMsgNoInputFile, {}, true, multibyteCodePage()));
  japaneseMessages = saved;
}

// Information goes to standard output without a prefix, warnings and errors to standard error with
// one, and each call ends its text with a line feed.
TEST(PrintStyles, StreamsAndPrefixes) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  printInfo("Succeeded.");
  printWarning(getMessage(kMsgSourceNoIndexed, {}, false, 0));
  printError(getMessage(kMsgNoInputFile, {}, false, 0));
  // The prefixes stay English in Japanese runs.
  printError(getMessage(kMsgNoInputFile, {}, true, 65001));
  // An empty text still prints its line feed, which is the second "\n" expected below.
  printInfo("");
  // Both captures end before the first check, so a failure report is not swallowed by them.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "Succeeded.\n\n");
  EXPECT_EQ(err,
            "Warning: The source code output does not support indexed strings.\n"
            "Error: Input file is not specified.\n"
            "Error: \xE5\x85\xA5\xE5\x8A\x9B\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81"
            "\x8C\xE6\x9C\xAA\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\xA7\xE3\x81\x99\xEF\xBC\x8E\n");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The detail lines (40 to 79): each number in use has both texts, and every character of
// the Japanese one lies in the Shift_JIS table.
TEST(Catalog, DetailLinesInBothLanguagesAndInShiftJis) {
  const std::string invalid = "** INVALID MESSAGE **";
  // Counts the numbers that have a text, for the check after the loop.
  int used = 0;
  for (int number = 40; number < 80; ++number) {
    const std::string english = getMessage(number, kArgs, false, 65001);
    const std::string japanese = getMessage(number, kArgs, true, 65001);
    // A number must be in use in both languages or in neither; one text without the other fails
    // here.
    EXPECT_EQ(english == invalid, japanese == invalid) << number;
    if (english == invalid) continue;
    ++used;
    std::string converted;
    ASSERT_TRUE(convertToShiftJis(japanese.data(), japanese.size(), converted)) << number;
    EXPECT_EQ(converted.find("??"), std::string::npos) << number;
  }
  // Without this, a range in which every number was free would pass, as each round would leave at
  // the `continue`.
  EXPECT_GT(used, 0);
  // The located form and the cell suffix compose in either language.
  EXPECT_EQ(getMessage(kMsgLocated, {argString("m.csv"), argUInt(3), argUInt(7), argString("x")},
                       true, 65001),
            "m.csv:3:7: x");
  // The text, the cell and the language fill the placeholders in that order; only the word for the
  // cell and the punctuation come from the Japanese catalog.
  EXPECT_EQ(getMessage(kMsgWithCell, {argString("x"), argString("C12"), argString("ja")}, true,
                       65001),
            "x (セル C12，ja)");
}

}  // namespace
}  // namespace korvane
