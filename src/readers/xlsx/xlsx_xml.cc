#include "readers/xlsx/xlsx_xml.h"

#include <algorithm>
#include <cstring>

#include "rapidxml.hpp"
#include "tasks/ranges.h"

namespace korvane {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A character that may follow an element's name in its start tag.
bool endsName(char c) { return isXmlSpace(c) || c == '>' || c == '/'; }

const char* characterReference(char space) {
  switch (space) {
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return "&#32;";
  }
}

constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t wordAt(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of `word` that are '>', as their high bits (exactly: no carry crosses a byte).
uint64_t closingBrackets(uint64_t word) {
  const uint64_t x = word ^ 0x3E3E3E3E3E3E3E3EULL;
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The bytes of `word` below '!': the spaces, tabs and line breaks among them.
uint64_t lowBytes(uint64_t word) {
  return ~(((word & kLowBits) + 0x5F5F5F5F5F5F5F5FULL) | word) & kHighBits;
}

// A text that is only spaces starts where a '>' is followed by a space and ends at "</":
// `at` is such a '>', or the answer is false.
bool startsSpacesOnly(std::string_view xml, size_t at) {
  size_t end = at + 1;
  while (end < xml.size() && isXmlSpace(xml[end])) ++end;
  return end > at + 1 && end + 1 < xml.size() && xml[end] == '<' && xml[end + 1] == '/';
}

// The first '>' at or after `from` that starts a text of spaces only, or npos. The pair of a
// '>' and a space is rare, so eight bytes at a time are searched for it.
size_t findSpacesOnly(std::string_view xml, size_t from) {
  size_t k = from;
  for (; k + 9 <= xml.size(); k += 8) {
    uint64_t pairs = closingBrackets(wordAt(xml.data() + k)) & lowBytes(wordAt(xml.data() + k + 1));
    for (; pairs != 0; pairs &= pairs - 1) {
      const size_t at = k + static_cast<size_t>(__builtin_ctzll(pairs)) / 8;
      if (startsSpacesOnly(xml, at)) return at;
    }
  }
  for (; k + 1 < xml.size(); ++k) {
    if (xml[k] == '>' && startsSpacesOnly(xml, k)) return k;
  }
  return std::string_view::npos;
}

// Appends `xml` to `out` for parsing in place. The parser drops a text that is only spaces
// ("<t> </t>", a space between two runs of rich text); written as a character reference,
// its first space makes the text one the parser keeps.
void copyForParsing(std::string_view xml, std::string& out) {
  out.reserve(out.size() + xml.size() + 64);
  size_t copied = 0;
  for (size_t at = findSpacesOnly(xml, 0); at != std::string_view::npos;
       at = findSpacesOnly(xml, at + 2)) {
    out.append(xml.data() + copied, at + 1 - copied);
    out.append(characterReference(xml[at + 1]));
    copied = at + 2;
  }
  out.append(xml.data() + copied, xml.size() - copied);
}

}  // namespace

std::string_view localName(const XmlNode& node) {
  const std::string_view name(node.name(), node.name_size());
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view attributeValue(const XmlNode& node, std::string_view name, bool* found) {
  for (const rapidxml::xml_attribute<char>* a = node.first_attribute(); a != nullptr;
       a = a->next_attribute()) {
    std::string_view attribute(a->name(), a->name_size());
    const size_t colon = attribute.find(':');
    if (colon != std::string_view::npos) attribute.remove_prefix(colon + 1);
    if (attribute == name) {
      if (found != nullptr) *found = true;
      return {a->value(), a->value_size()};
    }
  }
  if (found != nullptr) *found = false;
  return {};
}

const XmlNode* childElement(const XmlNode& node, std::string_view name) {
  for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_element && localName(*child) == name) return child;
  }
  return nullptr;
}

bool elementPrefix(std::string_view xml, std::string_view name, std::string& prefix) {
  for (size_t at = xml.find(name); at != std::string_view::npos; at = xml.find(name, at + 1)) {
    const size_t after = at + name.size();
    if (at == 0 || after >= xml.size() || !endsName(xml[after])) continue;
    if (xml[at - 1] == '<') {
      prefix.clear();
      return true;
    }
    if (xml[at - 1] != ':') continue;
    // "<x:name": the prefix runs back to the '<'.
    size_t open = at - 1;
    while (open > 0 && xml[open - 1] != '<' && !endsName(xml[open - 1])) --open;
    if (open == 0 || xml[open - 1] != '<') continue;
    prefix.assign(xml.substr(open, at - open));
    return true;
  }
  return false;
}

XmlTags::XmlTags(std::string_view prefix, std::string_view name) {
  open.append("<").append(prefix).append(name);
  close.append("</").append(prefix).append(name).append(">");
}

size_t findStartTag(std::string_view xml, size_t from, const XmlTags& tags) {
  for (size_t at = xml.find(tags.open, from); at != std::string_view::npos;
       at = xml.find(tags.open, at + 1)) {
    const size_t after = at + tags.open.size();
    if (after < xml.size() && endsName(xml[after])) return at;
  }
  return std::string_view::npos;
}

size_t startTagEnd(std::string_view xml, size_t start) {
  // The first '>' outside the attributes' quotes.
  char quote = 0;
  for (size_t k = start + 1; k < xml.size(); ++k) {
    const char c = xml[k];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k;
    }
  }
  return std::string_view::npos;
}

