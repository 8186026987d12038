// The sheet's mistakes through the executable: each sheet with the lines it draws, at their
// cells, in both outputs and both console languages; the errors write nothing, the warnings
// let the run succeed. Then the switches that make a run stricter or only check, the
// statistics, and sheets saved as Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "text/shift_jis.h"

namespace korvane::e2e {
namespace {

// One console line in both languages.
struct Line {
  std::string english;
  std::string japanese;
};

// The whole expected text is joined first, with a newline after each line, including the last. The
// caller compares it with the complete error output, so the order of `lines` matters and one extra
// or missing line fails the test.
std::string shownLines(const std::vector<Line>& lines, bool japanese) {
  std::string text;
  for (const Line& line : lines) text += (japanese ? line.japanese : line.english) + "\n";
  // Wine gives every Japanese locale code page 932, so the Windows build shows Shift_JIS.
  if (japanese && onWindows()) text = toShiftJis(text);
  return nl(text);
}

// A repeated identifier hashes to the same value as itself, so the binary output reports TITLE
// against TITLE. The source output draws kDuplicate alone, and in the binary output this line
// comes first.
const Line kDuplicateCollision = {
    "Error: Hash value collision detected: TITLE = TITLE (0xBB24BA78)",
    "Error: ハッシュ値の衝突を検出しました: TITLE = TITLE (0xBB24BA78)"};
// The position is that of the later row. With the header as row 1, TITLE stands in rows 2 and 4,
// which gives 4:1 and cell A4, while the text names both rows.
const Line kDuplicate = {
    "Error: sheet.csv:4:1: duplicate identifier TITLE (rows 2 and 4) (cell A4)",
    "Error: sheet.csv:4:1: 識別子 TITLE が重複しています (2行目と4行目) (セル A4)"};
const Line kLineBreak = {
    "Error: sheet.csv:2:1: the identifier holds the control character U+000A, which would "
    "change the generated code (cell A2)",
    "Error: sheet.csv:2:1: 識別子に制御文字 U+000A があり，生成するコードの構造を変えてしまい"
    "ます (セル A2)"};
// The position is where the cell starts, not where the tab is. In `id,"e<tab>n"` the opening quote
// is character 4 and the tab character 6, and 1:4 is expected.
const Line kTab = {
    "Error: sheet.csv:1:4: the language name holds the control character U+0009, which would "
    "change the generated code (cell B1)",
    "Error: sheet.csv:1:4: 言語名に制御文字 U+0009 があり，生成するコードの構造を変えてしまい"
    "ます (セル B1)"};
const Line kCommentEnd = {
    "Error: sheet.csv:2:1: the identifier holds \"*/\", which would end the comment of its "
    "message table line (cell A2)",
    "Error: sheet.csv:2:1: 識別子に \"*/\" があり，メッセージテーブルの行のコメントを終わらせて"
    "しまいます (セル A2)"};
// The binary output's error for a repeated language. In `id,en,ja,en` the second en starts at
// character 10 and is in column D, and the later column is the one reported.
const Line kSameLanguage = {
    "Error: sheet.csv:1:10: columns B and D both name the language en; the later one cannot be "
    "found by its hash (cell D1)",
    "Error: sheet.csv:1:10: 列 B と列 D の言語名がどちらも en です．後の列はハッシュ値で見つけ"
    "られません (セル D1)"};
// The source output's error for the same sheet as kSameLanguage: there the clash is between two
// files named after the language, here both msg_en.inc.
const Line kSameFileSameName = {
    "Error: sheet.csv:1:10: columns B (en) and D (en) give one message table file name (en) "
    "(cell D1)",
    "Error: sheet.csv:1:10: 列 B (en) と列 D (en) のメッセージテーブルが同じファイル名 (en) に"
    "なります (セル D1)"};
// EN and en differ as names but fold to one file name, so the source output fails. The binary
// output writes no file per language and takes the same sheet without a word.
const Line kSameFileFolded = {
    "Error: sheet.csv:1:7: columns B (EN) and C (en) give one message table file name (en) "
    "(cell C1)",
    "Error: sheet.csv:1:7: 列 B (EN) と列 C (en) のメッセージテーブルが同じファイル名 (en) に"
    "なります (セル C1)"};

// An identifier that is no C name, which keeps the output listing it from compiling.
Line notC(const std::string& place, const std::string& name, const std::string& cell, bool binary) {
  // Each output lists the identifiers in its own include file, and the warning names that file.
  // This is why the expected line differs between the two runs of one sheet.
  const std::string output = binary ? "./msg_id_hash.inc" : "./msg_id.inc";
  return {"Warning: sheet.csv:" + place + ": the identifier " + name +
              " is not a valid C and C++ identifier: " + output + " would not compile (cell " +
              cell + ")",
          "Warning: sheet.csv:" + place + ": 識別子 " + name +
              " はCとC++の識別子として正しくありません．" + output +
              " はコンパイルできません (セル " + cell + ")"};
}
// The language is fixed as en, so this fits only sheets whose first language column is en. `place`
// is line:character and `cell` the spreadsheet name of the same spot, such as 2:3 and B2.
Line emptyFirst(const std::string& place, const std::string& cell) {
  return {"Warning: sheet.csv:" + place +
              ": empty text in the first language, which every other language falls back to "
              "(cell " +
              cell + ", en)",
          "Warning: sheet.csv:" + place +
              ": 最初の言語のテキストが空です．ほかの言語の空のテキストはこのテキストで代用され"
              "ます (セル " +
              cell + "，en)"};
}
// Character 1 and the language en are fixed in the text, so the cell must be in the en column and
// its text must begin with the lone brace.
Line lonelyBrace(const std::string& place, const std::string& cell) {
  return {"Warning: sheet.csv:" + place +
              ": the \"{\" at character 1 begins no placeholder and is shown as it stands "
              "(\"{{\" writes a brace) (cell " +
              cell + ", en)",
          "Warning: sheet.csv:" + place +
              ": 1文字目の \"{\" はプレースホルダになっていないため，そのまま表示されます "
              "(括弧は \"{{\" と書きます) (セル " +
              cell + "，en)"};
}

// The trailing space draws this one line. No second warning says that "TITLE " is no valid C
// identifier, although the space would make it one.
const Line kTitleSpace = {
    "Warning: sheet.csv:2:1: the identifier \"TITLE \" begins or ends with white space (cell A2)",
    "Warning: sheet.csv:2:1: 識別子 \"TITLE \" の前後に空白があります (セル A2)"};
const Line kLanguageSpace = {
    "Warning: sheet.csv:1:4: the language name \" en\" begins or ends with white space (cell B1)",
    "Warning: sheet.csv:1:4: 言語名 \" en\" の前後に空白があります (セル B1)"};
// Expected from the binary output alone, because msg_lang_hash.inc is where the language name
// would have to be an identifier. The source output accepts en-US.
const Line kLanguageNotC = {
    "Warning: sheet.csv:1:8: the language name en-US is not a valid C and C++ identifier: "
    "./msg_lang_hash.inc would not compile (cell C1)",
    "Warning: sheet.csv:1:8: 言語名 en-US はCとC++の識別子として正しくありません．"
    "./msg_lang_hash.inc はコンパイルできません (セル C1)"};
// The warning sits at the translation, not at the first language. In `A,Hi {0} {1},` the text of
// column B covers characters 3 to 12, so column C starts at 14.
const Line kArguments = {
    "Warning: sheet.csv:2:14: the placeholders take the arguments {0}, the text of the first "
    "language (en) takes {0, 1} (cell C2, ja)",
    "Warning: sheet.csv:2:14: プレースホルダの引数 {0} が最初の言語 (en) のテキストの引数 "
    "{0, 1} と異なります (セル C2，ja)"};
// The count of the rest names its kind, so that it is not read as the count of the line
// before it.
const Line kMoreBraces = {
    "Warning: sheet.csv: 2 more like this in column B: braces that begin no placeholder",
    "Warning: sheet.csv: 列 B に同様のもの (プレースホルダになっていない括弧) があと 2 件あります"};
// Three findings of a kind are listed per column and the rest are counted. The sheet has empty en
// texts in B2, B4, B5 and B6; the first three are shown, which leaves 1. Five lone braces leave 2
// in the same way.
const Line kMoreEmptyFirst = {
    "Warning: sheet.csv: 1 more like this in column B: empty texts in the first language",
    "Warning: sheet.csv: 列 B に同様のもの (最初の言語の空のテキスト) があと 1 件あります"};

// What one output does with a sheet.
struct Outcome {
  // The exit status: 0 where the sheet draws nothing or warnings, 1 where at least one error is
  // among the lines.
  int status;
  std::vector<Line> err;
};

// Every case runs four times, once for each pairing of output and console language. The two
// outputs have separate expectations because a sheet can be an error in one and acceptable in the
// other.
TEST(SheetChecks, EachMistakeAtItsCellInBothOutputsAndLanguages) {
  struct Case {
    const char* what;
    std::string sheet;
    Outcome binary;
    Outcome source;
  };
  // Indexed by the bool itself: names[false] holds the lines of the source output and names[true]
  // those of the binary output. They differ in the include file that notC names.
  std::vector<Line> names[2];
  for (bool binary : {false, true}) {
    names[binary] = {kTitleSpace, notC("3:1", "MENU START", "A3", binary),
                     notC("4:1", "1UP", "A4", binary), notC("5:1", "class", "A5", binary)};
  }
  const Case cases[] = {
      {"names no include file can hold; a comment row is none",
       "id,en,ja\r\nTITLE ,T,T\r\nMENU START,M,M\r\n1UP,U,U\r\nclass,C,C\r\n# note,x,y\r\n",
       {0, names[true]},
       {0, names[false]}},
      {"language names with spaces or that are no identifier: hashed ones only",
       "id, en,en-US\r\nA,a,b\r\n",
       {0, {kLanguageSpace, kLanguageNotC}},
       {0, {kLanguageSpace}}},
      {"F14: one identifier on two rows",
       "id,en\r\nTITLE,a\r\nHELLO,b\r\nTITLE,c\r\n",
       {1, {kDuplicateCollision, kDuplicate}},
       {1, {kDuplicate}}},
      {"F16, F15: one language twice",
       "id,en,ja,en\r\nA,a,b,c\r\n",
       {1, {kSameLanguage}},
       {1, {kSameFileSameName}}},
      {"F15: two languages, one table file name",
       "id,EN,en\r\nA,a,b\r\n",
       {0, {}},
       {1, {kSameFileFolded}}},
      {"F17: a line break in an identifier",
       "id,en\r\n\"A\nB\",a\r\n",
       {1, {kLineBreak}},
       {1, {kLineBreak}}},
      {"F17: a tab in a language name", "id,\"e\tn\"\r\nA,a\r\n", {1, {kTab}}, {1, {kTab}}},
      {"F17: the end of a comment in an identifier",
       "id,en\r\nA*/B,a\r\n",
       {0, {notC("2:1", "A*/B", "A2", true)}},
       {1, {kCommentEnd, notC("2:1", "A*/B", "A2", false)}}},
      // {0} {1} against {0}; "{0," is never closed; {} {} and {1} {0}, {~}{} and {0},
      // "{{0}}" and "{{x" take the same arguments.
      {"placeholders",
       "id,en,ja\r\nA,Hi {0} {1},\xE3\x81\x93 {0}\r\nB,{0,x\r\nC,{} {},{1} {0}\r\nD,{~}{},{0}\r\n"
       "E,{{0}},{{x\r\n",
       {0, {kArguments, lonelyBrace("3:3", "B3")}},
       {0, {kArguments, lonelyBrace("3:3", "B3")}}},
      {"a few of a kind per column, then their count",
       "id,en\r\nA,{\r\nB,{\r\nC,{\r\nD,{\r\nE,{\r\n",
       {0,
        {lonelyBrace("2:3", "B2"), lonelyBrace("3:3", "B3"), lonelyBrace("4:3", "B4"),
         kMoreBraces}},
       {0,
        {lonelyBrace("2:3", "B2"), lonelyBrace("3:3", "B3"), lonelyBrace("4:3", "B4"),
         kMoreBraces}}},
      // The fallback of every other language, empty; the count of the rest after a finding
      // of another kind in the same column.
      {"empty texts in the first language",
       "id,en,ja\r\nA,,a\r\nB,{,b\r\nC,,\r\nD,,d\r\nE,,e\r\n",
       {0,
        {emptyFirst("2:3", "B2"), lonelyBrace("3:3", "B3"), emptyFirst("4:3", "B4"),
         emptyFirst("5:3", "B5"), kMoreEmptyFirst}},
       {0,
        {emptyFirst("2:3", "B2"), lonelyBrace("3:3", "B3"), emptyFirst("4:3", "B4"),
         emptyFirst("5:3", "B5"), kMoreEmptyFirst}}},
  };
  for (const Case& c : cases) {
    for (bool binary : {true, false}) {
      for (bool japanese : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (binary ? ", binary" : ", source") +
                     (japanese ? ", Japanese" : ""));
        const Outcome& expected = binary ? c.binary : c.source;
        // A new sandbox for each run, so that no file of an earlier run can be mistaken for output
        // of this one.
        Sandbox box;
        box.write("sheet.csv", c.sheet);
        std::vector<std::string> args = {"sheet.csv"};
        // Binary is the default output, and -s selects the source output.
        if (!binary) args.insert(args.begin(), "-s");
        std::vector<std::string> env;
        if (japanese) env.push_back("LC_ALL=ja_JP.UTF-8");
        const auto run = box.run(args, env);
        EXPECT_EQ(run.status, expected.status);
        // The complete error output is compared, so a finding too many, one missing or a changed
        // order all fail.
        EXPECT_EQ(run.err, shownLines(expected.err, japanese));
        // After an error the sheet must be the sole file left. Which files a successful run writes
        // is not looked at here; other tests do that.
        if (expected.status != 0) {
          EXPECT_EQ(box.files(), std::vector<std::string>{"sheet.csv"});
        }
      }
    }
  }
}

// Both a row starting with "# " and one whose identifier is a bare # count as comments. Neither
// reaches the list or the table, and neither draws a warning about its name.
TEST(SheetChecks, CommentRowsAreLeftOutOfTheSourceOutput) {
  Sandbox box;
  box.write("sheet.csv", "id,en\r\n# dialogue,x\r\nHELLO,Hi\r\n#,y\r\n");
  const auto run = box.run({"-s", "sheet.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box.read("msg_id.inc"), nl("HELLO,\n"));
  // The text is written byte by byte as hexadecimal escapes: H is 0x48 and i is 0x69.
  EXPECT_EQ(box.read("msg_en.inc"), nl("/* HELLO */ \"\\x48\\x69\",\n"));
}

// With files to replace, the names reach the application only through their copies, which
// the warning names instead of the include files.
TEST(SheetChecks, ANameThatIsNoCIdentifierNamesTheCopiesThatListIt) {
  // Unlike the include file named by notC, the replaced copy is called the same in both outputs,
  // so one expected text serves both runs.
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "source");
    Sandbox box;
    box.write("sheet.csv", "id,en\r\n1UP,a\r\n");
    box.write("app.h", "$ID_LIST$\n");
    box.mkdir("out");
    std::vector<std::string> args = {"-o", "out", "--replace", "app.h", "sheet.csv"};
    if (!binary) args.insert(args.begin(), "-s");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, nl("Warning: sheet.csv:2:1: the identifier 1UP is not a valid C and C++ "
                          "identifier: the replaced copy of app.h that lists it would not "
                          "compile (cell A2)\n"));
  }
}

