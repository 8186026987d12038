// Round trips through translators' files: the sheet exported as XLIFF 1.2, XLIFF 2.0 and
// PO, the files edited as a tool would edit them, and merged back, for sheets in every
// encoding and form of line end and separator. The untouched files give back the sheet byte
// for byte; the edited ones change exactly the cells they translate, quoted only as the
// sheet's grammar needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_files.h"
#include "harness.h"

namespace korvane::e2e {
namespace {

// A sheet's form: how its bytes are written, and the options that read it.
struct SheetForm {
  const char* name;
  char separator;
  const char* lineEnd;
  bool byteOrderMark;
  bool shiftJis;
  std::vector<std::string> options;
};

const SheetForm kForms[] = {
    {"utf8-bom-crlf", ',', "\r\n", true, false, {}},
    {"utf8-lf-semicolon", ';', "\n", false, false, {"--separator", "semicolon"}},
    {"shift-jis", ',', "\r\n", false, true, {"--sheet-encoding", "shift_jis"}},
};

// The sheet with the German texts given (as they stand in the file, quotes included).
std::string sheetOf(const SheetForm& form, const std::string& hello, const std::string& bye,
                    const std::string& fresh) {
  const std::string s(1, form.separator);
  const std::string e = form.lineEnd;
  std::string text = std::string(form.byteOrderMark ? "\xEF\xBB\xBF" : "") + "id" + s + "en" + s +
                     "de" + s + "#note" + e + "HELLO" + s + "\"Hello, {0}!\"" + s + hello + s +
                     "\xE6\x8C\xA8\xE6\x8B\xB6" + e + "# not a message" + s + "x" + s + "y" + s +
                     e + "BYE" + s + "\"Bye\"" + s + bye + s + e + "NEW" + s + "New text" + s +
                     fresh + s + "\"two\r\nlines\"" + e + "KEEP" + s + "Keep" + s + "Behalten" + s;
  return form.shiftJis ? toShiftJis(text) : text;
}

std::string originalSheet(const SheetForm& form) {
  return sheetOf(form, "\"Hallo, {0}!\"", "Tschuess", "");
}

// What the edits below make of it: the placeholder moved (a comma: quoted where commas
// separate), a text changed, one added, one emptied (which leaves the cell).
std::string editedSheet(const SheetForm& form) {
  const std::string hello = form.separator == ',' ? "\"{0}, hallo!\"" : "{0}, hallo!";
  return sheetOf(form, hello, "Ciao", "Neuer Text");
}

// An exchange format: its options, its file, and the edits a tool would make.
struct Format {
  const char* name;
  std::vector<std::string> options;
  const char* file;
  std::vector<std::pair<std::string, std::string>> edits;
  std::string unknownUnit;  // inserted before `unknownBefore` (at the end when empty)
  std::string unknownBefore;
};

const Format kFormats[] = {
    {"xliff12",
     {"--export-xliff", "x"},
     "x/msg_de.xlf",
     {{"Hallo, <ph id=\"1\" equiv-text=\"{0}\">{0}</ph>!", "<ph id=\"1\">{0}</ph>, hallo!"},
      {">Tschuess<", ">Ciao<"},
      {"<target state=\"needs-translation\"/>", "<target>Neuer Text</target>"},
      {"<target state=\"translated\">Behalten</target>", "<target/>"}},
     "<trans-unit id=\"GHOST\"><source>x</source><target>y</target></trans-unit>",
     "</body>"},
    {"xliff20",
     {"--export-xliff", "x", "--xliff-version", "2.0"},
     "x/msg_de.xlf",
     {{"Hallo, <ph id=\"1\" equiv=\"{0}\" disp=\"{0}\"/>!",
       "<ph id=\"1\" equiv=\"{0}\" disp=\"{0}\"/>, hallo!"},
      {">Tschuess<", ">Ciao<"},
      {"<source>New text</source>", "<source>New text</source><target>Neuer Text</target>"},
      {"<target>Behalten</target>", "<target></target>"}},
     "<unit id=\"GHOST\"><segment><source>x</source><target>y</target></segment></unit>",
     "</file>"},
    {"po",
     {"--export-po", "x"},
     "x/msg_de.po",
     {{"msgstr \"Hallo, {0}!\"", "msgstr \"{0}, hallo!\""},
      {"msgstr \"Tschuess\"", "msgstr \"Ciao\""},
      {"msgid \"New text\"\nmsgstr \"\"", "msgid \"New text\"\nmsgstr \"Neuer Text\""},
      {"msgstr \"Behalten\"", "msgstr \"\""}},
     "\nmsgctxt \"GHOST\"\nmsgid \"x\"\nmsgstr \"y\"\n",
     ""},
};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << "\n" << text;
  text.replace(at, from.size(), to);
}

TEST(Exchange, RoundTripsInEveryFormatAndSheetForm) {
  if (!kExchangeFiles) GTEST_SKIP() << "this build reads and writes no exchange files";
  for (const SheetForm& form : kForms) {
    for (const Format& format : kFormats) {
      SCOPED_TRACE(std::string(form.name) + " " + format.name);
      Sandbox box;
      box.mkdir("x");
      const std::string sheet = originalSheet(form);
      box.write("ui.csv", sheet);
      const auto exported = box.run(with(with({"ui.csv"}, form.options), format.options));
      ASSERT_EQ(exported.status, 0) << exported.err;
      // Only the exchange file: the first language is its source, and nothing else is written.
      EXPECT_EQ(box.files("x").size(), 1u);
      EXPECT_EQ(box.files(), std::vector<std::string>{"ui.csv"});
      const std::string file = box.read(format.file);
      EXPECT_EQ(file.find("# not a message"), std::string::npos);
      EXPECT_EQ(file.find("#note"), std::string::npos);

      const auto untouched =
          box.run(with(with({"ui.csv"}, form.options), {"--import", format.file}));
      ASSERT_EQ(untouched.status, 0) << untouched.err;
      EXPECT_EQ(untouched.out,
                nl(std::string(format.file) + ": 0 texts changed, 4 kept, 0 added\n" +
                   "Output sheet: ui.csv\nSucceeded.\n"));
      EXPECT_EQ(box.read("ui.csv"), sheet);

      std::string edited = file;
      for (const auto& [from, to] : format.edits) replaceOnce(edited, from, to);
      if (format.unknownBefore.empty()) {
        edited += format.unknownUnit;
      } else {
        replaceOnce(edited, format.unknownBefore, format.unknownUnit + format.unknownBefore);
      }
      box.write(format.file, edited);
      const std::vector<std::string> import =
          with(with({"ui.csv"}, form.options), {"--import", format.file});
      const auto refused = box.run(import);
      EXPECT_EQ(refused.status, 1);
      EXPECT_NE(refused.err.find("unit GHOST: no message of the sheet has this identifier"),
                std::string::npos)
          << refused.err;
      EXPECT_EQ(box.read("ui.csv"), sheet);

      const auto partial = box.run(with(import, {"--import-partial"}));
      ASSERT_EQ(partial.status, 0) << partial.err;
      EXPECT_NE(partial.out.find(": 2 texts changed, 1 kept, 1 added"), std::string::npos)
          << partial.out;
      EXPECT_EQ(box.read("ui.csv"), editedSheet(form));
    }
  }
}

}  // namespace
}  // namespace korvane::e2e

namespace korvane::e2e {
namespace {

TEST(Exchange, ABuildWithoutTheXmlParserRefusesTheOptions) {
  if (kExchangeFiles) GTEST_SKIP() << "this build reads and writes exchange files";
  Sandbox box;
  box.write("ui.csv", "id,en,de\r\nA,a,b\r\n");
  const auto run = box.run({"ui.csv", "--export-po", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: This build reads and writes no exchange files (--export-xliff, "
                        "--export-po, --import): they need zlib and RapidXML, as spreadsheets do "
                        "(packages zlib1g-dev and librapidxml-dev).\n"));
  EXPECT_EQ(box.files(), std::vector<std::string>{"ui.csv"});
}

}  // namespace
}  // namespace korvane::e2e
