// Every failure says why and where: after the line of the failed step, detail lines with
// the place in the sheet (FILE:LINE:COLUMN, the cell and its language), the system's reason
// or a hint, in English and in Japanese. Also the sheets that read differently since: LF
// line ends, and a large sheet scanned in segments that still places its fault exactly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

const char kSeedEn[] = "Using hash seed value: 0xA3F6C23E\n";

// Two different identifiers whose hashes collide under the default seed (0x348B0FB2).
const char kCollidingSheet[] = "id,en\r\nA,x\r\nMSG_85049,a\r\nMSG_256986,b\r\n";

struct Case {
  const char* what;
  std::string sheet;  // written as sheet.csv unless empty
  bool directory;     // sheet.csv is a directory
  std::vector<std::string> args;
  std::string en;  // standard error in English
  std::string ja;  // and in Japanese (UTF-8; Shift_JIS on a Windows console)
  int status = 1;
  std::string font = "";  // written as font.bin unless empty
};

std::vector<Case> cases() {
  const std::string readEn = "Error: Failed to read CSV file: sheet.csv\n";
  const std::string readJa = "Error: CSVファイルの読み込みに失敗しました: sheet.csv\n";
  return {
      {"text after a closing quote",
       "id,en,ja\r\nA,\"x\"y,z\r\n",
       false,
       {"sheet.csv"},
       readEn +
           "Error: sheet.csv:2:6: text after the closing quote; a quote inside quotes is written "
           "as two quotes (cell B2, en)\n",
       readJa + "Error: sheet.csv:2:6: 閉じる引用符の後に文字があります．"
                "引用符の中の引用符は2つ重ねて書きます (セル B2，en)\n"},
      {"a quote never closed, after a record with a line break in a quoted cell",
       "id,en,ja\r\nA,\"two\r\nlines\",z\r\nB,b,\"open\r\nC,c,c\r\n",
       false,
       {"-s", "sheet.csv"},
       readEn + "Error: sheet.csv:4:5: this quote is never closed (cell C3, ja)\n",
       readJa + "Error: sheet.csv:4:5: この引用符が閉じられていません (セル C3，ja)\n"},
      {"a lone CR in the header",
       "id,en\rA,b\r\n",
       false,
       {"sheet.csv"},
       readEn + "Error: sheet.csv:1:6: a CR without an LF after it; records end with CR LF or LF "
                "(cell B1)\n",
       readJa + "Error: sheet.csv:1:6: CRの後にLFがありません．レコードはCR LFかLFで終わります "
                "(セル B1)\n"},
      {"a sheet saved as Shift_JIS",
       "id,en,ja\r\nA,a,\x82\xA0\r\n",
       false,
       {"sheet.csv"},
       readEn + "Error: sheet.csv:2:5: ill-formed UTF-8: bytes 82 (cell C2, ja)\n" +
           "Error: the sheet reads as Shift_JIS: save it as UTF-8, or pass --sheet-encoding "
           "shift_jis\n",
       readJa + "Error: sheet.csv:2:5: 不正なUTF-8です: バイト 82 (セル C2，ja)\n" +
           "Error: シートはShift_JISとして読めます．UTF-8で保存するか，--sheet-encoding "
           "shift_jis を指定してください\n"},
      {"a sheet in another code page",
       "id,en,fr\r\nA,a,\xE9t\xE9\xFF\r\n",
       false,
       {"-s", "sheet.csv"},
       readEn + "Error: sheet.csv:2:5: ill-formed UTF-8: bytes E9 (cell C2, fr)\n" +
           "Error: a sheet must be UTF-8, or UTF-16 or UTF-32 with a byte order mark\n",
       readJa + "Error: sheet.csv:2:5: 不正なUTF-8です: バイト E9 (セル C2，fr)\n" +
           "Error: シートはUTF-8か，バイトオーダーマーク付きのUTF-16またはUTF-32でなければなりませ"
           "ん\n"},
      {"a missing sheet",
       "",
       false,
       {"sheet.csv"},
       readEn + "Error: sheet.csv: no such file or directory\n",
       readJa + "Error: sheet.csv: ファイルまたはディレクトリがありません\n"},
      {"a directory for a sheet",
       "",
       true,
       {"-s", "sheet.csv"},
       readEn + "Error: sheet.csv: is a directory\n",
       readJa + "Error: sheet.csv: ディレクトリです\n"},
      {"two identifiers with one hash",
       kCollidingSheet,
       false,
       {"sheet.csv"},
       "Error: Hash value collision detected: MSG_85049 = MSG_256986 (0x348B0FB2)\n"
       "Error: sheet.csv:3:1: the identifier MSG_85049 hashes to 0x348B0FB2 (cell A3, id)\n"
       "Error: sheet.csv:4:1: the identifier MSG_256986 hashes to 0x348B0FB2 (cell A4, id)\n"
       "Error: --hash-seed 0xA3F6C23F resolves it\n",
       "Error: ハッシュ値の衝突を検出しました: MSG_85049 = MSG_256986 (0x348B0FB2)\n"
       "Error: sheet.csv:3:1: 識別子MSG_85049のハッシュ値は0x348B0FB2です (セル A3，id)\n"
       "Error: sheet.csv:4:1: 識別子MSG_256986のハッシュ値は0x348B0FB2です (セル A4，id)\n"
       "Error: --hash-seed 0xA3F6C23F で解決します\n"},
      {"an argument that is no option, taken as the sheet",
       "",
       false,
       {"-x"},
       "Error: Failed to read CSV file: -x\nError: -x: no such file or directory\n"
       "Error: -x is not an option; see --help\n",
       "Error: CSVファイルの読み込みに失敗しました: -x\n"
       "Error: -x: ファイルまたはディレクトリがありません\n"
       "Error: -xはオプションではありません．--help を参照してください\n"},
      {"a lone typo of an option, taken as the sheet",
       "",
       false,
       {"--ouput"},
       "Error: Failed to read CSV file: --ouput\nError: --ouput: no such file or directory\n"
       "Error: --ouput is not an option; see --help\nError: did you mean --output?\n",
       "Error: CSVファイルの読み込みに失敗しました: --ouput\n"
       "Error: --ouput: ファイルまたはディレクトリがありません\n"
       "Error: --ouputはオプションではありません．--help を参照してください\n"
       "Error: --output のことですか?\n"},
      {"a lone option joined to its value, taken as the sheet",
       "",
       false,
       {"-o=out"},
       "Error: Failed to read CSV file: -o=out\nError: -o=out: no such file or directory\n"
       "Error: -o=out: an option and its value are two arguments: -o out\n",
       "Error: CSVファイルの読み込みに失敗しました: -o=out\n"
       "Error: -o=out: ファイルまたはディレクトリがありません\n"
       "Error: -o=out: オプションとその値は別々の引数です: -o out\n"},
      {"two input files",
       "",
       false,
       {"sheet.csv", "-y"},
       "Error: Multiple input files are specified.\nError: input files: \"sheet.csv\" and \"-y\"\n"
       "Error: -y is not an option; see --help\n",
       "Error: 入力ファイルが複数指定されています．\nError: 入力ファイル: \"sheet.csv\" と \"-y\"\n"
       "Error: -yはオプションではありません．--help を参照してください\n"},
      {"a typo of an option: its value is counted as a second input file",
       "",
       false,
       {"--ouput", "x", "-o=out"},
       "Error: Multiple input files are specified.\nError: input files: \"--ouput\" and \"x\"\n"
       "Error: --ouput is not an option; see --help\nError: did you mean --output?\n",
       "Error: 入力ファイルが複数指定されています．\nError: 入力ファイル: \"--ouput\" と \"x\"\n"
       "Error: --ouputはオプションではありません．--help を参照してください\n"
       "Error: --output のことですか?\n"},
      {"an option joined to its value",
       "",
       false,
       {"-o=out", "sheet.csv"},
       "Error: Multiple input files are specified.\n"
       "Error: input files: \"-o=out\" and \"sheet.csv\"\n"
       "Error: -o=out: an option and its value are two arguments: -o out\n",
       "Error: 入力ファイルが複数指定されています．\n"
       "Error: 入力ファイル: \"-o=out\" と \"sheet.csv\"\n"
       "Error: -o=out: オプションとその値は別々の引数です: -o out\n"},
      {"a hash seed with text after its number",
       "id,en\r\nA,a\r\n",
       false,
       {"--hash-seed", "12zz", "-s", "sheet.csv"},
       "Warning: --hash-seed 12zz: the text after the number was ignored: zz\n",
       "Warning: --hash-seed 12zz: 数値の後の文字列は無視されました: zz\n",
       0},
      {"a character the font lacks",
       "id,en,ja\r\nHELLO,Hi,あ\r\n",
       false,
       {"-m", "font.bin", "sheet.csv"},
       "Error: Unregistered character detected.: あ (U+3042)\n"
       "Error: sheet.csv:2:10: in the text of HELLO (cell C2, ja)\n"
       "Error: characters missing from the font: あ (U+3042) x1\n"
       "Error: Failed to build message pool.\n",
       "Error: 未登録の文字を検出しました: あ (U+3042)\n"
       "Error: sheet.csv:2:10: HELLOのテキスト内 (セル C2，ja)\n"
       "Error: フォントにない文字: あ (U+3042) x1\n"
       "Error: メッセージプールの構築に失敗しました．\n",
       1,
       fontFile({'H', 'i'})},
      {"UTF-32 with a value beyond U+10FFFF",
       std::string("\xFF\xFE\0\0", 4) + std::string("a\0\0\0,\0\0\0\0\0\x11\0", 12),
       false,
       {"sheet.csv"},
       readEn + "Error: sheet.csv:1:3: ill-formed UTF-32LE: bytes 00 00 11 00 (cell B1)\n",
       readJa + "Error: sheet.csv:1:3: 不正なUTF-32LEです: バイト 00 00 11 00 (セル B1)\n"},
  };
}

