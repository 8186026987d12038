// The inspector reads its arguments as the tool does, through the same parser.

#include "inspect/inspect_command_line.h"

#include <iterator>

#include "inspect/inspect_messages.h"

namespace korvane {

namespace {

// The explicit language and code page 0 keep this text in UTF-8, because convertHelpForConsole
// converts a finished help text in one go; a head already in Shift JIS would be converted twice.
std::string usageHead(bool japanese) { return getInspectMessage(kInspectUsage, {}, japanese, 0); }

// A short name may be nullptr, but optionHeading appends the long name without a check, so an
// entry needs one. A line break inside a help text starts a new indented line in appendOptionHelp;
// one at the end would leave a line of blanks.
constexpr OptionEntry<InspectOptions> kInspectOptions[] = {
    pathOption({nullptr, "--ids"}, nullptr, &InspectOptions::identifierNames,
               {"Specifies the message identifier hash list include file.\n"
                "Identifiers without a name are shown as their hash.",
                "メッセージIDのハッシュ値リストのインクルードファイルを指定します．\n"
                "名前のないメッセージIDはハッシュ値で表示されます．"}),
    pathOption({nullptr, "--langs"}, nullptr, &InspectOptions::languageNames,
               {"Specifies the language name hash list include file.\n"
                "Languages without a name are shown as their hash.",
                "言語名のハッシュ値リストのインクルードファイルを指定します．\n"
                "名前のない言語はハッシュ値で表示されます．"}),
    pathOption({"-m", "--metrics"}, nullptr, &InspectOptions::metricsFile,
               {"Specifies the font metrics file of indexed strings.\n"
                "If not specified, indexed strings are shown as units.",
                "インデックス文字列のフォントのメトリクスファイルを指定します．\n"
                "未指定の場合，インデックス文字列はコード単位で表示されます．"}),
    pathOption({nullptr, "--csv"}, nullptr, &InspectOptions::sheetFile,
               {"Writes the sheet to the specified file instead of standard output.",
                "標準出力の代わりに指定したファイルへシートを出力します．"}),
    flagOption({nullptr, "--check"}, &InspectOptions::checkOnly,
               {"Only checks the file.", "ファイルの検査のみを行います．"}),
    versionOption<InspectOptions>({"-v", "--version"}, {"Display the version information and exit.",
                                                        "バージョン情報を表示して終了します．"}),
    helpOption<InspectOptions>({nullptr, "--help"},
                               {"Display this help.", "このヘルプを表示します．"}),
};

}  // namespace

// The extern declaration in the header gives this const object external linkage, which
// inspector.cc needs to use it. The table's length comes from std::size, so a new option needs no
// count changed here.
const CommandSyntax<InspectOptions> kInspectSyntax = {
    "qel-korvane-inspect",       usageHead, kInspectOptions, std::size(kInspectOptions),
    &InspectOptions::binaryFile, false,
};

bool parseInspectCommandLine(InspectOptions& options, const std::vector<std::string>& arguments) {
  // InspectOptions is itself an InfoRequest, so the one object is passed twice, and runInspector
  // later hands it to printVersionOrHelp.
  return parseOptions(kInspectSyntax, arguments, options, options);
}

}  // namespace korvane
