/*
 * Escapes text for XML and answers questions about UTF-8 text: characters XML cannot hold,
 * matching placeholders, code point count, first ill-formed line. The functions share no state;
 * both append functions run through one escaping loop, and placeholders are compared as sorted
 * lists.
 */
#include "exchange/markup.h"

#include <algorithm>
#include <vector>

namespace korvane {

size_t findNonXmlCharacter(std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    // Bytes of 0x80 and above must pass here, hence the unsigned copy: as a signed char they would
    // be negative and count as control characters.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return k;
    // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
    if (c == 0xEF && k + 2 < text.size() && static_cast<unsigned char>(text[k + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[k + 2]) & 0xFE) == 0xBE) {
      return k;
    }
  }
  return std::string_view::npos;
}

namespace {

// The escape of `c` in XML, or nullptr when it stands as it is.
const char* xmlEscape(char c, bool attribute) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\r':
      return "&#13;";
    case '"':
      return attribute ? "&quot;" : nullptr;
    case '\t':
      return attribute ? "&#9;" : nullptr;
    case '\n':
      return attribute ? "&#10;" : nullptr;
    default:
      return nullptr;
  }
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  // Must list exactly the characters xmlEscape escapes in the same mode, since a nullptr from it
  // would go straight to append. For "a<b" the loop appends "a" and "&lt;", and the tail "b"
  // follows after it.
  const char* const special = attribute ? "&<>\r\"\t\n" : "&<>\r";
  size_t from = 0;
  for (;;) {
    const size_t at = text.find_first_of(special, from);
    if (at == std::string_view::npos) break;
    out.append(text.data() + from, at - from);
    out.append(xmlEscape(text[at], attribute));
    from = at + 1;
  }
  out.append(text.data() + from, text.size() - from);
}

// The pieces are views into `text`, so they must not outlive it. Sorting drops order but keeps
// repeats: "{0} {0}" differs from "{0}".
std::vector<std::string_view> sortedPlaceholders(std::string_view text) {
  std::vector<std::string_view> found;
  forEachTextPiece(text, [&](bool placeholder, std::string_view piece) {
    if (placeholder) found.push_back(piece);
  });
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

void appendXmlText(std::string& out, std::string_view text) { appendEscaped(out, text, false); }

void appendXmlAttribute(std::string& out, std::string_view text) { appendEscaped(out, text, true); }

bool samePlaceholders(std::string_view a, std::string_view b) {
  return sortedPlaceholders(a) == sortedPlaceholders(b);
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  // Continuation bytes (10xxxxxx) are skipped, so C3 A9 counts once.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace korvane

namespace korvane {

uint64_t firstIllFormedLine(std::string_view text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + text.size();
  uint64_t line = 1;
  while (p < end) {
    if (*p < 0x80) {
      // Counting here is enough, as no multi-byte sequence contains a line feed byte.
      line += *p == '\n' ? 1 : 0;
      ++p;
      continue;
    }
    const int length = wellFormedUtf8Length(p, end);
    if (length == 0) return line;
    p += length;
  }
  return 0;
}

}  // namespace korvane
