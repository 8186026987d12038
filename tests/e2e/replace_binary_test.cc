// Replacement under the binary output: the hash lines in place of the hash list files, the
// conditions as the binary output sees them, and the message table it cannot answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// With the default seed: HELLO = 0x5B4B101E, TITLE = 0xBB24BA78, en = 0xCD8AF8FD,
// ja = 0xF679F067. TITLE comes first in the sheet but second by hash.
constexpr const char* kSheet =
    "id,en,ja\r\n"
    "TITLE,Title,\r\n"
    "HELLO,Hi,\xE3\x81\x93\r\n";

constexpr const char* kBinaryProgress =
    "Using hash seed value: 0xA3F6C23E\n"
    "Output binary file: ./msg.bin\n";

TEST(ReplaceBinary, EveryCommandIsExpandedByteForByte) {
  Sandbox box;
  box.write("messages.csv", kSheet);
  box.write("tpl/in.h",
            "$IF:SOURCE$\n"
            "  $IF:BINARY$\n"
            "$ELIF:INDEXED$\n"
            "\t$ELSE$\n"
            "$ENDIF:x$\n"
            "enum Id {\n"
            "    $ID_LIST$\n"
            "};\n"
            "enum Language {\n"
            "  $LANGUAGE_LIST:ignored$\n"
            "};\n"
            "$MESSAGE_LIST:en$\n"
            "$PUT:a$$PUT:b$\n"
            "end\n");
  const auto run = box.run({"--replace", "tpl/in.h", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(std::string(kBinaryProgress) + "Execute text replace: tpl/in.h -> ./in.h\n"
                                                       "Succeeded.\n"));
  // The table is skipped with a warning; the rest of the copy is still of use.
  EXPECT_EQ(run.err, nl("Warning: tpl/in.h: 12: The replace command MESSAGE_LIST does not "
                        "support binary output.\n"));
  EXPECT_EQ(box.read("in.h"), nl("#if 0   /* auto generated: IF:SOURCE */\n"
                                 "  #if 1   /* auto generated: IF:BINARY */\n"
                                 "#elif 0 /* auto generated: ELIF:INDEXED */\n"
                                 "\t#else   /* auto generated */\n"
                                 "#endif  /* auto generated */\n"
                                 "enum Id {\n"
                                 "    HELLO = 0x5B4B101E,\n"
                                 "    TITLE = 0xBB24BA78,\n"
                                 "};\n"
                                 "enum Language {\n"
                                 "  en = 0xCD8AF8FD,\n"
                                 "  ja = 0xF679F067,\n"
                                 "};\n"
                                 "a"
                                 "end\n"));
  // The hash lists reach the application only through the commands.
  EXPECT_EQ(box.files(), (std::vector<std::string>{"in.h", "messages.csv", "msg.bin"}));
}

TEST(ReplaceBinary, ListsKeepLeadingZerosAndLeaveOutCommentsAndNamelessColumns) {
  Sandbox box;
  // BCY hashes to 0x005544E4; an empty language header is no language, '#' rows are comments.
  box.write("messages.csv", "id,en,\r\nBCY,x,\r\n#note,y,\r\n");
  box.write("in.h", "$OUTPUT_NAME:out.h$\n$ID_LIST$\n$LANGUAGE_LIST$\n");
  const auto run = box.run({"--replace", "in.h", "messages.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.read("out.h"), nl("BCY = 0x005544E4,\nen = 0xCD8AF8FD,\n"));
}

}  // namespace
}  // namespace korvane::e2e
