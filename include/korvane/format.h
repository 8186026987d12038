#pragma once
// Format strings: "{...}" placeholders filled from an ordered list of typed arguments.
// This one engine renders the tool's console messages and the message texts an application
// shows, so both read a pattern the same way. Header-only and free of allocation: it writes
// into any sink that takes bytes (a std::string in the tool, a fixed buffer in a game).

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace korvane {

enum class FormatArgKind : uint8_t {
  None = 0,
  Int = 1,
  UInt = 2,
  Float = 3,
  Bool = 4,
  String = 5,
  Hex = 6
};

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

// An argument that refers to its text instead of owning it; `value` holds numbers (a Float
// as its bit pattern). The text must outlive the rendering.
struct FormatValue {
  FormatArgKind kind = FormatArgKind::None;
  uint64_t value = 0;
  std::string_view text;

  // A signed integer.
  static constexpr FormatValue ofInt(int64_t v) {
    return {FormatArgKind::Int, static_cast<uint64_t>(v), {}};
  }
  // An unsigned integer.
  static constexpr FormatValue ofUInt(uint64_t v) { return {FormatArgKind::UInt, v, {}}; }
  // A 32-bit floating-point number.
  static FormatValue ofFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {FormatArgKind::Float, bits, {}};
  }
  // A truth value, shown as TRUE or FALSE.
  static constexpr FormatValue ofBool(bool v) { return {FormatArgKind::Bool, v ? 1u : 0u, {}}; }
  // A byte string, shown unchanged.
  static constexpr FormatValue ofString(std::string_view v) {
    return {FormatArgKind::String, 0, v};
  }
  // An unsigned integer always shown in hexadecimal.
  static constexpr FormatValue ofHex(uint64_t v) { return {FormatArgKind::Hex, v, {}}; }
};

