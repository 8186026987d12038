// The exported files against the tools translators' platforms are built on: xmllint reads
// every XLIFF file as well-formed XML, msgfmt -c takes every PO file, translate-toolkit
// converts both ways with the placeholders kept as text, and its placeholder check finds
// nothing in the untouched files and the lost placeholder in an edited one. A tool that is
// not installed skips its check; the Windows build's files are the same bytes, so the
// checks run against the native build only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exchange_files.h"
#include "harness.h"

namespace korvane::e2e {
namespace {

bool hasTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in the sandbox; its exit status.
int shell(const Sandbox& box, const std::string& command) {
  const std::string line = "cd " + shellQuoted(box.dir().string()) + " && " + command;
  return std::system(line.c_str());
}

// Every case the files must carry, as the sheet holds them.
const char kSheet[] =
    "id,en,de,ja,#note,#context,#maxlen\r\n"
    "HELLO,\"Hello, {0}!\",\"Hallo, {0}!\",\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81"
    "\xAF {0},\"A note with <tags> & \"\"quotes\"\"\",title screen,24\r\n"
    "SPECIAL,\"<b> & \"\"q\"\" 'a' ]]>\",\"<b> & \"\"Q\"\"\",,,,\r\n"
    "LINES,\"two\r\nlines\",\"zwei\r\nZeilen\",,,,\r\n"
    "SPACE,{0} {1},{1} {0},,,,\r\n"
    "BRACES,\"{{literal}} and {0:>6}\",,,,,\r\n"
    "TRAIL,\"  spaced  \",,,,,\r\n";

class ExchangeOracles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (onWindows()) GTEST_SKIP() << "the oracles read the native build's files";
    if (!kExchangeFiles) GTEST_SKIP() << "this build writes no exchange files";
    box_.write("ui.csv", kSheet);
    box_.mkdir("x12");
    box_.mkdir("x20");
    box_.mkdir("po");
    ASSERT_EQ(box_.run({"ui.csv", "--export-xliff", "x12"}).status, 0);
    ASSERT_EQ(box_.run({"ui.csv", "--export-xliff", "x20", "--xliff-version", "2.0"}).status, 0);
    ASSERT_EQ(box_.run({"ui.csv", "--export-po", "po"}).status, 0);
  }
  Sandbox box_;
};

TEST_F(ExchangeOracles, XmllintReadsEveryXliffFile) {
  if (!hasTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  for (const char* file :
       {"x12/msg_de.xlf", "x12/msg_ja.xlf", "x20/msg_de.xlf", "x20/msg_ja.xlf"}) {
    EXPECT_EQ(shell(box_, std::string("xmllint --noout ") + file), 0) << file;
  }
}

TEST_F(ExchangeOracles, MsgfmtChecksEveryPoFile) {
  if (!hasTool("msgfmt")) GTEST_SKIP() << "gettext is not installed";
  for (const char* file : {"po/msg_de.po", "po/msg_ja.po"}) {
    EXPECT_EQ(shell(box_, std::string("msgfmt -c -o /dev/null ") + file + " 2>/dev/null"), 0)
        << file;
  }
}

TEST_F(ExchangeOracles, TranslateToolkitConvertsBothWaysWithThePlaceholders) {
  if (!hasTool("xliff2po") || !hasTool("po2xliff"))
    GTEST_SKIP() << "translate-toolkit is not installed";
  ASSERT_EQ(shell(box_, "xliff2po --progress=none x12/msg_de.xlf back.po >/dev/null 2>&1"), 0);
  const std::string back = box_.read("back.po");
  EXPECT_NE(back.find("msgid \"Hello, {0}!\"\nmsgstr \"Hallo, {0}!\""), std::string::npos) << back;
  EXPECT_NE(back.find("msgid \"{{literal}} and {0:>6}\""), std::string::npos) << back;
  ASSERT_EQ(shell(box_, "po2xliff --progress=none po/msg_de.po back.xlf >/dev/null 2>&1"), 0);
  const std::string xliff = box_.read("back.xlf");
  EXPECT_NE(xliff.find("<source>Hello, {0}!</source>"), std::string::npos) << xliff;
  EXPECT_NE(xliff.find("&lt;b&gt; &amp; \"q\" 'a' ]]&gt;"), std::string::npos) << xliff;
}

TEST_F(ExchangeOracles, PofilterFindsALostPlaceholderAndNothingElse) {
  if (!hasTool("pofilter")) GTEST_SKIP() << "translate-toolkit is not installed";
  const char* check = "pofilter --progress=none -t pythonbraceformat";
  ASSERT_EQ(shell(box_, std::string(check) + " po/msg_de.po found.po >/dev/null 2>&1"), 0);
  EXPECT_EQ(box_.read("found.po").find("(pofilter)"), std::string::npos) << box_.read("found.po");
  std::string edited = box_.read("po/msg_de.po");
  const std::string from = "msgstr \"Hallo, {0}!\"";
  ASSERT_NE(edited.find(from), std::string::npos);
  edited.replace(edited.find(from), from.size(), "msgstr \"Hallo!\"");
  box_.write("edited.po", edited);
  ASSERT_EQ(shell(box_, std::string(check) + " edited.po lost.po >/dev/null 2>&1"), 0);
  EXPECT_NE(box_.read("lost.po").find("(pofilter) pythonbraceformat"), std::string::npos);
}

}  // namespace
}  // namespace korvane::e2e
