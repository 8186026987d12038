// The source output of a whole run: console lines in order, exit status and every file
// byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

using FileMap = std::map<std::string, std::string>;

// Console lines are built with plain LF. A test joins them in the order the run must print them
// and passes the whole text through nl() once, so calling nl() here as well would convert the line
// ends twice.
std::string identifierListLine(const std::string& path) {
  return "Output message identifier list: " + path + "\n";
}
std::string tableLine(const std::string& path) { return "Output message table: " + path + "\n"; }

// Every regular file of the sandbox's top directory but the sheet, with its bytes.
FileMap outputs(const Sandbox& box) {
  // Comparing this whole map with the expected one also catches stray files, since an unexpected
  // name is an extra key. Directories are not listed, which lets tests block an output with a
  // directory of its name and still expect an empty map.
  FileMap found;
  for (const std::string& name : box.files()) {
    // The sheet is skipped by this one name, so a test that names its sheet differently has to
    // check box.files() and box.read() itself.
    if (name != "messages.csv") found[name] = box.read(name);
  }
  return found;
}

// Expected file contents are written with LF; on Windows text mode makes them CR LF.
FileMap textFiles(const FileMap& files) {
  FileMap converted;
  // File names stay as they are; only the contents get the platform's line ends.
  for (const auto& [name, text] : files) converted[name] = nl(text);
  return converted;
}

// Each row covers a rule. HELLO's Japanese text is one character of three UTF-8 bytes, each
// written as its own escape. BYE has no ja text and takes the English one, 42 79 65, without a
// warning. The row with an empty identifier is left out of all three files. EMPTY has no text to
// fall back to, so both tables hold an empty string.
TEST(SourceOutput, TypicalRunWritesTheIdentifierListAndOneTablePerLanguage) {
  Sandbox box;
  box.write("messages.csv",
            "id,en,ja\r\n"
            "HELLO,Hi,\xE3\x81\x93\r\n"
            "BYE,Bye,\r\n"
            ",x,y\r\n"
            "EMPTY,,\r\n");
  const auto run = box.run({"-s", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc") + tableLine("./msg_en.inc") +
                        tableLine("./msg_ja.inc") + "Succeeded.\n"));
  EXPECT_EQ(run.err, nl("Warning: messages.csv:5:7: empty text in the first language, which every "
                        "other language falls back to (cell B5, en)\n"));
  EXPECT_EQ(outputs(box), textFiles({
                              {"msg_id.inc", "HELLO,\nBYE,\nEMPTY,\n"},
                              {"msg_en.inc",
                               "/* HELLO */ \"\\x48\\x69\",\n"
                               "/* BYE */ \"\\x42\\x79\\x65\",\n"
                               "/* EMPTY */ \"\",\n"},
                              {"msg_ja.inc",
                               "/* HELLO */ \"\\xE3\\x81\\x93\",\n"
                               "/* BYE */ \"\\x42\\x79\\x65\",\n"
                               "/* EMPTY */ \"\",\n"},
                          }));
}

