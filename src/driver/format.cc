/*
 * Builds message texts from a pattern with placeholders in braces and a list of typed arguments.
 * The arg functions pack each value into a FormatArg, numbers as raw 64-bit contents.
 * formatMessage walks the pattern, parsePlaceholder decodes each brace into a FormatSpec, and
 * renderArg turns the chosen argument into text and pads it. Separators and the decimal point come
 * from the current C locale, so the same call can give different text after a locale change.
 */
#include "driver/format.h"

#include <clocale>
#include <cmath>
#include <cstring>

namespace korvane {

FormatArg argInt(int64_t value) {
  return {FormatArgKind::Int, static_cast<uint64_t>(value), {}};
}
FormatArg argUInt(uint64_t value) { return {FormatArgKind::UInt, value, {}}; }
// Carries the float as its bit pattern, which renderDecimal copies back and hexadecimal output
// shows directly.
FormatArg argFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return {FormatArgKind::Float, bits, {}};
}
FormatArg argBool(bool value) { return {FormatArgKind::Bool, value ? 1u : 0u, {}}; }
FormatArg argString(std::string_view text) {
  return {FormatArgKind::String, 0, std::string(text)};
}
FormatArg argHex(uint64_t value) { return {FormatArgKind::Hex, value, {}}; }

namespace {

// A format string ends at its end or at its first NUL byte.
bool atEnd(std::string_view text, size_t pos) { return pos >= text.size() || text[pos] == '\0'; }

// Reads a run of decimal digits into `field`; keeps the field when there is none. Numbers
// are 32-bit: a longer run saturates rather than overflowing.
size_t readNumber(std::string_view text, size_t pos, int32_t& field) {
  // No digit here means no change, which lets a caller's default stand.
  if (atEnd(text, pos) || text[pos] < '0' || text[pos] > '9') return pos;
  int64_t value = 0;
  while (!atEnd(text, pos) && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    if (value > INT32_MAX) value = INT32_MAX;
    ++pos;
  }
  field = static_cast<int32_t>(value);
  return pos;
}

void appendHex(std::string& out, uint64_t value, bool upper, int32_t minDigits) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Sixteen digits hold any 64-bit value at four bits each. They are collected lowest first and
  // written out backwards after the leading zeros.
  char buffer[16];
  int count = 0;
  while (value != 0) {
    buffer[count++] = digits[value & 0xF];
    value >>= 4;
  }
  for (int32_t i = count; i < minDigits; ++i) out.push_back('0');
  // Zero with no minimum is written as "0", like its decimal form.
  if (count == 0 && minDigits <= 0) out.push_back('0');
  while (count > 0) out.push_back(buffer[--count]);
}

// Inserts the locale's thousands separator between groups of three digits.
void appendGrouped(std::string& out, const std::string& digits, bool grouping) {
  // The separator may be empty, as in the "C" locale; the digits then stay ungrouped even when
  // grouping is asked for.
  const char* separator = grouping ? std::localeconv()->thousands_sep : "";
  if (separator == nullptr || *separator == '\0') {
    out += digits;
    return;
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts from the right: "1234567" gets a separator before index 1 (six digits left) and index
    // 4 (three left), giving "1,234,567" where the separator is a comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += separator;
    out.push_back(digits[i]);
  }
}

