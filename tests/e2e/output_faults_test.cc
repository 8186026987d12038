// Faults at the outputs' end, through the executable: outputs that meet through links,
// read-only outputs, missing directories, prefixes without a name, copies of files to
// replace that cannot or must not be written, and signals while many outputs are made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;

// The sheet of most tests here: one message in two languages, so a plain run writes msg.bin and
// its two hash lists.
const char kSheet[] = "id,en,ja\r\nHELLO,Hi,Yaa\r\n";
const char kReadOnly[] =
    "the file is read-only (checked in but not opened for edit, for example) and its content "
    "would change";

// rfind with a start of 0 can match only at the front of the name, so this is a prefix test that
// doesn't search the rest. A directory counts as clean only if Sandbox::files also lists names
// that begin with a dot.
bool hasTemporaryFile(const Sandbox& box, const std::string& directory = ".") {
  for (const std::string& name : box.files(directory)) {
    if (name.rfind(".qel-korvane-", 0) == 0) return true;
  }
  return false;
}

// fs::permissions replaces the whole mode by default, so the file is left with the three read bits
// and nobody, its owner included, keeps a write bit.
void makeReadOnly(const Sandbox& box, const std::string& name) {
  fs::permissions(box.dir() / name,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A run the tool must refuse: what it tries, its arguments and the errors it prints.
struct RefusedRun {
  const char* what;
  std::vector<std::string> args;
  // Compared with all of standard error, so an extra line fails the case too.
  std::string err;
};

// Both cases spell one file in two ways: o/l leads to o/real, and link leads back to the sandbox
// itself, so ./link/msg.bin is ./msg.bin. Comparing the path strings would not show that they
// meet.
TEST(OutputFaults, OutputsThatReachOneFileThroughALinkAreRefused) {
  if (onWindows()) GTEST_SKIP() << "links are made by the POSIX test";
  const RefusedRun cases[] = {
      {"a depfile through a linked directory",
       {"-o", "o/real", "--depfile", "o/l/msg.bin", "s.csv"},
       "Error: Failed to output dependency file: o/l/msg.bin\n"
       "Error: It is another output of this run: o/real/msg.bin\n"},
      {"a copy named through a link to the output directory",
       {"--replace", "t.h", "s.csv"},
       "Error: Failed to write file: ./link/msg.bin\n"
       "Error: It is another output of this run: ./msg.bin\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("s.csv", kSheet);
    box.write("t.h", "$OUTPUT_NAME:link/msg.bin$\n$ID_LIST$\n");
    box.mkdir("o/real");
    // A relative link target is resolved from the link's own directory: "real" here means o/real,
    // not a directory beside o.
    fs::create_directory_symlink("real", box.dir() / "o/l");
    fs::create_directory_symlink(".", box.dir() / "link");
    const auto run = box.run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // Neither of the two outputs that meet may be written, not even the first; each case has its
    // msg.bin in one of these two places.
    EXPECT_TRUE(box.files("o/real").empty());
    EXPECT_FALSE(box.exists("msg.bin"));
  }
}

TEST(OutputFaults, AReadOnlyOutputFailsOnlyWhenItWouldChange) {
  // The binary file changes with the text; the language list stays.
  for (const bool changed : {false, true}) {
    // The flag doesn't alter the sheet, which gets new text in both passes. It says whether a
    // read-only output is among those that would change.
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    Sandbox box;
    box.write("s.csv", kSheet);
    // Makes the files that are then write-protected, and whose bytes the second run is compared
    // with.
    ASSERT_EQ(box.run({"s.csv"}).status, 0);
    const std::string binary = box.read("msg.bin");
    const std::string languages = box.read("msg_lang_hash.inc");
    makeReadOnly(box, "msg_lang_hash.inc");
    if (changed) makeReadOnly(box, "msg.bin");
    box.write("s.csv", "id,en,ja\r\nHELLO,Hello,Yaa\r\n");
    const auto run = box.run({"s.csv"});
    EXPECT_EQ(box.read("msg_lang_hash.inc"), languages);
    EXPECT_FALSE(hasTemporaryFile(box));
    // The language list is read-only in this pass too, yet the run succeeds, because its new
    // content would equal the old.
    if (!changed) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(box.read("msg.bin"), binary);
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, nl("Error: Failed to output binary file: ./msg.bin\nError: ./msg.bin: " +
                          std::string(kReadOnly) + "\n"));
    // All or none: the hash lists, which would change, are left too.
    EXPECT_EQ(box.read("msg.bin"), binary);
  }
}

// Each case fails for one reason in the same sandbox. The read-only deps.d is always there but
// matters only to the case that names it as its depfile.
TEST(OutputFaults, FilesThatCannotBeMadeGiveTheirReason) {
  const std::string noDirectory = "the output directory does not exist (it is never created)";
  const RefusedRun cases[] = {
      {"a missing output directory",
       {"-o", "nosuchdir", "s.csv"},
       "Error: Failed to output binary file: nosuchdir" + sep() + "msg.bin\nError: nosuchdir" +
           sep() + "msg.bin: " + noDirectory + "\n"},
      {"a depfile in a missing directory",
       {"--depfile", "nodir/deps.d", "s.csv"},
       "Error: Failed to output dependency file: nodir/deps.d\nError: nodir/deps.d: " +
           noDirectory + "\n"},
      {"a read-only depfile",
       {"--depfile", "deps.d", "s.csv"},
       "Error: Failed to output dependency file: deps.d\nError: deps.d: " + std::string(kReadOnly) +
           "\n"},
      {"an empty prefix",
       {"-p", "", "s.csv"},
       "Error: --prefix : the file names would begin with nothing: give a name after the last "
       "separator\n"},
      {"a prefix that ends with a separator",
       {"-p", "sub/", "s.csv"},
       "Error: --prefix sub/: the file names would begin with nothing: give a name after the "
       "last separator\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("s.csv", kSheet);
    // Content that no dependency file of this run would have, so writing it would be a change; a
    // read-only file with equal content would not be refused.
    box.write("deps.d", "old\n");
    makeReadOnly(box, "deps.d");
    box.mkdir("sub");
    const auto run = box.run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, nl(c.err));
    // The list is exact, so it also rules out msg.bin, the hash lists and a leftover temporary
    // file.
    EXPECT_EQ(box.files(), (std::vector<std::string>{"deps.d", "s.csv"}));
    EXPECT_FALSE(box.exists("nosuchdir"));
    // With the prefix "sub/" the outputs would land here under names such as ".bin".
    EXPECT_TRUE(box.files("sub").empty());
  }
}

TEST(OutputFaults, CopiesThatCannotBeWrittenFailTheRun) {
  // In the C1 case the bytes C2 85 are the UTF-8 form of U+0085. A hex escape takes in every hex
  // digit that follows, so in these literals the character after one must not be 0-9 or a-f, in
  // either case.
  const struct {
    const char* what;
    // Path and content of each file. one/x.h and two/x.h differ only in directory, which a copy's
    // name drops, so both would become x.h in the output directory.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a tab in an output name",
       {{"a.h", "$ID_LIST$\n$OUTPUT_NAME:x\ty.h$\n"}},
       {"--replace", "a.h"},
       "Error: a.h:2: the output name holds the control character U+0009\n"},
      {"an escape character in an output name",
       {{"a.h", "$OUTPUT_NAME:\x1b[31mred.h$\n"}},
       {"--replace", "a.h"},
       "Error: a.h:1: the output name holds the control character U+001B\n"},
      {"a C1 control in an output name",
       {{"a.h", "$OUTPUT_NAME:next\xc2\x85line.h$\n"}},
       {"--replace", "a.h"},
       "Error: a.h:1: the output name holds the control character U+0085\n"},
      {"two files to replace of one name",
       {{"one/x.h", "$ID_LIST$\n"}, {"two/x.h", "$LANGUAGE_LIST$\n"}},
       {"-o", "out", "--replace", "one/x.h", "--replace", "two/x.h"},
       "Error: the copies of one/x.h and of two/x.h would both be out" + sep() + "x.h\n"},
      {"two output names alike",
       {{"a.h", "$OUTPUT_NAME:same.h$\n"}, {"b.h", "$OUTPUT_NAME:same.h$\n"}},
       {"-o", "out", "--replace", "a.h", "--replace", "b.h"},
       "Error: the copies of a.h and of b.h would both be out" + sep() + "same.h\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("s.csv", kSheet);
    box.mkdir("out");
    for (const auto& file : c.files) box.write(file.first, file.second);
    std::vector<std::string> args = c.args;
    args.push_back("s.csv");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1);
    // Searched for, not compared whole: other lines may stand around the expected error.
    EXPECT_NE(run.err.find(nl(c.err)), std::string::npos) << run.err;
    // Cases with -o would write here and those without it into the sandbox's top directory, hence
    // the two checks.
    EXPECT_TRUE(box.files("out").empty());
    EXPECT_FALSE(box.exists("msg.bin"));
  }
}

// Opening a named pipe for writing waits until a reader comes, and none does here, so a tool that
// simply opened the copy would hang. The device is the counterexample: it is no regular file
// either, but may be written.
TEST(OutputFaults, ACopyIntoAPipeOrASocketIsRefusedWithoutBlocking) {
  if (onWindows()) GTEST_SKIP() << "named pipes and sockets are made by the POSIX test";
  for (const char* kind : {"pipe", "socket", "device"}) {
    SCOPED_TRACE(kind);
    Sandbox box;
    // Turns a run that blocks into a failure instead of a test that never ends.
    box.limitTime(20);
    box.write("s.csv", kSheet);
    const std::string target = std::string(kind) == "device" ? "/dev/null" : "target";
    box.write("a.h",
              "$OUTPUT_NAME:" + (target == "target" ? (box.dir() / target).string() : target) +
                  "$\n$ID_LIST$\n");
    if (std::string(kind) == "pipe") box.mkfifo("target");
    int listener = -1;
    if (std::string(kind) == "socket") {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      const std::string path = (box.dir() / "target").string();
      // Strictly less, since copy() adds no terminator: the last zero byte of the cleared address
      // has to remain after the path.
      ASSERT_LT(path.size(), sizeof address.sun_path);
      path.copy(address.sun_path, path.size());
      // bind() is what creates the socket's file; nothing needs to listen or connect for the tool
      // to meet it.
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    const auto run = box.run({"--replace", "a.h", "s.csv"});
    if (listener >= 0) close(listener);
    if (target == "/dev/null") {
      EXPECT_EQ(run.status, 0) << run.err;
      continue;
    }
    const std::string shown = (box.dir() / "target").string();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: Failed to open file: " + shown + "\nError: " + shown +
                           ": the copy would be written into a named pipe or a socket, which is "
                           "not done\n");
    // The refusal of the copy holds back the binary file as well.
    EXPECT_FALSE(box.exists("msg.bin"));
  }
}

// A sheet of many languages, so that a run makes a thousand temporary files side by side.
std::string manyLanguages(int languages) {
  std::string header = "id";
  std::string row = "HELLO";
  for (int l = 0; l < languages; ++l) {
    header += ",l" + std::to_string(l);
    row += ",text" + std::to_string(l);
  }
  // BYE has text for the first language only; the remaining cells of its row are missing.
  return header + "\r\n" + row + "\r\nBYE,bye\r\n";
}

TEST(OutputFaults, SignalsWhileManyOutputsAreMadeLeaveNoTemporaryFile) {
  if (onWindows()) GTEST_SKIP() << "signals reach POSIX builds only";
  Sandbox box;
  box.write("s.csv", manyLanguages(1000));
  box.mkdir("out");
  int caught = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    SCOPED_TRACE(attempt);
    // Sent at once, or as soon as some of the tables are being made.
    const int wanted = attempt % 4 == 0 ? 0 : 1 + attempt % 5;
    // The callback decides when the signal goes out. Attempt 7 waits for 1 + 7 % 5 = 3 temporary
    // files, attempt 8 for none. A quick run may end before enough are seen, so status 0 is
    // accepted as well.
    const auto run = box.runAndSignal(
        {"-s", "-o", "out", "s.csv"},
        [&] {
          if (wanted == 0) return true;
          int found = 0;
          for (const std::string& name : box.files("out")) {
            // found grows only for names with the prefix, as && skips the increment for the
            // others.
            if (name.rfind(".qel-korvane-", 0) == 0 && ++found >= wanted) return true;
          }
          return false;
        },
        SIGTERM);
    if (run.status == 128 + SIGTERM) ++caught;
    EXPECT_TRUE(run.status == 0 || run.status == 128 + SIGTERM) << run.status << run.err;
    EXPECT_FALSE(hasTemporaryFile(box, "out"));
    // Empties the directory so that the next attempt has to make all its files again instead of
    // finding them unchanged.
    for (const std::string& name : box.files("out")) fs::remove(box.dir() / "out" / name);
  }
  // If every run had finished before its signal, the checks above would have shown nothing about
  // interrupted runs.
  EXPECT_GT(caught, 0);
}

