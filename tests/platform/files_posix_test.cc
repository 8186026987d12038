// The POSIX file layer: buffered writes that report every failure, the size test that only
// regular files pass, and removal that never reaches past a link or into a special file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "korvane-files-XXXXXX").string();
    if (mkdtemp(&pattern[0]) != nullptr) dir_ = pattern;
  }
  ~Scratch() {
    std::error_code error;
    if (!dir_.empty()) fs::remove_all(dir_, error);
  }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path dir_;
};

TEST(PosixFile, BufferedWritesArriveWholeAndInOrder) {
  Scratch scratch;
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

TEST(PosixFile, AFullDeviceFailsTheClose) {
  File file;
  ASSERT_TRUE(openFile(file, "/dev/full", "w"));
  file.write("more than nothing\n");
  EXPECT_FALSE(file.close());
  EXPECT_FALSE(file.isOpen());
}

TEST(PosixFile, OpeningAgainClosesTheEarlierStream) {
  Scratch scratch;
  File file;
  ASSERT_TRUE(openFile(file, scratch / "first", "w"));
  file.write("kept");
  // The earlier stream is closed, not flushed into the new one.
  ASSERT_TRUE(openFile(file, scratch / "second", "w"));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(scratch.read("second"), "");
  EXPECT_FALSE(openFile(file, scratch / "missing" / "x", "w"));
  EXPECT_FALSE(file.isOpen());
}

TEST(PosixFile, OnlyRegularFilesHaveASize) {
  Scratch scratch;
  scratch.write("sheet.csv", "id,en\n");
  struct Case {
    fs::path path;
    bool regular;
    uint64_t size;
  };
  const Case cases[] = {
      {scratch / "sheet.csv", true, 6},
      {"/dev/null", false, 0},
      {scratch / ".", false, 0},  // a directory opens for reading on Linux
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    File file;
    if (!openFile(file, c.path, "rb")) {
      EXPECT_FALSE(c.regular);
      continue;
    }
    uint64_t size = 99;
    EXPECT_EQ(file.regularFileSize(size), c.regular);
    if (c.regular) {
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST(PosixFile, LinesKeepTheirLineFeeds) {
  Scratch scratch;
  const std::string longLine(100000, 'w');
  scratch.write("in", "one\n\n" + longLine + "\nlast");
  File file;
  ASSERT_TRUE(openFile(file, scratch / "in", "r"));
  std::string line;
  const std::string expected[] = {"one\n", "\n", longLine + "\n", "last"};
  for (const std::string& want : expected) {
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, want);
  }
  EXPECT_FALSE(file.readLine(line));
  EXPECT_FALSE(file.readFailed());
}

TEST(PosixPaths, RemovalTakesFilesAndLinksButNothingBehindThem) {
  Scratch scratch;
  scratch.write("file", "x");
  scratch.write("target", "kept");
  fs::create_symlink(scratch / "target", scratch / "link");
  fs::create_symlink("/dev/null", scratch / "device-link");
  fs::create_symlink(scratch / "nowhere", scratch / "dangling");
  fs::create_directory(scratch / "dir");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);

  struct Case {
    const char* name;
    bool removed;  // false: left in place
  };
  const Case cases[] = {
      {"file", true}, {"link", true},  {"device-link", true}, {"dangling", true},
      {"dir", false}, {"fifo", false}, {"missing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(removeWrittenFile(scratch / c.name));
    std::error_code error;
    EXPECT_EQ(fs::exists(fs::symlink_status(scratch / c.name, error)), !c.removed);
  }
  EXPECT_EQ(scratch.read("target"), "kept");
  EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST(PosixPaths, SameFileFollowsLinksAndSpellings) {
  Scratch scratch;
  scratch.write("a", "1");
  scratch.write("b", "1");
  fs::create_symlink(scratch / "a", scratch / "to-a");
  EXPECT_TRUE(isSameExistingFile(scratch / "a", scratch / "to-a"));
  EXPECT_TRUE(isSameExistingFile(scratch / "." / "a", scratch / "a"));
  EXPECT_FALSE(isSameExistingFile(scratch / "a", scratch / "b"));
  EXPECT_FALSE(isSameExistingFile(scratch / "missing", scratch / "a"));
  EXPECT_FALSE(isSameExistingFile(scratch / "missing" / "a", scratch / "missing" / "a"));
}

TEST(PosixPaths, LastComponentAsTyped) {
  struct Case {
    const char* path;
    const char* last;
  };
  const Case cases[] = {
      {"msg.h", "msg.h"},      {"dir/msg.h", "msg.h"}, {"dir\\msg.h", "msg.h"},
      {"a/b\\msg.h", "msg.h"}, {"C:msg.h", "msg.h"},   {"dir/", ""},
      {"/abs/msg.h", "msg.h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathToUtf8(lastPathComponent(pathFromUtf8(c.path))), c.last) << c.path;
  }
}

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
