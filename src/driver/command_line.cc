#include "driver/command_line.h"

#include <iterator>

#include "console/messages.h"
#include "console/version.h"
#include "platform/platform.h"

namespace korvane {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The names a sheet's encoding goes by, in any case: UTF-8 or code page 932 under its
// usual names.
bool parseSheetEncoding(const std::string& name, bool& shiftJis) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "utf-8") {
    shiftJis = false;
    return true;
  }
  if (lower == "shift_jis" || lower == "cp932" || lower == "windows-31j") {
    shiftJis = true;
    return true;
  }
  return false;
}

bool takeSheetEncoding(Options& options, const std::string& value) {
  options.sheetEncodingGiven = true;
  if (parseSheetEncoding(value, options.sheetShiftJis)) return true;
  printError(getMessage(kMsgUnknownSheetEncoding, {argString(value)}));
  return false;
}

// A separator by its name in any case, or as the character itself (a tab typed as one
// needs quotes in every shell, so the words are the forms to document).
bool parseSeparator(const std::string& value, char& separator) {
  std::string lower = value;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "comma" || lower == ",") {
    separator = ',';
  } else if (lower == "semicolon" || lower == ";") {
    separator = ';';
  } else if (lower == "tab" || lower == "\t") {
    separator = '\t';
  } else {
    return false;
  }
  return true;
}

bool takeSeparator(Options& options, const std::string& value) {
  options.separatorGiven = true;
  if (parseSeparator(value, options.separator)) return true;
  printError(getMessage(kMsgUnknownSeparator, {argString(value)}));
  return false;
}

bool takeHashSeed(Options& options, const std::string& value) {
  size_t used = 0;
  if (!parseHashSeed(value, options.hashSeed, used)) {
    printError(getMessage(kMsgInvalidHashSeed, {argString(value)}));
    return false;
  }
  // Taken as far as it is a number; a typo after it should not pass unseen.
  if (used < value.size()) {
    printWarning(getMessage(kMsgHashSeedRest, {argString(value), argString(value.substr(used))}));
  }
  return true;
}

void chooseSourceOutput(Options& options) { options.output = OutputKind::Source; }

bool takeWorksheet(Options& options, const std::string& value) {
  options.worksheet = value;
  return true;
}

// The usage text of the first release, as it has always stood (message 13).
std::string usageHead(bool japanese) { return getMessage(kMsgUsage, {}, japanese, 0); }