// Two sheets of a thousand languages (a hundred under Wine, which makes files far more
// slowly) that agree in every other language, so that each run finds half of the other's
// tables unchanged.
std::string halfAlike(char which) {
  std::string header = "id";
  std::string row = "HELLO";
  for (int l = 0; l < (onWindows() ? 100 : 1000); ++l) {
    header += ",l" + std::to_string(l);
    // For 'a' the row goes t0a, t1, t2a, t3: even languages carry the letter and differ between
    // the sheets, odd ones are the same.
    row += ",t" + std::to_string(l) + (l % 2 == 0 ? std::string(1, which) : std::string());
  }
  return header + "\r\n" + row + "\r\n";
}

TEST(OutputFaults, RunsOfManyOutputsSharingADirectoryEachLeaveTheirWholeSet) {
  const char* names[] = {"a.csv", "b.csv"};
  // What each sheet gives when run with no other beside it, by file name: the reference for the
  // shared directory.
  std::map<std::string, std::string> alone[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox box;
    box.write(names[k], halfAlike(k == 0 ? 'a' : 'b'));
    ASSERT_EQ(box.run({"-s", "-o", ".", names[k]}).status, 0);
    for (const std::string& name : box.files()) {
      // The output directory is the sandbox itself, so the sheet lies among the outputs and must
      // be left out.
      if (name != names[k]) alone[k][name] = box.read(name);
    }
  }
  Sandbox box;
  box.mkdir("out");
  for (int k = 0; k < 2; ++k) box.write(names[k], halfAlike(k == 0 ? 'a' : 'b'));
  // out is not emptied between pairs, so later runs start on the files of earlier ones and find
  // part of them unchanged.
  for (int pair = 0; pair < (onWindows() ? 6 : 20); ++pair) {
    SCOPED_TRACE(pair);
    e2e::Run runs[2];
    // Each thread fills its own element of runs, and the results are read only after join().
    std::thread first([&] { runs[0] = box.run({"-s", "-o", "out", names[0]}); });
    runs[1] = box.run({"-s", "-o", "out", names[1]});
    first.join();
    EXPECT_EQ(runs[0].status, 0) << runs[0].err;
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    // Every file is of one run, the same run for all of them.
    int of[2] = {0, 0};
    for (const std::string& name : box.files("out")) {
      const std::string bytes = box.read("out/" + name);
      // A table of an odd language matches both references, so the two counts overlap and needn't
      // add up to the total. The count() test comes first because operator[] would insert missing
      // names and so change the size compared below.
      for (int k = 0; k < 2; ++k) of[k] += alone[k].count(name) != 0 && alone[k][name] == bytes;
    }
    const size_t total = box.files("out").size();
    EXPECT_EQ(total, alone[0].size());
    // Either run may come last, so either count may be the full one. A mixture leaves both short:
    // a single even-language table from the other run is enough.
    EXPECT_TRUE(static_cast<size_t>(of[0]) == total || static_cast<size_t>(of[1]) == total)
        << of[0] << " of the first run, " << of[1] << " of the second";
  }
}

}  // namespace
}  // namespace korvane::e2e
