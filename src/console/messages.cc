/*
 * Holds the tool's console texts in English and Japanese and prints them. Two message lists are
 * merged at compile time into one table indexed by message number. At run time getMessage() takes
 * a pattern from it, fills in the arguments and converts the finished text when the console uses
 * Shift_JIS. chooseMessageLanguage() sets the shared flag that the short overloads read, so it has
 * to run before the first text that should be Japanese. The print functions do no lookup: they
 * expect text that is already worded and already in the console's encoding.
 */
#include "console/messages.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "console/shift_jis_console.h"
#include "platform/platform.h"

namespace korvane {

// 1 selects the Japanese texts; the code here compares with exactly 1, so every other value means
// English. It is a plain int without a lock, so it has to be set before threads that build
// messages are started. A text that was formatted earlier keeps the language it was built in.
int japaneseMessages = 0;
// Silences printInfo() alone; warnings and errors are printed whatever its value. It is tested at
// each call, so a change affects the lines printed after it and nothing before.
bool quietInfo = false;

namespace {

// The usage text: only the options of the first release. The tool adds a paragraph for each
// later option, from its options table.
#define USAGE_EN                                                    \
  "CSV to message converter\n"                                      \
  "\n"                                                              \
  "Usage:\n"                                                        \
  "\n"                                                              \
  "    qel-korvane [CSV-filename]\n"                                \
  "        \n"                                                      \
  "Options:\n"                                                      \
  "\n"                                                              \
  "    -o or --output:\n"                                           \
  "        Specifies the output directory.\n"                       \
  "        If not specified, the current directory is specified.\n" \
  "\n"                                                              \
  "    -p or --prefix:\n"                                           \
  "        Specifies the prefix of the output file.\n"              \
  "        If not specified, \"msg\" will be specified.\n"          \
  "\n"                                                              \
  "    -m or --metrics:\n"                                          \
  "        Specifies the font metrics file.\n"                      \
  "        If specified, indexed strings are output.\n"             \
  "\n"                                                              \
  "    -s or --source:\n"                                           \
  "       Outputs in source code.\n"                                \
  "\n"                                                              \
  "    -v or --version:\n"                                          \
  "       Display the version information and exit.\n"              \
  "\n"                                                              \
  "    --help:\n"                                                   \
  "       Display this help."

// Mirrors USAGE_EN paragraph by paragraph, so an option described in one has to be described in
// the other. Both are macros because adjacent string literals are joined into the single literal
// that the table row needs. The last line has no line feed, since the print functions add one. The
// text goes through the formatter like any other pattern, so a literal brace added here would have
// to be written doubled.
#define USAGE_JA                                                                             \
  "CSV to メッセージコンバータ\n"                                                  \
  "\n"                                                                                       \
  "使用方法:\n"                                                                          \
  "\n"                                                                                       \
  "    qel-korvane [CSV-filename]\n"                                                         \
  "        \n"                                                                               \
  "オプション:\n"                                                                       \
  "\n"                                                                                       \
  "    -o or --output:\n"                                                                    \
  "        出力ディレクトリを指定します．\n"                                  \
  "        未指定の場合はカレントディレクトリが指定されます．\n"    \
  "\n"                                                                                       \
  "    -p or --prefix:\n"                                                                    \
  "        出力ファイルのプリフィックスを指定します．\n"                \
  "        未指定の場合は\"msg\"が指定されます．\n"                           \
  "\n"                                                                                       \
  "    -m or --metrics:\n"                                                                   \
  "        フォントのメトリクスファイルを指定します．\n"                \
  "        指定した場合はインデックス化した文字列を出力します．\n" \
  "\n"                                                                                       \
  "    -s or --source:\n"                                                                    \
  "        ソースコードで出力します．\n"                                        \
  "\n"                                                                                       \
  "    -v or --version:\n"                                                                   \
  "        バージョン情報を表示して終了します．\n"                         \
  "\n"                                                                                       \
  "    --help:\n"                                                                            \
  "       このヘルプを表示します．"

// The messages of the first release, numbered by their place.
constexpr CatalogText kFirstMessages[] = {
    {"Execute text replace: {} -> {}", "テキスト置換を実行: {} -> {}"},
    {"Failed to build message pool.", "メッセージプールの構築に失敗しました．"},
    {"Failed to build offset pool.", "オフセットプールの構築に失敗しました．"},
    {"Failed to create message identifier list: {}_id.inc",
     "メッセージIDリストの生成に失敗しました: {}_id.inc"},
    {"Failed to open file: {}", "{}をオープンできませんでした．"},
    {"Failed to output binary file: {}", "バイナリファイルの出力に失敗しました: {}"},
    {"Failed to output language name hash table: {}", "言語名のハッシュ値の出力に失敗しました: {}"},
    {"Failed to output message identifier hash table: {}",
     "メッセージIDのハッシュ値の出力に失敗しました: {}"},
    {"Failed to read CSV file: {}", "CSVファイルの読み込みに失敗しました: {}"},
    {"Failed to read file: {}", "{}の読み込みに失敗しました．"},
    {"Failed to read font metrics: {}", "フォントのメトリクス情報の読み込みに失敗しました: {}"},
    {"Could not recognize {} as a font metrics file.",
     "{}をフォントのメトリクスファイルとして認識できませんでした．"},
    {"Hash value collision detected: {} = {} (0x{f0>8X})",
     "ハッシュ値の衝突を検出しました: {} = {} (0x{f0>8X})"},
    {USAGE_EN, USAGE_JA},
    {"Input file is not specified.", "入力ファイルが未指定です．"},
    {"Invalid hash seed value specified: {}", "ハッシュ値の指定が不正です: {}"},
    {"{}: {}: Language ID \"{}\" is not found.", "{}: {}: 言語ID \"{}\" が見つかりませんでした．"},
    {"Multiple input files are specified.", "入力ファイルが複数指定されています．"},
    {"A file to replace was specified, but no replacement was performed.",
     "置換するファイルが指定されましたが，置換が行われませんでした．"},
    {"{}: {}: Output name was not specified.", "{}: {}: 出力ファイル名が指定されていません．"},
    {"The source code output does not support indexed strings.",
     "ソースコードでの出力はインデックス文字列に対応していません．"},
    {"{}: {}: The replace command {} does not support binary output.",
     "{}: {}: 置換コマンド {} はバイナリ出力に対応していません．"},
    {"{}: {}: The replace command {} does not support source output.",
     "{}: {}: 置換コマンド {} はソース出力に対応していません．"},
    {"Output binary file: {}", "バイナリファイルを出力: {}"},
    {"Output buffer overflow detected.", "出力バッファのオーバーフローを検出しました．"},
    {"Output language name list: {}", "言語名リストを出力: {}"},
    {"Output message identifier list: {}", "メッセージIDリストを出力: {}"},
    {"Output message table: {}", "メッセージテーブルを出力: {}"},
    {"Parameters is missing: {}", "パラメータが不足しています: {}"},
    {"Succeeded.", "成功．"},
    {"{}: {}: Unknown command name: {}", "{}: {}: 不明なコマンド名です: {}"},
    {"{}: {}: An unknown condition was specified. This value sets 0: {}",
     "{}: {}: 不明な条件が指定されました．この値は0に設定されます: {}"},
    {"Unregistered character detected.: {} (U+{f0>4X})",
     "未登録の文字を検出しました: {} (U+{f0>4X})"},
    {"An unsupported revision of the metrics file has been specified: {}",
     "未対応のリビジョンのメトリクスファイルが指定されました: {}"},
    {"Using hash seed value: 0x{f0>8X}", "ハッシュのシード値: 0x{f0>8X}"},
    {"Using metrics file: {}", "メトリクス情報を使用します: {}"},
    {"Failed to output message table: {}", "メッセージテーブルの出力に失敗しました: {}"},
    {"Failed to write file: {}", "{}の書き込みに失敗しました．"},
    {"The language name cannot be used in a file name: {}",
     "言語名はファイル名に使用できません: {}"},
    {"Glyph index cannot be stored: {} (U+{f0>4X})",
     "グリフのインデックスを格納できません: {} (U+{f0>4X})"},
};

// Later messages, numbered explicitly and grouped by what they explain, so that each group
// grows on its own. A number no row names is an invalid message.
struct NumberedText {
  // The index of the text in the merged table, so it must stay below kCatalogSize. It also has to
  // be unique: a second row with the same number replaces the first, and nothing reports it. A
  // negative number marks a row that is left out of the table.
  int number;
  // The English and the Japanese pattern, in that order. Both are filled from one argument list,
  // whichever of them is shown.
  CatalogText text;
};
// The Japanese pattern receives the arguments in the same order as the English one, so where its
// word order differs it numbers its placeholders. Message 113 is given a file, a count and a
// column, and its Japanese text takes them as {0}, {2} and {1}. A doubled brace stands for one
// brace in the output, so the "{{{{" in message 110 is shown as "{{". Adding an argument means
// changing both patterns and each caller together, because nothing in this table checks that they
// agree.
constexpr NumberedText kLaterMessages[] = {
    // Why and where a run failed: detail lines after the line they explain (40 to 79).
    // The place a detail names, in the form editors jump to, and a sheet cell's name.
    {kMsgLocated, {"{}:{}:{}: {}", "{}:{}:{}: {}"}},
    {kMsgWithCell, {"{} (cell {}, {})", "{} (セル {}，{})"}},
    {kMsgWithHeaderCell, {"{} (cell {})", "{} (セル {})"}},
    // Why a sheet is no CSV text, at the place the grammar stops.
    {kMsgSheetTextAfterQuote,
     {"text after the closing quote; a quote inside quotes is written as two quotes",
      "閉じる引用符の後に文字があります．引用符の中の引用符は2つ重ねて書きます"}},
    {kMsgSheetUnclosedQuote, {"this quote is never closed", "この引用符が閉じられていません"}},
    {kMsgSheetLoneCr,
     {"a CR without an LF after it; records end with CR LF or LF",
      "CRの後にLFがありません．レコードはCR LFかLFで終わります"}},
    {kMsgSheetIllFormed, {"ill-formed {}: bytes {}", "不正な{}です: バイト {}"}},
    {kMsgHintShiftJis,
     {"the sheet reads as Shift_JIS: save it as UTF-8, or pass --sheet-encoding shift_jis",
      "シートはShift_JISとして読めます．UTF-8で保存するか，--sheet-encoding shift_jis "
      "を指定してください"}},
    {kMsgHintEncoding,
     {"a sheet must be UTF-8, or UTF-16 or UTF-32 with a byte order mark",
      "シートはUTF-8か，バイトオーダーマーク付きのUTF-16またはUTF-32でなければなりません"}},
    {kMsgSheetTooLarge,
     {"{}: the sheet is {} bytes; a sheet must be at most {} bytes",
      "{}: シートは{}バイトです．シートは{}バイト以下でなければなりません"}},
    // The system's reason for a file that could not be opened, read or written.
    {kMsgFileReason, {"{}: {}", "{}: {}"}},
    {kMsgErrorNotFound, {"no such file or directory", "ファイルまたはディレクトリがありません"}},
    {kMsgErrorPermission, {"permission denied", "アクセスが拒否されました"}},
    {kMsgErrorIsDirectory, {"is a directory", "ディレクトリです"}},
    {kMsgErrorNoSpace, {"no space left on the device", "デバイスに空き領域がありません"}},
    {kMsgErrorTooLarge, {"file too large", "ファイルが大きすぎます"}},
    {kMsgErrorReadOnly, {"read-only file system", "読み取り専用のファイルシステムです"}},
    {kMsgErrorNotDirectory,
     {"a part of the path is not a directory", "パスの一部がディレクトリではありません"}},
    {kMsgErrorNameTooLong, {"file name too long", "ファイル名が長すぎます"}},
    {kMsgErrorNotRegular, {"not a regular file", "通常のファイルではありません"}},
    {kMsgErrorInputOutput, {"input/output error", "入出力エラーです"}},
    // Where two identifiers collide, and the seed that parts them.
    {kMsgCollidingRow,
     {"the identifier {} hashes to 0x{f0>8X}", "識別子{}のハッシュ値は0x{f0>8X}です"}},
    {kMsgSeedResolves, {"--hash-seed 0x{f0>8X} resolves it", "--hash-seed 0x{f0>8X} で解決します"}},
    {kMsgNoSeedResolves,
     {"no seed from 0x{f0>8X} to 0x{f0>8X} resolves every collision: rename one of the "
      "identifiers",
      "0x{f0>8X}から0x{f0>8X}"
      "までのシード値では衝突を解決できません．識別子の一つを変更してください"}},
    // What the command line was taken to mean.
    {kMsgNotAnOption,
     {"{} is not an option; see --help",
      "{}はオプションではありません．--help を参照してください"}},
    {kMsgTwoInputFiles, {"input files: \"{}\" and \"{}\"", "入力ファイル: \"{}\" と \"{}\""}},
    {kMsgHashSeedRest,
     {"--hash-seed {}: the text after the number was ignored: {}",
      "--hash-seed {}: 数値の後の文字列は無視されました: {}"}},
    // Where the characters a font lacks stand, and the list for whoever makes the font.
    {kMsgCharacterInText, {"in the text of {}", "{}のテキスト内"}},
    {kMsgMissingCharacters, {"characters missing from the font: {}", "フォントにない文字: {}"}},
    {kMsgMissingCharacter, {"{} (U+{f0>4X}) x{}", "{} (U+{f0>4X}) x{}"}},
    // Input that is taken in, but most likely not as meant.
    {kMsgUnclosedCommand,
     {"{}: {}: the command {} has no closing \"$\"; the line is copied as it stands",
      "{}: {}: コマンド{}を閉じる\"$\"がありません．行はそのままコピーされます"}},
    {kMsgNoLanguageColumn,
     {"the header row names no language column", "ヘッダ行に言語の列がありません"}},
    {kMsgSeparatorHint,
     {"fields are separated by commas; this header holds {}",
      "フィールドはコンマで区切ります．このヘッダには{}があります"}},

    // Faults around the files: all-or-none outputs, inputs that are not outputs (80 to 99).
    {80, {"It is the sheet of this run: {}", "実行で読み込むシートです: {}"}},
    {81, {"It is the metrics file of this run: {}", "実行で読み込むメトリクスファイルです: {}"}},
    {82, {"It is a file to replace of this run: {}", "実行で読み込む置換ファイルです: {}"}},
    {83, {"It is another output of this run: {}", "同じ実行の別の出力です: {}"}},
    // Why an input is refused, as the reason of a "PATH: reason" line.
    {84, {"a named pipe, not a regular file", "通常のファイルではなく名前付きパイプです"}},
    {85, {"a socket, not a regular file", "通常のファイルではなくソケットです"}},
    {86, {"a device, not a regular file", "通常のファイルではなくデバイスです"}},
    {88, {"The sheet changed while it was read.", "シートが読み込み中に変更されました．"}},
    {89, {"There is not enough memory.", "メモリが不足しています．"}},
    {90,
     {"The new file could not take the place of the earlier one.",
      "新しいファイルで以前のファイルを置き換えられませんでした．"}},

    // The sheet's mistakes: checks, statistics and strict runs (100 to 139).
    {100,
     {"duplicate identifier {} (rows {} and {})", "識別子 {} が重複しています ({}行目と{}行目)"}},
    {101,
     {"the identifier holds the control character U+{f0>4X}, which would change the generated "
      "code",
      "識別子に制御文字 U+{f0>4X} があり，生成するコードの構造を変えてしまいます"}},
    {102,
     {"the language name holds the control character U+{f0>4X}, which would change the "
      "generated code",
      "言語名に制御文字 U+{f0>4X} があり，生成するコードの構造を変えてしまいます"}},
    {103,
     {"the identifier holds \"*/\", which would end the comment of its message table line",
      "識別子に \"*/\" があり，メッセージテーブルの行のコメントを終わらせてしまいます"}},
    {104,
     {"columns {} ({}) and {} ({}) give one message table file name ({})",
      "列 {} ({}) と列 {} ({}) のメッセージテーブルが同じファイル名 ({}) になります"}},
    {105,
     {"columns {} and {} both name the language {}; the later one cannot be found by its hash",
      "列 {} と列 {} の言語名がどちらも {} です．後の列はハッシュ値で見つけられません"}},
    {106,
     {"the identifier {} is not a valid C and C++ identifier",
      "識別子 {} はCとC++の識別子として正しくありません"}},
    {107,
     {"the language name {} is not a valid C and C++ identifier",
      "言語名 {} はCとC++の識別子として正しくありません"}},
    {108,
     {"the identifier \"{}\" begins or ends with white space",
      "識別子 \"{}\" の前後に空白があります"}},
    {109,
     {"the language name \"{}\" begins or ends with white space",
      "言語名 \"{}\" の前後に空白があります"}},
    {110,
     {"the \"{{\" at character {} begins no placeholder and is shown as it stands (\"{{{{\" "
      "writes a brace)",
      "{}文字目の \"{{\" はプレースホルダになっていないため，そのまま表示されます "
      "(括弧は \"{{{{\" と書きます)"}},
    {111,
     {"the placeholders take the arguments {}, the text of the first language ({}) takes {}",
      "プレースホルダの引数 {} が最初の言語 ({}) のテキストの引数 {} と異なります"}},
    {112,
     {"empty text: the text of the first language ({}) is shown",
      "テキストが空です．最初の言語 ({}) のテキストが表示されます"}},
    {113, {"{}: {} more like this in column {}", "{0}: 列 {2} に同様のものがあと {1} 件あります"}},
    {114, {"--strict: {} warnings fail the run", "--strict: 警告が {} 件あるため失敗しました"}},
    {115, {"{}: {} texts, {} empty, {} translated", "{}: テキスト {} 件，空 {} 件，翻訳済み {}"}},
    {116, {"Checked: {} errors, {} warnings", "チェック完了: エラー {} 件，警告 {} 件"}},
    {117,
     {"the bytes {} are no character of the Shift_JIS table",
      "バイト列 {} はShift_JISの表にない文字です"}},
    {118,
     {"Unknown sheet encoding: {} (utf-8, shift_jis, cp932 or windows-31j)",
      "不明なシートのエンコーディングです: {} (utf-8，shift_jis，cp932，windows-31j)"}},
    {119, {"none", "なし"}},

    // The application's build: depfile, quiet runs (140 to 159).
    {140, {"Output dependency file: {}", "依存関係ファイルを出力: {}"}},
    {141, {"Failed to output dependency file: {}", "依存関係ファイルの出力に失敗しました: {}"}},
    {142,
     {"A path with a line break cannot be listed in the dependency file: {}",
      "改行を含むパスは依存関係ファイルに書けません: {}"}},
    {143,
     {"A path with a line break cannot be listed one per line: {}",
      "改行を含むパスは1行に1つずつ表示できません: {}"}},
    {144,
     {"Failed to write the list of outputs to standard output.",
      "出力の一覧を標準出力に書き込めませんでした．"}},

    // Spreadsheet sheets: their places and formats (160 to 179).
    {160, {"{}: sheet \"{}\", cell {} ({}): {}", "{}: シート\"{}\"，セル {} ({}): {}"}},
    {161, {"{}: sheet \"{}\", cell {}: {}", "{}: シート\"{}\"，セル {}: {}"}},
    {162,
     {"{}: this build of the tool reads CSV sheets only; build it with zlib and RapidXML "
      "(packages zlib1g-dev and librapidxml-dev) to read .xlsx and .ods sheets, or save the "
      "sheet as CSV (UTF-8, comma-separated)",
      "{}: このツールはCSVのシートのみ読み込めるようにビルドされています．.xlsxと.odsを読むには"
      "zlibとRapidXML (パッケージ zlib1g-devとlibrapidxml-dev) とともにビルドするか，シートを"
      "CSV (UTF-8，カンマ区切り) で保存してください"}},
    {163,
     {"{}: there is no worksheet \"{}\"; the workbook has {}",
      "{}: ワークシート\"{}\"がありません．ワークブックにあるのは {} です"}},
    {164,
     {"--worksheet names a worksheet of a spreadsheet, and {} is a CSV sheet",
      "--worksheetはスプレッドシートのワークシートを指定します．{}はCSVのシートです"}},
    {165,
     {"{} applies to CSV sheets, and {} is a spreadsheet",
      "{}はCSVのシートに指定します．{}はスプレッドシートです"}},
    {166,
     {"{}: a ZIP file that is neither an .xlsx nor an .ods spreadsheet",
      "{}: .xlsxでも.odsでもないZIPファイルです"}},
    {167,
     {"This build reads CSV sheets only: .xlsx and .ods sheets need zlib and RapidXML "
      "(packages zlib1g-dev and librapidxml-dev).",
      "このビルドはCSVのシートのみ読み込みます．.xlsxと.odsのシートにはzlibとRapidXML "
      "(パッケージ zlib1g-devとlibrapidxml-dev) が必要です．"}},

    // The ZIP container of a spreadsheet: why it could not be read, the piece after "the
    // spreadsheet is damaged" (180 to 199).
    {180,
     {"it has no ZIP directory at its end (the file is cut short, or is not a ZIP file)",
      "末尾にZIPのディレクトリがありません (ファイルが途中で切れているか，ZIPファイルでは"
      "ありません)"}},
    {181,
     {"a record of its ZIP container is cut short or points outside the file",
      "ZIPコンテナのレコードが途中で切れているか，ファイルの外を指しています"}},
    {182,
     {"it is a ZIP file split into several parts; save it again as one file",
      "複数に分割されたZIPファイルです．1つのファイルとして保存し直してください"}},
    {183,
     {"the file is encrypted; save it without a password",
      "ファイルが暗号化されています．パスワードなしで保存してください"}},
    {184,
     {"entry {} is compressed by a method the tool does not know; save the file again in "
      "a spreadsheet program",
      "エントリ{}はこのツールの知らない方式で圧縮されています．表計算ソフトで保存し直して"
      "ください"}},
    {185,
     {"entry {} would inflate past the 2 GiB sheet limit",
      "エントリ{}は展開するとシートの上限の2 GiBを超えます"}},
    {186,
     {"entry {} is damaged (it does not inflate to its size and checksum)",
      "エントリ{}が壊れています (展開してもサイズとチェックサムが合いません)"}},

    // Cell values of a spreadsheet (200 to 219).
    {200,
     {"a number in a format other than General ({}) is read as {}; store it as text to keep "
      "what the cell shows",
      "標準以外の書式 ({}) の数値は{}として読み込まれます．表示どおりにするには文字列として"
      "保存してください"}},
    {201,
     {"a formula without a stored value; open and save the file in a spreadsheet program, "
      "which stores it",
      "値が保存されていない数式です．表計算ソフトで開いて保存すると値が保存されます"}},
    {202, {"the cell holds the error value {}", "セルにエラー値{}があります"}},
    {203,
     {"the cell reference {} lies beyond the format's limits",
      "セル参照{}が形式の範囲を超えています"}},
    {204,
     {"the sheet's grid of {} rows and {} columns is more than a sheet may hold",
      "シートの{}行{}列は読み込める範囲を超えています"}},
    {205, {"{}: the spreadsheet is damaged: {}", "{}: スプレッドシートが壊れています: {}"}},

    // Field separators (220 to 239).
    // A sheet whose first record shows another separator than the one it is read with.
    {220,
     {"the fields are separated by {}, not by commas: pass --separator {} or save the sheet "
      "with commas",
      "フィールドがカンマではなく{}で区切られています．--separator {} を指定するか，"
      "シートをカンマ区切りで保存してください"}},
    {221, {"tabs", "タブ"}},
    {222,
     {"Unknown separator: {} (comma, semicolon or tab; also \",\", \";\" or a tab)",
      "不明な区切り文字です: {} (comma，semicolon，tab，または\",\"，\";\"，タブ文字)"}},

    // The sheet's own '#' columns, length limits, the character list, the pseudo-language
    // (260 to 299).
    {260, {"Output character list: {}", "文字一覧を出力: {}"}},
    {261, {"Failed to output character list: {}", "文字一覧の出力に失敗しました: {}"}},
    {262, {"{} characters, the limit is {}", "{}文字です．上限は{}文字です"}},
    {263, {"a length limit is a whole number from 1 up, not \"{}\"; the cell sets no limit",
           "文字数の上限は1以上の整数です (\"{}\" ではありません)．このセルの上限はありません"}},
    {264, {"{} names no language column of the sheet", "{}はシートの言語の列を指していません"}},
    {265, {"a second length limit column for {} (the first is column {})",
           "{}の文字数の上限の列が2つあります (最初の列は{})"}},
    {266, {"every language", "すべての言語"}},
    {267, {"the pseudo-language {} is already a column of the sheet",
           "疑似言語{}はすでにシートの列にあります"}},
    {268, {"--characters-language {} names no language of the sheet",
           "--characters-language {}はシートの言語ではありません"}},
    // The kinds of the team's findings, as the count of those not shown names them.
    {269, {"length limits that are no whole number from 1 up", "1以上の整数ではない文字数制限"}},
    {270, {"texts longer than their limit", "制限より長いテキスト"}},

    // Exchange files for translators: export and import (300 to 339).
    // A file to import that could not be read: "FILE: reason", "FILE:LINE: reason".
    {300, {"{}: {}", "{}: {}"}},
    {301, {"{}:{}: {}", "{}:{}: {}"}},
    {302,
     {"the file is not UTF-8 (the first ill-formed bytes are on this line)",
      "ファイルがUTF-8ではありません (この行に不正なバイトがあります)"}},
    {303, {"the XML is not well formed ({})", "XMLが整形式ではありません ({})"}},
    {304,
     {"no XLIFF file of version 1.x or 2.x (the root's version is \"{}\")",
      "バージョン1.xまたは2.xのXLIFFファイルではありません (ルートのversionは\"{}\")"}},
    {305,
     {"the file names no target language (target-language, trgLang or the PO header's "
      "Language)",
      "ファイルに対象言語の指定がありません (target-language，trgLang，またはPOヘッダの"
      "Language)"}},
    {306, {"a line that is no PO syntax", "POの構文ではない行です"}},
    {307,
     {"the PO file's charset is {}: only UTF-8 is read",
      "POファイルのcharsetが{}です．読み込めるのはUTF-8のみです"}},
    {308,
     {"the file's language {} is no language column of the sheet ({})",
      "ファイルの言語{}はシートの言語の列にありません ({})"}},
    {309,
     {"unit {}: no message of the sheet has this identifier",
      "ユニット{}: この識別子のメッセージがシートにありません"}},
    {310,
     {"unit {}: the target's placeholders ({}) are not the source's ({})",
      "ユニット{}: 訳文のプレースホルダ ({}) が原文 ({}) と一致しません"}},
    {311, {"unit {}: {} characters, the limit is {}", "ユニット{}: {}文字です．上限は{}文字です"}},
    {312,
     {"unit {}: translated from an older text; the sheet's text is now \"{}\"",
      "ユニット{}: 以前のテキストからの翻訳です．シートのテキストは現在\"{}\"です"}},
    {313,
     {"{}: {} texts changed, {} kept, {} added",
      "{}: {}件のテキストを変更，{}件を維持，{}件を追加しました"}},
    {314,
     {"unit {}: the sheet's encoding {} cannot hold the character U+{X4}",
      "ユニット{}: シートのエンコーディング{}では文字U+{X4}を表せません"}},
    {315,
     {"{} is a spreadsheet, which is not written over: name a CSV sheet to write with "
      "--import-output FILE",
      "{}はスプレッドシートのため上書きしません．--import-output FILEで書き込むCSVの"
      "シートを指定してください"}},
    {316,
     {"the character U+{X4} cannot be written in XLIFF (XML 1.0 cannot hold it)",
      "文字U+{X4}はXLIFFに書き込めません (XML 1.0で表せない文字です)"}},
    {317, {"Failed to output the exchange file {}.", "交換ファイル{}の出力に失敗しました．"}},
    {318, {"Failed to output the sheet {}.", "シート{}の出力に失敗しました．"}},
    {319,
     {"This build reads and writes no exchange files (--export-xliff, --export-po, "
      "--import): they need zlib and RapidXML, as spreadsheets do (packages zlib1g-dev and "
      "librapidxml-dev).",
      "このビルドは交換ファイル (--export-xliff，--export-po，--import) を扱えません．"
      "スプレッドシートと同じくzlibとRapidXML (パッケージ zlib1g-devとlibrapidxml-dev) が"
      "必要です．"}},
    {320,
     {"Unknown XLIFF version: {} (1.2 or 2.0)", "不明なXLIFFのバージョンです: {} (1.2または2.0)"}},
    {321,
     {"--import cannot be combined with --export-xliff or --export-po: a run either exports "
      "or imports",
      "--importは--export-xliffや--export-poと同時に指定できません．実行はエクスポートか"
      "インポートのどちらかです"}},
    {322, {"{} is a file to import.", "{}はインポートするファイルです．"}},
    {323,
     {"{}: {} units not taken (--import-partial)",
      "{}: {}件のユニットを取り込みませんでした (--import-partial)"}},
    {324, {"{} needs --import", "{}には--importが必要です"}},
    {325,
     {"Failed to read the file to import {}.",
      "インポートするファイル{}の読み込みに失敗しました．"}},
    {326,
     {"the sheet changed after it was read: nothing was written",
      "読み込んだ後にシートが変更されました．何も書き込んでいません"}},
    {327, {"Output exchange file: {}", "交換ファイルを出力: {}"}},
    {328, {"Output sheet: {}", "シートを出力: {}"}},
    {329,
     {"The language {} cannot be part of a file name, which its exchange file needs.",
      "言語{}はファイル名に使えないため，交換ファイルを出力できません．"}},

    // A team's daily workflow: options, build steps, checks' small things (340 to 369).
    // An argument in an option's place that is no option: the option meant, or one joined to
    // its value.
    {340, {"did you mean {}?", "{} のことですか?"}},
    {341, {"{}: an option and its value are two arguments: {} {}",
           "{}: オプションとその値は別々の引数です: {} {}"}},
    // The sheet's checks: an empty fallback text, the output a name keeps from compiling,
    // and the kind of finding that the count of the rest counts.
    {342, {"empty text in the first language, which every other language falls back to",
           "最初の言語のテキストが空です．ほかの言語の空のテキストはこのテキストで代用されます"}},
    {343, {"the identifier {} is not a valid C and C++ identifier: {} would not compile",
           "識別子 {} はCとC++の識別子として正しくありません．{} はコンパイルできません"}},
    {344, {"the language name {} is not a valid C and C++ identifier: {} would not compile",
           "言語名 {} はCとC++の識別子として正しくありません．{} はコンパイルできません"}},
    {345, {"the replaced copy of {} that lists it", "それを出力する {} の置換後のコピー"}},
    {346, {"{}: {} more like this in column {}: {}",
           "{0}: 列 {2} に同様のもの ({3}) があと {1} 件あります"}},
    {347, {"identifiers with a control character", "制御文字のある識別子"}},
    {348, {"language names with a control character", "制御文字のある言語名"}},
    {349, {"identifiers holding \"*/\"", "\"*/\" のある識別子"}},
    {350, {"identifiers of an earlier row", "前の行と同じ識別子"}},
    {351, {"languages of one message table file name", "同じメッセージテーブルのファイル名になる言語"}},
    {352, {"language names of an earlier column", "前の列と同じ言語名"}},
    {353, {"identifiers that are no C and C++ identifiers", "CとC++の識別子として正しくない識別子"}},
    {354, {"language names that are no C and C++ identifiers",
           "CとC++の識別子として正しくない言語名"}},
    {355, {"identifiers with white space at an end", "前後に空白のある識別子"}},
    {356, {"language names with white space at an end", "前後に空白のある言語名"}},
    {357, {"braces that begin no placeholder", "プレースホルダになっていない括弧"}},
    {358, {"placeholders unlike the first language's", "最初の言語と異なるプレースホルダ"}},
    {359, {"empty texts in the first language", "最初の言語の空のテキスト"}},
    {360, {"empty texts", "空のテキスト"}},

    // Outputs, their directories, locks, signals and replace files (370 to 399).
    {kMsgErrorReadOnlyFile,
     {"the file is read-only (checked in but not opened for edit, for example) and its "
      "content would change",
      "ファイルは読み取り専用です（チェックアウトされていないファイルなど）．内容が変わるため置き換えられません"}},
    {kMsgErrorNoOutputDirectory,
     {"the output directory does not exist (it is never created)",
      "出力ディレクトリがありません（ディレクトリは作成されません）"}},
    {kMsgErrorLinkLoop,
     {"too many levels of symbolic links", "シンボリックリンクの階層が多すぎます"}},
    {kMsgErrorTooManyOpenFiles, {"too many open files", "開いているファイルが多すぎます"}},
    {kMsgErrorInvalidArgument, {"invalid argument", "引数が無効です"}},
    {kMsgErrorBusy, {"the file is in use", "ファイルは使用中です"}},
    {kMsgErrorQuota, {"disk quota exceeded", "ディスク使用量の制限を超えました"}},
    {kMsgErrorExists, {"the file exists", "ファイルが既に存在します"}},
    {kMsgOutputNameControl,
     {"{}:{}: the output name holds the control character U+{f0>4X}",
      "{}:{}: 出力ファイル名に制御文字U+{f0>4X}が含まれています"}},
    {kMsgCopyIsPipe,
     {"{}: the copy would be written into a named pipe or a socket, which is not done",
      "{}: 名前付きパイプまたはソケットにはコピーを書き込みません"}},
    {kMsgCopiesMeet,
     {"the copies of {} and of {} would both be {}",
      "{}のコピーと{}のコピーがどちらも{}になります"}},
    {kMsgEmptyPrefix,
     {"--prefix {}: the file names would begin with nothing: give a name after the last "
      "separator",
      "--prefix {}: ファイル名の先頭部分が空です．最後の区切り文字の後に名前を指定してください"}},

    // Reading faults, limits and memory, the inspector's run (400 to 429).
    // A NUL character, which ends a sheet's text or a cell's, followed by more.
    {400,
     {"a NUL character ends the text here, and the {} bytes after it would be ignored; "
      "the file is no text sheet, or it is damaged",
      "ここでNUL文字がテキストを終わらせており，その後の{}バイトが無視されます．"
      "テキストのシートではないか，ファイルが壊れています"}},
    {401,
     {"the text ends with NUL characters from here on ({} bytes), which are ignored",
      "ここから末尾までNUL文字です ({}バイト)．無視されます"}},
    {402,
     {"the cell's text holds a NUL character followed by text that would be lost ({} bytes)",
      "セルのテキストにNUL文字があり，その後の{}バイトが失われます"}},
    {403,
     {"the cell's text ends with NUL characters, which are dropped",
      "セルのテキストの末尾にNUL文字があります．取り除かれます"}},
    // An .ods sheet whose repeated cells (number-columns-repeated, number-rows-repeated)
    // would fill more cells than a sheet may repeat.
    {404,
     {"the repeats of cells with text from here on make more than {} copies, more than a "
      "sheet may hold; remove the repeated texts",
      "ここから先のテキストのあるセルの繰り返しは{}個を超え，シートに収まりません．"
      "繰り返されたテキストを削除してください"}},
    // The characters a font cannot store past the first few of a language, summed up.
    {405,
     {"{}: {} more characters the font cannot store in the texts of {}: {}",
      "{}: {2}のテキストにはフォントで格納できない文字がほかに{1}個あります: {3}"}},
    // Why no seed is searched for a sheet of many identifiers.
    {406,
     {"no --hash-seed is searched: {} identifiers give some {} pairs of equal 32-bit hashes "
      "under any seed, so hardly a seed parts them all; rename the identifiers that collide, or "
      "split the sheet",
      "--hash-seed は探索しません: {}個の識別子では，どのシード値でも32ビットのハッシュ値が等しい"
      "組がおよそ{}組でき，すべてを分けるシード値はまずありません．衝突する識別子の名前を変えるか，"
      "シートを分割してください"}},

    // Speed (430 to 439).

    {-1, {nullptr, nullptr}},  // keeps the list valid while a group is empty
};

// One more than the highest number the table can hold, so numbers run from 0 to 439, which is also
// the end of the last group of later messages. A group beyond that needs a larger value. Since the
// table is built in a constant expression, a row numbered 440 or higher stops the build instead of
// writing past the end of the array. Each number takes up one CatalogText, whether a row uses it
// or not.
constexpr size_t kCatalogSize = 440;

// Turns the two lists into one array, so that finding a text takes a single index and not a search
// through the numbered rows. The order of the loops matters: the later messages are stored second,
// so a row there that reuses a number of the first release would silently replace the earlier
// text.
constexpr std::array<CatalogText, kCatalogSize> makeCatalog() {
  // The braces set each entry to empty values, so a number without a row has null pointers, which
  // pattern() tests for. They are also needed because a constexpr function may not leave a local
  // variable uninitialized before C++20.
  std::array<CatalogText, kCatalogSize> catalog{};
  // Here the position is the number: the first entry is 0, the usage text is 13 and the last one,
  // about glyph indices, is 39. Inserting or removing an entry in the middle would shift all those
  // after it, and callers would then show the wrong texts. A new message therefore belongs in the
  // numbered list, which can grow in any of its groups.
  for (size_t i = 0; i < std::size(kFirstMessages); ++i) catalog[i] = kFirstMessages[i];
  for (const NumberedText& row : kLaterMessages) {
    // Passes over the closing row numbered -1. Cast to size_t, that number would be a huge index,
    // and the constant evaluation of the table would no longer compile.
    if (row.number >= 0) catalog[static_cast<size_t>(row.number)] = row.text;
  }
  return catalog;
}
// Declared constexpr so that makeCatalog() runs in the compiler. The table then needs no
// initialization at start-up, is complete even for a message built while other global objects are
// constructed, and does not change during the run, so threads can read it without a lock.
constexpr std::array<CatalogText, kCatalogSize> kCatalog = makeCatalog();

// Shown for a number outside the table and for an entry without a text. A wrong number thus
// becomes visible on the console, where a null pointer would have ended the run. It holds no
// placeholder, so the arguments passed along with it do not appear.
constexpr const char* kInvalidMessage = "** INVALID MESSAGE **";

// Returns the raw pattern, with its placeholders still unfilled. The count is the one bound on the
// index, so it has to be the real length of the catalog passed with it. With the table above it is
// 440: the numbers -1 and 440 both give the invalid text, and 13 gives the usage text. The result
// is never null as long as kInvalidMessage stands in for the gaps, and it points into the catalog,
// so the caller does not free it.
const char* pattern(const CatalogText* catalog, size_t count, int number, bool japanese) {
  // Code such as fileErrorReason() uses -1 for "no message". Should such a value get as far as
  // this, it yields the invalid text and does not index in front of the array.
  if (number < 0 || static_cast<size_t>(number) >= count) return kInvalidMessage;
  const char* text = japanese ? catalog[number].japanese : catalog[number].english;
  // Just the chosen language is looked at. An entry with an English text but a null Japanese one
  // gives the invalid text on a Japanese console, not the English wording, so each new row needs
  // both.
  return text != nullptr ? text : kInvalidMessage;
}

// Common end of the three print functions. The prefix and the line feed are added once around the
// whole text, so a text of several lines, such as the usage, has the prefix in front of its first
// line only, and an empty text still produces a line. The bytes are written as they come: no
// conversion happens here, so a caller that passes UTF-8 to a Shift_JIS console gets garbled
// characters.
void writeLine(FILE* stream, const char* prefix, std::string_view text) {
  // One write per line, so a line is never split between the two console streams.
  std::string line = prefix;
  // Copies by the length of the view, which need not end in a NUL character.
  line.append(text);
  line.push_back('\n');
  // The size is given explicitly, so a NUL character that came in with an argument does not cut
  // the line short, as it would with fputs().
  std::fwrite(line.data(), 1, line.size(), stream);
  // A stdout that is redirected to a file or a pipe is usually buffered in full, while stderr is
  // not. Without the flush, an information line printed before an error could turn up after it in
  // a log that collects both streams, and it would be lost if the process ended abnormally.
  std::fflush(stream);
}

}  // namespace

// The other overloads all end here. The catalog is a parameter, so a table other than the one in
// this file can share the lookup, the formatting and the conversion. Arguments have to be UTF-8,
// as the patterns are, because the finished text is converted as a whole. The result is Shift_JIS
// for code page 932 and stays unconverted for any other value; it is also left unconverted when
// the conversion to Shift_JIS fails.
std::string getCatalogMessage(const CatalogText* catalog, size_t count, int number,
                              const std::vector<FormatArg>& args, bool japanese, int codePage) {
  // Formatting comes before conversion, so the pattern and its arguments pass through the
  // converter together. Were the pattern converted first, the formatter would have to search for
  // braces in Shift_JIS bytes, where the second byte of a character can have the same value as an
  // ASCII brace.
  std::string text = formatMessage(pattern(catalog, count, number, japanese), args);
  // On code page 932 the English texts are converted too, because a path or an identifier among
  // the arguments may contain Japanese characters. Any other code page gets the text back as it
  // was formatted, even if that code page is not UTF-8; chooseMessageLanguage() does not select
  // Japanese for those.
  if (codePage != 932) return text;
  std::string converted;
  // A failed conversion leaves nothing half done in the result: converted is dropped and the
  // message is formatted again from the start. The English patterns of this file are plain ASCII,
  // which code page 932 encodes with the same bytes, so the wording stays readable and only the
  // arguments may look garbled.
  if (convertToShiftJis(text.data(), text.size(), converted)) return converted;
  // Arguments that are not UTF-8 cannot be shown in Shift_JIS: fall back to English, as is.
  return formatMessage(pattern(catalog, count, number, false), args);
}

// Takes the language flag and the console's code page as they are at the moment of the call, which
// suits a text that goes straight to a print function. A text meant as an argument of another
// message should not come from here: on a Shift_JIS console it would already be converted, and the
// outer message would then try to convert it a second time.
std::string getCatalogMessage(const CatalogText* catalog, size_t count, int number,
                              const std::vector<FormatArg>& args) {
  return getCatalogMessage(catalog, count, number, args, japaneseMessages == 1,
                           multibyteCodePage());
}

// Lets the caller fix the language and the encoding. It is needed for a piece that is put into
// another message and so has to remain UTF-8: fileErrorReason() passes the current language
// together with 65001, and the line built around the reason is converted later, once. The table is
// local to this file, so other files reach its texts through the getMessage() overloads.
std::string getMessage(int number, const std::vector<FormatArg>& args, bool japanese,
                       int codePage) {
  // The size passed covers all 440 numbers, including those without a row, so for a gap it is the
  // null test in pattern() that decides and not the bounds check.
  return getCatalogMessage(kCatalog.data(), kCatalog.size(), number, args, japanese, codePage);
}

// Words a message for the console as it is now. For example, number 113 with the arguments
// "a.csv", 2 and "C" gives "a.csv: 2 more like this in column C" while the flag is 0, and the
// Japanese sentence with the same values once it is 1.
std::string getMessage(int number, const std::vector<FormatArg>& args) {
  return getMessage(number, args, japaneseMessages == 1, multibyteCodePage());
}

// Picks the console language from the system's settings and belongs at the start of a run, before
// other messages are built. It can switch Japanese on but never off: when one of the two
// conditions fails, the flag keeps the value it had, so a choice of Japanese made beforehand is
// not undone.
void chooseMessageLanguage() {
  // Japanese needs both the user's primary language (the low 10 bits of the language
  // identifier) and a console that shows it: UTF-8 or Shift_JIS.
  if ((userDefaultLanguage() & 0x3FF) != 0x11) return;
  // Reaching this line means that the primary language is Japanese. The identifier 0x0411,
  // Japanese as used in Japan, leaves 0x11 after the mask, while 0x0409, the English of the United
  // States, leaves 0x09 and has already returned. The bits above the mask tell the regional
  // variant, which makes no difference here.
  const int codePage = multibyteCodePage();
  // These are the two encodings getCatalogMessage() can deliver: 65001 is the UTF-8 the patterns
  // are stored in, and 932 is the one it converts to. With any other code page the user gets
  // English, because Japanese text would reach the console as unreadable bytes. Supporting a third
  // encoding takes a conversion there as well as a test here.
  if (codePage == 65001 || codePage == 932) japaneseMessages = 1;
}

// Writes to stdout, while warnings and errors go to stderr, so the two can be redirected apart
// from each other. In a quiet run the text is dropped before writeLine(), and stdout receives
// neither a line feed nor a flush.
void printInfo(std::string_view text) {
  if (!quietInfo) writeLine(stdout, "", text);
}
// The prefix is fixed English and does not come from the catalog, so a script that searches the
// output for it works in either console language. It is ASCII and therefore fits in front of both
// UTF-8 and Shift_JIS text. Quiet runs still show warnings.
void printWarning(std::string_view text) { writeLine(stderr, "Warning: ", text); }
// Prints and does nothing more: it neither ends the run nor records that something failed, so the
// calling code has to pass the failure on itself.
void printError(std::string_view text) { writeLine(stderr, "Error: ", text); }

}  // namespace korvane