TEST(SourceOutput, SheetShapes) {
  // In the case of short and long records, A has no text cells and becomes "" in both tables, B's
  // fourth cell lies beyond the three header columns and is dropped, and C lacks ja and takes "c"
  // from en. In the last case the N of the language name becomes n in the file name while the
  // accented capital stays.
  const struct {
    const char* name;
    std::string sheet;
    std::string out;  // before "Succeeded."
    FileMap files;
    // A case that leaves this out expects nothing on the error stream.
    std::string err = "";
  } cases[] = {
      // A sheet without languages is most likely not what was meant: it converts, with a
      // warning.
      {"one column gives no table",
       "id\r\nA\r\nB\r\n",
       identifierListLine("./msg_id.inc"),
       {{"msg_id.inc", "A,\nB,\n"}},
       "Warning: messages.csv:1:1: the header row names no language column\n"},
      {"empty sheet gives an empty list",
       "",
       identifierListLine("./msg_id.inc"),
       {{"msg_id.inc", ""}},
       "Warning: messages.csv:1:1: the header row names no language column\n"},
      // (A header separated by semicolons fails the read unless commas are chosen:
      // separator_test.cc.)
      {"a column without a name gets no file and no message",
       "id,,ja\r\nA,a,\r\n",
       identifierListLine("./msg_id.inc") + tableLine("./msg_ja.inc"),
       {{"msg_id.inc", "A,\n"}, {"msg_ja.inc", "/* A */ \"\\x61\",\n"}},
       // The nameless column is no language: ja is the first one, the fallback of the rest.
       "Warning: messages.csv:2:5: empty text in the first language, which every other "
       "language falls back to (cell C2, ja)\n"},
      {"short and long records stay aligned",
       "id,en,ja\r\nA\r\nB,b,bb,extra\r\nC,c\r\n",
       identifierListLine("./msg_id.inc") + tableLine("./msg_en.inc") + tableLine("./msg_ja.inc"),
       {{"msg_id.inc", "A,\nB,\nC,\n"},
        {"msg_en.inc", "/* A */ \"\",\n/* B */ \"\\x62\",\n/* C */ \"\\x63\",\n"},
        {"msg_ja.inc", "/* A */ \"\",\n/* B */ \"\\x62\\x62\",\n/* C */ \"\\x63\",\n"}},
       // The short record's missing cell is placed at its first cell.
       "Warning: messages.csv:2:1: empty text in the first language, which every other "
       "language falls back to (cell B2, en)\n"},
      {"only ASCII capitals are folded",
       "id,\xC3\x89N\r\nA,a\r\n",
       identifierListLine("./msg_id.inc") + tableLine("./msg_\xC3\x89n.inc"),
       {{"msg_id.inc", "A,\n"}, {"msg_\xC3\x89n.inc", "/* A */ \"\\x61\",\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A sandbox per case keeps the tables of one sheet from turning up among the outputs of the
    // next.
    Sandbox box;
    box.write("messages.csv", c.sheet);
    const auto run = box.run({"-s", "messages.csv"});
    // Warnings alone do not change the exit status: every shape here must convert.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, nl(c.out + "Succeeded.\n"));
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_EQ(outputs(box), textFiles(c.files));
  }
}

// The prefix "app" takes the place of the default "msg", and the directory is joined with the
// platform's separator, while the default paths in the other tests begin with "./" everywhere.
TEST(SourceOutput, BaseNameJoinsOutputDirectoryAndPrefix) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nA,a\r\n");
  box.mkdir("out");
  const auto run = box.run({"-s", "-o", "out", "-p", "app", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(identifierListLine("out" + sep() + "app_id.inc") +
                        tableLine("out" + sep() + "app_en.inc") + "Succeeded.\n"));
  // The names are compared as a list, so their order counts: app_en.inc sorts before app_id.inc.
  EXPECT_EQ(box.files("out"), (std::vector<std::string>{"app_en.inc", "app_id.inc"}));
}

TEST(SourceOutput, UnreadableSheetWritesNothing) {
  Sandbox box;
  const auto run = box.run({"-s", "missing.csv"});
  EXPECT_EQ(run.status, 1);
  // The sheet is read before any output is announced, so a failed read leaves standard output
  // empty.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: missing.csv\n"
                        "Error: missing.csv: no such file or directory\n"));
  EXPECT_TRUE(box.files().empty());
}

TEST(SourceOutput, LanguageNamesThatCannotBeFileNamesFailTheRun) {
  // Separators would place the table outside the output directory; on Windows the
  // characters no file name may hold are refused too, elsewhere they are ordinary.
  const struct {
    // The odd name is put in the first language column with ja after it, so each case also shows
    // what becomes of a good column that follows a refused one.
    std::string language;
    bool refused;
    std::string fileName;  // when accepted
  } cases[] = {
      {"en/us", true, ""},
      {"en\\us", true, ""},
      {"en:us", onWindows(), "msg_en:us.inc"},
      {"why?", onWindows(), "msg_why?.inc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Sandbox box;
    box.write("messages.csv", "id," + c.language + ",ja\r\nA,a,b\r\n");
    const auto run = box.run({"-s", "messages.csv"});
    FileMap files = {{"msg_id.inc", "A,\n"}, {"msg_ja.inc", "/* A */ \"\\x62\",\n"}};
    if (c.refused) {
      EXPECT_EQ(run.status, 1);
      // The refused column gets no table line, but ja after it is still announced. "Succeeded." is
      // missing because the run fails.
      EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc") + tableLine("./msg_ja.inc")));
      EXPECT_EQ(run.err,
                nl("Error: The language name cannot be used in a file name: " + c.language + "\n"));
      EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"}));
      // Taken as a path, "en/us" would need a directory msg_en. box.files() does not list
      // directories, so this is checked on its own.
      EXPECT_FALSE(box.exists("msg_en"));
      files.clear();  // a failed run writes nothing
    } else {
      files[c.fileName] = "/* A */ \"\\x61\",\n";
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc") + tableLine("./" + c.fileName) +
                            tableLine("./msg_ja.inc") + "Succeeded.\n"));
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(outputs(box), textFiles(files));
  }
}

TEST(SourceOutput, TableThatCannotBeCreatedFailsTheRunAndWritesNoTable) {
  Sandbox box;
  box.write("messages.csv", "id,en,ja\r\nA,a,b\r\n");
  // A directory that already has the table's name makes creating the file fail.
  box.mkdir("msg_en.inc");
  const auto run = box.run({"-s", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  // The failure of en does not hide the line of ja, yet neither ja's table nor the identifier list
  // may remain afterwards.
  EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc") + tableLine("./msg_en.inc") +
                        tableLine("./msg_ja.inc")));
  EXPECT_EQ(run.err, nl("Error: Failed to output message table: ./msg_en.inc\n"
                        "Error: ./msg_en.inc: is a directory\n"));
  EXPECT_TRUE(outputs(box).empty());
}

// Tables are written side by side; the console still reads in column order, failures in
// their place, and of two columns with one file the later one's table is left.
TEST(SourceOutput, ManyTablesReportInColumnOrderWhateverFails) {
  Sandbox box;
  // Two kinds of failure sit among good columns: l/4 is refused for its name and so has no table
  // line, while l5 has a usable name, is announced, and then fails on the directory made below.
  box.write("messages.csv", "id,l1,l2,l3,l/4,l5,l6,l7\r\nA,1,2,3,4,5,6,7\r\n");
  box.mkdir("msg_l5.inc");
  const auto run = box.run({"-s", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            nl(identifierListLine("./msg_id.inc") + tableLine("./msg_l1.inc") +
               tableLine("./msg_l2.inc") + tableLine("./msg_l3.inc") + tableLine("./msg_l5.inc") +
               tableLine("./msg_l6.inc") + tableLine("./msg_l7.inc")));
  EXPECT_EQ(run.err, nl("Error: The language name cannot be used in a file name: l/4\n"
                        "Error: Failed to output message table: ./msg_l5.inc\n"
                        "Error: ./msg_l5.inc: is a directory\n"));
  EXPECT_TRUE(outputs(box).empty());
  // Mended, the run writes every table.
  box.write("messages.csv", "id,l1,l2,l3,l4,l5,l6,l7\r\nA,1,2,3,4,5,6,7\r\n");
  // The directory must go before the second run, or l5 would fail again. This call removes a
  // directory only if it is empty, so it also relies on the failed run having put nothing inside.
  std::filesystem::remove(box.dir() / "msg_l5.inc");
  ASSERT_EQ(box.run({"-s", "messages.csv"}).status, 0);
  // The map sorts its keys, so the order of the entries here does not matter.
  EXPECT_EQ(outputs(box), textFiles({{"msg_id.inc", "A,\n"},
                                     {"msg_l1.inc", "/* A */ \"\\x31\",\n"},
                                     {"msg_l3.inc", "/* A */ \"\\x33\",\n"},
                                     {"msg_l2.inc", "/* A */ \"\\x32\",\n"},
                                     {"msg_l4.inc", "/* A */ \"\\x34\",\n"},
                                     {"msg_l5.inc", "/* A */ \"\\x35\",\n"},
                                     {"msg_l6.inc", "/* A */ \"\\x36\",\n"},
                                     {"msg_l7.inc", "/* A */ \"\\x37\",\n"}}));
}

TEST(SourceOutput, LongerOldOutputsAreCutToTheNewContent) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nA,a\r\n");
  // Far longer than either new output: if a file were overwritten from the start without being
  // cut, the rest of the j's would follow the new text.
  const std::string junk(300000, 'j');
  for (const char* name : {"msg_id.inc", "msg_en.inc"}) box.write(name, junk);
  const auto run = box.run({"-s", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(outputs(box),
            textFiles({{"msg_id.inc", "A,\n"}, {"msg_en.inc", "/* A */ \"\\x61\",\n"}}));
}

// A sheet named like one of its tables would be replaced by it: the run fails with that
// table's message and a line naming the sheet, and writes nothing.
TEST(SourceOutput, SheetThatIsItsOwnTableIsLeftAlone) {
  Sandbox box;
  const std::string sheet = "id,en,ja\r\nA,a,b\r\n";
  box.write("msg_en.inc", sheet);
  // The sheet is given as msg_en.inc while the table's path is ./msg_en.inc, so the two must be
  // recognised as one file although their spellings differ.
  const auto run = box.run({"-s", "msg_en.inc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc") + tableLine("./msg_en.inc") +
                        tableLine("./msg_ja.inc")));
  EXPECT_EQ(run.err, nl("Error: Failed to output message table: ./msg_en.inc\n"
                        "Error: It is the sheet of this run: msg_en.inc\n"));
  EXPECT_EQ(box.read("msg_en.inc"), sheet);
  EXPECT_EQ(box.files(), (std::vector<std::string>{"msg_en.inc"}));
}

// Unlike a failing table, a failing identifier list ends the run at once: the en table is not even
// announced.
TEST(SourceOutput, IdentifierListThatCannotBeCreatedStopsTheRun) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nA,a\r\n");
  box.mkdir("msg_id.inc");
  const auto run = box.run({"-s", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(identifierListLine("./msg_id.inc")));
  EXPECT_EQ(run.err, nl("Error: Failed to create message identifier list: ./msg_id.inc\n"
                        "Error: ./msg_id.inc: is a directory\n"));
  EXPECT_TRUE(outputs(box).empty());
}

// With LF the list takes 200 lines of 10 bytes, 2000 in all: over the limit of 1000 but under
// 4000. A table line is 16 bytes before the text, 400 escapes of 4 bytes and 3 bytes after it,
// 1619 in all, so the table passes 4000 in its third line. Each limit thus hits just the output
// its case names.
TEST(SourceOutput, WritesCutShortByTheFileSizeLimitFailTheRun) {
  // 200 identifiers of 8 bytes make a list of 2 KB; each table line is far longer.
  std::string sheet = "id,en\r\n";
  std::string longText(400, 'x');
  // Counting from 100000 keeps every number at six digits, so all identifiers have the same length
  // and the sizes above hold.
  for (int i = 0; i < 200; ++i)
    sheet += "ID" + std::to_string(100000 + i) + "," + longText + "\r\n";
  const struct {
    const char* name;
    long long limit;
    std::string out;
    std::string err;
  } cases[] = {
      {"identifier list", 1000, identifierListLine("./msg_id.inc"),
       "Error: Failed to create message identifier list: ./msg_id.inc\n"
       "Error: ./msg_id.inc: " +
           fileSizeLimitReason() + "\n"},
      {"message table", 4000, identifierListLine("./msg_id.inc") + tableLine("./msg_en.inc"),
       "Error: Failed to output message table: ./msg_en.inc\n"
       "Error: ./msg_en.inc: " +
           fileSizeLimitReason() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("messages.csv", sheet);
    // The limit is handed to the run alone. The sheet, about 82 KB and itself far over both
    // limits, is already written by then.
    const auto run = box.run({"-s", "messages.csv"}, {}, c.limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, nl(c.out));
    EXPECT_EQ(run.err, nl(c.err));
  }
}

}  // namespace
}  // namespace korvane::e2e
