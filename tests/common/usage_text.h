/*
 * Holds the expected usage text as rows of a table and joins them into one string for tests to
 * compare with the tool's output. A row carries one printed line in English and in Japanese;
 * usageText takes one side of each row, puts its leading spaces before its words and parts the
 * rows by LF. The caller asks for the whole table or for its first rows only, so the order of the
 * rows matters as much as their wording.
 */
#pragma once
// The usage text as the tool must print it, line by line with its exact leading spaces, for
// the unit and the end-to-end tests alike.

#include <cstddef>
#include <iterator>
#include <string>

namespace korvane::test_data {

// One line: its leading spaces and text in English and in Japanese.
struct UsageLine {
  // Spaces are counted here, not typed into the text, and the languages may differ: the line under
  // "-s or --source:" has 7 in English and 8 in Japanese. usageText casts the number to size_t, so
  // it must not be negative.
  int englishSpaces;
  // An empty text still gets its spaces: the row {8, "", 8, ""} is a line of eight blanks, not an
  // empty line.
  const char* english;
  int japaneseSpaces;
  // Both languages have the same number of lines, but a row need not translate the text beside it,
  // since sentences break at different places: under "--pseudo-language NAME:" the name appears in
  // the first English line and in the second Japanese one.
  const char* japanese;
};

// The rows stand in printing order. The first kFirstUsageLines of them, down to the line under
// "--help:", are also compared on their own, so adding or removing a row there means changing that
// count; rows for later options go after them. The catalog test compares these literals with text
// made for code page 65001, so they must compile to UTF-8.
inline const UsageLine kUsage[] = {
    {0, "CSV to message converter", 0, "CSV to メッセージコンバータ"},
    {0, "", 0, ""},
    {0, "Usage:", 0, "使用方法:"},
    {0, "", 0, ""},
    {4, "qel-korvane [CSV-filename]", 4, "qel-korvane [CSV-filename]"},
    {8, "", 8, ""},
    {0, "Options:", 0, "オプション:"},
    {0, "", 0, ""},
    {4, "-o or --output:", 4, "-o or --output:"},
    {8, "Specifies the output directory.", 8, "出力ディレクトリを指定します．"},
    {8, "If not specified, the current directory is specified.", 8, "未指定の場合はカレントディレクトリが指定されます．"},
    {0, "", 0, ""},
    {4, "-p or --prefix:", 4, "-p or --prefix:"},
    {8, "Specifies the prefix of the output file.", 8, "出力ファイルのプリフィックスを指定します．"},
    {8, "If not specified, \"msg\" will be specified.", 8, "未指定の場合は\"msg\"が指定されます．"},
    {0, "", 0, ""},
    {4, "-m or --metrics:", 4, "-m or --metrics:"},
    {8, "Specifies the font metrics file.", 8, "フォントのメトリクスファイルを指定します．"},
    {8, "If specified, indexed strings are output.", 8, "指定した場合はインデックス化した文字列を出力します．"},
    {0, "", 0, ""},
    {4, "-s or --source:", 4, "-s or --source:"},
    {7, "Outputs in source code.", 8, "ソースコードで出力します．"},
    {0, "", 0, ""},
    {4, "-v or --version:", 4, "-v or --version:"},
    {7, "Display the version information and exit.", 8, "バージョン情報を表示して終了します．"},
    {0, "", 0, ""},
    {4, "--help:", 4, "--help:"},
    {7, "Display this help.", 7, "このヘルプを表示します．"},
    // The options the first usage text left out, and those added since.
    {0, "", 0, ""},
    {4, "--replace FILE:", 4, "--replace FILE:"},
    {8, "Writes a copy of FILE with its replace commands expanded,", 8, "FILEの置換コマンドを展開したコピーを，インクルードファイルの代わりに出力します．"},
    {8, "instead of the include files. May be given several times.", 8, "複数回指定できます．"},
    {0, "", 0, ""},
    {4, "--hash-seed NUMBER:", 4, "--hash-seed NUMBER:"},
    {8, "Specifies the seed of the hashes (decimal, 0x hexadecimal or 0 octal).", 8, "ハッシュのシード値を指定します (10進数，0xで16進数，0で8進数)．"},
    {8, "If not specified, 0xA3F6C23E will be specified.", 8, "未指定の場合は0xA3F6C23Eが指定されます．"},
    {0, "", 0, ""},
    {4, "--statistics:", 4, "--statistics:"},
    {8, "Shows the texts, the empty texts and the share translated of each language.", 8, "言語ごとのテキスト数，空のテキスト数，翻訳済みの割合を表示します．"},
    {0, "", 0, ""},
    {4, "--strict:", 4, "--strict:"},
    {8, "Fails on any warning and on any empty text after the first language,", 8, "警告，または最初の言語以外の空のテキストがあれば，"},
    {8, "before anything is written.", 8, "何も出力せずに失敗します．"},
    {0, "", 0, ""},
    {4, "--check:", 4, "--check:"},
    {8, "Reads and checks the sheet and the other inputs, and writes nothing.", 8, "シートとほかの入力を読み込んでチェックし，何も出力しません．"},
    {0, "", 0, ""},
    {4, "--sheet-encoding NAME:", 4, "--sheet-encoding NAME:"},
    {8, "Specifies the encoding of a sheet without a byte order mark:", 8, "バイトオーダーマークのないシートのエンコーディングを指定します:"},
    {8, "utf-8 (the default) or shift_jis (also cp932, windows-31j).", 8, "utf-8 (既定) または shift_jis (cp932，windows-31j も可)．"},
    {0, "", 0, ""},
    {4, "--depfile FILE:", 4, "--depfile FILE:"},
    {8, "Writes a Make-syntax dependency file naming the outputs and inputs of the run.", 8, "実行の出力と入力を記したMake形式の依存関係ファイルを出力します．"},
    {0, "", 0, ""},
    {4, "--quiet:", 4, "--quiet:"},
    {8, "Shows no information lines; warnings and errors stay.", 8, "情報の行を表示しません．警告とエラーは表示されます．"},
    {0, "", 0, ""},
    {4, "--worksheet NAME:", 4, "--worksheet NAME:"},
    {8, "Reads the worksheet NAME of an .xlsx or .ods sheet;", 8, "シートが.xlsxまたは.odsのとき，ワークシートNAMEを読み込みます．"},
    {8, "if not specified, the first worksheet of the workbook.", 8, "未指定の場合はワークブックの最初のワークシートを読み込みます．"},
    {0, "", 0, ""},
    {4, "--separator SEPARATOR:", 4, "--separator SEPARATOR:"},
    {8, "Specifies the field separator of a CSV sheet:", 8, "CSVのシートのフィールドの区切り文字を指定します:"},
    {8, "comma (the default), semicolon or tab (also \",\", \";\" or a tab).", 8, "comma (既定)，semicolon または tab (\",\"，\";\"，タブ文字も可)．"},
    {0, "", 0, ""},
    {4, "--list-outputs:", 4, "--list-outputs:"},
    {8, "Prints the files the run would write, one per line, and writes nothing;", 8, "実行が書き込むファイルを1行に1つずつ表示し，何も書き込みません．"},
    {8, "the dependency file of --depfile is not listed.", 8, "--depfileの依存関係ファイルは表示しません．"},
    {0, "", 0, ""},
    {4, "--characters FILE:", 4, "--characters FILE:"},
    {8, "Writes every character the texts of the output use, once each, in code", 8, "出力のテキストが使うすべての文字を，コードポイント順に1回ずつ書き込みます．"},
    {8, "point order: the character set of a bitmap font.", 8, "ビットマップフォントの文字セットになります．"},
    {0, "", 0, ""},
    {4, "--characters-extra TEXT:", 4, "--characters-extra TEXT:"},
    {8, "Adds the characters of TEXT to the list of --characters", 8, "TEXTの文字を--charactersの一覧に加えます"},
    {8, "(what the application prints through placeholders, digits for example).", 8, "(アプリケーションがプレースホルダーで表示する文字，たとえば数字)．"},
    {0, "", 0, ""},
    {4, "--characters-language LANG:", 4, "--characters-language LANG:"},
    {8, "Makes the list of --characters of the texts of LANG alone.", 8, "--charactersの一覧をLANGのテキストだけから作ります．"},
    {8, "May be given several times.", 8, "複数回指定できます．"},
    {0, "", 0, ""},
    {4, "--pseudo-language NAME:", 4, "--pseudo-language NAME:"},
    {8, "Adds the language NAME after the last, made from the first language's texts", 8, "最初の言語のテキストから，文字にアクセントを付けて括弧で長くした"},
    {8, "with accented letters and longer texts in brackets.", 8, "言語NAMEを最後の言語の後に加えます．"},
    {0, "", 0, ""},
    {4, "--export-xliff DIR:", 4, "--export-xliff DIR:"},
    {8, "Writes an XLIFF file for translators per language after the first into DIR,", 8, "最初の言語以外の言語ごとに翻訳者向けのXLIFFファイル PREFIX_LANG.xlf を"},
    {8, "PREFIX_LANG.xlf, and no other output.", 8, "DIRに出力し，ほかには何も出力しません．"},
    {0, "", 0, ""},
    {4, "--xliff-version VERSION:", 4, "--xliff-version VERSION:"},
    {8, "Specifies the XLIFF version of --export-xliff: 1.2 (the default) or 2.0.", 8, "--export-xliffのXLIFFのバージョンを指定します: 1.2 (既定) または 2.0．"},
    {0, "", 0, ""},
    {4, "--export-po DIR:", 4, "--export-po DIR:"},
    {8, "Writes a PO file per language after the first into DIR, PREFIX_LANG.po,", 8, "最初の言語以外の言語ごとにPOファイル PREFIX_LANG.po をDIRに出力し，"},
    {8, "and no other output.", 8, "ほかには何も出力しません．"},
    {0, "", 0, ""},
    {4, "--import FILE:", 4, "--import FILE:"},
    {8, "Merges the translations of an XLIFF or PO file into the sheet and writes", 8, "XLIFFまたはPOファイルの訳文をシートに取り込み，シートのみを出力します．"},
    {8, "the sheet alone. May be given several times.", 8, "複数回指定できます．"},
    {0, "", 0, ""},
    {4, "--import-output FILE:", 4, "--import-output FILE:"},
    {8, "Writes the sheet of --import to FILE, a CSV sheet in UTF-8,", 8, "--importのシートを，シートに上書きせずに"},
    {8, "instead of over the sheet.", 8, "FILE (UTF-8のCSV) に出力します．"},
    {0, "", 0, ""},
    {4, "--import-partial:", 4, "--import-partial:"},
    {8, "Takes the units of --import that can be taken and lists the others,", 8, "--importで取り込めるユニットのみを取り込み，"},
    {8, "instead of failing.", 8, "ほかは失敗せずに一覧表示します．"},
};

// The lines of the first usage text, which document the options of the first release.
constexpr size_t kFirstUsageLines = 28;

// The whole usage text in one language, or its first `lineCount` lines, parted by LF, without
// a final line feed.
inline std::string usageText(bool japanese, size_t lineCount = std::size(kUsage)) {
  // `lineCount` must not exceed the number of rows, because the loop indexes kUsage without a
  // check of its own; 0 gives an empty string. The default is the size of the table and so follows
  // any row that is added.
  std::string text;
  for (size_t i = 0; i < lineCount; ++i) {
    const UsageLine& line = kUsage[i];
    // The break goes before each line but the first, so 28 lines get 27 breaks.
    if (i > 0) text.push_back('\n');
    // This is the append that takes a count and a character: the fifth row gives four blanks, then
    // its text.
    text.append(static_cast<size_t>(japanese ? line.japaneseSpaces : line.englishSpaces), ' ');
    // Count and text must come from the same language; a mix would show only in the few rows whose
    // two counts differ.
    text.append(japanese ? line.japanese : line.english);
  }
  // What printInfo writes has one LF more than this, which a comparison with captured output has
  // to allow for.
  return text;
}

}  // namespace korvane::test_data