// Outputs of an earlier run, which neither a strict run that fails nor a check may touch.
void writeEarlierOutputs(const Sandbox& box) {
  // The names cover both outputs, so the helper serves runs with and without -s. Each file's
  // content carries its own name, which makes a rewrite visible in a snapshot as well as a
  // deletion.
  for (const char* name : {"msg.bin", "msg_id_hash.inc", "msg_lang_hash.inc", "msg_id.inc",
                           "msg_en.inc", "msg_ja.inc"}) {
    box.write(name, std::string("earlier ") + name);
  }
}

// The sheet mixes a finding reported without --strict, the lone brace, with the empty translation,
// which the plain runs above pass over in silence. Both count towards the 2 warnings that fail the
// run.
TEST(SheetChecks, StrictFailsOnWarningsAndEmptyTextsAndWritesNothing) {
  // The empty cell is the last of its row: in `B,b,` the second comma is character 4, so the cell
  // starts at 5, just past the end of the line's text.
  const Line empty = {
      "Warning: sheet.csv:3:5: empty text: the text of the first language (en) is shown (cell "
      "C3, ja)",
      "Warning: sheet.csv:3:5: テキストが空です．最初の言語 (en) のテキストが表示されます (セル "
      "C3，ja)"};
  const Line failed = {"Error: --strict: 2 warnings fail the run",
                       "Error: --strict: 警告が 2 件あるため失敗しました"};
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "source");
    Sandbox box;
    writeEarlierOutputs(box);
    box.write("sheet.csv", "id,en,ja\r\nA,a,b\r\nB,b,\r\nC,{,c\r\n");
    // Taken after the sheet is written, so that it holds the sheet and the earlier outputs, and
    // the strict run is the one thing that can change it.
    const Snapshot before = snapshot(box);
    std::vector<std::string> args = {"--strict", "sheet.csv"};
    if (!binary) args.insert(args.begin(), "-s");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, shownLines({empty, lonelyBrace("4:3", "B4"), failed}, false));
    EXPECT_EQ(snapshot(box), before);
    // An empty text of the first language fails it too, wherever it is translated.
    box.write("sheet.csv", "id,en,ja\r\nA,a,b\r\nB,,b\r\n");
    const auto emptyFirstRun = box.run(args);
    EXPECT_EQ(emptyFirstRun.status, 1);
    // The count is put in without changing the noun, so one finding still reads "1 warnings".
    EXPECT_EQ(emptyFirstRun.err, shownLines({emptyFirst("3:3", "B3"),
                                             {"Error: --strict: 1 warnings fail the run",
                                              "Error: --strict: 警告が 1 件あるため失敗しました"}},
                                            false));
    // The count guards the read: if the run had removed msg.bin, the comparison fails with an
    // empty string instead of reading a file that is gone.
    EXPECT_EQ(snapshot(box).count("msg.bin") ? box.read("msg.bin") : "", "earlier msg.bin");
    // A clean sheet passes a strict run.
    box.write("sheet.csv", "id,en,ja\r\nA,a,b\r\n");
    EXPECT_EQ(box.run(args).status, 0);
  }
}

