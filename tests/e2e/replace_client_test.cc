// A replaced header as an application uses it: expanded by the source output, included into
// a small program, built with the project's own compiler and run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

namespace korvane::e2e {
namespace {

// The identifier and language lists become enums, the tables arrays indexed by them; the
// conditional keeps the binary output's lines out, and the static_asserts hold only while
// every table has one line per identifier.
constexpr const char* kTemplate =
    "#pragma once\n"
    "$OUTPUT_NAME:messages.h$\n"
    "enum MessageId {\n"
    "    $ID_LIST$\n"
    "    MESSAGE_COUNT\n"
    "};\n"
    "enum Language {\n"
    "    $LANGUAGE_LIST$\n"
    "    LANGUAGE_COUNT\n"
    "};\n"
    "$IF:SOURCE$\n"
    "static const char* const kEnglish[] = {\n"
    "    $MESSAGE_LIST:en$\n"
    "};\n"
    "static const char* const kJapanese[] = {\n"
    "    $MESSAGE_LIST:ja$\n"
    "};\n"
    "$ELSE$\n"
    "#error the header was expanded by the binary output\n"
    "$ENDIF$\n"
    "static_assert(sizeof kEnglish / sizeof kEnglish[0] == MESSAGE_COUNT, \"en rows\");\n"
    "static_assert(sizeof kJapanese / sizeof kJapanese[0] == MESSAGE_COUNT, \"ja rows\");\n"
    "static const char* const* const kTables[LANGUAGE_COUNT] = {kEnglish, kJapanese};\n";

constexpr const char* kClient = R"(#include <cstdio>

#include "messages.h"

int main() {
  for (int language = 0; language < LANGUAGE_COUNT; ++language) {
    for (int id = 0; id < MESSAGE_COUNT; ++id) std::printf("[%s]", kTables[language][id]);
    std::printf("\n");
  }
  std::printf("%s\n", kTables[ja][BYE]);
  return 0;
}
)";

TEST(ReplaceClient, AnExpandedHeaderCompilesIntoAProgramThatPrintsTheTexts) {
  Sandbox box;
  box.write("messages.csv",
            "id,en,ja\r\n"
            "HELLO,\"Say \"\"hi\"\"\",\xE3\x81\x93\xE3\x82\x93\r\n"
            "PATH,C:\\dir,\r\n"
            "BYE,Bye,\xE3\x81\xB0\r\n");
  box.write("messages.h.in", kTemplate);
  const auto run = box.run({"-s", "--replace", "messages.h.in", "messages.csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  box.write("client.cc", kClient);
  std::string messages;
  ASSERT_TRUE(compileProgram(box, "client.cc", "client", "", messages)) << messages;
  const ProgramRun client = runProgram(box, "client");
  ASSERT_EQ(client.status, 0) << client.err;
  EXPECT_EQ(client.out, nl(std::string("[Say \"hi\"][C:\\dir][Bye]\n"
                                       "[\xE3\x81\x93\xE3\x82\x93][C:\\dir][\xE3\x81\xB0]\n"
                                       "\xE3\x81\xB0\n")));
}

}  // namespace
}  // namespace korvane::e2e
