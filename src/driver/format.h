#pragma once
// The format strings of console messages: "{...}" placeholders filled from typed arguments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class FormatArgKind : uint8_t { None = 0, Int = 1, UInt = 2, Float = 3, Bool = 4, String = 5, Hex = 6 };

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

// One parsed placeholder.
struct FormatSpec {
  bool valid = false;
  int32_t argIndex = -1;
  int32_t width = 0;
  int32_t precision = -1;
  bool grouping = false;
  bool showPlus = false;
  char fill = ' ';
  bool keepIndex = false;
  int32_t hexMode = 0;  // 0 decimal, 1 upper-case hexadecimal, 2 lower-case
  int32_t hexDigits = 0;
};

// Resets `spec`, then parses a placeholder at `pos`: returns the position after its "}" with
// `spec.valid` set, or the position of the one byte to copy literally. The text ends at its
// end or at its first NUL byte.
size_t parsePlaceholder(FormatSpec& spec, std::string_view text, size_t pos);

// Expands `pattern` with `args`; never fails ("<!OOR!>" for a missing argument).
std::string formatMessage(std::string_view pattern, const std::vector<FormatArg>& args);

// Renders one argument as `spec` says, padding included.
std::string renderArg(const FormatArg& arg, const FormatSpec& spec);

// Pads `text` to the width of `spec` with its fill character; never cuts.
std::string padText(std::string text, const FormatSpec& spec);

}  // namespace korvane
