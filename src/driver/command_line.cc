/*
 * Turns the argument list into an Options value. parseCommandLine runs the generic parser over the
 * table kToolOptions, whose entries name a field to fill or one of the small take functions, which
 * store a value and, where it can be wrong, check it and print the error. The checks that span
 * several options run once the whole list has been read, so the order of the arguments does not
 * matter to them. parseHashSeed reads numbers for --hash-seed and can be called on its own.
 */
#include "driver/command_line.h"

#include <iterator>

#include "console/messages.h"
#include "console/version.h"
#include "exchange/xliff/xliff_reader.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// Gives 99 for a character that is no hexadecimal digit. That is above every base in use, so
// parseHashSeed needs just one comparison with the base, which also ends an octal number at '8'
// (value 8) and a decimal one at 'a' (value 10).
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The names a sheet's encoding goes by, in any case: UTF-8 or code page 932 under its
// usual names.
bool parseSheetEncoding(const std::string& name, bool& shiftJis) {
  // Folds a copy, and only A to Z, so the result does not depend on the locale and the caller
  // still has the name as typed for its error message.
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
  // An unknown name leaves shiftJis as it was.
  return false;
}

// Records that an encoding was asked for apart from which one it is: sheetShiftJis alone cannot
// tell an explicit utf-8 from the default. The flag is set before the name is checked, so a
// refused name sets it too.
bool takeSheetEncoding(Options& options, const std::string& value) {
  options.sheetEncodingGiven = true;
  if (parseSheetEncoding(value, options.sheetShiftJis)) return true;
  printError(getMessage(kMsgUnknownSheetEncoding, {argString(value)}));
  return false;
}

// A separator by its name in any case, or as the character itself (a tab typed as one
// needs quotes in every shell, so the words are the forms to document).
bool parseSeparator(const std::string& value, char& separator) {
  // The one-character forms pass through the folding unchanged, so "TAB", "tab" and a real tab
  // character all give '\t'.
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
    // Refuses everything else, such as an empty value or ";;", and leaves the separator as it was.
    return false;
  }
  return true;
}

// As with the encoding, separatorGiven tells an explicit comma from the default one, which the
// separator field cannot show by itself.
bool takeSeparator(Options& options, const std::string& value) {
  options.separatorGiven = true;
  if (parseSeparator(value, options.separator)) return true;
  printError(getMessage(kMsgUnknownSeparator, {argString(value)}));
  return false;
}

// A value that is no number is an error and leaves options.hashSeed unchanged; a number with text
// after it is only a warning, and the seed is used.
bool takeHashSeed(Options& options, const std::string& value) {
  size_t used = 0;
  if (!parseHashSeed(value, options.hashSeed, used)) {
    printError(getMessage(kMsgInvalidHashSeed, {argString(value)}));
    return false;
  }
  // Taken as far as it is a number; a typo after it should not pass unseen.
  if (used < value.size()) {
    // "0x12zz" gives the seed 0x12 with used at 4, so the warning names "zz" as the rest. "08"
    // gives 0 and the rest "8", because the leading 0 makes the number octal.
    printWarning(getMessage(kMsgHashSeedRest, {argString(value), argString(value.substr(used))}));
  }
  return true;
}

// Source output takes precedence over a metrics file: parseCommandLine turns only Binary into
// Indexed, whichever of -s and -m comes first.
void chooseSourceOutput(Options& options) { options.output = OutputKind::Source; }

// Accepts any name, since the sheet is not open yet while the command line is parsed. A later name
// replaces an earlier one.
bool takeWorksheet(Options& options, const std::string& value) {
  options.worksheet = value;
  return true;
}

// Appends, so that repeated options add up: "01" and then "23" gives "0123".
bool takeCharactersExtra(Options& options, const std::string& value) {
  options.charactersExtra += value;
  return true;
}

// Keeps the languages in the order given; a name given twice is stored twice.
bool takeCharactersLanguage(Options& options, const std::string& value) {
  options.charactersLanguages.push_back(value);
  return true;
}