// With --check, warnings alone already give status 1, even without --strict, whereas a normal run
// with the same warnings succeeds. Clean sheets give 0.
TEST(SheetChecks, CheckReadsEverythingAndWritesNothing) {
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<std::string> options;
    int status;
    // The last line expected on standard output. Left empty where a case checks just the status
    // and the untouched files.
    std::string summary;
  };
  // The repeated A counts as 1 error in both outputs, although a normal binary run prints two
  // error lines for a repeated identifier. Empty translations are counted only when --strict is
  // given too.
  const Case cases[] = {
      {"a clean sheet", "id,en,ja\r\nA,a,b\r\n", {}, 0, "Checked: 0 errors, 0 warnings\n"},
      {"warnings", "id,en,ja\r\nA,a,{\r\n1UP,b,c\r\n", {}, 1, "Checked: 0 errors, 2 warnings\n"},
      {"an error", "id,en,ja\r\nA,a,b\r\nA,c,d\r\n", {}, 1, "Checked: 1 errors, 0 warnings\n"},
      {"strict counts the empty texts",
       "id,en,ja\r\nA,a,\r\n",
       {"--strict"},
       1,
       "Checked: 0 errors, 1 warnings\n"},
      {"a file to replace with an unknown command",
       "id,en,ja\r\nA,a,b\r\n",
       {"--replace", "header.h"},
       1,
       "Checked: 1 errors, 0 warnings\n"},
      {"a metrics file that is none", "id,en,ja\r\nA,a,b\r\n", {"-m", "header.h"}, 1, ""},
  };
  for (bool binary : {true, false}) {
    for (const Case& c : cases) {
      // The metrics case is run for the binary output alone. Testing the size first keeps
      // options[0] from being read on cases that have no options.
      if (!binary && c.options.size() == 2 && c.options[0] == "-m") continue;
      SCOPED_TRACE(std::string(c.what) + (binary ? ", binary" : ", source"));
      Sandbox box;
      writeEarlierOutputs(box);
      box.write("sheet.csv", c.sheet);
      // Written for every case, but read only where the options name it: once as a file to
      // replace, with a command that is unknown, and once as a metrics file.
      box.write("header.h", "$FOO:x$\n");
      const Snapshot before = snapshot(box);
      std::vector<std::string> args = c.options;
      args.insert(args.begin(), "--check");
      if (!binary) args.insert(args.begin(), "-s");
      args.push_back("sheet.csv");
      const auto run = box.run(args);
      EXPECT_EQ(run.status, c.status) << run.err;
      if (!c.summary.empty()) {
        // The statistics, then the summary, and never "Succeeded.": nothing was written.
        const std::string seed = binary ? "Using hash seed value: 0xA3F6C23E\n" : "";
        const std::string tail = c.summary;
        // Needs to be fatal: with output shorter than the summary, the unsigned subtraction below
        // would wrap around and substr would throw instead of reporting a failure.
        ASSERT_GE(run.out.size(), nl(tail).size());
        EXPECT_EQ(run.out.substr(run.out.size() - nl(tail).size()), nl(tail));
        EXPECT_EQ(run.out.find("Succeeded."), std::string::npos);
        EXPECT_EQ(run.out.substr(0, nl(seed).size()), nl(seed));
      }
      EXPECT_EQ(snapshot(box), before);
    }
  }
}

