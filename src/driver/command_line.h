#pragma once
// The command line: the options record every generator receives, and its parser.

#include <cstdint>
#include <filesystem>
#include <string>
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
  bool sourceOutput = false;
  uint32_t hashSeed = kDefaultHashSeed;
};

struct CommandLine {
  bool showVersion = false;
  bool showHelp = false;
  Options options;
};

// Fills `commandLine` from the UTF-8 arguments (the program's path excluded); on the first
// error prints its message and returns false.
bool parseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments);

// Reads an unsigned 32-bit number with automatic base ("0x" hexadecimal, "0" octal); false,
// leaving `seed` unchanged, when there is no digit or the value exceeds 0xFFFFFFFF.
bool parseHashSeed(const std::string& text, uint32_t& seed);

}  // namespace korvane
