/*
 * Keeps the inspector's console texts as pairs of English and Japanese in one array and looks them
 * up by number. An InspectMessageId is a position in that array, so a row and its enumerator must
 * move together. The reasons and the parts of a bad file form two runs of rows, reached by adding
 * the library's enum value to the run's first number. Their texts then become arguments of
 * kInspectInvalid, whose line is converted for the console as a whole.
 */
#include "inspect/inspect_messages.h"

#include <iterator>

#include "console/messages.h"

namespace korvane {

namespace {

// The head of the help text; a paragraph for each option follows it, from the options table.
#define INSPECT_USAGE_EN                        \
  "Binary message file inspector\n"             \
  "\n"                                          \
  "Usage:\n"                                    \
  "\n"                                          \
  "    qel-korvane-inspect [binary-filename]\n" \
  "\n"                                          \
  "Options:"

// Like the English head, this ends without a line break, because appendOptionHelp puts two in
// front of each option's heading. The two heads share one catalog row, so a change to the usage
// line belongs in both.
#define INSPECT_USAGE_JA                                        \
  "バイナリメッセージファイルインスペクタ\n" \
  "\n"                                                          \
  "使用方法:\n"                                             \
  "\n"                                                          \
  "    qel-korvane-inspect [binary-filename]\n"                 \
  "\n"                                                          \
  "オプション:"

// The English reasons and parts are the library's own descriptions, so the inspector and
// an application's log say the same.
constexpr CatalogText kInspectCatalog[] = {
    {INSPECT_USAGE_EN, INSPECT_USAGE_JA},
    {"Binary message file: {}", "バイナリメッセージファイル: {}"},
    {"Hash seed: 0x{f0>8X}", "ハッシュのシード値: 0x{f0>8X}"},
    {"Languages: {}", "言語数: {}"},
    {"Identifiers: {}", "メッセージID数: {}"},
    {"Strings: plain (UTF-8)", "文字列: 通常の文字列 (UTF-8)"},
    {"Strings: indexed (glyph codes)", "文字列: インデックス文字列 (グリフのコード)"},
    {"Offset pool size: {} bytes", "オフセットプールのサイズ: {}バイト"},
    {"Message pool size: {} bytes", "メッセージプールのサイズ: {}バイト"},
    {"File size: {} bytes", "ファイルサイズ: {}バイト"},
    {"Output sheet: {}", "シートを出力: {}"},
    {"Valid binary message file: {}", "正しいバイナリメッセージファイルです: {}"},
    {"Not a binary message file: {}: {} ({}, offset {})",
     "バイナリメッセージファイルではありません: {}: {} ({}，オフセット {})"},
    {"Not a hash list include file: {}",
     "{}はハッシュ値リストのインクルードファイルではありません．"},
    {"The name \"{}\" in {} does not give the hash 0x{f0>8X} with the seed 0x{f0>8X}.",
     "{1}の名前 \"{0}\" はシード値 0x{3f0>8X} でハッシュ値 0x{2f0>8X} になりません．"},
    {"{} of {} hashes have no name in {}; they are shown as hashes.",
     "{2}に名前のないハッシュ値が{1}個中{0}個あります．ハッシュ値で表示します．"},
    {"Glyph {} has no character in the font metrics file: {}",
     "グリフ {} に対応する文字がフォントのメトリクスファイルにありません: {}"},
    {"The file holds plain strings; the font metrics file is not used: {}",
     "ファイルは通常の文字列を保持しているため，メトリクスファイルは使用しません: {}"},

    {describe(MessageFileError::NoError), "エラーはありません"},
    {describe(MessageFileError::Truncated), "ファイルが途中で終わっています"},
    {describe(MessageFileError::StartTagMismatch), "開始タグがシード値と一致しません"},
    {describe(MessageFileError::BadIndexedFlag), "インデックスのフィールドが0でも1でもありません"},
    {describe(MessageFileError::IdentifiersNotAscending),
     "メッセージIDのハッシュ値が昇順ではありません"},
    {describe(MessageFileError::OffsetPoolSizeMismatch),
     "オフセットプールのサイズがメッセージIDと言語ごとに4バイトではありません"},
    {describe(MessageFileError::OddIndexedPoolSize),
     "インデックス文字列のメッセージプールのサイズが奇数です"},
    {describe(MessageFileError::EndTagMismatch), "終了タグがシード値と一致しません"},
    {describe(MessageFileError::TrailingBytes), "終了タグの後にデータがあります"},
    {describe(MessageFileError::OffsetOutsidePool),
     "テキストのオフセットがメッセージプールの外にあります"},
    {describe(MessageFileError::MisalignedOffset), "インデックス文字列のオフセットが奇数です"},
    {describe(MessageFileError::UnterminatedText),
     "メッセージプール内に終端のないテキストがあります"},

    {describe(MessageFilePart::NoPart), "ファイル"},
    {describe(MessageFilePart::Header), "ヘッダ"},
    {describe(MessageFilePart::LanguageHashes), "言語のハッシュ値"},
    {describe(MessageFilePart::IdentifierHashes), "メッセージIDのハッシュ値"},
    {describe(MessageFilePart::OffsetPoolSize), "オフセットプールのサイズ"},
    {describe(MessageFilePart::OffsetPool), "オフセットプール"},
    {describe(MessageFilePart::MessagePoolSize), "メッセージプールのサイズ"},
    {describe(MessageFilePart::MessagePool), "メッセージプール"},
    {describe(MessageFilePart::EndTag), "終了タグ"},

    {"The sheet could not be written to standard output: {}",
     "シートを標準出力に書き込めませんでした: {}"},
};

// Ties the numbers to the library's enum: 18 + 11 + 1 = 30. A reason added at the end of
// MessageFileError stops the build here until the later numbers are moved. The order of the rows
// is not checked, so two swapped rows would still compile and show the wrong reason.
static_assert(kInspectFirstReason + static_cast<int>(MessageFileError::UnterminatedText) + 1 ==
                  kInspectFirstPart,
              "one reason message per MessageFileError");
// The same for the parts: 30 + 8 + 1 = 39.
static_assert(kInspectFirstPart + static_cast<int>(MessageFilePart::EndTag) + 1 ==
                  kInspectStandardOutputFailed,
              "one part message per MessageFilePart");
// The last number plus one must be the row count, 40, so a row added or dropped without its number
// stops the build.
static_assert(kInspectStandardOutputFailed + 1 == static_cast<int>(std::size(kInspectCatalog)),
              "one text per message");

}  // namespace

// Arguments are matched by position in the English text, while a Japanese text may pick them by
// index. For kInspectNameMismatch the order is name, file, hash, seed, and the Japanese text takes
// the seed as {3f0>8X} and the hash as {2f0>8X}. Reordering a caller's arguments therefore means
// changing both texts.
std::string getInspectMessage(int number, const std::vector<FormatArg>& args) {
  return getCatalogMessage(kInspectCatalog, std::size(kInspectCatalog), number, args);
}

// For callers that must fix the language or hold back the conversion: usageHead, reasonText and
// partText pass code page 0 to get UTF-8.
std::string getInspectMessage(int number, const std::vector<FormatArg>& args, bool japanese,
                              int codePage) {
  return getCatalogMessage(kInspectCatalog, std::size(kInspectCatalog), number, args, japanese,
                           codePage);
}

// Reasons and parts are arguments of another message, which converts the whole line for
// the console once; so they are taken in UTF-8 here.
std::string reasonText(MessageFileError error) {
  // UnterminatedText is 11, so it reads row 18 + 11 = 29, the last one before the parts. Japanese
  // is taken when japaneseMessages is exactly 1; another value gives English.
  return getInspectMessage(kInspectFirstReason + static_cast<int>(error), {}, japaneseMessages == 1,
                           0);
}

// Works as reasonText does, from the second run: EndTag is 8 and reads row 30 + 8 = 38. The
// language test must stay the same as there, or one line would mix two languages.
std::string partText(MessageFilePart part) {
  return getInspectMessage(kInspectFirstPart + static_cast<int>(part), {}, japaneseMessages == 1,
                           0);
}

}  // namespace korvane
