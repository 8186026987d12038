#include "readers/csv/csv_grammar.h"

namespace korvane {

namespace {

// A character as the grammar reads it.
struct Character {
  uint32_t value;
};

// The bytes of a UTF-8 text as characters: the question turns on quotes, CR, LF and NUL,
// which are ASCII, and no byte of a multi-byte sequence is ASCII.
struct Utf8Bytes {
  const uint8_t* p;
  const uint8_t* end;
  Character read() { return {p < end ? *p++ : 0u}; }
};

struct Decoded {
  CharacterReader reader;
  Character read() { return {readCodePoint(reader)}; }
};

template <class Input>
bool firstBreakIsLf(Input input) {
  bool quoted = false;
  for (;;) {
    const uint32_t c = input.read().value;
    if (c == 0 || (c & InvalidCharacter)) return false;
    if (c == kCsvQuote) quoted = !quoted;
    if (quoted) continue;
    if (c == kCsvCr) return false;
    if (c == kCsvLf) return true;
  }
}

}  // namespace

bool endsRecordsWithLf(CharacterReader text) {
  if (text.encoding == TextEncoding::Utf8) {
    const uint64_t from = text.position < text.size ? text.position : text.size;
    return firstBreakIsLf(Utf8Bytes{text.data + from, text.data + text.size});
  }
  return firstBreakIsLf(Decoded{text});
}

}  // namespace korvane
