// A sheet of 2 GiB or more cannot be held by the table's 32-bit offsets and counts: the run
// refuses it at once, by its size, without reading or allocating it. The sheets are sparse
// files, so they cost neither disk space nor time to make.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kSheet[] = "id,en\r\nHELLO,Hi\r\n";
constexpr uintmax_t kGiB = uintmax_t{1} << 30;

long long milliseconds(Clock::duration span) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// Peak resident size of the largest child waited for so far, in bytes.
uintmax_t peakChildMemory() {
  rusage usage{};
  if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return 0;
  return static_cast<uintmax_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// Grows `path` to `size` bytes as a sparse file; false (with the reason) when the file
// system refuses or would really allocate the space.
bool makeSparse(const fs::path& path, uintmax_t size, std::string& reason) {
  std::error_code error;
  fs::resize_file(path, size, error);
  if (error) {
    reason = "cannot grow a file to " + std::to_string(size) + " bytes: " + error.message();
    return false;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || static_cast<uintmax_t>(st.st_blocks) * 512 > (1u << 20)) {
    fs::remove(path, error);
    reason = "the file system does not keep files sparse";
    return false;
  }
  return true;
}

TEST(LargeSheet, TwoGibibytesOrMoreFailAtOnceWithoutBeingRead) {
  struct Case {
    const char* what;
    uintmax_t size;
  };
  const Case cases[] = {
      {"exactly 2 GiB", 2 * kGiB},
      // A length cut to 32 bits would read just the well-formed sheet at its start.
      {"4 GiB and the length of the sheet at its start", 4 * kGiB + sizeof kSheet - 1},
  };
  // What a run that reads nothing costs here, at its slowest of a few, so that the bound
  // holds under a slow runner and a busy machine.
  Sandbox reference;
  Clock::duration baseline{};
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point referenceStart = Clock::now();
    const auto missing = reference.run({"missing.csv"});
    baseline = std::max(baseline, Clock::now() - referenceStart);
    ASSERT_EQ(missing.status, 1);
  }

  for (const Case& c : cases) {
    for (const bool source : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (source ? ", source output" : ", binary output"));
      Sandbox box;
      box.write("big.csv", kSheet);
      std::string reason;
      if (!makeSparse(box.dir() / "big.csv", c.size, reason)) GTEST_SKIP() << reason;

      std::vector<std::string> args = {"big.csv"};
      if (source) args.insert(args.begin(), "-s");
      const uintmax_t peakBefore = peakChildMemory();
      const Clock::time_point start = Clock::now();
      const auto run = box.run(args);
      const Clock::duration elapsed = Clock::now() - start;

      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, source ? "" : nl("Using hash seed value: 0xA3F6C23E\n"));
      EXPECT_EQ(run.err,
                nl("Error: Failed to read CSV file: big.csv\n"
                   "Error: big.csv: the sheet is " +
                   std::to_string(c.size) + " bytes; a sheet must be at most 2147483647 bytes\n"));
      EXPECT_EQ(box.files(), (std::vector<std::string>{"big.csv"}));
      // Reading the sheet would take seconds; refusing it by its size takes no time.
      EXPECT_LT(milliseconds(elapsed), 2 * milliseconds(baseline) + 500);
      // The peak covers every run so far; it says something only while they all stayed small.
      constexpr uintmax_t kLimit = 256 << 20;
      if (peakBefore < kLimit) {
        EXPECT_LT(peakChildMemory(), kLimit);
      }
    }
  }
}

}  // namespace
}  // namespace korvane::e2e