size_t elementEnd(std::string_view xml, size_t start, const XmlTags& tags) {
  const size_t tagEnd = startTagEnd(xml, start);
  if (tagEnd == std::string_view::npos || xml[tagEnd - 1] == '/') {
    return tagEnd == std::string_view::npos ? tagEnd : tagEnd + 1;
  }
  const size_t close = xml.find(tags.close, tagEnd + 1);
  return close == std::string_view::npos ? close : close + tags.close.size();
}

bool elementContent(std::string_view xml, const XmlTags& tags, size_t& begin, size_t& end) {
  const size_t start = findStartTag(xml, 0, tags);
  if (start == std::string_view::npos) return false;
  const size_t tagEnd = startTagEnd(xml, start);
  if (tagEnd == std::string_view::npos) return false;
  begin = tagEnd + 1;
  if (xml[tagEnd - 1] == '/') {
    end = begin;
    return true;
  }
  // From the end: the element closes near the end of its part, which may be large.
  end = xml.rfind(tags.close);
  return end != std::string_view::npos && end >= begin;
}

void cutAtTags(std::string_view xml, size_t begin, size_t end, const XmlTags& tags, size_t parts,
               std::vector<size_t>& cuts) {
  const std::string_view content = xml.substr(0, end);
  cuts.assign(1, begin);
  for (size_t p = 1; p < parts; ++p) {
    const size_t from = std::max(cuts.back(), begin + partRange(end - begin, parts, p).begin);
    const size_t at = findStartTag(content, from, tags);
    cuts.push_back(at == std::string_view::npos ? end : at);
  }
  cuts.push_back(end);
}

size_t batchEnd(std::string_view xml, size_t at, size_t end, const XmlTags& tags, size_t bytes) {
  if (end - at <= bytes) return end;
  const size_t next = findStartTag(xml.substr(0, end), at + bytes, tags);
  return next == std::string_view::npos ? end : next;
}

XmlPieceParser::XmlPieceParser() : document_(std::make_unique<rapidxml::xml_document<char>>()) {}

XmlPieceParser::~XmlPieceParser() { restore(); }

void XmlPieceParser::restore() {
  if (terminated_ != nullptr) *terminated_ = replaced_;
  terminated_ = nullptr;
}

const XmlNode* XmlPieceParser::parseElementsInPlace(char* xml, size_t size, bool& parsed) {
  restore();
  document_->clear();
  const std::string_view text(xml, size);
  parsed = findSpacesOnly(text, 0) == std::string_view::npos;
  if (!parsed) return nullptr;
  // A zero would end the parser's text there, and the rest would go unread.
  if (std::memchr(xml, 0, size) != nullptr) return nullptr;
  terminated_ = xml + size;
  replaced_ = *terminated_;
  *terminated_ = '\0';
  try {
    document_->parse<rapidxml::parse_default>(xml);
  } catch (const rapidxml::parse_error&) {
    return nullptr;
  }
  return document_.get();
}

const XmlNode* XmlPieceParser::parseElements(std::string_view xml) { return parse(xml, true); }

const XmlNode* XmlPieceParser::parseDocument(std::string_view xml) { return parse(xml, false); }

const XmlNode* XmlPieceParser::parse(std::string_view xml, bool wrap) {
  restore();
  // The pool grows past its fixed block only for a large piece; clearing gives that back.
  document_->clear();
  buffer_.clear();
  if (wrap) {
    // A zero inside the piece ends the parser's text before the root is closed: an error.
    buffer_.append("<_>");
    copyForParsing(xml, buffer_);
    buffer_.append("</_>");
  } else {
    // Here it would end the text after the root and hide the rest.
    if (std::memchr(xml.data(), 0, xml.size()) != nullptr) return nullptr;
    copyForParsing(xml, buffer_);
  }
  buffer_.push_back('\0');
  try {
    document_->parse<rapidxml::parse_default>(buffer_.data());
  } catch (const rapidxml::parse_error&) {
    return nullptr;
  }
  for (const XmlNode* node = document_->first_node(); node != nullptr;
       node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) return node;
  }
  return nullptr;
}

}  // namespace korvane
