// The reasons after a path: the tool's own, the catalog's, and the system's, all worded
// alike (lower case, as they follow "PATH: ").
#include "console/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/messages.h"
#include "platform/file.h"

namespace korvane {
namespace {

TEST(FileErrors, ReasonsAreWordedAlike) {
  japaneseMessages = 0;
  const struct {
    int code;
    const char* reason;
  } cases[] = {
      {kReasonReadOnlyFile,
       "the file is read-only (checked in but not opened for edit, for example) and its "
       "content would change"},
      {kReasonNoOutputDirectory, "the output directory does not exist (it is never created)"},
      {EROFS, "read-only file system"},
      {ELOOP, "too many levels of symbolic links"},
      {EMFILE, "too many open files"},
      {EINVAL, "invalid argument"},
      {EFBIG, "file too large"},
      {EXDEV, "invalid cross-device link"},  // the system's own text, in lower case
  };
  for (const auto& c : cases) EXPECT_EQ(fileErrorReason(c.code), c.reason) << c.code;
  EXPECT_EQ(fileErrorLine("out/msg.bin", kReasonNoOutputDirectory),
            "out/msg.bin: the output directory does not exist (it is never created)");
  EXPECT_EQ(fileErrorLine("msg.bin", 0), "");
}

}  // namespace
}  // namespace korvane
