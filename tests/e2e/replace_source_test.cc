// Replacement under the source output: every command expanded byte for byte, and a failing
// message table that removes its copy and ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// The row with an empty identifier must appear in neither the identifier list nor a message table.
// TITLE has no Japanese text, so the ja table has to fall back to the first language and carry the
// bytes of "Title".
constexpr const char* kSheet =
    "id,en,ja\r\n"
    "HELLO,Hi,\xE3\x81\x93\r\n"
    ",skipped,skipped\r\n"
    "TITLE,Title,\r\n";

// The progress line of one template. It is printed before the template is expanded, so a failing
// file still has its line. Callers pass the joined text through nl() before comparing.
std::string replaceLine(const std::string& from, const std::string& to) {
  return "Execute text replace: " + from + " -> " + to + "\n";
}

// Every command in one header: conditions of all kinds (one unknown), blanks of both kinds
// before commands, text after a closing '$', a command that writes no line end, and a last
// line without one.
constexpr const char* kEveryCommand =
    "/* messages */\n"
    "$IF:SOURCE$\n"
    "  $IF:BINARY$\n"
    "$ELIF:INDEXED$\n"
    "$ELIF:FOO$\n"
    "\t$ELSE:ignored$\n"
    "    $ENDIF$ trailing text\n"
    "$IF:TRUE$\n"
    "$IF:FALSE$\n"
    "enum Id {\n"
    "    $ID_LIST$\n"
    "};\n"
    "static const char* const kLanguages[] = {\n"
    "  $LANGUAGE_LIST$\n"
    "};\n"
    "static const char* const kJapanese[] = {\n"
    "        $MESSAGE_LIST:ja$\n"
    "};\n"
    "x $IF:TRUE$ stays\n"
    "$PUT:static const int kPut = $ dropped\n"
    "1;\n"
    "no line end";

TEST(ReplaceSource, EveryCommandIsExpandedByteForByte) {
  Sandbox box;
  box.write("messages.csv", kSheet);
  box.write("tpl/in.h", kEveryCommand);
  const auto run = box.run({"-s", "--replace", "tpl/in.h", "messages.csv"});
  // An unknown condition only warns, so the run still succeeds.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(replaceLine("tpl/in.h", "./in.h") + "Succeeded.\n"));
  // Template lines count from 1: $ELIF:FOO$ is the fifth line of kEveryCommand.
  EXPECT_EQ(run.err, nl("Warning: tpl/in.h: 5: An unknown condition was specified. This value "
                        "sets 0: FOO\n"));
  // The blanks before a list command are repeated on each line it writes, and text after the
  // closing '$' is dropped. A command that follows other text on its line stays as it is. $PUT$
  // adds no line end, so the next template line, "1;", completes its declaration.
  EXPECT_EQ(box.read("in.h"), nl("/* messages */\n"
                                 "#if 1   /* auto generated: IF:SOURCE */\n"
                                 "  #if 0   /* auto generated: IF:BINARY */\n"
                                 "#elif 0 /* auto generated: ELIF:INDEXED */\n"
                                 "#elif 0 /* auto generated: ELIF:FOO */\n"
                                 "\t#else   /* auto generated */\n"
                                 "    #endif  /* auto generated */\n"
                                 "#if 1   /* auto generated: IF:TRUE */\n"
                                 "#if 0   /* auto generated: IF:FALSE */\n"
                                 "enum Id {\n"
                                 "    HELLO,\n"
                                 "    TITLE,\n"
                                 "};\n"
                                 "static const char* const kLanguages[] = {\n"
                                 "  en,\n"
                                 "  ja,\n"
                                 "};\n"
                                 "static const char* const kJapanese[] = {\n"
                                 "        /* HELLO */ \"\\xE3\\x81\\x93\",\n"
                                 "        /* TITLE */ \"\\x54\\x69\\x74\\x6C\\x65\",\n"
                                 "};\n"
                                 "x $IF:TRUE$ stays\n"
                                 "static const int kPut = 1;\n"
                                 "no line end"));
  // The source run writes none of its own files when it replaces.
  EXPECT_EQ(box.files(), (std::vector<std::string>{"in.h", "messages.csv"}));
}

TEST(ReplaceSource, LanguageListsEveryColumnAndTheFirstOfTwoNamesWins) {
  Sandbox box;
  box.write("messages.csv", "id,en,,en\r\nHELLO,first,blank,second\r\n");
  // The explicit output name keeps the copy apart from the template, which lies in the output
  // directory itself.
  box.write("in.h", "$OUTPUT_NAME:out.h$\n$LANGUAGE_LIST$\n$MESSAGE_LIST:en$\n$MESSAGE_LIST$\n");
  const auto run = box.run({"-s", "--replace", "in.h", "messages.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The three headers en, empty and en give three list lines, the middle one a bare comma.
  // MESSAGE_LIST:en takes the left en column, so its bytes 66 69 72 73 74 spell "first".
  // MESSAGE_LIST without an argument matches the column with the empty header, and 62 6C 61 6E 6B
  // spells "blank".
  EXPECT_EQ(box.read("out.h"), nl("en,\n,\nen,\n"
                                  "/* HELLO */ \"\\x66\\x69\\x72\\x73\\x74\",\n"
                                  "/* HELLO */ \"\\x62\\x6C\\x61\\x6E\\x6B\",\n"));
}

TEST(ReplaceSource, AMissingLanguageStopsTheRunWithNoCopy) {
  Sandbox box;
  box.write("messages.csv", kSheet);
  box.write("a.h", "$OUTPUT_NAME:a.out.h$\n$ID_LIST$\n");
  // Names are compared byte for byte: EN is not en.
  box.write("b.h", "$OUTPUT_NAME:b.out.h$\n$ID_LIST$\n$MESSAGE_LIST:EN$\n");
  box.write("c.h", "$OUTPUT_NAME:c.out.h$\n$ID_LIST$\n");
  const auto run =
      box.run({"-s", "--replace", "a.h", "--replace", "b.h", "--replace", "c.h", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  // No line for c.h and no "Succeeded.": the run ends at b.h.
  EXPECT_EQ(run.out, nl(replaceLine("a.h", "./a.out.h") + replaceLine("b.h", "./b.out.h")));
  EXPECT_EQ(run.err, nl("Error: b.h: 3: Language ID \"EN\" is not found.\n"));
  // a.h has no fault of its own, but copies are put in place only when the whole run succeeds.
  EXPECT_FALSE(box.exists("a.out.h"));
  EXPECT_FALSE(box.exists("b.out.h"));
  EXPECT_FALSE(box.exists("c.out.h"));
}

}  // namespace
}  // namespace korvane::e2e
