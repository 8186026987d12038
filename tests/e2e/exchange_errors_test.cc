// What an exchange run refuses, and what it takes with a word: each case a sheet, the files
// to import, the command line, and the lines and files it must leave. A refused import
// leaves the sheet as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_files.h"
#include "harness.h"

namespace korvane::e2e {
namespace {

// Runs the program on small sheets and PO files inside fresh sandboxes, then compares exit status,
// messages and the bytes left on disk. The import tests build their PO input from poFile and
// entry, whose fixed line layout is what the line numbers in the expected messages count on. The
// first test and the option test loop over tables with a new sandbox per row, while the others
// walk through one situation in steps. The later tests cover runs that succeed: output to another
// sheet, spreadsheet input, listing without writing, and merging several files. This sheet is the
// common starting point, and a refused import must give it back byte for byte.
const char kSheet[] =
    "id,en,de_DE,#maxlen\r\n"
    "HELLO,\"Hello, {0}!\",\"Hallo, {0}!\",\r\n"
    "SHORT,OK,OK,5\r\n";

// A PO file for German with the entries given.
std::string poFile(const std::string& language, const std::string& entries) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Language: " +
         language + "\\n\"\n\n" + entries;
}

std::string entry(const std::string& id, const std::string& source, const std::string& target) {
  return "msgctxt \"" + id + "\"\nmsgid \"" + source + "\"\nmsgstr \"" + target + "\"\n\n";
}

struct Case {
  const char* name;
  std::string file;  // t.po
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string sheet;  // the sheet after the run
};

TEST(ExchangeErrors, ImportsThatAreRefusedOrWarned) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  const std::string hello = entry("HELLO", "Hello, {0}!", "Servus, {0}!");
  // HELLO keeps its quotes because the new text still has a comma, and the SHORT row is the same
  // as in kSheet. An import that rewrote untouched rows would fail the comparison.
  const std::string changed =
      "id,en,de_DE,#maxlen\r\nHELLO,\"Hello, {0}!\",\"Servus, {0}!\",\r\nSHORT,OK,OK,5\r\n";
  // Status, message and sheet vary together: a refusal has status 1 and kSheet, an accepted import
  // status 0 and the changed sheet. "Zu lang" has 7 characters against the limit of 5 in SHORT's
  // #maxlen cell. With --import-partial that same unit only warns and HELLO is still taken. Unit
  // faults point at the msgctxt line, 6, but the ill-formed bytes are reported at the msgstr line,
  // 8.
  const Case cases[] = {
      {"language by folding", poFile("DE-de", hello), {}, 0, "", changed},
      {"unknown language",
       poFile("fr", hello),
       {},
       1,
       "Error: t.po: the file's language fr is no language column of the sheet (en, de_DE)\n",
       kSheet},
      {"placeholder lost",
       poFile("de_DE", entry("HELLO", "Hello, {0}!", "Servus!")),
       {},
       1,
       "Error: t.po:6: unit HELLO: the target's placeholders (none) are not the source's ({0})\n",
       kSheet},
      {"placeholder changed",
       poFile("de_DE", entry("HELLO", "Hello, {0}!", "Servus, {1}!")),
       {},
       1,
       "Error: t.po:6: unit HELLO: the target's placeholders ({1}) are not the source's ({0})\n",
       kSheet},
      {"over the limit",
       poFile("de_DE", entry("SHORT", "OK", "Zu lang")),
       {},
       1,
       "Error: t.po:6: unit SHORT: 7 characters, the limit is 5\n",
       kSheet},
      {"partial takes the good units",
       poFile("de_DE", entry("SHORT", "OK", "Zu lang") + hello),
       {"--import-partial"},
       0,
       "Warning: t.po:6: unit SHORT: 7 characters, the limit is 5\n"
       "Warning: t.po: 1 units not taken (--import-partial)\n",
       changed},
      {"older source",
       poFile("de_DE", entry("HELLO", "Hi, {0}!", "Servus, {0}!")),
       {},
       0,
       "Warning: t.po:6: unit HELLO: translated from an older text; the sheet's text is now "
       "\"Hello, {0}!\"\n",
       changed},
      {"older source, strict",
       poFile("de_DE", entry("HELLO", "Hi, {0}!", "Servus, {0}!")),
       {"--strict"},
       1,
       "Error: t.po:6: unit HELLO: translated from an older text; the sheet's text is now "
       "\"Hello, {0}!\"\n",
       kSheet},
      {"not UTF-8",
       poFile("de_DE", entry("HELLO", "Hello, {0}!", "Gr\xFC\xDF {0}")),
       {},
       1,
       "Error: t.po:8: the file is not UTF-8 (the first ill-formed bytes are on this line)\n",
       kSheet},
      {"no language",
       "msgctxt \"HELLO\"\nmsgid \"x\"\nmsgstr \"y\"\n",
       {},
       1,
       "Error: t.po: the file names no target language (target-language, trgLang or the PO "
       "header's Language)\n",
       kSheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sandbox for each case, since a successful import overwrites ui.csv and would change
    // what the next case starts from.
    Sandbox box;
    box.write("ui.csv", kSheet);
    box.write("t.po", c.file);
    std::vector<std::string> args = {"ui.csv", "--import", "t.po"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = box.run(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, nl(c.err));
    // Compared without nl(), unlike the messages, because the sheet's own CR LF line ends must
    // survive on any platform.
    EXPECT_EQ(box.read("ui.csv"), c.sheet);
  }
}

// The PO file is valid UTF-8, so the emoji gets through reading and fails only when the text has
// to fit the sheet's encoding. The two hiragana already in the sheet do exist in Shift_JIS.
TEST(ExchangeErrors, AShiftJisSheetTakesOnlyWhatItsEncodingHolds) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  const std::string sheet = toShiftJis("id,en,ja\r\nHELLO,Hello,\xE3\x81\x93\xE3\x82\x93\r\n");
  box.write("ui.csv", sheet);
  box.write("t.po", poFile("ja", entry("HELLO", "Hello", "\xF0\x9F\x98\x80")));
  const auto run = box.run({"ui.csv", "--sheet-encoding", "shift_jis", "--import", "t.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      nl("Error: t.po:6: unit HELLO: the sheet's encoding Shift_JIS cannot hold the character "
         "U+1F600\n"));
  // The expected value is the encoded string, so this also shows that the refused run did not
  // convert the sheet to UTF-8.
  EXPECT_EQ(box.read("ui.csv"), sheet);
}

// The reported place, 2:6, is where the cell C2 starts, after "A,ok,". The control character
// itself stands three columns further on.
TEST(ExchangeErrors, ACharacterXmlCannotHoldIsALocatedError) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.mkdir("x");
  box.write("ui.csv", "id,en,de\r\nA,ok,bad\x01\r\n");
  const auto run = box.run({"ui.csv", "--export-xliff", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            nl("Error: ui.csv:2:6: the character U+0001 cannot be written in XLIFF (XML 1.0 cannot "
               "hold it) (cell C2, de)\n"));
  EXPECT_TRUE(box.files("x").empty());
  // PO holds it as an escape.
  box.mkdir("p");
  EXPECT_EQ(box.run({"ui.csv", "--export-po", "p"}).status, 0);
  // The doubled backslash makes this look for the four characters \001, an octal escape, and not
  // for the raw control byte.
  EXPECT_NE(box.read("p/msg_de.po").find("msgstr \"bad\\001\""), std::string::npos);
}

// Rows count from the header, so the two A records are rows 2 and 4, and the error is placed at
// the second of them.
TEST(ExchangeErrors, AnIdentifierOfTwoRowsNamesNoOneUnit) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.mkdir("p");
  box.write("ui.csv", "id,en,de\r\nA,a,b\r\nB,b,c\r\nA,x,y\r\n");
  // The first list is spelled out as a vector because the loop cannot deduce a type from bare
  // brace lists alone. No t.po is ever written: the import must report the duplicate in the sheet,
  // not the absent file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--export-po", "p"}, {"--import", "t.po"}}) {
    std::vector<std::string> run = {"ui.csv"};
    run.insert(run.end(), args.begin(), args.end());
    const auto result = box.run(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              nl("Error: ui.csv:4:1: duplicate identifier A (rows 2 and 4) (cell A4)\n"));
  }
  EXPECT_TRUE(box.files("p").empty());
}

