// Faults of reading: NUL characters in a sheet, which end its text; runs short of memory,
// which say so whatever step ran out; and the inspector's failures on its way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace korvane::e2e {
namespace {

const std::string kSucceeded =
    "Output message identifier list: ./msg_id.inc\n"
    "Output message table: ./msg_en.inc\n"
    "Succeeded.\n";

// The bytes of a literal, NULs included, without its terminating NUL.
template <size_t N>
std::string bytesOf(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string utf16le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// Runs the tool on s.csv holding `sheet` in `box`, and checks its exit status and errors.
Run expectSheetRun(Sandbox& box, const std::string& sheet, int status, const std::string& err) {
  box.write("s.csv", sheet);
  const auto run = box.run({"-s", "s.csv"});
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.err, nl(err));
  return run;
}

// A NUL followed by anything but NULs would lose every row after it: the run fails at its
// place and says how much is ignored. NULs alone to the end are padding: a warning.
TEST(NulInSheet, FailsUnlessOnlyNulsFollow) {
  const std::string kRead = "Error: Failed to read CSV file: s.csv\n";
  const struct {
    const char* name;
    std::string sheet;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"inside a cell, rows after it", bytesOf("id,en\r\nA,a\0b\r\nB,second\r\n"), 1, "",
       kRead + "Error: s.csv:2:4: a NUL character ends the text here, and the 13 bytes after "
               "it would be ignored; the file is no text sheet, or it is damaged\n"},
      {"inside an open quote", bytesOf("id,en\r\nA,\"a\0\",b\r\n"), 1, "",
       kRead + "Error: s.csv:2:5: a NUL character ends the text here, and the 5 bytes after it "
               "would be ignored; the file is no text sheet, or it is damaged\n"},
      {"a UTF-16 NUL", utf16le(bytesOf("id,en\r\nA,a\0b")), 1, "",
       kRead + "Error: s.csv:2:4: a NUL character ends the text here, and the 2 bytes after it "
               "would be ignored; the file is no text sheet, or it is damaged\n"},
      {"after a fault of the grammar, the fault", bytesOf("id,en\r\nA,\"a\"b\r\nB,\0x\r\n"), 1, "",
       kRead + "Error: s.csv:2:6: text after the closing quote; a quote inside quotes is "
               "written as two quotes (cell B2, en)\n"},
      {"NULs alone", std::string(4096, '\0'), 1, "",
       kRead + "Error: s.csv:1:1: a NUL character ends the text here, and the 4095 bytes after "
               "it would be ignored; the file is no text sheet, or it is damaged\n"},
      {"padding at the end", bytesOf("id,en\r\nA,a\r\n\0\0\0\0"), 0, kSucceeded,
       "Warning: s.csv:3:1: the text ends with NUL characters from here on (4 bytes), which "
       "are ignored\n"},
      {"padding right after the last text", bytesOf("id,en\r\nA,a\0\0"), 0, kSucceeded,
       "Warning: s.csv:2:4: the text ends with NUL characters from here on (2 bytes), which "
       "are ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    const auto run = expectSheetRun(box, c.sheet, c.status, c.err);
    EXPECT_EQ(run.out, nl(c.out));
  }
}

// C1 controls (U+0080 to U+009F, NEL among them) in a name change the generated code as
// the C0 ones do: an error at their place. U+00A0, a space, is no control.
TEST(ControlsInNames, C1ControlsAreErrors) {
  const struct {
    const char* name;
    std::string sheet;
    int status;
    std::string err;
  } cases[] = {
      {"NEL in an identifier",
       "id,en\r\nA\xC2\x85"
       "B,a\r\n",
       1,
       "Error: s.csv:2:1: the identifier holds the control character U+0085, which would "
       "change the generated code (cell A2)\n"},
      {"U+0080 in an identifier", "id,en\r\nA\xC2\x80,a\r\n", 1,
       "Error: s.csv:2:1: the identifier holds the control character U+0080, which would "
       "change the generated code (cell A2)\n"},
      {"U+009F in a language name", "id,e\xC2\x9Fn\r\nA,a\r\n", 1,
       "Error: s.csv:1:4: the language name holds the control character U+009F, which would "
       "change the generated code (cell B1)\n"},
      {"U+00A0 is no control",
       "id,en\r\nA\xC2\xA0"
       "B,a\r\n",
       0,
       "Warning: s.csv:2:1: the identifier A\xC2\xA0"
       "B is not a valid C and C++ identifier: ./msg_id.inc would not compile "
       "(cell A2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    expectSheetRun(box, c.sheet, c.status, c.err);
    if (c.status != 0) {
      EXPECT_EQ(box.files(), (std::vector<std::string>{"s.csv"}));
    }
  }
}

// A socket given as the sheet is named as one, as a pipe or a device is.
TEST(SheetKinds, ASocketIsNamedAsOne) {
  if (onWindows()) GTEST_SKIP() << "no sockets in the file system under Wine";
  Sandbox box;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (box.dir() / "sock").string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto run = box.run({"sock"});
  ::close(socket);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: sock\n"
                        "Error: sock: a socket, not a regular file\n"));
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

// A font that lacks one common letter: the first three of each language are shown at their
// places, then one line for each language with the count of the rest and its characters,
// then the list for whoever makes the font.
TEST(UnregisteredCharacters, TheReportIsCappedPerLanguage) {
  Sandbox box;
  std::string sheet = "id,en,fr\r\n";
  for (int i = 0; i < 1000; ++i) sheet += "ID" + std::to_string(i) + ",ab,abc\r\n";
  box.write("s.csv", sheet);
  box.write("font.bin", fontFile({'a'}));
  const auto run = box.run({"-m", "font.bin", "s.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(occurrences(run.err, "Error: Unregistered character detected.: "), 6u) << run.err;
  EXPECT_EQ(occurrences(run.err, ": in the text of ID"), 6u) << run.err;
  EXPECT_NE(run.err.find(nl("Error: s.csv: 997 more characters the font cannot store in the "
                            "texts of en: b (U+0062)\n")),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(nl("Error: s.csv: 1997 more characters the font cannot store in the "
                            "texts of fr: b (U+0062), c (U+0063)\n")),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(nl("Error: characters missing from the font: b (U+0062) x2000, c "
                            "(U+0063) x1000\nError: Failed to build message pool.\n")),
            std::string::npos)
      << run.err;
  EXPECT_LT(std::count(run.err.begin(), run.err.end(), '\n'), 20) << run.err;
}

// Past the names where no seed is likely to part every pair, no seed is searched: the run
// fails at once, saying why, where it used to try a thousand seeds over the whole table.
TEST(SeedSearch, ManyIdentifiersThatCollideSkipTheSearch) {
  Sandbox box;
  std::string sheet = "id,en\r\n";
  uint64_t state = 12345;
  for (int i = 0; i < 250000; ++i) {
    std::string name = "R";
    for (int k = 0; k < 11; ++k) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name += static_cast<char>('A' + (state >> 59) % 26);
    }
    sheet += name + ",t\r\n";
  }
  box.write("s.csv", sheet);
  const auto run = box.run({"--check", "s.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error: Hash value collision detected: "), std::string::npos);
  EXPECT_NE(run.err.find("Error: no --hash-seed is searched: 250000 identifiers give some 7 pairs "
                         "of equal 32-bit hashes under any seed"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("resolves"), std::string::npos) << run.err;
}

// A sheet of some megabytes under address-space limits from too small to start the run to
// enough for it: wherever memory runs out, the run fails with the out-of-memory line, never
// with an input/output or buffer message.
TEST(OutOfMemory, EveryLimitSaysMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer does not start under an address-space limit";
#endif
  if (onWindows()) GTEST_SKIP() << "Wine does not start under an address-space limit";
  Sandbox box;
  std::string sheet = "id,en,ja\r\n";
  for (int i = 0; i < 60000; ++i) {
    sheet +=
        "ID" + std::to_string(i) + "," + std::string(40, 'a') + "," + std::string(30, 'b') + "\r\n";
  }
  box.write("s.csv", sheet);
  box.write("font.bin", fontFile({'a', 'b'}));
  const std::vector<std::vector<std::string>> modes = {
      {"s.csv"}, {"-s", "s.csv"}, {"-m", "font.bin", "s.csv"}, {"--check", "s.csv"}};
  size_t failures = 0;
  for (long long megabytes : {10, 16, 24, 32, 48, 64, 96, 128, 192, 256}) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::to_string(megabytes) + " MiB, " + mode.front());
      box.limitMemory(megabytes << 20);
      const auto run = box.run(mode);
      if (run.status == 0) continue;
      ++failures;
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
      for (const char* wrong : {"input/output", "overflow", "Output buffer"}) {
        EXPECT_EQ(run.err.find(wrong), std::string::npos) << run.err;
      }
    }
  }
  EXPECT_GT(failures, 0u);
}

