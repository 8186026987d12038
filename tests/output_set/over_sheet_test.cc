// The one output that may be an input: a sheet written over with translations merged in. It
// is put in place only when asked for, only over the sheet, and never over a sheet that
// changed after it was read.
#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "console/messages.h"
#include "output_set/output_set.h"
#include "platform/file.h"

namespace korvane {
namespace {

using testing_files::TempDir;

// Writes `bytes` as an output of `outputs` at `path`; true when it opened and closed.
bool writeOutput(OutputSet& outputs, const std::filesystem::path& path, const std::string& bytes,
                 bool overSheet) {
  File file;
  size_t slot = 0;
  if (!outputs.open(file, path, "wb", kMsgOutputSheetFailed, path.string(), slot)) return false;
  if (overSheet) outputs.writeOverSheet(slot);
  file.write(bytes);
  return outputs.close(file, slot);
}

TEST(OverSheet, OnlyWhenAskedForAndOnlyOverTheSheet) {
  TempDir dir;
  const auto sheet = dir.write("ui.csv", "old");
  const auto imported = dir.write("de.po", "po");
  {
    OutputSet outputs;
    outputs.addInput(InputRole::Sheet, sheet);
    ASSERT_TRUE(writeOutput(outputs, sheet, "new", false));
    EXPECT_FALSE(outputs.commit());
    EXPECT_EQ(dir.read("ui.csv"), "old");
  }
  {
    OutputSet outputs;
    outputs.addInput(InputRole::Sheet, sheet);
    outputs.addInput(InputRole::FileToImport, imported);
    ASSERT_TRUE(writeOutput(outputs, imported, "x", true));
    EXPECT_FALSE(outputs.commit());
    EXPECT_EQ(dir.read("de.po"), "po");
  }
  {
    OutputSet outputs;
    outputs.addInput(InputRole::Sheet, sheet);
    ASSERT_TRUE(writeOutput(outputs, sheet, "new", true));
    EXPECT_TRUE(outputs.commit());
    EXPECT_EQ(dir.read("ui.csv"), "new");
  }
}

TEST(OverSheet, ASheetThatChangedAfterItWasReadStays) {
  TempDir dir;
  const auto sheet = dir.write("ui.csv", "old");
  OutputSet outputs;
  outputs.addInput(InputRole::Sheet, sheet);
  dir.write("ui.csv", "edited meanwhile");
  ASSERT_TRUE(writeOutput(outputs, sheet, "merged", true));
  EXPECT_FALSE(outputs.commit());
  EXPECT_EQ(dir.read("ui.csv"), "edited meanwhile");
}

}  // namespace
}  // namespace korvane