TEST(ExchangeErrors, OptionsThatDoNotGoTogether) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  struct Option {
    std::vector<std::string> args;
    std::string err;
  };
  // The files and directories named here are not created, so the expected messages also show that
  // the options are judged before any of those paths matter.
  const Option cases[] = {
      {{"--import", "t.po", "--export-po", "p"},
       "Error: --import cannot be combined with --export-xliff or --export-po: a run either "
       "exports or imports\n"},
      {{"--export-xliff", "x", "--xliff-version", "2.1"},
       "Error: Unknown XLIFF version: 2.1 (1.2 or 2.0)\n"},
      {{"--import-output", "o.csv"}, "Error: --import-output needs --import\n"},
      {{"--import-partial"}, "Error: --import-partial needs --import\n"},
  };
  for (const Option& c : cases) {
    Sandbox box;
    box.write("ui.csv", kSheet);
    std::vector<std::string> args = {"ui.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, nl(c.err));
    // The listing must hold the sheet alone, so a refused run has left no o.csv or other file
    // beside it.
    EXPECT_EQ(box.files(), std::vector<std::string>{"ui.csv"});
  }
}

TEST(Exchange, ImportOutputLeavesTheSheetAndTheDepfileNamesEveryFile) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.write("ui.csv", kSheet);
  box.write("t.po", poFile("de_DE", entry("HELLO", "Hello, {0}!", "Servus, {0}!")));
  const auto run =
      box.run({"ui.csv", "--import", "t.po", "--import-output", "out.csv", "--depfile", "d.d"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.read("ui.csv"), kSheet);
  // SHORT is not in the PO file and is carried over as it stands, so the output is a whole sheet
  // and not just the imported rows.
  EXPECT_EQ(box.read("out.csv"),
            "id,en,de_DE,#maxlen\r\nHELLO,\"Hello, {0}!\",\"Servus, {0}!\",\r\nSHORT,OK,OK,5\r\n");
  const std::string depfile = box.read("d.d");
  // Only the presence of the names is checked, the written sheet and the imported file, which
  // leaves the depfile's layout free to change.
  EXPECT_NE(depfile.find("out.csv"), std::string::npos) << depfile;
  EXPECT_NE(depfile.find("t.po"), std::string::npos) << depfile;
}