// The field holds one name, so the last --pseudo-language wins.
bool takePseudoLanguage(Options& options, const std::string& value) {
  options.pseudoLanguage = value;
  return true;
}

// The whole text has to match, so "2" and "2.1" are refused. The field is written for either
// version, which lets a later "1.2" undo an earlier "2.0".
bool takeXliffVersion(Options& options, const std::string& value) {
  if (value == "1.2" || value == "2.0") {
    options.xliffVersion2 = value == "2.0";
    return true;
  }
  printError(getMessage(kMsgUnknownXliffVersion, {argString(value)}));
  return false;
}

// The exchange options that only make sense together; false after the line that says why.
bool checkExchangeOptions(const Options& options) {
  // A non-empty path or list is what marks an export or an import; there is no separate flag. The
  // first rule broken below is the one reported.
  const bool exports = !options.exportXliff.empty() || !options.exportPo.empty();
  const bool imports = !options.importFiles.empty();
  // This holds for PO files as well: without readsXliff() no exchange run of either format starts.
  if ((exports || imports) && !readsXliff()) {
    printError(getMessage(kMsgNoExchangeSupport));
    return false;
  }
  // An export writes files made from the sheet and an import writes the sheet itself, so a run
  // does one or the other. Both export options together pass this check.
  if (exports && imports) {
    printError(getMessage(kMsgExportWithImport));
    return false;
  }
  // Picks the option the message will name. With --import-output and --import-partial both given
  // and no --import, only --import-output is named.
  const char* needsImport = !options.importOutput.empty() ? "--import-output"
                            : options.importPartial       ? "--import-partial"
                                                          : nullptr;
  if (!imports && needsImport != nullptr) {
    printError(getMessage(kMsgImportOptionWithoutImport, {argString(needsImport)}));
    return false;
  }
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
    pathOption({nullptr, "--characters"}, "FILE", &Options::charactersFile,
               {"Writes every character the texts of the output use, once each, in code\n"
                "point order: the character set of a bitmap font.",
                "出力のテキストが使うすべての文字を，コードポイント順に1回ずつ書き込みます．\n"
                "ビットマップフォントの文字セットになります．"}),
    valueOption({nullptr, "--characters-extra"}, "TEXT", takeCharactersExtra,
                {"Adds the characters of TEXT to the list of --characters\n"
                 "(what the application prints through placeholders, digits for example).",
                 "TEXTの文字を--charactersの一覧に加えます\n"
                 "(アプリケーションがプレースホルダーで表示する文字，たとえば数字)．"}),
    valueOption({nullptr, "--characters-language"}, "LANG", takeCharactersLanguage,
                {"Makes the list of --characters of the texts of LANG alone.\n"
                 "May be given several times.",
                 "--charactersの一覧をLANGのテキストだけから作ります．\n"
                 "複数回指定できます．"}),
    valueOption({nullptr, "--pseudo-language"}, "NAME", takePseudoLanguage,
                {"Adds the language NAME after the last, made from the first language's texts\n"
                 "with accented letters and longer texts in brackets.",
                 "最初の言語のテキストから，文字にアクセントを付けて括弧で長くした\n"
                 "言語NAMEを最後の言語の後に加えます．"}),
    pathOption({nullptr, "--export-xliff"}, "DIR", &Options::exportXliff,
               {"Writes an XLIFF file for translators per language after the first into DIR,\n"
                "PREFIX_LANG.xlf, and no other output.",
                "最初の言語以外の言語ごとに翻訳者向けのXLIFFファイル PREFIX_LANG.xlf を\n"
                "DIRに出力し，ほかには何も出力しません．"}),
    valueOption({nullptr, "--xliff-version"}, "VERSION", takeXliffVersion,
                {"Specifies the XLIFF version of --export-xliff: 1.2 (the default) or 2.0.",
                 "--export-xliffのXLIFFのバージョンを指定します: 1.2 (既定) または 2.0．"}),
    pathOption({nullptr, "--export-po"}, "DIR", &Options::exportPo,
               {"Writes a PO file per language after the first into DIR, PREFIX_LANG.po,\n"
                "and no other output.",
                "最初の言語以外の言語ごとにPOファイル PREFIX_LANG.po をDIRに出力し，\n"
                "ほかには何も出力しません．"}),
    pathListOption({nullptr, "--import"}, "FILE", &Options::importFiles,
                   {"Merges the translations of an XLIFF or PO file into the sheet and writes\n"
                    "the sheet alone. May be given several times.",
                    "XLIFFまたはPOファイルの訳文をシートに取り込み，シートのみを出力します．\n"
                    "複数回指定できます．"}),
    pathOption({nullptr, "--import-output"}, "FILE", &Options::importOutput,
               {"Writes the sheet of --import to FILE, a CSV sheet in UTF-8,\n"
                "instead of over the sheet.",
                "--importのシートを，シートに上書きせずに\n"
                "FILE (UTF-8のCSV) に出力します．"}),
    flagOption({nullptr, "--import-partial"}, &Options::importPartial,
               {"Takes the units of --import that can be taken and lists the others,\n"
                "instead of failing.",
                "--importで取り込めるユニットのみを取り込み，\n"
                "ほかは失敗せずに一覧表示します．"}),
};

}  // namespace

