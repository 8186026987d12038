#pragma once
// The options record every generator receives: what the command line asked of the run.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvane {

constexpr uint32_t kDefaultHashSeed = 0xA3F6C23E;

// What a generator reads; it never changes it.
struct Options {
  std::filesystem::path inputFile;
  std::filesystem::path outputDirectory{"./"};
  std::filesystem::path prefix{"msg"};
  std::filesystem::path metricsFile;
  std::vector<std::filesystem::path> replaceFiles;
  std::filesystem::path depfile;  // empty: no dependency file
  bool sourceOutput = false;
  bool quiet = false;  // no information lines, only warnings and errors
  uint32_t hashSeed = kDefaultHashSeed;
};

}  // namespace korvane
