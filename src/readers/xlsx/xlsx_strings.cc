#include "readers/xlsx/xlsx_strings.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "rapidxml.hpp"
#include "readers/csv/utf8_validation.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

// Pieces of the part read side by side, and the XML parsed at a time within a piece (small
// enough that its DOM stays in the parser's fixed memory).
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kBatchBytes = 4096;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code unit of an escape _xHHHH_ at the start of `text`, or -1.
int32_t escapedUnit(std::string_view text) {
  if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_') return -1;
  int32_t unit = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int digit = hexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

void appendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes the escape at the start of `text` into `out`: how many bytes it took, 0 when
// there is none there.
size_t appendEscape(std::string_view text, std::string& out) {
  const int32_t unit = escapedUnit(text);
  if (unit < 0) return 0;
  if (unit < 0xD800 || unit > 0xDFFF) {
    appendUtf8(static_cast<uint32_t>(unit), out);
    return 7;
  }
  const int32_t low = unit < 0xDC00 ? escapedUnit(text.substr(7)) : -1;
  if (low < 0xDC00 || low > 0xDFFF) return 0;
  appendUtf8(0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                 (static_cast<uint32_t>(low) - 0xDC00),
             out);
  return 14;
}

// The strings of one piece of the part: their texts one after another, and where each ends.
struct StringPiece {
  std::string text;
  std::vector<size_t> ends;
  bool read = false;
};

bool readPiece(std::string_view xml, size_t begin, size_t end, const XmlTags& items,
               StringPiece& piece) {
  XmlPieceParser parser;
  for (size_t at = begin; at < end;) {
    const size_t next = batchEnd(xml, at, end, items, kBatchBytes);
    const XmlNode* root = parser.parseElements(xml.substr(at, next - at));
    if (root == nullptr) return false;
    for (const XmlNode* item = root->first_node(); item != nullptr; item = item->next_sibling()) {
      if (item->type() != rapidxml::node_element || localName(*item) != "si") continue;
      const size_t start = piece.text.size();
      appendItemText(*item, piece.text);
      unifyLineBreaks(piece.text, start);
      piece.ends.push_back(piece.text.size());
    }
    at = next;
  }
  const auto* text = reinterpret_cast<const uint8_t*>(piece.text.data());
  return isWellFormedUtf8(text, text + piece.text.size());
}

}  // namespace

void appendStringText(const XmlNode& text, std::string& out) {
  for (const XmlNode* child = text.first_node(); child != nullptr; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
      appendUnescaped({child->value(), child->value_size()}, out);
    }
  }
}

void appendItemText(const XmlNode& item, std::string& out) {
  for (const XmlNode* child = item.first_node(); child != nullptr; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    const std::string_view name = localName(*child);
    if (name == "t") {
      appendStringText(*child, out);
    } else if (name == "r") {
      if (const XmlNode* t = childElement(*child, "t")) appendStringText(*t, out);
    }
  }
}

void appendUnescaped(std::string_view text, std::string& out) {
  for (;;) {
    const void* found = std::memchr(text.data(), '_', text.size());
    if (found == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    out.append(text.data(), at);
    text.remove_prefix(at);
    const size_t taken = appendEscape(text, out);
    if (taken == 0) out.push_back('_');
    text.remove_prefix(taken == 0 ? 1 : taken);
  }
  out.append(text);
}

void unifyLineBreaks(std::string& text, size_t from) {
  if (std::memchr(text.data() + from, '\r', text.size() - from) == nullptr) return;
  size_t to = from;
  for (size_t k = from; k < text.size(); ++k) {
    if (text[k] != '\r') {
      text[to++] = text[k];
    } else {
      text[to++] = '\n';
      if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
    }
  }
  text.resize(to);
}

bool SharedStrings::read(std::string_view xml, size_t maxThreads) {
  texts_.clear();
  strings_.clear();
  std::string prefix;
  if (!elementPrefix(xml, "sst", prefix)) return false;
  size_t begin = 0;
  size_t end = 0;
  if (!elementContent(xml, XmlTags(prefix, "sst"), begin, end)) return false;
  const XmlTags items(prefix, "si");
  std::vector<size_t> cuts;
  cutAtTags(xml, begin, end, items, partCount(end - begin, kPieceBytes, kPieceBytes), cuts);
  std::vector<StringPiece> pieces(cuts.size() - 1);
  runTasks(pieces.size(), maxThreads, [&](size_t p) {
    pieces[p].read = readPiece(xml, cuts[p], cuts[p + 1], items, pieces[p]);
  });
  size_t count = 0;
  for (const StringPiece& piece : pieces) {
    if (!piece.read) return false;
    count += piece.ends.size();
  }
  strings_.reserve(count);
  texts_.resize(pieces.size());
  for (size_t p = 0; p < pieces.size(); ++p) {
    texts_[p] = std::move(pieces[p].text);
    size_t start = 0;
    for (const size_t stringEnd : pieces[p].ends) {
      strings_.emplace_back(texts_[p].data() + start, stringEnd - start);
      start = stringEnd;
    }
  }
  return true;
}

}  // namespace korvane