// The extern declaration in the header gives this const object external linkage, while the table
// it refers to stays private to this file. std::size keeps the count in step when an entry is
// added.
const CommandSyntax<Options> kToolSyntax = {
    kToolName, usageHead, kToolOptions, std::size(kToolOptions), &Options::inputFile, true,
};

// Parses first, then checks the options against each other, then derives the output kind. The
// commandLine may be partly filled when the result is false, so its options are meant for use only
// after true.
bool parseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments) {
  Options& options = commandLine.options;
  if (!parseOptions(kToolSyntax, arguments, options, commandLine)) return false;
  // A request for the version or the help returns before the checks below, so that "--help" still
  // works beside options that would be refused together.
  if (commandLine.showVersion || commandLine.showHelp) return true;
  if (!checkExchangeOptions(options)) return false;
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

// Drops the count, so text after the number goes unnoticed: "12abc" gives the seed 12. A caller
// that has to report the rest uses the other overload, as takeHashSeed does.
bool parseHashSeed(const std::string& text, uint32_t& seed) {
  size_t used = 0;
  return parseHashSeed(text, seed, used);
}

// Reads white space, an optional sign, a base prefix and digits, in that order, and stops at the
// first character that is no digit of the base. Both results are written at the very end, so a
// failure leaves them untouched.
bool parseHashSeed(const std::string& text, uint32_t& seed, size_t& used) {
  // This index becomes used, so blanks, sign and prefix count as well: " -0x1F" gives 6.
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  // Takes a single sign; in "--5" the second one is no digit, so the text is refused.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  int base = 10;
  // The length test keeps a lone "0" out of this branch. The prefix is skipped without counting as
  // a digit, so "0x" with nothing after it fails instead of reading as 0.
  if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p < text.size() && text[p] == '0') {
    // Here p stays on the leading 0, which then counts as a digit: "0" is a valid zero and "010"
    // gives 8.
    base = 8;
  }
  uint64_t value = 0;
  size_t digits = 0;
  for (; p < text.size() && digitValue(text[p]) < base; ++p, ++digits) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(text[p]));
    // Testing after each digit keeps the 64-bit value from wrapping: it is at most 0xFFFFFFFF
    // before a step, and that times 16 plus 15 still fits. "4294967295" passes and "4294967296"
    // fails.
    if (value > 0xFFFFFFFFu) return false;
  }
  if (digits == 0) return false;
  // A minus sign wraps the number modulo 2^32, so "-1" gives 0xFFFFFFFF. The limit above applies
  // to the magnitude, so "-4294967295" is accepted and gives 1.
  seed = static_cast<uint32_t>(negative ? (0u - value) : value);
  used = p;
  return true;
}

}  // namespace korvane
