// The file is copied before it is parsed in place, and two things are done to the copy so
// that the parser keeps what XML means: line ends are made line feeds (CR LF and a lone CR,
// as XML reads them; a reference &#13; stays a carriage return), and a text that is only
// white space before a tag (the space between two placeholders) starts with a reference,
// since the parser would drop it. The copy notes where each line of the file ends in it, so
// that a unit's line is found from where its name lies.

#include "exchange/xliff/xliff_reader.h"

#if defined(KORVANE_HAVE_SPREADSHEETS)

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "rapidxml.hpp"
#include "readers/xlsx/xlsx_xml.h"

namespace korvane {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies `xml` for parsing (see above), noting in `lineEnds` where each line feed of the
// text is in the copy, as itself or as a reference.
void copyForParsing(std::string_view xml, std::string& out, std::vector<size_t>& lineEnds) {
  out.reserve(xml.size() + xml.size() / 16 + 16);
  for (size_t k = 0; k < xml.size(); ++k) {
    const char c = xml[k];
    if (c == '\r' || c == '\n') {
      lineEnds.push_back(out.size());
      out.push_back('\n');
      if (c == '\r' && k + 1 < xml.size() && xml[k + 1] == '\n') ++k;
      continue;
    }
    if (c == '<' && xml.compare(k, 9, "<![CDATA[") == 0) {
      const size_t end = xml.find("]]>", k);
      const size_t stop = end == std::string_view::npos ? xml.size() : end + 3;
      for (; k < stop; ++k) {
        if (xml[k] == '\n') lineEnds.push_back(out.size());
        out.push_back(xml[k]);
      }
      --k;
      continue;
    }
    out.push_back(c);
    // Outside the root (after a declaration or a comment) text would be an error.
    if (c != '>' || k == 0 || xml[k - 1] == '?' || xml[k - 1] == '-') continue;
    size_t end = k + 1;
    while (end < xml.size() && isXmlSpace(xml[end])) ++end;
    if (end > k + 1 && end < xml.size() && xml[end] == '<') {
      const char space = xml[++k];
      if (space == '\n' || space == '\r') lineEnds.push_back(out.size());
      if (space == '\r' && xml[k + 1] == '\n') ++k;
      out.append(space == '\t' ? "&#9;" : space == ' ' ? "&#32;" : "&#10;");
    }
  }
  out.push_back('\0');
}

using Ids = std::vector<std::pair<std::string, std::string>>;  // placeholder id, its text

bool isElement(const XmlNode* node) { return node->type() == rapidxml::node_element; }

// The text a placeholder element stands for.
std::string placeholderText(const XmlNode& node, const Ids& ids) {
  for (const char* name : {"equiv-text", "equiv", "disp"}) {
    bool found = false;
    const std::string_view value = attributeValue(node, name, &found);
    if (found && !value.empty()) return std::string(value);
  }
  const std::string_view id = attributeValue(node, "id");
  for (const auto& [known, text] : ids) {
    if (known == id) return text;
  }
  // A 1.2 <ph> holds its native code as content.
  return std::string(node.value(), node.value_size());
}

// Appends the text of the inline content of `element`, noting placeholders' ids in `ids`
// when `noteIds`.
void gatherText(const XmlNode& element, Ids& ids, bool noteIds, std::string& out) {
  for (const XmlNode* child = element.first_node(); child != nullptr;
       child = child->next_sibling()) {
    if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
      out.append(child->value(), child->value_size());
      continue;
    }
    if (!isElement(child)) continue;
    const std::string_view name = localName(*child);
    if (name == "g" || name == "mrk" || name == "pc") {
      gatherText(*child, ids, noteIds, out);
    } else if (name == "x" || name == "ph" || name == "bx" || name == "ex" || name == "sc" ||
               name == "ec" || name == "it" || name == "bpt" || name == "ept") {
      const std::string text = placeholderText(*child, ids);
      if (noteIds) ids.emplace_back(std::string(attributeValue(*child, "id")), text);
      out.append(text);
    }
  }
}

class XliffWalk {
 public:
  XliffWalk(const char* start, const std::vector<size_t>& lineEnds, ImportedDocument& document)
      : start_(start), lineEnds_(lineEnds), document_(document) {}