std::string decimalDigits(uint64_t magnitude) {
  if (magnitude == 0) return "0";
  std::string digits;
  while (magnitude != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  return digits;
}

std::string renderDecimal(const FormatArg& arg, const FormatSpec& spec) {
  uint64_t magnitude = 0;
  bool negative = false;
  float fraction = 0;
  if (arg.kind == FormatArgKind::UInt) {
    magnitude = arg.value;
  } else if (arg.kind == FormatArgKind::Int) {
    int64_t v = static_cast<int64_t>(arg.value);
    negative = v < 0;
    // The most negative value has no positive counterpart: take the magnitude unsigned.
    magnitude = negative ? (~arg.value + 1) : arg.value;
  } else {
    uint32_t bits = static_cast<uint32_t>(arg.value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    negative = f < 0;
    // NaN has no digits to show; it is rendered as zero rather than read undefined.
    float a = std::isnan(f) ? 0.0f : std::fabs(f);
    float whole = std::trunc(a);
    // Converting a float of 2^64 or more to uint64_t is undefined, so such values, infinity
    // included, show the largest integer instead.
    magnitude = whole >= 18446744073709551616.0f ? UINT64_MAX : static_cast<uint64_t>(whole);
    fraction = std::isinf(a) ? 0.0f : a - whole;
  }
  std::string out;
  if (negative) {
    out.push_back('-');
  } else if (spec.showPlus) {
    out.push_back('+');
  }
  appendGrouped(out, decimalDigits(magnitude), spec.grouping);
  if (arg.kind != FormatArgKind::Float) return out;

  const char* point = std::localeconv()->decimal_point;
  out += (point != nullptr && *point != '\0') ? point : ".";
  const char* separator = spec.grouping ? std::localeconv()->thousands_sep : "";
  if (separator == nullptr) separator = "";
  // Without a precision, up to seven digits are written, stopping once the remainder is
  // negligible: 1.5 gives "1.5" and 2 gives "2.0". Digits are cut off, not rounded, so 0.75 with
  // precision 1 gives "0.7".
  int32_t limit = spec.precision >= 0 ? spec.precision : 7;
  for (int32_t i = 0; i < limit; ++i) {
    if (i != 0 && i % 3 == 0) out += separator;
    fraction *= 10.0f;
    float digit = std::trunc(fraction);
    out.push_back(static_cast<char>('0' + static_cast<int>(digit)));
    fraction -= digit;
    if (spec.precision < 0 && fraction < 0.0000001f) break;
  }
  return out;
}

}  // namespace

// With spec.valid set, the result is the position after the closing brace. Otherwise it is the
// position of the one character to copy: pos itself, or the second brace of "{{", which so becomes
// a single "{".
size_t parsePlaceholder(FormatSpec& spec, std::string_view text, size_t pos) {
  spec = FormatSpec{};
  if (atEnd(text, pos) || text[pos] != '{') return pos;
  size_t p = pos + 1;
  if (atEnd(text, p)) return pos;
  if (text[p] == '{') return p;
  if (text[p] == '}') {
    spec.valid = true;
    return p + 1;
  }
  // Collected apart from spec, so that a placeholder without a closing brace leaves spec invalid.
  FormatSpec parsed;
  p = readNumber(text, p, parsed.argIndex);
  while (!atEnd(text, p)) {
    char c = text[p++];
    switch (c) {
      case '}':
        parsed.valid = true;
        spec = parsed;
        return p;
      case '+':
        parsed.showPlus = true;
        break;
      case ',':
        parsed.grouping = true;
        break;
      case '.':
        p = readNumber(text, p, parsed.precision);
        break;
      case '>':
        p = readNumber(text, p, parsed.width);
        break;
      case '<':
        p = readNumber(text, p, parsed.width);
        // A negative width means left-aligned. readNumber stops at INT32_MAX, so negating its
        // result cannot overflow.
        parsed.width = -parsed.width;
        break;
      case 'X':
        parsed.hexMode = 1;
        p = readNumber(text, p, parsed.hexDigits);
        break;
      case 'x':
        parsed.hexMode = 2;
        p = readNumber(text, p, parsed.hexDigits);
        break;
      case 'f':
        if (atEnd(text, p)) return pos;
        // Takes the next byte whatever it is, so even '}' can be the fill character.
        parsed.fill = text[p++];
        break;
      case '~':
        parsed.keepIndex = true;
        break;
      default:
        break;
    }
  }
  return pos;  // no closing brace: the "{" is an ordinary character
}

// Width is a minimum counted in bytes; longer text is never cut. A positive width pads in front, a
// negative one behind.
std::string padText(std::string text, const FormatSpec& spec) {
  int64_t width = spec.width < 0 ? -static_cast<int64_t>(spec.width) : spec.width;
  if (width == 0 || static_cast<int64_t>(text.size()) >= width) return text;
  size_t padding = static_cast<size_t>(width) - text.size();
  if (spec.width > 0) {
    text.insert(0, padding, spec.fill);
  } else {
    text.append(padding, spec.fill);
  }
  return text;
}

std::string renderArg(const FormatArg& arg, const FormatSpec& spec) {
  std::string out;
  switch (arg.kind) {
    case FormatArgKind::Int:
    case FormatArgKind::UInt:
      if (spec.hexMode == 1 || spec.hexMode == 2) {
        // Uses the raw 64 bits, so an Int of -1 shows as sixteen F digits, without a sign.
        appendHex(out, arg.value, spec.hexMode == 1, spec.hexDigits);
      } else {
        out = renderDecimal(arg, spec);
      }
      break;
    case FormatArgKind::Float:
      // A float shown in hexadecimal shows its bit pattern.
      if (spec.hexMode == 1 || spec.hexMode == 2) {
        appendHex(out, arg.value, spec.hexMode == 1, spec.hexDigits);
      } else {
        out = renderDecimal(arg, spec);
      }
      break;
    case FormatArgKind::Hex:
      appendHex(out, arg.value, spec.hexMode != 2, spec.hexDigits);
      break;
    case FormatArgKind::Bool:
      out = arg.value != 0 ? "TRUE" : "FALSE";
      break;
    case FormatArgKind::String:
      out = arg.text;
      break;
    default:
      out = "N/A";
      break;
  }
  return padText(std::move(out), spec);
}

std::string formatMessage(std::string_view pattern, const std::vector<FormatArg>& args) {
  std::string result;
  result.reserve(pattern.size() + 64);
  size_t automatic = 0;
  size_t pos = 0;
  FormatSpec spec;
  while (!atEnd(pattern, pos)) {
    size_t next = parsePlaceholder(spec, pattern, pos);
    if (!spec.valid) {
      result.push_back(pattern[next]);
      pos = next + 1;
      continue;
    }
    // An explicit index also advances the automatic one unless "~" is present: in "{1}{}" both
    // show argument 1, while in "{1~}{}" the second shows argument 0.
    size_t index = spec.argIndex >= 0 ? static_cast<size_t>(spec.argIndex) : automatic;
    if (index < args.size()) {
      result += renderArg(args[index], spec);
    } else {
      // A missing argument leaves a visible marker, and the rest of the message is still built.
      result += "<!OOR!>";
    }
    if (!spec.keepIndex) ++automatic;
    pos = next;
  }
  return result;
}

}  // namespace korvane