std::string inspectorPath() {
  const char* chosen = std::getenv("KORVANE_INSPECT_EXE");
  return chosen != nullptr && *chosen != '\0' ? chosen : KORVANE_DEFAULT_INSPECT_EXE;
}

Run inspect(const Sandbox& box, const std::vector<std::string>& args, long long sizeLimit = 0) {
  const char* previous = std::getenv("KORVANE_EXE");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("KORVANE_EXE", inspectorPath().c_str(), 1);
  Run run = box.run(args, {}, sizeLimit);
  if (previous != nullptr) {
    setenv("KORVANE_EXE", saved.c_str(), 1);
  } else {
    unsetenv("KORVANE_EXE");
  }
  return run;
}

// A binary message file of some megabytes, msg.bin.
void writeLargeMessageFile(const Sandbox& box) {
  std::string sheet = "id,en\r\n";
  for (int i = 0; i < 100000; ++i)
    sheet += "I" + std::to_string(i) + "," + std::string(70, 'y') + "\r\n";
  box.write("s.csv", sheet);
  const auto run = box.run({"s.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
}

// The inspector's three ways out that failed without a word: standard output that cannot
// be written, too little memory, and a sheet file that does not fit on the disk.
TEST(InspectorFaults, AFullStandardOutputFailsWithItsReason) {
  if (onWindows()) GTEST_SKIP() << "no /dev/full under Wine";
  Sandbox box;
  writeLargeMessageFile(box);
  const std::string command = "cd " + shellQuoted(box.dir().string()) + " && " +
                              shellQuoted(inspectorPath()) +
                              " msg.bin > /dev/full 2> err.txt; echo $? > status.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(box.read("status.txt"), "1\n");
  const std::string err = box.read("err.txt");
  EXPECT_NE(err.find("Error: The sheet could not be written to standard output: no space left "
                     "on the device\n"),
            std::string::npos)
      << err;
}

TEST(InspectorFaults, TooLittleMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer does not start under an address-space limit";
#endif
  if (onWindows()) GTEST_SKIP() << "Wine does not start under an address-space limit";
  Sandbox box;
  writeLargeMessageFile(box);
  size_t failures = 0;
  for (long long megabytes : {7, 10, 14, 20}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB");
    box.limitMemory(megabytes << 20);
    const auto run = inspect(box, {"msg.bin"});
    if (run.status == 0) continue;
    ++failures;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: There is not enough memory.\n"), std::string::npos) << run.err;
  }
  EXPECT_GT(failures, 0u);
}

TEST(InspectorFaults, ASheetFileThatCannotBeWrittenWholeKeepsTheEarlierOne) {
  Sandbox box;
  writeLargeMessageFile(box);
  box.write("back.csv", "id,en\r\nEARLIER,kept\r\n");
  const auto run = inspect(box, {"msg.bin", "--csv", "back.csv"}, 1 << 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(nl("Error: Failed to write file: back.csv\n")), std::string::npos)
      << run.err;
  EXPECT_EQ(box.read("back.csv"), "id,en\r\nEARLIER,kept\r\n");
  EXPECT_EQ(box.files(), (std::vector<std::string>{"back.csv", "msg.bin", "msg_id_hash.inc",
                                                   "msg_lang_hash.inc", "s.csv"}));
  // Written whole, it takes the earlier one's place.
  const auto whole = inspect(box, {"msg.bin", "--csv", "back.csv"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(box.read("back.csv").substr(0, 3), "id,");
  EXPECT_GT(box.read("back.csv").size(), size_t{1} << 20);
}

}  // namespace
}  // namespace korvane::e2e
