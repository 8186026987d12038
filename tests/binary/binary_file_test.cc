/*
 * Checks writeBinaryFile against one expected byte image. A generator with one language, one
 * identifier and one text is filled by hand, its two pools are built or set directly, and the file
 * it writes is read back from a temporary directory and compared whole. The other test gives paths
 * that cannot be written and expects false with nothing on standard error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "binary/binary_generator.h"
#include "temp_dir.h"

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

TEST(WriteBinaryFileTest, ImageAroundThePoolOrInABufferOfItsOwn) {
  TempDir dir;
  // The length is passed because the image holds zero bytes, at which a plain C string would end.
  const std::string expected(reinterpret_cast<const char*>(kExample), sizeof kExample);

  // As generate does it: the pool is laid out with room for the other fields.
  BinaryGenerator built = example();
  ASSERT_TRUE(built.buildMessagePool());
  ASSERT_TRUE(built.buildOffsetPool());
  ASSERT_TRUE(built.writeBinaryFile(dir.dir() / "built.bin"));
  EXPECT_EQ(dir.read("built.bin"), expected);
  // Written twice from the same pool, the file is the same.
  ASSERT_TRUE(built.writeBinaryFile(dir.dir() / "again.bin"));
  EXPECT_EQ(dir.read("again.bin"), expected);

  // A pool without that room.
  BinaryGenerator bare = example();
  // Three bytes are "Hi" and its terminating zero, which the memcpy takes from the literal; the
  // one text then starts at offset 0.
  ASSERT_TRUE(bare.messagePool.allocate(0, 3, 0));
  std::memcpy(bare.messagePool.data(), "Hi", 3);
  bare.offsetPool = {0};
  ASSERT_TRUE(bare.writeBinaryFile(dir.dir() / "bare.bin"));
  EXPECT_EQ(dir.read("bare.bin"), expected);
}

TEST(WriteBinaryFileTest, UncreatableFileFailsWithoutAMessage) {
  TempDir dir;
  BinaryGenerator generator = example();
  ASSERT_TRUE(generator.buildMessagePool());
  ASSERT_TRUE(generator.buildOffsetPool());
  ::testing::internal::CaptureStderr();
  // No directory "missing" was made under the temporary one, and the second path is itself a
  // directory.
  EXPECT_FALSE(generator.writeBinaryFile(dir.dir() / "missing" / "msg.bin"));
  EXPECT_FALSE(generator.writeBinaryFile(dir.dir()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace korvane