// The number of texts is the number of messages, filled or not, and the percentage is the filled
// share. For ja, 1 of 3 is empty, so 2/3 gives 66.7%; for fr, 2 of 3 are empty, which gives 33.3%.
TEST(SheetChecks, StatisticsOfEachLanguageBeforeSucceeded) {
  Sandbox box;
  // Three messages (the comment row and the row without identifier are none): ja lacks
  // one text, fr two; the empty header column is no language.
  box.write("sheet.csv",
            "id,en,ja,fr,\r\nA,a,b,,x\r\nB,b,,,x\r\n#c,c,c,c,c\r\n,d,d,d,d\r\nC,c,c,c\r\n");
  const auto run = box.run({"--statistics", "-s", "sheet.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl("Output message identifier list: ./msg_id.inc\n"
                        "Output message table: ./msg_en.inc\n"
                        "Output message table: ./msg_ja.inc\n"
                        "Output message table: ./msg_fr.inc\n"
                        "en: 3 texts, 0 empty, 100.0% translated\n"
                        "ja: 3 texts, 1 empty, 66.7% translated\n"
                        "fr: 3 texts, 2 empty, 33.3% translated\n"
                        "Succeeded.\n"));
  // This run has no -s, so it also shows that the binary output prints statistics. One line is
  // searched for rather than the whole output compared.
  const auto japanese = box.run({"--statistics", "sheet.csv"}, {"LC_ALL=ja_JP.UTF-8"});
  EXPECT_EQ(japanese.status, 0);
  std::string expected = "ja: テキスト 3 件，空 1 件，翻訳済み 66.7%\n";
  // The expected text must be converted before the search, since on Windows the output holds
  // Shift_JIS bytes.
  if (onWindows()) expected = toShiftJis(expected);
  EXPECT_NE(japanese.out.find(nl(expected)), std::string::npos) << japanese.out;
}

