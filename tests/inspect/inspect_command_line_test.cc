// The inspector's help text, written out as it has always been printed.
#include "inspect/inspect_command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Pins the inspector's whole help text in both languages, by comparing what helpText builds from
// kInspectSyntax with one literal per language. The flag alone picks the language, so a change to
// the syntax table has to be matched in both literals. Both checks are EXPECTs, so a mismatch in
// English still lets the Japanese text be compared.
TEST(InspectHelp, IsTheUsageText) {
  // The adjacent literals join into one string, so spacing counts as much as wording: four spaces
  // before an option, eight before its description, and a blank line between entries. The text
  // ends at the last period with no newline.
  EXPECT_EQ(helpText(kInspectSyntax, false),
            "Binary message file inspector\n"
            "\n"
            "Usage:\n"
            "\n"
            "    qel-korvane-inspect [binary-filename]\n"
            "\n"
            "Options:\n"
            "\n"
            "    --ids:\n"
            "        Specifies the message identifier hash list include file.\n"
            "        Identifiers without a name are shown as their hash.\n"
            "\n"
            "    --langs:\n"
            "        Specifies the language name hash list include file.\n"
            "        Languages without a name are shown as their hash.\n"
            "\n"
            "    -m or --metrics:\n"
            "        Specifies the font metrics file of indexed strings.\n"
            "        If not specified, indexed strings are shown as units.\n"
            "\n"
            "    --csv:\n"
            "        Writes the sheet to the specified file instead of standard output.\n"
            "\n"
            "    --check:\n"
            "        Only checks the file.\n"
            "\n"
            "    -v or --version:\n"
            "        Display the version information and exit.\n"
            "\n"
            "    --help:\n"
            "        Display this help.");
  // Only the title, headings and descriptions change with the language. The usage line, the option
  // names and even the "or" between a short and a long form stay as in English, and the options
  // keep their order.
  EXPECT_EQ(helpText(kInspectSyntax, true),
            "バイナリメッセージファイルインスペクタ\n"
            "\n"
            "使用方法:\n"
            "\n"
            "    qel-korvane-inspect [binary-filename]\n"
            "\n"
            "オプション:\n"
            "\n"
            "    --ids:\n"
            "        メッセージIDのハッシュ値リストのインクルードファイルを指定します．\n"
            "        名前のないメッセージIDはハッシュ値で表示されます．\n"
            "\n"
            "    --langs:\n"
            "        言語名のハッシュ値リストのインクルードファイルを指定します．\n"
            "        名前のない言語はハッシュ値で表示されます．\n"
            "\n"
            "    -m or --metrics:\n"
            "        インデックス文字列のフォントのメトリクスファイルを指定します．\n"
            "        未指定の場合，インデックス文字列はコード単位で表示されます．\n"
            "\n"
            "    --csv:\n"
            "        標準出力の代わりに指定したファイルへシートを出力します．\n"
            "\n"
            "    --check:\n"
            "        ファイルの検査のみを行います．\n"
            "\n"
            "    -v or --version:\n"
            "        バージョン情報を表示して終了します．\n"
            "\n"
            "    --help:\n"
            "        このヘルプを表示します．");
}

}  // namespace
}  // namespace korvane
