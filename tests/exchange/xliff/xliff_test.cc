/*
 * Checks XLIFF 1.2 and 2.0 output and the reading of both. The fixture is written and read back in
 * each version, while searches for exact fragments pin how placeholders, states and limits are
 * written. Hand-written XML stands for files changed by other tools. Tests that read first ask
 * readsXliff() and are skipped in a build without an XML parser; the tests that only write run in
 * every build.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "exchange/exchange_fixture.h"
#include "exchange/xliff/xliff_reader.h"
#include "exchange/xliff/xliff_writer.h"

namespace korvane {
namespace {

// The fatal assertions return from this helper only, not from the test that calls it, so a failure
// in version 1.2 does not keep version 2.0 from being tried.
void expectRoundTrip(XliffVersion version) {
  const ExchangeDocument written = fixtureDocument();
  std::string xml;
  writeXliff(written, version, xml);
  ImportedDocument read;
  ReadFault fault;
  ASSERT_TRUE(readXliff(xml, read, fault)) << fault.line << " " << fault.argument << "\n" << xml;
  EXPECT_EQ(read.targetLanguage, "de_DE");
  // The loop indexes both lists by the same k, so their sizes must agree first.
  ASSERT_EQ(read.units.size(), written.units.size());
  for (size_t k = 0; k < read.units.size(); ++k) {
    const ImportedUnit& unit = read.units[k];
    EXPECT_EQ(unit.id, written.units[k].id);
    EXPECT_EQ(unit.source, written.units[k].source) << unit.id;
    EXPECT_EQ(unit.target, written.units[k].target) << unit.id;
    // An empty target must come back as untranslated, not as a translation to nothing; the last
    // two units of the fixture have one.
    EXPECT_EQ(unit.translated, !written.units[k].target.empty()) << unit.id;
  }
}

TEST(Xliff, EveryCaseRoundTripsInBothVersions) {
  // GTEST_SKIP returns from the function it stands in, so it has to be in the test body and not in
  // expectRoundTrip, where the test would go on.
  if (!readsXliff()) GTEST_SKIP() << "no XML parser in this build";
  expectRoundTrip(XliffVersion::V12);
  expectRoundTrip(XliffVersion::V20);
}

TEST(Xliff, PlaceholdersAreInlineElementsWithTheirText) {
  ExchangeDocument document;
  document.sourceLanguage = "en";
  document.targetLanguage = "de";
  ExchangeUnit unit;
  unit.id = "A";
  unit.source = "{0} of {1:>6}";
  // The order differs from the source on purpose: {1:>6} must keep id 2 and {0} id 1 although they
  // swap places, and {2}, unknown to the source, gets the next free id, 3.
  unit.target = "{1:>6} von {0} {2}";
  document.units.push_back(unit);
  std::string v12;
  writeXliff(document, XliffVersion::V12, v12);
  EXPECT_NE(v12.find("<source><ph id=\"1\" equiv-text=\"{0}\">{0}</ph> of <ph id=\"2\" "
                     "equiv-text=\"{1:&gt;6}\">{1:&gt;6}</ph></source>"),
            std::string::npos)
      << v12;
  // The target's placeholders take the source's ids; one the source lacks a new one.
  EXPECT_NE(v12.find("<target state=\"translated\"><ph id=\"2\" equiv-text=\"{1:&gt;6}\">"
                     "{1:&gt;6}</ph> von <ph id=\"1\" equiv-text=\"{0}\">{0}</ph> <ph id=\"3\" "
                     "equiv-text=\"{2}\">{2}</ph></target>"),
            std::string::npos)
      << v12;
  std::string v20;
  writeXliff(document, XliffVersion::V20, v20);
  // Version 2.0 has an empty ph element, so the placeholder's text is carried by attributes alone.
  EXPECT_NE(v20.find("<ph id=\"1\" equiv=\"{0}\" disp=\"{0}\"/> of"), std::string::npos) << v20;
}

TEST(Xliff, EmptyTargetsAndLimits) {
  // Only the first unit of the fixture has a limit, 24, so the limit fragments below can come from
  // no other unit.
  ExchangeDocument document = fixtureDocument();
  std::string v12;
  writeXliff(document, XliffVersion::V12, v12);
  EXPECT_NE(v12.find("<trans-unit id=\"HELLO\" resname=\"HELLO\" xml:space=\"preserve\" "
                     "maxwidth=\"24\" size-unit=\"char\">"),
            std::string::npos);
  EXPECT_NE(v12.find("<target state=\"needs-translation\"/>"), std::string::npos);
  std::string v20;
  writeXliff(document, XliffVersion::V20, v20);
  EXPECT_NE(v20.find("slr:sizeRestriction=\"24\""), std::string::npos);
  // This matches the fixture's last unit, whose source is empty too. The segment closes right
  // after the source: an empty target is left out in 2.0, while 1.2 writes an empty element with a
  // state.
  EXPECT_NE(v20.find("<segment state=\"initial\">\n        <source></source>\n      </segment>"),
            std::string::npos)
      << v20;
}

// What tools send back: their own line ends, segment markers and paired codes, placeholders
// without their text, notes and units in groups, a unit left without a target.
TEST(Xliff, ReadsWhatToolsWrite) {
  if (!readsXliff()) GTEST_SKIP() << "no XML parser in this build";
  // Unit A is named by its resname, not its id 7, while B has only an id. In A's target the
  // segment marker and the paired code vanish but their text stays, and the bare x with id 1 takes
  // its text {0} from the source element with that id. C's source has no inline elements, so its
  // target relies on its own equiv-text, and the lone tab between the two must survive.
  const std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
      "<!-- from a tool -->\r\n"
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\r\n"
      "<file source-language=\"en\" target-language=\"fr\"><body><group id=\"g\">\r\n"
      "<trans-unit id=\"7\" resname=\"A\"><source>x <x id=\"1\" equiv-text=\"{0}\"/></source>\r\n"
      "<seg-source><mrk mtype=\"seg\" mid=\"1\">x <x id=\"1\"/></mrk></seg-source>\r\n"
      "<target><mrk mtype=\"seg\" mid=\"1\"><g id=\"b\">y</g> <x id=\"1\"/></mrk></target>\r\n"
      "</trans-unit>\r\n"
      "<trans-unit id=\"B\"><source>s</source></trans-unit>\r\n"
      "<trans-unit id=\"C\"><source>{0} {1}</source>"
      "<target><x id=\"1\" equiv-text=\"{1}\"/>\t<x id=\"2\" equiv-text=\"{0}\"/></target>"
      "</trans-unit>\r\n"
      "</group></body></file></xliff>\r\n";
  ImportedDocument read;
  ReadFault fault;
  ASSERT_TRUE(readXliff(xml, read, fault));
  EXPECT_EQ(read.targetLanguage, "fr");
  ASSERT_EQ(read.units.size(), 3u);
  EXPECT_EQ(read.units[0].id, "A");
  EXPECT_EQ(read.units[0].target, "y {0}");
  EXPECT_EQ(read.units[0].line, 5u);
  EXPECT_EQ(read.units[1].id, "B");
  EXPECT_FALSE(read.units[1].translated);
  EXPECT_EQ(read.units[1].line, 9u);
  EXPECT_EQ(read.units[2].target, "{1}\t{0}");
}

TEST(Xliff, Faults) {
  if (!readsXliff()) GTEST_SKIP() << "no XML parser in this build";
  const FaultCase cases[] = {
      {"<xliff version=\"1.2\">\n<file>\n<body></file></xliff>", kMsgXliffNotWellFormed, 3},
      {"<xliff version=\"3.0\"></xliff>", kMsgXliffVersion, 0},
      {"<other version=\"1.2\"/>", kMsgXliffVersion, 0},
  };
  expectFaults(readXliff, cases);
}

}  // namespace
}  // namespace korvane