// The first six options are documented by the usage text of the first release; each later
// one brings its help lines, and the help shows them in this order.
constexpr OptionEntry<Options> kToolOptions[] = {
    versionOption<Options>({"-v", "--version"}),
    helpOption<Options>({nullptr, "--help"}),
    pathOption({"-o", "--output"}, nullptr, &Options::outputDirectory),
    // The usage text has always named "--prefix" while the parser only took "--prerix";
    // both are accepted so that neither the documented form nor existing scripts break.
    pathOption({"-p", "--prefix", "--prerix"}, nullptr, &Options::prefix),
    pathOption({"-m", "--metrics"}, nullptr, &Options::metricsFile),
    actionOption({"-s", "--source"}, chooseSourceOutput),

    pathListOption(
        {nullptr, "--replace"}, "FILE", &Options::replaceFiles,
        {"Writes a copy of FILE with its replace commands expanded,\n"
         "instead of the include files. May be given several times.",
         "FILEの置換コマンドを展開したコピーを，インクルードファイルの代わりに出力します．\n"
         "複数回指定できます．"}),
    valueOption({nullptr, "--hash-seed"}, "NUMBER", takeHashSeed,
                {"Specifies the seed of the hashes (decimal, 0x hexadecimal or 0 octal).\n"
                 "If not specified, 0xA3F6C23E will be specified.",
                 "ハッシュのシード値を指定します (10進数，0xで16進数，0で8進数)．\n"
                 "未指定の場合は0xA3F6C23Eが指定されます．"}),
    flagOption({nullptr, "--statistics"}, &Options::statistics,
               {"Shows the texts, the empty texts and the share translated of each language.",
                "言語ごとのテキスト数，空のテキスト数，翻訳済みの割合を表示します．"}),
    flagOption({nullptr, "--strict"}, &Options::strict,
               {"Fails on any warning and on any empty text after the first language,\n"
                "before anything is written.",
                "警告，または最初の言語以外の空のテキストがあれば，\n"
                "何も出力せずに失敗します．"}),
    flagOption({nullptr, "--check"}, &Options::checkOnly,
               {"Reads and checks the sheet and the other inputs, and writes nothing.",
                "シートとほかの入力を読み込んでチェックし，何も出力しません．"}),
    valueOption({nullptr, "--sheet-encoding"}, "NAME", takeSheetEncoding,
                {"Specifies the encoding of a sheet without a byte order mark:\n"
                 "utf-8 (the default) or shift_jis (also cp932, windows-31j).",
                 "バイトオーダーマークのないシートのエンコーディングを指定します:\n"
                 "utf-8 (既定) または shift_jis (cp932，windows-31j も可)．"}),
    pathOption({nullptr, "--depfile"}, "FILE", &Options::depfile,
               {"Writes a Make-syntax dependency file naming the outputs and inputs of the run.",
                "実行の出力と入力を記したMake形式の依存関係ファイルを出力します．"}),
    flagOption({nullptr, "--quiet"}, &Options::quiet,
               {"Shows no information lines; warnings and errors stay.",
                "情報の行を表示しません．警告とエラーは表示されます．"}),
    valueOption({nullptr, "--worksheet"}, "NAME", takeWorksheet,
                {"Reads the worksheet NAME of an .xlsx or .ods sheet;\n"
                 "if not specified, the first worksheet of the workbook.",
                 "シートが.xlsxまたは.odsのとき，ワークシートNAMEを読み込みます．\n"
                 "未指定の場合はワークブックの最初のワークシートを読み込みます．"}),
    valueOption({nullptr, "--separator"}, "SEPARATOR", takeSeparator,
                {"Specifies the field separator of a CSV sheet:\n"
                 "comma (the default), semicolon or tab (also \",\", \";\" or a tab).",
                 "CSVのシートのフィールドの区切り文字を指定します:\n"
                 "comma (既定)，semicolon または tab (\",\"，\";\"，タブ文字も可)．"}),
    flagOption({nullptr, "--list-outputs"}, &Options::listOutputs,
               {"Prints the files the run would write, one per line, and writes nothing;\n"
                "the dependency file of --depfile is not listed.",
                "実行が書き込むファイルを1行に1つずつ表示し，何も書き込みません．\n"
                "--depfileの依存関係ファイルは表示しません．"}),
};

}  // namespace

const CommandSyntax<Options> kToolSyntax = {
    kToolName, usageHead, kToolOptions, std::size(kToolOptions), &Options::inputFile, true,
};

bool parseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments) {
  Options& options = commandLine.options;
  if (!parseOptions(kToolSyntax, arguments, options, commandLine)) return false;
  if (commandLine.showVersion || commandLine.showHelp) return true;
  // Every output's name begins with the prefix's last part: without one they would be
  // hidden files named after their suffix alone (".bin").
  if (lastPathComponent(options.prefix).empty()) {
    printError(getMessage(kMsgEmptyPrefix, {argString(pathToUtf8(options.prefix))}));
    return false;
  }
  // A font metrics file turns the binary output's texts into indexed strings.
  if (options.output == OutputKind::Binary && !options.metricsFile.empty()) {
    options.output = OutputKind::Indexed;
  }
  return true;
}

bool parseHashSeed(const std::string& text, uint32_t& seed) {
  size_t used = 0;
  return parseHashSeed(text, seed, used);
}

bool parseHashSeed(const std::string& text, uint32_t& seed, size_t& used) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  int base = 10;
  if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p < text.size() && text[p] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  size_t digits = 0;
  for (; p < text.size() && digitValue(text[p]) < base; ++p, ++digits) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(text[p]));
    if (value > 0xFFFFFFFFu) return false;
  }
  if (digits == 0) return false;
  seed = static_cast<uint32_t>(negative ? (0u - value) : value);
  used = p;
  return true;
}

}  // namespace korvane
