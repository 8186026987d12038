#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outputs/binary/binary_generator.h"
#include "common/temp_dir.h"

namespace korvane {
namespace {

using testing_files::TempDir;

const unsigned char kExample[] = {0x3E, 0xC2, 0xF6, 0xA3, 0xBD, 0xAC, 0x68, 0x5A, 0x00, 0x00, 0x00,
                                  0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0xFD, 0xF8, 0x8A, 0xCD, 0x1E, 0x10, 0x4B, 0x5B, 0x04,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                  0x48, 0x69, 0x00, 0xFB, 0x12, 0x9D, 0x6D};

BinaryGenerator example() {
  BinaryGenerator generator;
  generator.languages = {{"en", 0xCD8AF8FD, 1}};
  generator.identifiers = {{"HELLO", 0x5B4B101E, 1}};
  generator.texts = {{MessageText("Hi")}};
  return generator;
}

// Writes the file as a run does: an output put in place once written.
bool writeAndCommit(BinaryGenerator& generator, const std::filesystem::path& path) {
  OutputSet outputs;
  return generator.writeBinaryFile(outputs, path) && outputs.commit();
}

TEST(WriteBinaryFileTest, PlainAndIndexedPoolsGiveTheExampleImage) {
  TempDir dir;
  const std::string expected(reinterpret_cast<const char*>(kExample), sizeof kExample);

  // As generate does it: the plain pool is written from the texts.
  BinaryGenerator built = example();
  ASSERT_TRUE(built.buildMessagePool());
  ASSERT_TRUE(built.buildOffsetPool());
  ASSERT_TRUE(writeAndCommit(built, dir.dir() / "built.bin"));
  EXPECT_EQ(dir.read("built.bin"), expected);
  // Written twice from the same tables, the file is the same.
  ASSERT_TRUE(writeAndCommit(built, dir.dir() / "again.bin"));
  EXPECT_EQ(dir.read("again.bin"), expected);

  // A pool held as bytes of its own is written as it stands (the indexed flag aside).
  BinaryGenerator held = example();
  held.messagePool = {'H', 'i', 0};
  held.messagePoolSize = 3;
  held.indexed = true;
  held.offsetPool = {0};
  ASSERT_TRUE(writeAndCommit(held, dir.dir() / "held.bin"));
  std::string indexedImage = expected;
  indexedImage[20] = 1;
  EXPECT_EQ(dir.read("held.bin"), indexedImage);
}

TEST(WriteBinaryFileTest, TablesThatDisagreeWithTheirCountsWriteNothing) {
  TempDir dir;
  struct Case {
    const char* what;
    void (*spoil)(BinaryGenerator&);
  };
  const Case cases[] = {
      {"offset pool of another size", [](BinaryGenerator& g) { g.offsetPool.push_back(0); }},
      {"indexed pool of another size",
       [](BinaryGenerator& g) {
         g.indexed = true;
         g.messagePool = {1, 2};
       }},
      // The texts a plain pool is written from are gone.
      {"released sheet", [](BinaryGenerator& g) { g.releaseSheet(); }},
  };
  for (const Case& c : cases) {
    BinaryGenerator generator = example();
    ASSERT_TRUE(generator.buildMessagePool());
    ASSERT_TRUE(generator.buildOffsetPool());
    c.spoil(generator);
    ::testing::internal::CaptureStderr();
    OutputSet outputs;
    EXPECT_FALSE(generator.writeBinaryFile(outputs, dir.dir() / "msg.bin")) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Output buffer overflow detected.\n")
        << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.dir() / "msg.bin")) << c.what;
  }
}

TEST(WriteBinaryFileTest, UncreatableFileFailsWithoutAMessage) {
  TempDir dir;
  BinaryGenerator generator = example();
  ASSERT_TRUE(generator.buildMessagePool());
  ASSERT_TRUE(generator.buildOffsetPool());
  ::testing::internal::CaptureStderr();
  OutputSet outputs;
  EXPECT_FALSE(generator.writeBinaryFile(outputs, dir.dir() / "missing" / "msg.bin"));
  EXPECT_FALSE(generator.writeBinaryFile(outputs, dir.dir()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace korvane