namespace format_engine {

// A format string ends at its end or at its first NUL byte.
constexpr bool atEnd(std::string_view text, size_t pos) {
  return pos >= text.size() || text[pos] == '\0';
}

// Reads a run of decimal digits into `field`; keeps the field when there is none. Numbers
// are 32-bit: a longer run saturates rather than overflowing.
constexpr size_t readNumber(std::string_view text, size_t pos, int32_t& field) {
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

// A sink that only counts, so that a rendering's length is known before it is padded.
struct CountingSink {
  size_t size = 0;
  void put(char) { ++size; }
  void append(const char*, size_t n) { size += n; }
  void fill(char, size_t n) { size += n; }
};

// A sink over a caller's buffer: keeps what fits, counts everything.
class BufferSink {
 public:
  BufferSink(char* buffer, size_t capacity)
      : buffer_(buffer), capacity_(capacity), room_(capacity > 0 ? capacity - 1 : 0) {}

  void put(char c) {
    if (size_ < room_) buffer_[size_] = c;
    ++size_;
  }
  void append(const char* bytes, size_t n) {
    if (size_ < room_) std::memcpy(buffer_ + size_, bytes, n < room_ - size_ ? n : room_ - size_);
    size_ += n;
  }
  void fill(char c, size_t n) {
    if (size_ < room_) std::memset(buffer_ + size_, c, n < room_ - size_ ? n : room_ - size_);
    size_ += n;
  }

  // Ends the kept text with a NUL byte and returns the length the whole text needs. A text
  // cut short never ends in part of a UTF-8 character, which a renderer would show as junk.
  size_t finish() {
    if (capacity_ == 0) return size_;
    size_t kept = size_ < room_ ? size_ : room_;
    if (kept < size_) kept = wholeCharacters(kept);
    buffer_[kept] = '\0';
    return size_;
  }

 private:
  size_t wholeCharacters(size_t kept) const {
    size_t start = kept;
    while (start > 0 && kept - start < 3 &&
           (static_cast<unsigned char>(buffer_[start - 1]) & 0xC0) == 0x80) {
      --start;
    }
    if (start == 0) return kept;
    const auto lead = static_cast<unsigned char>(buffer_[start - 1]);
    if (lead < 0xC0) return kept;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return kept - (start - 1) < length ? start - 1 : kept;
  }

  char* buffer_;
  size_t capacity_;
  size_t room_;
  size_t size_ = 0;
};

template <typename Sink>
void writeHex(Sink& out, uint64_t value, bool upper, int32_t minDigits) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buffer[16];
  int32_t count = 0;
  while (value != 0) {
    buffer[count++] = digits[value & 0xF];
    value >>= 4;
  }
  if (count < minDigits) out.fill('0', static_cast<size_t>(minDigits - count));
  // Zero with no minimum is written as "0", like its decimal form.
  if (count == 0 && minDigits <= 0) out.put('0');
  while (count > 0) out.put(buffer[--count]);
}

// The decimal digits of `magnitude`, most significant first, at the end of `buffer`;
// returns where they start.
inline size_t decimalDigits(uint64_t magnitude, char (&buffer)[20]) {
  size_t start = sizeof buffer;
  do {
    buffer[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return start;
}

// Writes digits with the locale's thousands separator between groups of three.
template <typename Sink>
void writeGrouped(Sink& out, const char* digits, size_t count, bool grouping) {
  const char* separator = grouping ? std::localeconv()->thousands_sep : "";
  if (separator == nullptr || *separator == '\0') {
    out.append(digits, count);
    return;
  }
  const size_t separatorSize = std::strlen(separator);
  for (size_t i = 0; i < count; ++i) {
    if (i != 0 && (count - i) % 3 == 0) out.append(separator, separatorSize);
    out.put(digits[i]);
  }
}

template <typename Sink, typename Arg>
void writeDecimal(Sink& out, const Arg& arg, const FormatSpec& spec) {
  uint64_t magnitude = 0;
  bool negative = false;
  float fraction = 0;
  if (arg.kind == FormatArgKind::UInt) {
    magnitude = arg.value;
  } else if (arg.kind == FormatArgKind::Int) {
    negative = static_cast<int64_t>(arg.value) < 0;
    // The most negative value has no positive counterpart: take the magnitude unsigned.
    magnitude = negative ? (~arg.value + 1) : arg.value;
  } else {
    const auto bits = static_cast<uint32_t>(arg.value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    negative = f < 0;
    // NaN has no digits to show; it is rendered as zero rather than read undefined.
    const float a = std::isnan(f) ? 0.0f : std::fabs(f);
    const float whole = std::trunc(a);
    magnitude = whole >= 18446744073709551616.0f ? UINT64_MAX : static_cast<uint64_t>(whole);
    fraction = std::isinf(a) ? 0.0f : a - whole;
  }
  if (negative) {
    out.put('-');
  } else if (spec.showPlus) {
    out.put('+');
  }
  char digits[20];
  const size_t start = decimalDigits(magnitude, digits);
  writeGrouped(out, digits + start, sizeof digits - start, spec.grouping);
  if (arg.kind != FormatArgKind::Float) return;

  const char* point = std::localeconv()->decimal_point;
  if (point == nullptr || *point == '\0') point = ".";
  out.append(point, std::strlen(point));
  const char* separator = spec.grouping ? std::localeconv()->thousands_sep : "";
  if (separator == nullptr) separator = "";
  const size_t separatorSize = std::strlen(separator);
  // Each digit is found in 32-bit floating point and truncated, never rounded.
  const int32_t limit = spec.precision >= 0 ? spec.precision : 7;
  for (int32_t i = 0; i < limit; ++i) {
    // Each step moves the fraction's lowest set bit up by at least one place, so within
    // about 150 digits it is exactly zero and every later digit is a 0: those are written
    // at once, so that a precision in the millions costs no more than one in the tens.
    if (fraction == 0.0f && spec.precision >= 0 && separatorSize == 0) {
      out.fill('0', static_cast<size_t>(limit - i));
      break;
    }
    if (i != 0 && i % 3 == 0) out.append(separator, separatorSize);
    fraction *= 10.0f;
    const float digit = std::trunc(fraction);
    out.put(static_cast<char>('0' + static_cast<int>(digit)));
    fraction -= digit;
    if (spec.precision < 0 && fraction < 0.0000001f) break;
  }
}

// The rendering of one argument before padding.
template <typename Sink, typename Arg>
void writeCore(Sink& out, const Arg& arg, const FormatSpec& spec) {
  const bool hex = spec.hexMode == 1 || spec.hexMode == 2;
  switch (arg.kind) {
    case FormatArgKind::Int:
    case FormatArgKind::UInt:
    case FormatArgKind::Float:
      // A Float shown in hexadecimal shows its bit pattern.
      if (hex) {
        writeHex(out, arg.value, spec.hexMode == 1, spec.hexDigits);
      } else {
        writeDecimal(out, arg, spec);
      }
      return;
    case FormatArgKind::Hex:
      writeHex(out, arg.value, spec.hexMode != 2, spec.hexDigits);
      return;
    case FormatArgKind::Bool:
      if (arg.value != 0) {
        out.append("TRUE", 4);
      } else {
        out.append("FALSE", 5);
      }
      return;
    case FormatArgKind::String:
      out.append(arg.text.data(), arg.text.size());
      return;
    default:
      out.append("N/A", 3);
      return;
  }
}

// How many fill bytes a text of `length` bytes needs to reach the width; padding never cuts.
constexpr size_t paddingFor(const FormatSpec& spec, size_t length) {
  const int64_t width = spec.width < 0 ? -static_cast<int64_t>(spec.width) : spec.width;
  if (width == 0 || static_cast<int64_t>(length) >= width) return 0;
  return static_cast<size_t>(width) - length;
}

}  // namespace format_engine

// Resets `spec`, then parses a placeholder at `pos`: returns the position after its "}" with
// `spec.valid` set, or the position of the one byte to copy literally. The text ends at its
// end or at its first NUL byte.
constexpr size_t parsePlaceholder(FormatSpec& spec, std::string_view text, size_t pos) {
  using format_engine::atEnd;
  using format_engine::readNumber;
  spec = FormatSpec{};
  if (atEnd(text, pos) || text[pos] != '{') return pos;
  size_t p = pos + 1;
  if (atEnd(text, p)) return pos;
  if (text[p] == '{') return p;  // "{{" is one literal "{": the second brace is copied
  if (text[p] == '}') {
    spec.valid = true;
    return p + 1;
  }
  FormatSpec parsed;
  p = readNumber(text, p, parsed.argIndex);
  while (!atEnd(text, p)) {
    const char c = text[p++];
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
        // The terminator cannot be the fill: then there is no placeholder at all.
        if (atEnd(text, p)) return pos;
        parsed.fill = text[p++];
        break;
      case '~':
        parsed.keepIndex = true;
        break;
      default:
        break;  // any other byte is skipped without effect
    }
  }
  return pos;  // no closing brace: the "{" is an ordinary character
}

// Writes `text` padded to the width of `spec` with its fill character.
template <typename Sink>
void padInto(Sink& out, std::string_view text, const FormatSpec& spec) {
  const size_t padding = format_engine::paddingFor(spec, text.size());
  if (spec.width > 0) out.fill(spec.fill, padding);
  out.append(text.data(), text.size());
  if (spec.width < 0) out.fill(spec.fill, padding);
}

// Writes one argument rendered as `spec` says, padding included. `Arg` is any type with
// `kind`, `value` and a `text` that has data() and size().
template <typename Sink, typename Arg>
void renderInto(Sink& out, const Arg& arg, const FormatSpec& spec) {
  size_t length = arg.text.size();
  if (arg.kind != FormatArgKind::String) {
    format_engine::CountingSink counter;
    format_engine::writeCore(counter, arg, spec);
    length = counter.size;
  }
  const size_t padding = format_engine::paddingFor(spec, length);
  if (spec.width > 0) out.fill(spec.fill, padding);
  format_engine::writeCore(out, arg, spec);
  if (spec.width < 0) out.fill(spec.fill, padding);
}

// Writes what a placeholder that takes argument `index` of `args` shows: the rendered
// argument, or "<!OOR!>" when there is no such argument.
template <typename Sink, typename Arg>
void renderArgumentInto(Sink& out, const FormatSpec& spec, size_t index, const Arg* args,
                        size_t count) {
  if (index < count) {
    renderInto(out, args[index], spec);
  } else {
    out.append("<!OOR!>", 7);
  }
}

// Writes `pattern` expanded with `count` arguments; never fails.
template <typename Sink, typename Arg>
void formatInto(Sink& out, std::string_view pattern, const Arg* args, size_t count) {
  size_t automatic = 0;
  size_t pos = 0;
  FormatSpec spec;
  while (!format_engine::atEnd(pattern, pos)) {
    // Runs of ordinary bytes go out at once; only a "{" needs the parser.
    size_t run = pos;
    while (!format_engine::atEnd(pattern, run) && pattern[run] != '{') ++run;
    if (run != pos) {
      out.append(pattern.data() + pos, run - pos);
      pos = run;
      continue;
    }
    const size_t next = parsePlaceholder(spec, pattern, pos);
    if (!spec.valid) {
      out.put(pattern[next]);
      pos = next + 1;
      continue;
    }
    const size_t index = spec.argIndex >= 0 ? static_cast<size_t>(spec.argIndex) : automatic;
    renderArgumentInto(out, spec, index, args, count);
    // Every placeholder advances the automatic index, an explicit or missing one too.
    if (!spec.keepIndex) ++automatic;
    pos = next;
  }
}

// Expands `pattern` with `count` arguments into `buffer` like snprintf: keeps at most
// capacity - 1 bytes and a NUL (never half a UTF-8 character), returns the full length.
inline size_t formatTo(char* buffer, size_t capacity, std::string_view pattern,
                       const FormatValue* args, size_t count) {
  format_engine::BufferSink sink(buffer, capacity);
  formatInto(sink, pattern, args, count);
  return sink.finish();
}

// The same with the arguments written in place: formatTo(buf, sizeof buf, text, {a, b}).
inline size_t formatTo(char* buffer, size_t capacity, std::string_view pattern,
                       std::initializer_list<FormatValue> args) {
  return formatTo(buffer, capacity, pattern, args.begin(), args.size());
}

// Renders one argument as `spec` says into `buffer`, as formatTo does.
inline size_t renderTo(char* buffer, size_t capacity, const FormatValue& arg,
                       const FormatSpec& spec) {
  format_engine::BufferSink sink(buffer, capacity);
  renderInto(sink, arg, spec);
  return sink.finish();
}

}  // namespace korvane
