#pragma once
// The format strings of console messages: "{...}" placeholders filled from typed arguments.
// The engine itself is the one applications use (korvane/format.h); here are the tool's
// owning arguments and its string-returning entry points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/format.h"

namespace korvane {

// One argument of a format string; `value` holds numbers (a Float as its bit pattern).
struct FormatArg {
  FormatArgKind kind = FormatArgKind::None;
  uint64_t value = 0;
  std::string text;
};

FormatArg argInt(int64_t value);
FormatArg argUInt(uint64_t value);
FormatArg argFloat(float value);
FormatArg argBool(bool value);
FormatArg argString(std::string_view text);
FormatArg argHex(uint64_t value);

// Expands `pattern` with `args`; never fails ("<!OOR!>" for a missing argument).
std::string formatMessage(std::string_view pattern, const std::vector<FormatArg>& args);

// Renders one argument as `spec` says, padding included.
std::string renderArg(const FormatArg& arg, const FormatSpec& spec);

// Pads `text` to the width of `spec` with its fill character; never cuts.
std::string padText(std::string text, const FormatSpec& spec);

}  // namespace korvane