TEST(Exchange, ASpreadsheetIsWrittenAsANewCsvSheet) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.write("m.xlsx", fileBytes(std::string(KORVANE_SOURCE_DIR "/tests/fixtures/messages.xlsx")));
  box.write("t.po", poFile("fr", entry("HELLO", "Hello, {0}!", "Salut, {0} !")));
  // Without --import-output the target would be the spreadsheet itself, so this run has to stop
  // and name the option that the next run passes.
  const auto over = box.run({"m.xlsx", "--import", "t.po"});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err,
            nl("Error: m.xlsx is a spreadsheet, which is not written over: name a CSV sheet to "
               "write with --import-output FILE\n"));
  const auto run = box.run({"m.xlsx", "--import", "t.po", "--import-output", "m.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string csv = box.read("m.csv");
  // Cuts out the header and the first record. The inner find gives 11, the end of "id,en,ja,fr",
  // so the outer search starts at 13 and stops at the record's own CR LF, which the last + 2
  // keeps. Later rows of the fixture are not compared.
  EXPECT_EQ(
      csv.substr(0, csv.find("\r\n", csv.find("\r\n") + 2) + 2),
      "id,en,ja,fr\r\nHELLO,\"Hello, {0}!\",\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81"
      "\xA1\xE3\x81\xAF\xE3\x80\x81{0}\xE3\x81\x95\xE3\x82\x93\xEF\xBC\x81,\"Salut, {0} !\"\r\n");
}

}  // namespace
}  // namespace korvane::e2e

namespace korvane::e2e {
namespace {

TEST(Exchange, ListsAndChecksWriteNothing) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.write("ui.csv", kSheet);
  const auto exported =
      box.run({"ui.csv", "--export-xliff", "x", "--export-po", "p", "--list-outputs"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The file name has the language in lower case, de_de for the column de_DE. English gets no
  // file, being the source.
  EXPECT_EQ(exported.out, "x" + sep() + "msg_de_de.xlf\np" + sep() + "msg_de_de.po\n");
  // The generated language is no language of the translators.
  const auto pseudo =
      box.run({"ui.csv", "--export-po", "p", "--pseudo-language", "en_XA", "--list-outputs"});
  EXPECT_EQ(pseudo.out, "p" + sep() + "msg_de_de.po\n") << pseudo.err;
  // There is no t.po in this sandbox, yet the sheet is still listed as the output, so listing does
  // not depend on the import file being there.
  const auto imported = box.run({"ui.csv", "--import", "t.po", "--list-outputs"});
  EXPECT_EQ(imported.out, "ui.csv\n");
  const auto checked = box.run({"ui.csv", "--export-po", "p", "--check"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  // One look at the end covers all four runs above, as they share the sandbox.
  EXPECT_EQ(box.files(), std::vector<std::string>{"ui.csv"});
}

}  // namespace
}  // namespace korvane::e2e

namespace korvane::e2e {
namespace {

// The counts cover only the units a file brings: B's "Nein" is not in de.po, so it is not counted
// as kept. Filling an empty cell counts as added, which gives 1 for German and 2 for French. Both
// files go into the same sheet, and the summary follows the order of the --import options.
TEST(Exchange, SeveralFilesMergeIntoOneSheet) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  Sandbox box;
  box.write("ui.csv", "id,en,de,fr\r\nA,Yes,,\r\nB,No,Nein,\r\n");
  box.write("de.po", poFile("de", entry("A", "Yes", "Ja")));
  box.write("fr.po", poFile("fr", entry("A", "Yes", "Oui") + entry("B", "No", "Non")));
  const auto run = box.run({"ui.csv", "--import", "de.po", "--import", "fr.po"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, nl("de.po: 0 texts changed, 0 kept, 1 added\n"
                        "fr.po: 0 texts changed, 0 kept, 2 added\n"
                        "Output sheet: ui.csv\nSucceeded.\n"));
  EXPECT_EQ(box.read("ui.csv"), "id,en,de,fr\r\nA,Yes,Ja,Oui\r\nB,No,Nein,Non\r\n");
}

}  // namespace
}  // namespace korvane::e2e
