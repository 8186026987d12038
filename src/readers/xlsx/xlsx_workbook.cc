/*
 * Joins two XML parts into the list of worksheets and the entries of the shared strings and
 * styles. Each sheet element names a relationship by id, and that relationship's target, resolved
 * against the workbook part's folder, gives the ZIP entry. The relationships are read first and
 * must stay in memory until the last lookup. The remaining functions find a sheet in the result or
 * list the names for a message.
 */
#include "readers/xlsx/xlsx_workbook.h"

#include "rapidxml.hpp"
#include "readers/xlsx/xlsx_xml.h"

namespace korvane {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

// Its views point into memory of the parser that read it, so they hold until that parser parses
// again or is destroyed.
struct Relationship {
  std::string_view id;
  std::string_view type;  // the last segment of its type, as "worksheet"
  std::string_view target;
};

bool readRelationships(XmlPieceParser& parser, std::string_view xml,
                       std::vector<Relationship>& relationships) {
  const XmlNode* root = parser.parseDocument(xml);
  if (root == nullptr) return false;
  for (const XmlNode* r = root->first_node(); r != nullptr; r = r->next_sibling()) {
    if (r->type() != rapidxml::node_element || localName(*r) != "Relationship") continue;
    // A link out of the package (a hyperlink's address) is no part of it.
    if (attributeValue(*r, "TargetMode") == "External") continue;
    std::string_view type = attributeValue(*r, "Type");
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the type is kept whole.
    type.remove_prefix(type.rfind('/') + 1);
    relationships.push_back({attributeValue(*r, "Id"), type, attributeValue(*r, "Target")});
  }
  return true;
}

const Relationship* findRelationship(const std::vector<Relationship>& relationships,
                                     std::string_view id) {
  for (const Relationship& r : relationships) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

std::string partOfType(const std::vector<Relationship>& relationships, std::string_view type) {
  for (const Relationship& r : relationships) {
    if (r.type == type) return resolvePartName(kWorkbookPart, r.target);
  }
  return {};
}

}  // namespace

bool readWorkbook(std::string_view workbookXml, std::string_view relationshipsXml,
                  Workbook& workbook) {
  workbook = Workbook();
  // The relationships' DOM is kept while the workbook's is read: a parser each.
  XmlPieceParser relationshipsParser;
  std::vector<Relationship> relationships;
  if (!readRelationships(relationshipsParser, relationshipsXml, relationships)) return false;
  XmlPieceParser parser;
  const XmlNode* root = parser.parseDocument(workbookXml);
  const XmlNode* sheets = root != nullptr ? childElement(*root, "sheets") : nullptr;
  if (sheets == nullptr) return false;
  for (const XmlNode* s = sheets->first_node(); s != nullptr; s = s->next_sibling()) {
    if (s->type() != rapidxml::node_element || localName(*s) != "sheet") continue;
    // attributeValue ignores prefixes, so "id" finds r:id but not sheetId.
    const Relationship* r = findRelationship(relationships, attributeValue(*s, "id"));
    // A sheet without a relationship fails the whole read, while one of another type, such as a
    // chart sheet, is only passed over.
    if (r == nullptr) return false;
    if (r->type != "worksheet") continue;
    workbook.worksheets.push_back(
        {std::string(attributeValue(*s, "name")), resolvePartName(kWorkbookPart, r->target)});
  }
  workbook.sharedStrings = partOfType(relationships, "sharedStrings");
  workbook.styles = partOfType(relationships, "styles");
  return true;
}

// The pointer leads into workbook.worksheets and is good only while that vector is unchanged.
const WorkbookSheet* findWorksheet(const Workbook& workbook, std::string_view name) {
  for (const WorkbookSheet& sheet : workbook.worksheets) {
    if (name.empty() || sheet.name == name) return &sheet;
  }
  return nullptr;
}

std::string worksheetNames(const Workbook& workbook) {
  std::string names;
  for (const WorkbookSheet& sheet : workbook.worksheets) {
    if (!names.empty()) names.append(", ");
    names.append("\"").append(sheet.name).append("\"");
  }
  return names;
}

// From "xl/workbook.xml", the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
// "../a.xml" gives "a.xml".
std::string resolvePartName(std::string_view from, std::string_view target) {
  std::string name;
  if (!target.empty() && target[0] == '/') {
    target.remove_prefix(1);
  } else {
    name.assign(from.substr(0, from.rfind('/') + 1));
  }
  // Segment by segment, so that ".." climbs out of the folder.
  while (!target.empty()) {
    const size_t slash = target.find('/');
    const std::string_view segment = target.substr(0, slash);
    target.remove_prefix(slash == std::string_view::npos ? target.size() : slash + 1);
    if (segment == "..") {
      // Before each segment, name is empty or ends in '/': dropping that slash and cutting after
      // the one before it turns "xl/worksheets/" into "xl/". At the root, ".." changes nothing.
      if (!name.empty()) name.pop_back();
      name.resize(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    } else if (!segment.empty() && segment != ".") {
      name.append(segment);
      if (slash != std::string_view::npos) name.push_back('/');
    }
  }
  return name;
}

}  // namespace korvane
