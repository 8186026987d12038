/*
 * Turns a styles part into two tables, so that a cell's style index leads to a format code in two
 * lookups. The spelled-out formats are collected first, because each style's format id is then
 * resolved against them, with the built-in list as the fallback.
 */
#include "readers/xlsx/xlsx_styles.h"

#include <charconv>
#include <map>
#include <utility>

#include "rapidxml.hpp"
#include "readers/xlsx/xlsx_xml.h"

namespace korvane {

namespace {

// The formats that are known by number and not spelled out in the part; the others of the
// first 164 depend on the program's locale (currencies, East Asian dates).
const char* builtInFormat(uint32_t id) {
  static const std::pair<uint32_t, const char*> kFormats[] = {
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {12, "# ?/?"},
      {13, "# ?\?/?\?"},
      {14, "mm-dd-yy"},
      {15, "d-mmm-yy"},
      {16, "d-mmm"},
      {17, "mmm-yy"},
      {18, "h:mm AM/PM"},
      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},
      {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"},
      {37, "#,##0 ;(#,##0)"},
      {38, "#,##0 ;[Red](#,##0)"},
      {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"},
      {45, "mm:ss"},
      {46, "[h]:mm:ss"},
      {47, "mmss.0"},
      {48, "##0.0E+0"},
      {49, "@"},
  };
  for (const auto& format : kFormats) {
    if (format.first == id) return format.second;
  }
  return nullptr;
}

// Or-ing 0x20 folds ASCII capitals to lower case, so "GENERAL" and "general" both match; the size
// test keeps the index inside both texts.
bool isGeneral(std::string_view code) {
  if (code.size() != 7) return false;
  for (size_t k = 0; k < 7; ++k) {
    if ((code[k] | 0x20) != "general"[k]) return false;
  }
  return true;
}

// from_chars leaves id untouched on failure, so a missing, non-numeric or overflowing numFmtId
// gives 0, which means General unless the part spells out format 0.
uint32_t formatId(const XmlNode& node) {
  const std::string_view text = attributeValue(node, "numFmtId");
  uint32_t id = 0;
  std::from_chars(text.data(), text.data() + text.size(), id);
  return id;
}

// The code of format `id`: spelled out in the part, known by number, or, for a format of
// the program's locale, its number; empty for General.
std::string formatCode(uint32_t id, const std::map<uint32_t, std::string>& spelled) {
  const auto found = spelled.find(id);
  // The part's own code wins over the built-in one, even for a number in the built-in list.
  if (found != spelled.end()) return isGeneral(found->second) ? std::string() : found->second;
  if (id == 0) return {};
  const char* known = builtInFormat(id);
  return known != nullptr ? std::string(known) : std::to_string(id);
}

}  // namespace

bool CellStyles::read(std::string_view xml) {
  styleFormats_.clear();
  formats_.clear();
  XmlPieceParser parser;
  const XmlNode* sheet = parser.parseDocument(xml);
  if (sheet == nullptr) return false;
  std::map<uint32_t, std::string> spelled;
  if (const XmlNode* numFmts = childElement(*sheet, "numFmts")) {
    for (const XmlNode* f = numFmts->first_node(); f != nullptr; f = f->next_sibling()) {
      if (f->type() != rapidxml::node_element || localName(*f) != "numFmt") continue;
      spelled[formatId(*f)] = std::string(attributeValue(*f, "formatCode"));
    }
  }
  const XmlNode* cellXfs = childElement(*sheet, "cellXfs");
  // Without cellXfs there are no styles to list; the read still succeeds, and every index then
  // gives nullptr.
  if (cellXfs == nullptr) return true;
  // Styles sharing a format id share one entry, General included as -1. For ids 0, 14, 14, 2 with
  // nothing spelled out, formats_ becomes "mm-dd-yy", "0.00" and styleFormats_ becomes -1, 0, 0,
  // 1.
  std::map<uint32_t, int32_t> entries;  // format id → its entry in formats_
  for (const XmlNode* xf = cellXfs->first_node(); xf != nullptr; xf = xf->next_sibling()) {
    if (xf->type() != rapidxml::node_element || localName(*xf) != "xf") continue;
    const uint32_t id = formatId(*xf);
    auto entry = entries.find(id);
    if (entry == entries.end()) {
      std::string code = formatCode(id, spelled);
      // Taken before the push, the size is the position the code is about to get.
      const int32_t index = code.empty() ? -1 : static_cast<int32_t>(formats_.size());
      if (!code.empty()) formats_.push_back(std::move(code));
      entry = entries.emplace(id, index).first;
    }
    styleFormats_.push_back(entry->second);
  }
  return true;
}

// The pointer leads into formats_, so the next read invalidates it.
const std::string* CellStyles::numberFormat(uint32_t index) const {
  if (index >= styleFormats_.size() || styleFormats_[index] < 0) return nullptr;
  return &formats_[static_cast<size_t>(styleFormats_[index])];
}

}  // namespace korvane
