/*
 * Checks PO files in both directions. The shared fixture goes through writePo and readPo and must
 * come back unchanged, which proves only that the two agree. Literal expected text therefore pins
 * the written form, and hand-written input covers entries that other tools produce and files that
 * must be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "exchange/exchange_fixture.h"
#include "exchange/po/po_reader.h"
#include "exchange/po/po_writer.h"

namespace korvane {
namespace {

TEST(Po, EveryCaseRoundTrips) {
  const ExchangeDocument written = fixtureDocument();
  std::string po;
  writePo(written, po);
  ImportedDocument read;
  ReadFault fault;
  ASSERT_TRUE(readPo(po, read, fault)) << fault.line << "\n" << po;
  EXPECT_EQ(read.targetLanguage, "de_DE");
  // The fixture's last unit has an empty source, so its msgid is empty like the header's; equal
  // counts show that its msgctxt keeps it a unit. The check also guards the indexing below.
  ASSERT_EQ(read.units.size(), written.units.size());
  for (size_t k = 0; k < read.units.size(); ++k) {
    EXPECT_EQ(read.units[k].id, written.units[k].id);
    EXPECT_EQ(read.units[k].source, written.units[k].source);
    EXPECT_EQ(read.units[k].target, written.units[k].target);
  }
}

TEST(Po, EntriesAsTheGettextToolsWriteThem) {
  ExchangeDocument document;
  document.original = "ui.csv";
  document.sourceLanguage = "en";
  document.targetLanguage = "ja";
  ExchangeUnit unit;
  unit.id = "MENU";
  unit.source = "Line one\nline \"two\"\x01";
  unit.note = "first\nsecond";
  unit.context = "menu";
  unit.maxLength = 12;
  unit.line = 7;
  document.units.push_back(unit);
  std::string po;
  writePo(document, po);
  // Each note line gets its own comment mark, and context and limit follow as comments. A source
  // with a line break starts with an empty string and is split after the break; the control byte
  // becomes the octal escape \001.
  const std::string entry =
      "\n#. first\n#. second\n#. Context: menu\n#. Maximum length: 12 characters\n"
      "#: ui.csv:7\nmsgctxt \"MENU\"\nmsgid \"\"\n\"Line one\\n\"\n\"line \\\"two\\\"\\001\"\n"
      "msgstr \"\"\n";
  // The entry is compared with the end of the output, after the header. Without this check a
  // shorter output would wrap the unsigned subtraction and make substr throw.
  ASSERT_GE(po.size(), entry.size());
  EXPECT_EQ(po.substr(po.size() - entry.size()), entry);
  EXPECT_NE(po.find("\"Language: ja\\n\"\n"), std::string::npos);
  // No format flag: gettext's checks of brace formats are not this syntax.
  EXPECT_EQ(po.find("#,"), std::string::npos);
}

TEST(Po, FuzzyObsoleteAndPluralEntries) {
  const std::string po =
      "msgid \"\"\nmsgstr \"Language: fr\\n\"\n\n"
      "#, fuzzy\nmsgctxt \"A\"\nmsgid \"a\"\nmsgstr \"x\"\n"
      "msgctxt \"B\"\nmsgid \"b\"\nmsgstr \"\"\n\"y\" \n"
      "#~ msgctxt \"C\"\n#~ msgid \"c\"\n#~ msgstr \"z\"\n"
      "msgctxt \"D\"\nmsgid \"d\"\nmsgid_plural \"ds\"\nmsgstr[0] \"one\"\nmsgstr[1] \"more\"\n";
  ImportedDocument read;
  ReadFault fault;
  ASSERT_TRUE(readPo(po, read, fault)) << fault.line;
  ASSERT_EQ(read.units.size(), 3u);
  EXPECT_EQ(read.units[0].id, "A");
  EXPECT_FALSE(read.units[0].translated);
  EXPECT_EQ(read.units[1].target, "y");
  EXPECT_TRUE(read.units[1].translated);
  EXPECT_EQ(read.units[1].line, 8u);
  EXPECT_EQ(read.units[2].id, "D");
  EXPECT_EQ(read.units[2].target, "one");
}

TEST(Po, Faults) {
  const FaultCase cases[] = {
      {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
       kMsgPoCharset, 1},
      {"msgctxt \"A\"\nmsgid \"a\nmsgstr \"\"\n", kMsgPoSyntax, 2},
      {"msgctxt \"A\"\nmsgid \"a\"\nmsgstr \"\\q\"\n", kMsgPoSyntax, 3},
      {"msgctxt \"A\"\nmsgstr \"x\"\n", kMsgPoSyntax, 2},
      {"hello\n", kMsgPoSyntax, 1},
  };
  expectFaults(readPo, cases);
}

}  // namespace
}  // namespace korvane
