// Outputs are compared by the file they reach: the directory's real path and the name, for
// files still to be made as for those that exist.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "output_set/output_set.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

TEST(RealOutputPaths, LinksInTheDirectoryAreFollowed) {
  std::string pattern = (fs::temp_directory_path() / "korvane-real-XXXXXX").string();
  ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
  const fs::path dir = fs::canonical(pattern);
  fs::create_directories(dir / "o/real");
  fs::create_directory_symlink("real", dir / "o/l");
  fs::create_directory_symlink(".", dir / "here");
  const struct {
    fs::path path;
    fs::path real;
  } cases[] = {
      {dir / "o/l/msg.bin", dir / "o/real/msg.bin"},
      {dir / "o/real/./msg.bin", dir / "o/real/msg.bin"},
      {dir / "here/here/msg.bin", dir / "msg.bin"},
      {dir / "o/l/../l/msg.bin", dir / "o/real/msg.bin"},
      // A directory still missing is taken as written, past the part that exists.
      {dir / "o/l/new/msg.bin", dir / "o/real/new/msg.bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(realOutputPath(c.path), c.real) << c.path;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace korvane