// `utf8` in Shift_JIS by the project's own table (ASCII as it is).
std::string shiftJisOf(const std::string& utf8) {
  // The input must be well-formed UTF-8: the lead byte alone decides how many bytes are taken, and
  // the bytes after it are not checked.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E3 81 93 this gives 3, and adding six bits from each following byte gives
    // U+3053.
    uint32_t codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) codePoint = codePoint << 6 | (utf8[i + k] & 0x3F);
    i += static_cast<size_t>(length);
    // Half-width katakana take a single byte in Shift_JIS, so they are computed here and not
    // looked up. U+FF71 is 0x10 past U+FF61 and becomes 0xB1.
    if (codePoint >= 0xFF61 && codePoint <= 0xFF9F) {
      out += static_cast<char>(0xA1 + (codePoint - 0xFF61));  // half-width katakana
      continue;
    }
    const uint16_t code = shiftJisCode(codePoint);
    // A character outside the table would put two zero bytes into the sheet, so it is reported
    // here. A fatal assertion cannot be used in a function that returns a value.
    EXPECT_NE(code, 0) << codePoint;
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

// The texts include two-byte characters, half-width katakana, a quoted comma and a line break
// inside a quoted cell, so decoding and splitting into cells are tested together.
TEST(SheetChecks, ShiftJisSheetsGiveTheFilesOfTheirUtf8Twins) {
  const std::string sheet =
      "id,en,ja\r\nHELLO,Hello,\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\r\n"
      "KANA,kana,\xEF\xBD\xB1\xEF\xBD\xB2 \xE6\xBC\xA2\xE5\xAD\x97\r\n"
      "QUOTED,\"a,b\",\"\xE8\xA1\x8C\r\n\xE5\x88\x97\"\r\n";
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "source");
    Sandbox utf8;
    utf8.write("sheet.csv", sheet);
    Sandbox shiftJis;
    shiftJis.write("sheet.csv", shiftJisOf(sheet));
    std::vector<std::string> args = {"sheet.csv"};
    if (!binary) args.insert(args.begin(), "-s");
    ASSERT_EQ(utf8.run(args).status, 0);
    // Three names for one encoding, in mixed case. Each must give the same files.
    for (const char* name : {"shift_jis", "CP932", "windows-31j"}) {
      std::vector<std::string> encoded = args;
      encoded.insert(encoded.begin(), {"--sheet-encoding", name});
      const auto run = shiftJis.run(encoded);
      EXPECT_EQ(run.status, 0) << name << run.err;
      EXPECT_EQ(run.err, "") << name;
      // The loop below walks the files of the UTF-8 run and would not notice an additional file in
      // the other sandbox; comparing the counts does.
      EXPECT_EQ(snapshot(shiftJis).size(), snapshot(utf8).size());
      for (const auto& [file, bytes] : snapshot(utf8)) {
        // The sheets themselves differ in their bytes by design, so they are left out.
        if (file != "sheet.csv") {
          EXPECT_EQ(shiftJis.read(file), bytes) << name << " " << file;
        }
      }
    }
  }
  // A sheet with a byte order mark keeps its mark's encoding whatever the option says.
  Sandbox utf8;
  utf8.write("sheet.csv", sheet);
  ASSERT_EQ(utf8.run({"-s", "sheet.csv"}).status, 0);
  Sandbox marked;
  marked.write("sheet.csv", "\xEF\xBB\xBF" + sheet);
  EXPECT_EQ(marked.run({"--sheet-encoding", "shift_jis", "-s", "sheet.csv"}).status, 0);
  // The ja table is compared because its texts are not ASCII: reading the marked sheet as
  // Shift_JIS would change them.
  EXPECT_EQ(marked.read("msg_ja.inc"), utf8.read("msg_ja.inc"));
}

