// The formatter's own table of cases, run once more through what an application calls: the
// arguments as views (FormatValue) and the text written into a fixed buffer by formatTo.
// The tool's test file is compiled again with its formatMessage calls pointed here and its
// suites renamed, so that both renderings answer to one table that cannot drift apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "text/format.h"
#include "korvane/format.h"

namespace korvane {
namespace {

std::string renderThroughFormatTo(std::string_view pattern, const std::vector<FormatArg>& args) {
  std::vector<FormatValue> values;
  for (const FormatArg& arg : args) values.push_back({arg.kind, arg.value, arg.text});
  // Measured first, then written into a buffer of exactly the size needed.
  const size_t length = formatTo(nullptr, 0, pattern, values.data(), values.size());
  std::vector<char> buffer(length + 1, '#');
  EXPECT_EQ(formatTo(buffer.data(), buffer.size(), pattern, values.data(), values.size()), length);
  EXPECT_EQ(buffer[length], '\0');
  return std::string(buffer.data(), length);
}

}  // namespace
}  // namespace korvane

#define formatMessage renderThroughFormatTo
#define FormatMessage RenderThroughFormatTo
#define ParsePlaceholder ParsePlaceholderOfTheSharedEngine
#define PadText PadTextOfTheSharedEngine
#include "../text/format_test.cc"
#undef formatMessage
#undef FormatMessage
#undef ParsePlaceholder
#undef PadText
