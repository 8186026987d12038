#pragma once
// The text of a cell as the exchange files carry it: cut into runs of plain text and the
// placeholders the formatter expands (korvane/format.h), which translators must keep as
// they are, and escaped for XML.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/format.h"
#include "text/decode.h"

namespace korvane {

// Calls take(isPlaceholder, piece) for each run of plain text and each placeholder of `text`
// in turn. "{{" and a "{" that begins no placeholder are plain text, as the formatter reads
// them.
template <class Take>
void forEachTextPiece(std::string_view text, Take take) {
  size_t plain = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t brace = text.find('{', pos);
    if (brace == std::string_view::npos) break;
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, brace);
    if (!spec.valid) {
      pos = next + 1;  // "{{" or a lone "{": one more byte of plain text
      continue;
    }
    if (brace > plain) take(false, text.substr(plain, brace - plain));
    take(true, text.substr(brace, next - brace));
    plain = pos = next;
  }
  if (plain < text.size()) take(false, text.substr(plain));
}

// The byte offset of the first character of `text` (UTF-8) that XML 1.0 cannot hold in any
// form (a control character other than tab, line feed and carriage return, U+FFFE, U+FFFF),
// or npos.
size_t findNonXmlCharacter(std::string_view text);

// Appends `text` as XML character data: '&', '<' and '>' escaped, and a carriage return as a
// reference, which a parser would otherwise turn into a line feed.
void appendXmlText(std::string& out, std::string_view text);
// Appends `text` as the value of an attribute in double quotes: also '"' escaped, and tabs
// and line breaks as references, which a parser would otherwise turn into spaces.
void appendXmlAttribute(std::string& out, std::string_view text);

// Whether the placeholders of `a` and `b` are the same texts, each as many times, in any
// order.
bool samePlaceholders(std::string_view a, std::string_view b);

// The number of characters (code points) of UTF-8 `text`.
size_t characterCount(std::string_view text);

}  // namespace korvane

namespace korvane {

// The 1-based line (counted by line feeds) of the first byte of `text` that is no well-formed
// UTF-8, or 0 when it is all UTF-8.
uint64_t firstIllFormedLine(std::string_view text);

}  // namespace korvane
