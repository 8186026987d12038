#pragma once
// The command line of the tool: its options table and its parser.

#include <cstdint>
#include <string>
#include <vector>

#include "options/option_table.h"
#include "options/options.h"

namespace korvane {

// showVersion and showHelp, then what the generators receive.
struct CommandLine : InfoRequest {
  Options options;
};

// The tool's options: what parseCommandLine takes and what the help text shows.
extern const CommandSyntax<Options> kToolSyntax;

// Fills `commandLine` from the UTF-8 arguments (the program's path excluded); on the first
// error prints its message and returns false.
bool parseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments);

// Reads an unsigned 32-bit number with automatic base ("0x" hexadecimal, "0" octal); false,
// leaving `seed` unchanged, when there is no digit or the value exceeds 0xFFFFFFFF.
bool parseHashSeed(const std::string& text, uint32_t& seed);
// The same, also giving the number of characters the number took (its digits and what came
// before them); what follows them is not read.
bool parseHashSeed(const std::string& text, uint32_t& seed, size_t& used);

}  // namespace korvane
