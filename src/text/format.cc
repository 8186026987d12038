/*
 * Turns typed values into tagged arguments and has the shared engine write them out as strings.
 * Numbers travel as 64 raw bits beside a kind, and text is copied into the argument. The engine
 * writes through a sink that refers to a string local to the call, so no state is kept between
 * calls.
 */
#include "text/format.h"

#include <cstring>

namespace korvane {

FormatArg argInt(int64_t value) {
  // The kind alone marks the sign: -1 is stored as 0xFFFFFFFFFFFFFFFF.
  return {FormatArgKind::Int, static_cast<uint64_t>(value), {}};
}
FormatArg argUInt(uint64_t value) { return {FormatArgKind::UInt, value, {}}; }
FormatArg argFloat(float value) {
  uint32_t bits;
  // Copies the bits, so 1.0f becomes 0x3F800000; a numeric conversion would lose the fraction.
  std::memcpy(&bits, &value, sizeof bits);
  return {FormatArgKind::Float, bits, {}};
}
FormatArg argBool(bool value) { return {FormatArgKind::Bool, value ? 1u : 0u, {}}; }
FormatArg argString(std::string_view text) {
  return {FormatArgKind::String, 0, std::string(text)};
}
FormatArg argHex(uint64_t value) { return {FormatArgKind::Hex, value, {}}; }

namespace {

// The engine writes into any sink; console messages are collected in a string.
struct StringSink {
  std::string& text;
  void put(char c) { text.push_back(c); }
  void append(const char* bytes, size_t n) { text.append(bytes, n); }
  // std::string takes the count first; swapped arguments would still compile.
  void fill(char c, size_t n) { text.append(n, c); }
};

}  // namespace

std::string formatMessage(std::string_view pattern, const std::vector<FormatArg>& args) {
  std::string result;
  result.reserve(pattern.size() + 64);
  StringSink sink{result};
  formatInto(sink, pattern, args.data(), args.size());
  return result;
}

std::string renderArg(const FormatArg& arg, const FormatSpec& spec) {
  std::string result;
  StringSink sink{result};
  renderInto(sink, arg, spec);
  return result;
}

std::string padText(std::string text, const FormatSpec& spec) {
  // Text that needs no padding is moved back out without a second string.
  if (format_engine::paddingFor(spec, text.size()) == 0) return text;
  std::string result;
  StringSink sink{result};
  padInto(sink, text, spec);
  return result;
}

}  // namespace korvane
