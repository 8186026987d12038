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

// The strings of one piece of the part: those that stand in the part as they are view it;
// the others are one after another in a text of the piece's own.
struct StringPiece {
  struct Own {
    size_t index;  // in `strings`
    size_t offset;
    size_t size;
  };
  std::vector<std::string_view> strings;
  std::vector<Own> own;
  bool read = false;
};

bool isUtf8(std::string_view text) {
  if (text.empty()) return true;  // an empty string may view no memory at all
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return isWellFormedUtf8(bytes, bytes + text.size());
}

// The item's text where it stands, when that is the whole of it as the cell shows it: one
// text of a <t>, or of a run, with no escape and no CR to undo.
bool textInPlace(const XmlNode& item, std::string_view& text) {
  size_t texts = 0;
  for (const XmlNode* child = item.first_node(); child != nullptr; child = child->next_sibling()) {
    const std::string_view name =
        child->type() == rapidxml::node_element ? localName(*child) : std::string_view();
    const XmlNode* t = name == "r" ? childElement(*child, "t") : name == "t" ? child : nullptr;
    if (t == nullptr) continue;
    for (const XmlNode* data = t->first_node(); data != nullptr; data = data->next_sibling()) {
      if (data->type() == rapidxml::node_cdata || ++texts > 1) return false;
      text = {data->value(), data->value_size()};
    }
  }
  if (texts == 0) {
    text = {};
    return true;
  }
  return std::memchr(text.data(), '_', text.size()) == nullptr &&
         std::memchr(text.data(), '\r', text.size()) == nullptr;
}

void addItem(const XmlNode& item, bool inPlace, StringPiece& piece, std::string& text) {
  std::string_view inPart;
  if (inPlace && textInPlace(item, inPart)) {
    piece.strings.push_back(inPart);
    return;
  }
  const size_t start = text.size();
  appendItemText(item, text);
  unifyLineBreaks(text, start);
  piece.own.push_back({piece.strings.size(), start, text.size() - start});
  piece.strings.emplace_back();
}

// Batches are parsed where they lie, but for the last, which ends where the next piece,
// read by another thread, starts. `text` gets the strings that are not in the part.
bool readPiece(std::string& xml, size_t begin, size_t end, const XmlTags& items, StringPiece& piece,
               std::string& text) {
  XmlPieceParser parser;
  for (size_t at = begin; at < end;) {
    const size_t next = batchEnd(xml, at, end, items, kBatchBytes);
    bool inPlace = false;
    const XmlNode* root =
        next < end ? parser.parseElementsInPlace(&xml[at], next - at, inPlace) : nullptr;
    if (!inPlace) root = parser.parseElements(std::string_view(xml).substr(at, next - at));
    if (root == nullptr) return false;
    for (const XmlNode* item = root->first_node(); item != nullptr; item = item->next_sibling()) {
      if (item->type() == rapidxml::node_element && localName(*item) == "si") {
        addItem(*item, inPlace, piece, text);
      }
    }
    at = next;
  }
  for (const StringPiece::Own& own : piece.own) {
    piece.strings[own.index] = {text.data() + own.offset, own.size};
  }
  for (const std::string_view string : piece.strings) {
    if (!isUtf8(string)) return false;
  }
  return true;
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

void SharedStrings::clear() {
  texts_.clear();
  strings_.clear();
}

bool SharedStrings::read(std::string& xml, size_t maxThreads) {
  clear();
  std::string prefix;
  if (!elementPrefix(xml, "sst", prefix)) return false;
  size_t begin = 0;
  size_t end = 0;
  if (!elementContent(xml, XmlTags(prefix, "sst"), begin, end)) return false;
  const XmlTags items(prefix, "si");
  std::vector<size_t> cuts;
  cutAtTags(xml, begin, end, items, partCount(end - begin, kPieceBytes, kPieceBytes), cuts);
  std::vector<StringPiece> pieces(cuts.size() - 1);
  // Each piece's own text is where it stays, so that its strings can view it.
  texts_.resize(pieces.size());
  runTasks(pieces.size(), maxThreads, [&](size_t p) {
    pieces[p].read = readPiece(xml, cuts[p], cuts[p + 1], items, pieces[p], texts_[p]);
  });
  for (StringPiece& piece : pieces) {
    if (!piece.read) {
      clear();
      return false;
    }
    strings_.append(std::move(piece.strings));
  }
  return true;
}

}  // namespace korvane