TEST(SheetChecks, ShiftJisBytesOutsideTheTableAreLocated) {
  // 0x85 0x40 lies in a row the table leaves empty; 0xFD never leads.
  struct Case {
    std::string sheet;
    std::string detail;
  };
  const Case cases[] = {
      {"id,en\r\nA,\x82\xA0\x85\x40\r\n",
       "Error: sheet.csv:2:4: the bytes 0x85 0x40 are no character of the Shift_JIS table\n"},
      {"id,en\r\nA,b\r\n\"x\ny\xFD\",c\r\n",
       "Error: sheet.csv:4:2: the bytes 0xFD are no character of the Shift_JIS table\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("sheet.csv", c.sheet);
    const auto run = box.run({"-s", "--sheet-encoding", "shift_jis", "sheet.csv"});
    EXPECT_EQ(run.status, 1);
    // Two lines are expected: the general one that the file could not be read, then the one that
    // locates the bytes.
    EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: sheet.csv\n" + c.detail));
    EXPECT_EQ(box.files(), std::vector<std::string>{"sheet.csv"});
  }
  // The sandbox holds no sheet, yet the expected message concerns the encoding name alone, so the
  // name must be refused before a missing sheet is reported.
  Sandbox box;
  const auto run = box.run({"--sheet-encoding", "latin-1", "sheet.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Unknown sheet encoding: latin-1 (utf-8, shift_jis, cp932 or "
                        "windows-31j)\n"));
}

}  // namespace
}  // namespace korvane::e2e
