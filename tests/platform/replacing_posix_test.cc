// The POSIX pieces that let runs share an output directory: a second name that keeps a
// file's bytes however its path is replaced, the directory's lock, and why a file may not be
// replaced.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/file.h"
#include "platform/replacing.h"
#include "platform/scratch_posix.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Follows one file through a replacement: it is kept under a second name, another file is renamed
// over its path, and the kept bytes are then swapped back.
TEST(PosixReplacing, AKeptNameHoldsTheBytesAfterThePathIsReplaced) {
  Scratch scratch("replacing");
  scratch.write("out.inc", "earlier");
  FileStamp before;
  ASSERT_TRUE(stampFile(scratch / "out.inc", before));
  fs::path kept;
  FileStamp stamp;
  ASSERT_TRUE(keepUnderTemporaryName(scratch / "out.inc", scratch.dir(), kept, stamp));
  EXPECT_EQ(kept.parent_path(), scratch.dir());
  EXPECT_EQ(kept.filename().string().rfind(".qel-korvane-", 0), 0u);
  EXPECT_TRUE(stamp == before);
  // Another run puts its own file in place.
  scratch.write("other", "another run's");
  // rename() replaces the directory entry and not the file's content, so the path now has a
  // different stamp while the kept name still reads "earlier".
  ASSERT_EQ(rename((scratch / "other").c_str(), (scratch / "out.inc").c_str()), 0);
  FileStamp now;
  ASSERT_TRUE(stampFile(scratch / "out.inc", now));
  EXPECT_FALSE(now == stamp);
  EXPECT_EQ(scratch.read(kept), "earlier");
  ASSERT_TRUE(swapInto(kept, scratch / "out.inc"));
  EXPECT_EQ(scratch.read(scratch / "out.inc"), "earlier");
  EXPECT_TRUE(removeFile(kept));
  releaseTemporaryName(kept);
  fs::path none;
  EXPECT_FALSE(keepUnderTemporaryName(scratch / "missing", scratch.dir(), none, stamp));
  // A failed call must not hand out a name, or the caller would go on to remove or release one it
  // never held.
  EXPECT_TRUE(none.empty());
}

TEST(PosixReplacing, ADirectoryLockMakesTheNextLockerWait) {
  Scratch scratch("replacing");
  auto first = std::make_unique<DirectoryLock>();
  ASSERT_TRUE(first->lock(scratch.dir()));
  std::atomic<bool> acquired{false};
  std::thread second([&] {
    DirectoryLock lock;
    EXPECT_TRUE(lock.lock(scratch.dir()));
    acquired = true;
  });
  // Gives the second thread time to reach its lock() call. A thread that starts late cannot fail
  // the check below; it only makes the check prove less.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load());
  // Destroying the first lock lets the second thread in, so this has to come before join(), which
  // would otherwise never return.
  first.reset();
  second.join();
  EXPECT_TRUE(acquired.load());
  DirectoryLock missing;
  EXPECT_FALSE(missing.lock(scratch / "missing"));
}

TEST(PosixReplacing, AFileWithoutWritePermissionIsReadOnly) {
  Scratch scratch("replacing");
  scratch.write("checked-in.inc", "x");
  ASSERT_EQ(chmod((scratch / "checked-in.inc").c_str(), 0444), 0);
  OutputTarget target;
  ASSERT_TRUE(findOutputTarget(scratch / "checked-in.inc", target));
  EXPECT_FALSE(target.writable);
  EXPECT_EQ(target.refusal, kReasonReadOnlyFile);
  // The same target object is used again, so the refusal of the read-only file must be
  // overwritten: a missing file counts as writable, with refusal 0.
  ASSERT_TRUE(findOutputTarget(scratch / "new.inc", target));
  EXPECT_TRUE(target.writable);
  EXPECT_EQ(target.refusal, 0);
}

}  // namespace
}  // namespace korvane
