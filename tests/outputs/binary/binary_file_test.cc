#include "outputs/binary/binary_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/temp_dir.h"
#include "common/text_tables.h"
#include "outputs/binary/message_pool.h"
#include "outputs/binary/name_tables.h"

namespace korvane {
namespace {

using testing_files::TempDir;

const unsigned char kExample[] = {0x3E, 0xC2, 0xF6, 0xA3, 0xBD, 0xAC, 0x68, 0x5A, 0x00, 0x00, 0x00,
                                  0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0xFD, 0xF8, 0x8A, 0xCD, 0x1E, 0x10, 0x4B, 0x5B, 0x04,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                  0x48, 0x69, 0x00, 0xFB, 0x12, 0x9D, 0x6D};

// What the file is made of, held together.
struct Parts {
  std::unique_ptr<CsvTable> sheet;
  NameTables tables;
  PoolOffsets offsets;
  MessagePool pool;

  BinaryImage image() const { return {tables, offsets, pool}; }
};

// The example's tables, without pools.
Parts example() {
  Parts parts;
  test_data::TextTables made = test_data::withTexts({{"Hi"}});
  parts.sheet = std::move(made.sheet);
  parts.tables = made.tables;
  parts.tables.languages = {{"en", 0xCD8AF8FD, 1}};
  parts.tables.identifiers = {{"HELLO", 0x5B4B101E, 1}};
  return parts;
}

// The example with its pools built, as a run builds them for a plain pool.
Parts built() {
  Parts parts = example();
  parts.offsets = test_data::offsetPoolFor(parts.tables);
  EXPECT_TRUE(layOutPlainPool(parts.tables, parts.pool, parts.offsets));
  return parts;
}

// Writes the file as a run does: an output put in place once written.
bool writeAndCommit(const Parts& parts, const std::filesystem::path& path) {
  OutputSet outputs;
  return writeBinaryFile(outputs, path, parts.image()) && outputs.commit();
}

TEST(WriteBinaryFileTest, PlainAndIndexedPoolsGiveTheExampleImage) {
  TempDir dir;
  const std::string expected(reinterpret_cast<const char*>(kExample), sizeof kExample);

  // As a run does it: the plain pool is written from the sheet's texts.
  const Parts plain = built();
  ASSERT_TRUE(writeAndCommit(plain, dir.dir() / "built.bin"));
  EXPECT_EQ(dir.read("built.bin"), expected);
  // Written twice from the same tables, the file is the same.
  ASSERT_TRUE(writeAndCommit(plain, dir.dir() / "again.bin"));
  EXPECT_EQ(dir.read("again.bin"), expected);

  // A pool held as bytes of its own is written as it stands (the indexed flag aside).
  Parts held = example();
  held.pool.units = {{'H', 'i', 0}};
  held.pool.size = 3;
  held.pool.indexed = true;
  held.offsets = {0};
  ASSERT_TRUE(writeAndCommit(held, dir.dir() / "held.bin"));
  std::string indexedImage = expected;
  indexedImage[20] = 1;
  EXPECT_EQ(dir.read("held.bin"), indexedImage);
}

TEST(WriteBinaryFileTest, TablesThatDisagreeWithTheirCountsWriteNothing) {
  TempDir dir;
  struct Case {
    const char* what;
    void (*spoil)(Parts&);
  };
  const Case cases[] = {
      {"offset pool of another size", [](Parts& p) { p.offsets.push_back(0); }},
      {"indexed pool of another size",
       [](Parts& p) {
         p.pool.indexed = true;
         p.pool.units = {{1, 2}};
       }},
      // The texts a plain pool is written from are gone.
      {"released sheet",
       [](Parts& p) {
         p.sheet = std::make_unique<CsvTable>();
         p.tables.sheet = p.sheet.get();
         for (CsvTable::RowPlace& row : p.tables.rows) row = {};
       }},
  };
  for (const Case& c : cases) {
    Parts parts = built();
    c.spoil(parts);
    ::testing::internal::CaptureStderr();
    OutputSet outputs;
    EXPECT_FALSE(writeBinaryFile(outputs, dir.dir() / "msg.bin", parts.image())) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Output buffer overflow detected.\n")
        << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.dir() / "msg.bin")) << c.what;
  }
}

TEST(WriteBinaryFileTest, UncreatableFileFailsWithoutAMessage) {
  TempDir dir;
  const Parts parts = built();
  ::testing::internal::CaptureStderr();
  OutputSet outputs;
  EXPECT_FALSE(writeBinaryFile(outputs, dir.dir() / "missing" / "msg.bin", parts.image()));
  EXPECT_FALSE(writeBinaryFile(outputs, dir.dir(), parts.image()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace korvane
