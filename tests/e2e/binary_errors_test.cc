// Failing runs of the default output: each names its cause, ends with status 1 and leaves
// no file it could not write whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

const char kSeedLine[] = "Using hash seed value: 0xA3F6C23E\n";

TEST(BinaryErrors, CollidingIdentifiersFailBeforeAnyFile) {
  Sandbox box;
  // TITLE twice collides; three rows of one name give two adjacent pairs.
  box.write("messages.csv", "id,en\r\nTITLE,a\r\nHELLO,b\r\nTITLE,c\r\nHELLO,d\r\nHELLO,e\r\n");
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(kSeedLine));
  EXPECT_EQ(run.err,
            nl("Error: Hash value collision detected: HELLO = HELLO (0x5B4B101E)\n"
               "Error: messages.csv:5:1: duplicate identifier HELLO (rows 3 and 5) (cell A5)\n"
               "Error: Hash value collision detected: HELLO = HELLO (0x5B4B101E)\n"
               "Error: messages.csv:6:1: duplicate identifier HELLO (rows 5 and 6) (cell A6)\n"
               "Error: Hash value collision detected: TITLE = TITLE (0xBB24BA78)\n"
               "Error: messages.csv:4:1: duplicate identifier TITLE (rows 2 and 4) (cell A4)\n"));
  EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"}));
}

TEST(BinaryErrors, UnreadableSheets) {
  struct Case {
    const char* what;
    const char* input;
    const char* reason;
  };
  const Case cases[] = {
      {"missing file", "missing.csv", "missing.csv: no such file or directory"},
      {"a directory", "folder", "folder: is a directory"},
      {"malformed CSV (a lone CR)", "bad.csv",
       "bad.csv:1:6: a CR without an LF after it; records end with CR LF or LF (cell B1)"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.mkdir("folder");
    box.write("bad.csv", "id,en\rHELLO,Hi\r\n");
    const auto run = box.run({c.input});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, nl(kSeedLine)) << c.what;
    EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: " + std::string(c.input) +
                          "\nError: " + c.reason + "\n"))
        << c.what;
    EXPECT_EQ(box.files(), (std::vector<std::string>{"bad.csv"})) << c.what;
  }
}

TEST(BinaryErrors, BinaryFileThatCannotBeCreated) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string shown;
    const char* reason;
  };
  const Case cases[] = {
      {"output directory missing",
       {"-o", "nowhere"},
       "nowhere" + sep() + "msg.bin",
       "the output directory does not exist (it is never created)"},
      {"path is a directory", {}, "./msg.bin", "is a directory"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
    box.mkdir("msg.bin");
    std::vector<std::string> args = c.args;
    args.push_back("messages.csv");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, nl(std::string(kSeedLine) + "Output binary file: " + c.shown + "\n"))
        << c.what;
    EXPECT_EQ(run.err, nl("Error: Failed to output binary file: " + c.shown +
                          "\nError: " + c.shown + ": " + c.reason + "\n"))
        << c.what;
    EXPECT_FALSE(box.exists("nowhere")) << c.what;
    EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"})) << c.what;
  }
}

// A sheet whose cells do not fit in the memory the tool may have fails like an unreadable
// one, with message 8 and no file, instead of ending the tool without a word.
TEST(BinaryErrors, SheetTooLargeForTheMemoryFailsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not start under an address-space limit";
#endif
  if (onWindows()) GTEST_SKIP() << "Wine does not start under an address-space limit";
  Sandbox box;
  std::string sheet = "id,en\r\n";
  for (int i = 0; i < 4000; ++i)
    sheet += "A" + std::to_string(i) + "," + std::string(2000, ',') + "\r\n";
  box.write("messages.csv", sheet);  // 8 MB, of eight million cells
  box.limitMemory(48ll << 20);
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(kSeedLine));
  EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: messages.csv\n"
                        "Error: There is not enough memory.\n"));
  EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"}));
}

