// Random patterns with random argument lists of every kind through the format engine.
//
// Invariants, beyond running clean under the sanitizers:
// - parsePlaceholder, at every position of the pattern, returns a position in [pos, size];
//   a placeholder it accepts runs from a "{" to a "}", and a refusal returns pos, or pos + 1
//   for the "{{" pair;
// - every rendering agrees with an independent one (the C library's integer conversions for
//   decimal and hexadecimal forms, fixed words for the others) and is padded exactly to the
//   width, never cut;
// - the expansion is at least as long as the pattern's literal bytes plus what its
//   placeholders must produce, and a pattern without "{" comes out unchanged.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "text/format.h"
#include "fuzz_support.h"

using namespace korvane;

namespace {

// The formatter's numbers are 32-bit, so one placeholder may ask for a 2 GiB field; the
// program's own patterns never come near that, and this bound keeps each run fast.
constexpr int64_t kLargestField = 4096;

bool isHugeSpec(const FormatSpec& spec) {
  return std::llabs(static_cast<long long>(spec.width)) > kLargestField ||
         spec.hexDigits > kLargestField || spec.precision > kLargestField;
}

std::string hexOracle(uint64_t value, bool upper, int32_t minDigits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, upper ? "%" PRIX64 : "%" PRIx64, value);
  std::string digits = buffer;
  if (static_cast<int64_t>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  }
  return digits;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Checks the unpadded rendering of `arg` against what its kind and `spec` call for.
void checkCore(const FormatArg& arg, const FormatSpec& spec, const std::string& core) {
  const bool hex = spec.hexMode == 1 || spec.hexMode == 2;
  char buffer[32];
  switch (arg.kind) {
    case FormatArgKind::String:
      fuzz::check(core == arg.text, "a String renders changed", core);
      return;
    case FormatArgKind::Bool:
      fuzz::check(core == (arg.value != 0 ? "TRUE" : "FALSE"), "a Bool renders wrong", core);
      return;
    case FormatArgKind::Hex:
      fuzz::check(core == hexOracle(arg.value, spec.hexMode != 2, spec.hexDigits),
                  "a Hex renders wrong", core);
      return;
    case FormatArgKind::Int:
    case FormatArgKind::UInt:
    case FormatArgKind::Float:
      break;
    default:
      fuzz::check(core == "N/A", "an argument without a kind renders wrong", core);
      return;
  }
  if (hex) {
    fuzz::check(core == hexOracle(arg.value, spec.hexMode == 1, spec.hexDigits),
                "a number renders wrong in hexadecimal", core);
    return;
  }
  if (arg.kind == FormatArgKind::Int) {
    const auto v = static_cast<int64_t>(arg.value);
    std::snprintf(buffer, sizeof buffer, spec.showPlus ? "%+" PRId64 : "%" PRId64, v);
    fuzz::check(core == buffer, "an Int renders wrong", core);
    return;
  }
  if (arg.kind == FormatArgKind::UInt) {
    std::snprintf(buffer, sizeof buffer, "%s%" PRIu64, spec.showPlus ? "+" : "", arg.value);
    fuzz::check(core == buffer, "a UInt renders wrong", core);
    return;
  }
  const auto bits = static_cast<uint32_t>(arg.value);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  std::string_view rest = core;
  if (f < 0) {
    fuzz::check(!rest.empty() && rest[0] == '-', "a negative Float has no sign", core);
    rest.remove_prefix(1);
  } else if (spec.showPlus) {
    fuzz::check(!rest.empty() && rest[0] == '+', "a Float lacks its plus sign", core);
    rest.remove_prefix(1);
  }
  const size_t point = rest.find('.');
  fuzz::check(point != std::string_view::npos, "a Float has no decimal point", core);
  const std::string_view whole = rest.substr(0, point);
  const std::string_view fraction = rest.substr(point + 1);
  fuzz::check(allDigits(whole), "a Float's whole part is not digits", core);
  const float magnitude = std::fabs(f);
  if (std::isfinite(magnitude) && magnitude < 18446744073709551616.0f) {
    std::snprintf(buffer, sizeof buffer, "%" PRIu64,
                  static_cast<uint64_t>(std::trunc(magnitude)));
    fuzz::check(whole == buffer, "a Float's whole part is wrong", core);
  }
  fuzz::check(fraction.empty() || allDigits(fraction), "a Float's fraction is not digits", core);
  if (spec.precision >= 0) {
    fuzz::check(fraction.size() == static_cast<size_t>(spec.precision),
                "a Float has other than its precision's digits", core);
  } else {
    fuzz::check(fraction.size() >= 1 && fraction.size() <= 7,
                "a Float without precision has other than 1 to 7 digits", core);
  }
}

void checkRendering(const FormatArg& arg, const FormatSpec& spec) {
  FormatSpec unpadded = spec;
  unpadded.width = 0;
  const std::string core = renderArg(arg, unpadded);
  checkCore(arg, spec, core);
  const std::string padded = renderArg(arg, spec);
  const size_t width = static_cast<size_t>(std::llabs(static_cast<long long>(spec.width)));
  if (core.size() >= width) {
    fuzz::check(padded == core, "a rendering at its width is changed", padded);
    return;
  }
  fuzz::check(padded.size() == width, "padding misses the width", padded);
  const std::string fill(width - core.size(), spec.fill);
  fuzz::check(padded == (spec.width > 0 ? fill + core : core + fill), "padding is misplaced",
              padded);
}

FormatArg randomArg(FuzzedDataProvider& input) {
  FormatArg arg;
  // Kinds past the table's last value must render as "N/A".
  arg.kind = static_cast<FormatArgKind>(input.ConsumeIntegralInRange<uint8_t>(0, 8));
  arg.value = input.ConsumeIntegral<uint64_t>();
  if (arg.kind == FormatArgKind::Float) {
    static const float kSpecial[] = {0.0f, -0.0f, -0.5f, 3.25f, INFINITY, -INFINITY, NAN,
                                     1e30f, -1e-30f, 16777217.0f};
    const uint8_t pick = input.ConsumeIntegralInRange<uint8_t>(0, 2 * std::size(kSpecial));
    if (pick < std::size(kSpecial)) {
      uint32_t bits;
      std::memcpy(&bits, &kSpecial[pick], sizeof bits);
      arg.value = bits;
    } else {
      arg.value &= 0xFFFFFFFFu;
    }
  }
  if (arg.kind == FormatArgKind::String) arg.text = input.ConsumeRandomLengthString(24);
  return arg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<FormatArg> args(input.ConsumeIntegralInRange<size_t>(0, 6));
  for (FormatArg& arg : args) arg = randomArg(input);
  const std::string pattern = input.ConsumeRemainingBytesAsString();
  const std::string_view text = pattern;

  // Every position, including the one past the end, through the placeholder parser.
  std::vector<FormatSpec> specs;
  for (size_t pos = 0; pos <= text.size(); ++pos) {
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, pos);
    fuzz::check(next >= pos && next <= text.size(), "parsePlaceholder left [pos, size]");
    if (spec.valid) {
      fuzz::check(text[pos] == '{' && next >= pos + 2 && text[next - 1] == '}',
                  "an accepted placeholder does not run from { to }");
      if (isHugeSpec(spec)) return 0;
      specs.push_back(spec);
    } else {
      fuzz::check(next == pos || (next == pos + 1 && text[pos] == '{' && text[next] == '{'),
                  "a refused placeholder does not return its position");
    }
  }

  for (const FormatSpec& spec : specs) {
    for (const FormatArg& arg : args) checkRendering(arg, spec);
  }

  // What the expansion must hold at least: one byte per literal byte, "<!OOR!>" for a
  // placeholder without its argument, and the full width for one with it.
  const size_t end = std::min(text.size(), text.find('\0'));
  size_t least = 0;
  size_t automatic = 0;
  for (size_t pos = 0; pos < end;) {
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, pos);
    if (!spec.valid) {
      ++least;
      pos = next + 1;
      continue;
    }
    const size_t index = spec.argIndex >= 0 ? static_cast<size_t>(spec.argIndex) : automatic;
    least += index < args.size()
                 ? static_cast<size_t>(std::llabs(static_cast<long long>(spec.width)))
                 : 7;
    if (!spec.keepIndex) ++automatic;
    pos = next;
  }
  const std::string result = formatMessage(text, args);
  fuzz::check(result.size() >= least, "the expansion is shorter than its parts", result);
  if (text.substr(0, end).find('{') == std::string_view::npos) {
    fuzz::check(result == text.substr(0, end), "a pattern without placeholders is changed",
                result);
  }
  return 0;
}
