// The POSIX file layer: buffered writes that report every failure, the size test that only
// regular files pass, comparing streams, temporary files and where an output's links lead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/file.h"
#include "platform/platform.h"
#include "platform/replacing.h"
#include "platform/scratch_posix.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Mixes write() and put() around a piece of 200000 bytes, so an implementation that passed large
// pieces straight on without first flushing what it had buffered would put the bytes out of order.
TEST(PosixFile, BufferedWritesArriveWholeAndInOrder) {
  Scratch scratch("files");
  // Pieces smaller than the buffer, one larger than it, and single characters in between.
  const std::string large(200000, 'L');
  File file;
  ASSERT_TRUE(openFile(file, scratch / "out", "wb"));
  file.write("head,");
  file.put('x');
  file.write(large);
  file.put('y');
  file.write(",tail");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(scratch.read("out"), "head,x" + large + "y,tail");
}

// Linux's /dev/full accepts the open and fails writes with "no space". The short text can sit in
// the buffer without an error, so the failure has to come out of close(), which still leaves the
// file closed.
TEST(PosixFile, AFullDeviceFailsTheClose) {
  File file;
  ASSERT_TRUE(openFile(file, "/dev/full", "w"));
  file.write("more than nothing\n");
  EXPECT_FALSE(file.close());
  EXPECT_FALSE(file.isOpen());
}

TEST(PosixFile, OpeningAgainClosesTheEarlierStream) {
  Scratch scratch("files");
  File file;
  ASSERT_TRUE(openFile(file, scratch / "first", "w"));
  file.write("kept");
  // The earlier stream is closed, not flushed into the new one.
  ASSERT_TRUE(openFile(file, scratch / "second", "w"));
  // "second" was opened and never written, so stray bytes here could only come from the buffer of
  // the first stream.
  EXPECT_TRUE(file.close());
  EXPECT_EQ(scratch.read("second"), "");
  // The parent directory does not exist, so the open fails, and the File must then be left closed.
  EXPECT_FALSE(openFile(file, scratch / "missing" / "x", "w"));
  EXPECT_FALSE(file.isOpen());
}