// A sheet named like its own output would be replaced by it: the run fails with the
// output's message and a line naming the sheet, and the sheet stays as it was.
TEST(BinaryErrors, SheetThatIsItsOwnOutputIsLeftAlone) {
  Sandbox box;
  const std::string sheet = "id,en\r\nHELLO,Hi\r\n";
  box.write("msg.bin", sheet);
  const auto run = box.run({"msg.bin"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(std::string(kSeedLine) + "Output binary file: ./msg.bin\n" +
                        "Output message identifier list: ./msg_id_hash.inc\n" +
                        "Output language name list: ./msg_lang_hash.inc\n"));
  EXPECT_EQ(run.err, nl("Error: Failed to output binary file: ./msg.bin\n"
                        "Error: It is the sheet of this run: msg.bin\n"));
  EXPECT_EQ(box.read("msg.bin"), sheet);
  EXPECT_EQ(box.files(), (std::vector<std::string>{"msg.bin"}));
}

// Sheets whose three outputs differ enough in size that a file-size limit of 1000 bytes
// cuts exactly the one that is named.
std::string sheetWithLongText() { return "id,en\r\nHELLO," + std::string(2000, 'a') + "\r\n"; }

std::string sheetWithLongIdentifiers() {
  std::string sheet = "id,en\r\n";
  for (int i = 0; i < 50; ++i) {
    sheet += "IDENTIFIER_WITH_A_RATHER_LONG_NAME_" + std::to_string(100 + i) + ",a\r\n";
  }
  return sheet;
}

std::string sheetWithLongLanguageNames() {
  std::string header = "id";
  std::string row = "\r\nHELLO,a";
  for (int i = 0; i < 50; ++i) {
    header += ",LANGUAGE_WITH_A_RATHER_LONG_NAME_" + std::to_string(100 + i);
    row += ",";
  }
  return header + row + "\r\n";
}

struct WriteErrorCase {
  const char* failing;  // the file whose writing fails
  std::string sheet;    // a sheet for which only that file exceeds 1000 bytes
  std::string out;
  std::string err;
};

// One case per output file, each failing on that file.
std::vector<WriteErrorCase> writeErrorCases() {
  const std::string binaryLine = "Output binary file: ./msg.bin\n";
  const std::string identifierLine = "Output message identifier list: ./msg_id_hash.inc\n";
  const std::string languageLine = "Output language name list: ./msg_lang_hash.inc\n";
  return {
      {"msg.bin", sheetWithLongText(), kSeedLine + binaryLine,
       "Error: Failed to output binary file: ./msg.bin\n"},
      {"msg_id_hash.inc", sheetWithLongIdentifiers(), kSeedLine + binaryLine + identifierLine,
       "Error: Failed to output message identifier hash table: ./msg_id_hash.inc\n"},
      {"msg_lang_hash.inc", sheetWithLongLanguageNames(),
       kSeedLine + binaryLine + identifierLine + languageLine,
       "Error: Failed to output language name hash table: ./msg_lang_hash.inc\n"},
  };
}

TEST(BinaryErrors, WritesCutShortFailTheRunAndLeaveNoCutFile) {
  for (const WriteErrorCase& c : writeErrorCases()) {
    Sandbox box;
    box.write("messages.csv", c.sheet);
    const auto run = box.run({"messages.csv"}, {}, 1000);
    EXPECT_EQ(run.status, 1) << c.failing;
    EXPECT_EQ(run.out, nl(c.out)) << c.failing;
    EXPECT_EQ(run.err, nl(c.err + "Error: ./" + c.failing + ": " + fileSizeLimitReason() + "\n"))
        << c.failing;
    // A failed run puts none of its outputs in place, and leaves no temporary file.
    EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"})) << c.failing;
  }
}

TEST(BinaryErrors, AFullDiskFailsTheRun) {
  // Every write to the full device fails, as on a disk without space.
  for (const WriteErrorCase& c : writeErrorCases()) {
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
    std::filesystem::create_symlink("/dev/full", box.dir() / c.failing);
    const auto run = box.run({"messages.csv"});
    EXPECT_EQ(run.status, 1) << c.failing;
    EXPECT_EQ(run.out, nl(c.out)) << c.failing;
    EXPECT_EQ(run.err, nl(c.err + "Error: ./" + c.failing + ": no space left on the device\n"))
        << c.failing;
    EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"})) << c.failing;
  }
}

}  // namespace
}  // namespace korvane::e2e