  // Every unit under `node` (files, groups, bodies), in document order.
  void units(const XmlNode& node, bool version2) {
    for (const XmlNode* child = node.first_node(); child != nullptr;
         child = child->next_sibling()) {
      if (!isElement(child)) continue;
      const std::string_view name = localName(*child);
      if (name == (version2 ? "unit" : "trans-unit")) {
        unit(*child, version2);
      } else if (name == "file" || name == "group" || name == "body") {
        units(*child, version2);
      }
    }
  }

 private:
  uint64_t lineOf(const XmlNode& node) {
    const size_t at = static_cast<size_t>(node.name() - start_);
    return 1 + static_cast<uint64_t>(std::upper_bound(lineEnds_.begin(), lineEnds_.end(), at) -
                                     lineEnds_.begin());
  }

  void unit(const XmlNode& node, bool version2) {
    ImportedUnit unit;
    unit.line = lineOf(node);
    const std::string_view name = attributeValue(node, version2 ? "name" : "resname");
    unit.id = std::string(name.empty() ? attributeValue(node, "id") : name);
    Ids ids;
    bool hasTarget = false;
    if (version2) {
      for (const XmlNode* part = node.first_node(); part != nullptr; part = part->next_sibling()) {
        if (!isElement(part)) continue;
        const std::string_view kind = localName(*part);
        if (kind != "segment" && kind != "ignorable") continue;
        const XmlNode* source = childElement(*part, "source");
        const XmlNode* target = childElement(*part, "target");
        if (source != nullptr) gatherText(*source, ids, true, unit.source);
        if (target != nullptr) hasTarget = true;
        // An ignorable's text (the space between segments) stands in the target as it is.
        const XmlNode* text = target != nullptr ? target : kind == "ignorable" ? source : nullptr;
        if (text != nullptr) gatherText(*text, ids, false, unit.target);
      }
    } else {
      const XmlNode* source = childElement(node, "source");
      const XmlNode* target = childElement(node, "target");
      if (source != nullptr) gatherText(*source, ids, true, unit.source);
      if (target != nullptr) gatherText(*target, ids, false, unit.target);
      hasTarget = target != nullptr;
    }
    unit.translated = hasTarget && !unit.target.empty();
    document_.units.push_back(std::move(unit));
  }

  const char* start_;
  const std::vector<size_t>& lineEnds_;
  ImportedDocument& document_;
};

// The target language the file names: 2.x on the root, 1.2 on its (first) file element.
std::string targetLanguage(const XmlNode& root, bool version2) {
  if (version2) return std::string(attributeValue(root, "trgLang"));
  const XmlNode* file = childElement(root, "file");
  return file == nullptr ? std::string() : std::string(attributeValue(*file, "target-language"));
}

}  // namespace

bool readsXliff() { return true; }

bool readXliff(std::string_view text, ImportedDocument& document, ReadFault& fault) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (std::memchr(text.data(), 0, text.size()) != nullptr) {
    fault = {0, kMsgXliffNotWellFormed, {}};
    return false;
  }
  std::string copy;
  std::vector<size_t> lineEnds;
  copyForParsing(text, copy, lineEnds);
  rapidxml::xml_document<char> xml;
  try {
    xml.parse<rapidxml::parse_default>(copy.data());
  } catch (const rapidxml::parse_error& error) {
    const size_t at = static_cast<size_t>(error.where<char>() - copy.data());
    const uint64_t line =
        1 + static_cast<uint64_t>(std::upper_bound(lineEnds.begin(), lineEnds.end(), at) -
                                  lineEnds.begin());
    fault = {line, kMsgXliffNotWellFormed, error.what()};
    return false;
  }
  const XmlNode* root = xml.first_node();
  while (root != nullptr && !isElement(root)) root = root->next_sibling();
  const std::string_view version =
      root != nullptr && localName(*root) == "xliff" ? attributeValue(*root, "version") : "";
  const bool version2 = version.substr(0, 2) == "2.";
  // 1.0 and 1.1 files have the units and attributes of 1.2 that are read here.
  const bool version1 = version == "1.0" || version == "1.1" || version == "1.2";
  if (!version1 && !version2) {
    fault = {0, kMsgXliffVersion, std::string(version)};
    return false;
  }
  document.targetLanguage = targetLanguage(*root, version2);
  XliffWalk walk(copy.data(), lineEnds, document);
  walk.units(*root, version2);
  return true;
}

}  // namespace korvane

#else

namespace korvane {

bool readsXliff() { return false; }

bool readXliff(std::string_view, ImportedDocument&, ReadFault&) { return false; }

}  // namespace korvane

#endif