// Japanese runs: Wine's Japanese console is always Shift_JIS.
std::string shownJapanese(const std::string& utf8) { return onWindows() ? toShiftJis(utf8) : utf8; }

TEST(FailureReasons, EachBadInputNamesItsReasonAndPlaceInBothLanguages) {
  for (const Case& c : cases()) {
    for (const bool japanese : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (japanese ? ", Japanese" : ", English"));
      Sandbox box;
      if (c.directory) box.mkdir("sheet.csv");
      if (!c.sheet.empty()) box.write("sheet.csv", c.sheet);
      if (!c.font.empty()) box.write("font.bin", c.font);
      std::vector<std::string> env;
      if (japanese) env.push_back("LC_ALL=ja_JP.UTF-8");
      const auto run = box.run(c.args, env);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, nl(japanese ? shownJapanese(c.ja) : c.en));
      // Nothing is written by a run that fails on its input.
      if (c.status != 0) {
        EXPECT_EQ(box.files().size(),
                  (c.directory || c.sheet.empty() ? 0u : 1u) + (c.font.empty() ? 0u : 1u));
      }
    }
  }
}

TEST(FailureReasons, TheSuggestedSeedResolvesTheCollision) {
  Sandbox box;
  box.write("sheet.csv", kCollidingSheet);
  const auto failed = box.run({"sheet.csv"});
  ASSERT_EQ(failed.status, 1);
  const std::string marker = "Error: --hash-seed ";
  const size_t at = failed.err.find(marker);
  ASSERT_NE(at, std::string::npos) << failed.err;
  const std::string seed = failed.err.substr(at + marker.size(), 10);
  const auto run = box.run({"--hash-seed", seed, "sheet.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, run.out.find(nl("\n"))), "Using hash seed value: " + seed);
}

// A sheet large enough to be scanned in segments side by side, with one stray character
// after a closing quote near its end: the place is that of the one scan it stands for.
TEST(FailureReasons, AFaultNearTheEndOfALargeSheetIsPlacedExactly) {
  std::string sheet = "id,en,ja\r\n";
  // Row 2's text spans two lines, so every later row is one line further on.
  sheet += "FIRST,\"a\r\nb\",c\r\n";
  int32_t row = 1;  // the record index; rows are numbered from 1 on the sheet
  const int32_t faultyRow = 150002;
  while (sheet.size() < (9u << 20) || row < faultyRow + 10) {
    ++row;
    const std::string n = std::to_string(row);
    if (row == faultyRow) {
      sheet += "ID" + n + ",text " + n + ",\"日本語\"x\r\n";
    } else {
      sheet += "ID" + n + ",text " + n + " that fills the sheet up,日本語のテキスト" + n + "\r\n";
    }
  }
  for (const bool source : {false, true}) {
    SCOPED_TRACE(source ? "source" : "binary");
    Sandbox box;
    box.write("big.csv", sheet);
    std::vector<std::string> args = {"big.csv"};
    if (source) args.insert(args.begin(), "-s");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1);
    const std::string n = std::to_string(faultyRow);
    // The column counts characters: "ID<n>,text <n>," then the three quoted ones.
    const size_t column = ("ID" + n + ",text " + n + ",").size() + 6;
    // Record r is on line r + 2 (the second record takes two lines) and in row r + 1.
    EXPECT_EQ(run.err,
              nl("Error: Failed to read CSV file: big.csv\nError: big.csv:" +
                 std::to_string(faultyRow + 2) + ":" + std::to_string(column) +
                 ": text after the closing quote; a quote inside quotes is written as two quotes "
                 "(cell C" +
                 std::to_string(faultyRow + 1) + ", ja)\n"));
  }
}

// A command whose closing "$" is missing is copied as text, as before, but not unseen.
TEST(FailureReasons, ACommandNeverClosedWarnsAtItsLine) {
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    Sandbox box;
    box.write("sheet.csv", "id,en\r\nA,a\r\n");
    box.write("app.h", "// costs $5\n$ID_LIST\n$LANGUAGE_LIST:x\n");
    std::vector<std::string> env;
    if (japanese) env.push_back("LC_ALL=ja_JP.UTF-8");
    const auto run = box.run({"-s", "--replace", "app.h", "sheet.csv"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string expected =
        japanese ? "Warning: app.h: 2: コマンドID_LISTを閉じる\"$\"がありません．行はそのままコピーされます\n"
                   "Warning: app.h: 3: コマンドLANGUAGE_LISTを閉じる\"$\"がありません．"
                   "行はそのままコピーされます\n"
                 : "Warning: app.h: 2: the command ID_LIST has no closing \"$\"; the line is "
                   "copied as it stands\n"
                   "Warning: app.h: 3: the command LANGUAGE_LIST has no closing \"$\"; the line "
                   "is copied as it stands\n";
    EXPECT_EQ(run.err, nl(japanese ? shownJapanese(expected) : expected));
    EXPECT_EQ(box.read("app.h"), "// costs $5\n$ID_LIST\n$LANGUAGE_LIST:x\n");
  }
}

// Console write errors are ignored, a closed pipe's included: a reader that has seen enough
// (`| head -1`) never ends the run, which completes and writes every file.
TEST(FailureReasons, AClosedStandardOutputNeverEndsTheRun) {
  if (onWindows()) GTEST_SKIP() << "a closed pipe raises no signal on Windows";
  Sandbox box;
  box.write("sheet.csv", "id,en\r\nA,a\r\n");
  const char* exe = std::getenv("KORVANE_EXE");
  const std::string program = exe != nullptr && *exe != '\0' ? exe : KORVANE_DEFAULT_EXE;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // closed before the run starts, so its first line already meets it
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);  // whatever the test runner does with it
    dup2(fds[1], 1);
    if (chdir(box.dir().c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "sheet.csv", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_EQ(box.files(),
            (std::vector<std::string>{"msg.bin", "msg_id_hash.inc", "msg_lang_hash.inc", "sheet.csv"}));
}

// Records ended by LF, as editors and scripts write them, give the files their CR LF twin
// gives; a line break inside a quoted text stays in the text in both.
TEST(FailureReasons, AnLfSheetGivesTheFilesOfItsCrLfTwin) {
  const std::string lf =
      "id,en,ja\nHELLO,Hello,\"二行の\nテキスト\"\nBYE,\"Bye, \"\"all\"\"\",さようなら\n";
  std::string crLf;
  bool quoted = false;
  for (char ch : lf) {
    if (ch == '"') quoted = !quoted;
    if (ch == '\n' && !quoted) crLf += '\r';
    crLf += ch;
  }
  for (const bool source : {false, true}) {
    SCOPED_TRACE(source ? "source" : "binary");
    std::vector<std::string> files[2];
    std::vector<std::string> bytes[2];
    for (int k = 0; k < 2; ++k) {
      Sandbox box;
      box.write("sheet.csv", k == 0 ? lf : crLf);
      std::vector<std::string> args = {"-o", "out", "sheet.csv"};
      if (source) args.insert(args.begin(), "-s");
      box.mkdir("out");
      const auto run = box.run(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      files[k] = box.files("out");
      for (const std::string& name : files[k]) bytes[k].push_back(box.read("out/" + name));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_EQ(files[0].size(), 3u);
  }
}

}  // namespace
}  // namespace korvane::e2e
