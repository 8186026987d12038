// The source output as an application uses it: the generated files are included into a
// small program, which is built with the project's own compiler and run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

namespace korvane::e2e {
namespace {

// The identifier list becomes an enum, each table an array indexed by it; the static_assert
// holds only while every table has exactly one line per identifier.
constexpr const char* kClient = R"(#include <cstdio>

enum MessageId {
#include "msg_id.inc"
  MESSAGE_COUNT
};

static const char* const kEnglish[] = {
#include "msg_en.inc"
};
static const char* const kJapanese[] = {
#include "msg_ja.inc"
};
static_assert(sizeof kEnglish / sizeof kEnglish[0] == MESSAGE_COUNT, "en rows");
static_assert(sizeof kJapanese / sizeof kJapanese[0] == MESSAGE_COUNT, "ja rows");

int main() {
  for (int id = 0; id < MESSAGE_COUNT; ++id) {
    std::printf("%d[%s][%s]\n", id, kEnglish[id], kJapanese[id]);
  }
  std::printf("BYE=%d\n", static_cast<int>(BYE));
  return 0;
}
)";

TEST(SourceClient, GeneratedFilesCompileIntoAProgramThatPrintsTheTexts) {
  Sandbox box;
  // Texts that a literal of plain characters would get wrong: quotes, a backslash, a line
  // break inside the cell, a hexadecimal digit right after an escape, and UTF-8.
  box.write("messages.csv",
            "id,en,ja\r\n"
            "HELLO,\"Say \"\"hi\"\"\",\xE3\x81\x93\xE3\x82\x93\r\n"
            "PATH,C:\\dir,\r\n"
            ",skipped,skipped\r\n"
            "LINES,\"one\ntwo\",\r\n"
            "HEX,\xC3\xA9"
            "abc,\r\n"
            "BYE,Bye,\xE3\x81\xB0\r\n");
  const auto run = box.run({"-s", "messages.csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  box.write("client.cc", kClient);
  std::string messages;
  ASSERT_TRUE(compileProgram(box, "client.cc", "client", "", messages)) << messages;
  const ProgramRun client = runProgram(box, "client");
  ASSERT_EQ(client.status, 0) << client.err;
  EXPECT_EQ(client.out, nl(std::string("0[Say \"hi\"][\xE3\x81\x93\xE3\x82\x93]\n"
                                       "1[C:\\dir][C:\\dir]\n"
                                       "2[one\ntwo][one\ntwo]\n"
                                       "3[\xC3\xA9"
                                       "abc][\xC3\xA9"
                                       "abc]\n"
                                       "4[Bye][\xE3\x81\xB0]\n"
                                       "BYE=4\n")));
}

}  // namespace
}  // namespace korvane::e2e