TEST(PosixFile, OnlyRegularFilesHaveASize) {
  Scratch scratch("files");
  scratch.write("sheet.csv", "id,en\n");
  struct Case {
    fs::path path;
    bool regular;
    uint64_t size;
  };
  const Case cases[] = {
      {scratch / "sheet.csv", true, 6},
      {"/dev/null", false, 0},
      {scratch / ".", false, 0},  // refused: a directory is no input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    File file;
    // A directory may be refused either here, by the open, or below, by regularFileSize(); the
    // test accepts both and insists only that a regular file opens.
    if (!openFile(file, c.path, "rb")) {
      EXPECT_FALSE(c.regular);
      continue;
    }
    // 99 matches no case's size, so a call that returned true without setting the size would be
    // caught.
    uint64_t size = 99;
    EXPECT_EQ(file.regularFileSize(size), c.regular);
    if (c.regular) {
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST(PosixFile, LinesKeepTheirLineFeeds) {
  Scratch scratch("files");
  const std::string longLine(100000, 'w');
  scratch.write("in", "one\n\n" + longLine + "\nlast");
  File file;
  ASSERT_TRUE(openFile(file, scratch / "in", "r"));
  std::string line;
  // An empty line comes back as a lone line feed, and the last line, which has none in the file,
  // comes back without one. A caller can thus tell whether the text ended in a line feed.
  const std::string expected[] = {"one\n", "\n", longLine + "\n", "last"};
  for (const std::string& want : expected) {
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, want);
  }
  // At the end readLine() returns false just as it might on an error; readFailed() is what tells
  // the two apart.
  EXPECT_FALSE(file.readLine(line));
  EXPECT_FALSE(file.readFailed());
}

// Checks that links are resolved to the path a write would reach, also through two links and where
// the final name does not exist yet. The link targets are relative, so they count from the
// directory that holds the link.
TEST(PosixPaths, OutputTargetsFollowLinksToTheFileWritten) {
  Scratch scratch("files");
  scratch.write("target", "kept");
  fs::create_symlink("target", scratch / "link");
  fs::create_symlink("link", scratch / "link-to-link");
  fs::create_symlink("nowhere", scratch / "dangling");
  // This link names itself, so following it never reaches a file, and findOutputTarget() must
  // return false instead of a kind.
  fs::create_symlink("loop", scratch / "loop");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  fs::create_directory(scratch / "dir");
  struct Case {
    const char* name;
    const char* leadsTo;  // null: the path itself
    FileKind kind;
  };
  const Case cases[] = {
      {"target", nullptr, FileKind::Regular},        {"link", "target", FileKind::Regular},
      {"link-to-link", "target", FileKind::Regular}, {"dangling", "nowhere", FileKind::Missing},
      {"missing", nullptr, FileKind::Missing},       {"fifo", nullptr, FileKind::Fifo},
      {"dir", nullptr, FileKind::Directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputTarget target;
    ASSERT_TRUE(findOutputTarget(scratch / c.name, target));
    EXPECT_EQ(target.path, scratch / (c.leadsTo != nullptr ? c.leadsTo : c.name));
    EXPECT_EQ(target.kind, c.kind);
  }
  OutputTarget target;
  EXPECT_FALSE(findOutputTarget(scratch / "loop", target));
  OutputTarget device;
  ASSERT_TRUE(findOutputTarget("/dev/null", device));
  EXPECT_EQ(device.kind, FileKind::Device);
}

// Each case writes its bytes while comparing with the file "earlier". Equal bytes leave "new"
// empty and set matchedEarlier(); a difference at the start, near the end or in length alone
// leaves the whole content in "new".
TEST(PosixFile, AComparingStreamWritesOnlyWhenItsBytesDiffer) {
  Scratch scratch("files");
  // Larger than the write buffer, so that the bytes are compared in several blocks.
  std::string earlier(File::writeBufferSize() * 2 + 1000, 'e');
  // Breaks up the run of equal letters, so that a comparison at the wrong offset is noticed: index
  // 0 gets 'a', 997 gets 'j' (997 % 26 is 9) and 1994 gets 's'.
  for (size_t i = 0; i < earlier.size(); i += 997) earlier[i] = static_cast<char>('a' + i % 26);
  std::string late = earlier;
  late[late.size() - 10] = '!';
  std::string early = earlier;
  early[3] = '!';
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"the same", earlier},          {"differs at the start", early},
      {"differs near the end", late}, {"shorter", earlier.substr(0, earlier.size() - 1)},
      {"longer", earlier + "x"},      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.write("earlier", earlier);
    File file;
    ASSERT_TRUE(openFile(file, scratch / "new", "wb"));
    ASSERT_TRUE(file.compareWith(scratch / "earlier"));
    // In pieces of every size: single bytes, small writes and one larger than the buffer.
    size_t at = 0;
    // The pieces grow as 1, 8, 57, 400, 2801, 19608 and so on, with the last one cut to what
    // remains. A remainder of one byte goes through put() again.
    for (size_t piece = 1; at < c.bytes.size(); piece = piece * 7 + 1) {
      const size_t n = std::min(piece, c.bytes.size() - at);
      if (n == 1) {
        file.put(c.bytes[at]);
      } else {
        file.write(c.bytes.data() + at, n);
      }
      at += n;
    }
    // The verdict is asked for after close(), since a text that is a mere beginning of the earlier
    // one, as in "shorter" and "empty", differs only by where it ends.
    ASSERT_TRUE(file.close());
    const bool same = c.bytes == earlier;
    EXPECT_EQ(file.matchedEarlier(), same);
    EXPECT_EQ(scratch.read("new"), same ? "" : c.bytes);
    EXPECT_EQ(scratch.read("earlier"), earlier);
  }
}

// A stretch written in parts from several threads, last part first, between bytes written in
// order: the file holds the bytes in their order, and a comparing stream still writes
// nothing for bytes that match and the whole content for bytes that do not, wherever they
// differ.
TEST(PosixFile, PartsWrittenSideBySideLandInPlace) {
  Scratch scratch("files");
  std::string earlier(File::writeBufferSize() + 5000, 'e');
  for (size_t i = 0; i < earlier.size(); i += 991) earlier[i] = static_cast<char>('a' + i % 26);
  const size_t head = 1000;
  // Leaves 1000 bytes before the stretch and 100 after it, both written in order, so the switch
  // into parts and back is covered too.
  const size_t stretch = earlier.size() - head - 100;
  auto changed = [&](size_t at) {
    std::string bytes = earlier;
    bytes[at] = '!';
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool compare;
  };
  const Case cases[] = {
      {"not comparing", earlier, false},
      {"the same", earlier, true},
      {"differs before the stretch", changed(10), true},
      {"differs in its first part", changed(head + 1), true},
      {"differs in its last part", changed(head + stretch - 1), true},
      {"differs after it", changed(earlier.size() - 1), true},
      {"longer", earlier + "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.write("earlier", earlier);
    File file;
    ASSERT_TRUE(openFile(file, scratch / "new", "wb"));
    if (c.compare) {
      ASSERT_TRUE(file.compareWith(scratch / "earlier"));
    }
    file.write(c.bytes.data(), head);
    ASSERT_TRUE(file.beginParts(stretch));
    constexpr size_t kParts = 4;
    std::thread writers[kParts];
    for (size_t p = 0; p < kParts; ++p) {
      // Neighbouring parts share a bound computed by the same division, so they leave no gap or
      // overlap even when the stretch does not divide by four. A stretch of 10 would give 7 to 10,
      // 5 to 7, 2 to 5 and 0 to 2, in the order the threads start.
      const size_t from = (kParts - 1 - p) * stretch / kParts;
      const size_t to = (kParts - p) * stretch / kParts;
      writers[p] = std::thread(
          [&, from, to] { file.writePart(from, c.bytes.data() + head + from, to - from); });
    }
    // All writers must be done before endParts(), after which the file goes on in order behind the
    // stretch.
    for (std::thread& writer : writers) writer.join();
    file.endParts();
    // The length comes from the case's own bytes, so "longer" writes 101 bytes here and the other
    // cases 100.
    file.write(c.bytes.data() + head + stretch, c.bytes.size() - head - stretch);
    ASSERT_TRUE(file.close());
    const bool same = c.compare && c.bytes == earlier;
    EXPECT_EQ(file.matchedEarlier(), same);
    EXPECT_EQ(scratch.read("new"), same ? "" : c.bytes);
  }
}

// A pipe cannot be written out of order: its caller is told so and writes in turn.
TEST(PosixFile, APipeIsNotWrittenInParts) {
  Scratch scratch("files");
  ASSERT_EQ(mkfifo((scratch / "pipe").c_str(), 0600), 0);
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
  // thread of its own, started before openFile().
  std::thread reader([&] { (void)scratch.read("pipe"); });
  File file;
  ASSERT_TRUE(openFile(file, scratch / "pipe", "wb"));
  // The refusal must leave the stream usable, as the ordinary write and close that follow show.
  EXPECT_FALSE(file.beginParts(10));
  file.write("0123456789", 10);
  EXPECT_TRUE(file.close());
  // The reader sees the end of the pipe once close() has shut the writing end; joining before that
  // would wait forever.
  reader.join();
}

// Takes two temporary files through both ways they can end: the first is closed and swapped into
// place as an output, the second is discarded and removed. Both names are released at the end.
TEST(PosixFile, TemporaryFilesHaveNamesNoOutputHas) {
  Scratch scratch("files");
  File first;
  File second;
  fs::path firstName;
  fs::path secondName;
  ASSERT_TRUE(openTemporaryFile(first, scratch / "", "w", firstName));
  ASSERT_TRUE(openTemporaryFile(second, scratch / "", "wb", secondName));
  EXPECT_NE(firstName, secondName);
  for (const fs::path& name : {firstName, secondName}) {
    const std::string leaf = name.filename().string();
    // rfind() with position 0 looks at the start alone, so this is a test for the prefix.
    EXPECT_EQ(leaf.rfind(".qel-korvane-", 0), 0u) << leaf;
    EXPECT_EQ(leaf.substr(leaf.size() - 4), ".tmp") << leaf;
    EXPECT_TRUE(fs::exists(name));
  }
  first.write("made");
  ASSERT_TRUE(first.close());
  ASSERT_TRUE(swapInto(firstName, scratch / "out"));
  EXPECT_EQ(scratch.read("out"), "made");
  second.discard();
  EXPECT_TRUE(removeFile(secondName));
  EXPECT_TRUE(removeFile(secondName));  // already gone
  releaseTemporaryName(firstName);
  releaseTemporaryName(secondName);
  File none;
  fs::path noName;
  EXPECT_FALSE(openTemporaryFile(none, scratch / "missing", "w", noName));
}

// The child's error output must end with "renames done", which fails the test if the process
// outlives the second holdSignals() call and prints "not reached".
TEST(PosixSignals, ASignalWhileOutputsArePutInPlaceEndsTheRunAfterwards) {
  Scratch scratch("files");
  const fs::path name = scratch / ".qel-korvane-held.tmp";
  // In a child: the signal comes, to another thread (as to one of the run's pool threads),
  // while signals are held; the work goes on, and letting them in again removes the noted
  // temporary file and ends the process by that signal.
  EXPECT_EXIT(
      {
        holdTemporaryName(name);
        scratch.write(".qel-korvane-held.tmp", "partial");
        holdSignals(true);
        std::thread([] { raise(SIGTERM); }).join();
        std::fputs("renames done\n", stderr);
        holdSignals(false);
        std::fputs("not reached\n", stderr);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "renames done\n$");
  // The child wrote the file in the directory it shares with this process, so its absence here
  // shows that the child's signal handling removed it.
  EXPECT_FALSE(fs::exists(name));
}

TEST(PosixPaths, SameFileFollowsLinksAndSpellings) {
  Scratch scratch("files");
  scratch.write("a", "1");
  // Holds the same bytes as "a", so the comparison below must go by the file's identity and not by
  // its content.
  scratch.write("b", "1");
  fs::create_symlink(scratch / "a", scratch / "to-a");
  EXPECT_TRUE(isSameExistingFile(scratch / "a", scratch / "to-a"));
  EXPECT_TRUE(isSameExistingFile(scratch / "." / "a", scratch / "a"));
  EXPECT_FALSE(isSameExistingFile(scratch / "a", scratch / "b"));
  EXPECT_FALSE(isSameExistingFile(scratch / "missing", scratch / "a"));
  // Even a path compared with itself is not the same file when nothing exists there.
  EXPECT_FALSE(isSameExistingFile(scratch / "missing" / "a", scratch / "missing" / "a"));
}

TEST(PosixPaths, LastComponentAsTyped) {
  struct Case {
    const char* path;
    const char* last;
  };
  // Backslashes and a drive's colon end a component on POSIX as well, and a path that ends in a
  // separator has an empty last component.
  const Case cases[] = {
      {"msg.h", "msg.h"},      {"dir/msg.h", "msg.h"}, {"dir\\msg.h", "msg.h"},
      {"a/b\\msg.h", "msg.h"}, {"C:msg.h", "msg.h"},   {"dir/", ""},
      {"/abs/msg.h", "msg.h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathToUtf8(lastPathComponent(pathFromUtf8(c.path))), c.last) << c.path;
  }
}

// Of the names tried, those with a slash or backslash are refused, while a space, colon, asterisk
// or non-ASCII character passes.
TEST(PosixPaths, FileNameComponents) {
  for (const char* name : {"en", "ja-JP", "en us", "日本語", "a:b", "a*b"}) {
    EXPECT_TRUE(isPortableFileNameComponent(name)) << name;
  }
  for (const char* name : {"en/us", "en\\us", "/", "\\"}) {
    EXPECT_FALSE(isPortableFileNameComponent(name)) << name;
  }
}

}  // namespace
}  // namespace korvane
