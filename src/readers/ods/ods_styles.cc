#include "readers/ods/ods_styles.h"

#include <cstdlib>
#include <utility>

#include "rapidxml.hpp"
#include "readers/ods/ods_xml.h"

namespace korvane {

namespace {

using Node = rapidxml::xml_node<char>;

std::string_view nameOf(const Node* node) { return {node->name(), node->name_size()}; }

std::string_view attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* found = node->first_attribute(name);
  return found == nullptr ? std::string_view()
                          : std::string_view(found->value(), found->value_size());
}

int count(const Node* node, const char* name, int absent) {
  const std::string_view text = attribute(node, name);
  if (text.empty()) return absent;
  const int value = std::atoi(std::string(text).c_str());
  // A format code shows a few digits; a count past that says nothing more.
  return value < 0 ? 0 : value > 30 ? 30 : value;
}

bool isLong(const Node* node) { return attribute(node, "number:style") == "long"; }

// The integer and decimal digits of a number part: "0", "#,##0.00", "0.0##".
void appendDigits(const Node* part, std::string& code) {
  const int integers = count(part, "number:min-integer-digits", 0);
  if (attribute(part, "number:grouping") == "true") {
    std::string grouped = "#,###";
    for (int k = 0, at = 4; k < integers && at >= 0; ++k, --at) {
      if (grouped[static_cast<size_t>(at)] == ',') --at;
      if (at >= 0) grouped[static_cast<size_t>(at)] = '0';
    }
    code += grouped;
  } else {
    code.append(integers == 0 ? 1 : static_cast<size_t>(integers), integers == 0 ? '#' : '0');
  }
  const int places = count(part, "number:decimal-places", 0);
  const int fixed = count(part, "number:min-decimal-places", places);
  if (places == 0) return;
  code += '.';
  code.append(static_cast<size_t>(fixed < places ? fixed : places), '0');
  if (fixed < places) code.append(static_cast<size_t>(places - fixed), '#');
}

// A date or time part's letters, as spreadsheets write format codes: "YYYY", "MM", "HH".
const char* dateLetters(std::string_view part, const Node* node) {
  const bool longForm = isLong(node);
  if (part == "number:year") return longForm ? "YYYY" : "YY";
  if (part == "number:month") {
    if (attribute(node, "number:textual") == "true") return longForm ? "MMMM" : "MMM";
    return longForm ? "MM" : "M";
  }
  if (part == "number:day") return longForm ? "DD" : "D";
  if (part == "number:day-of-week") return longForm ? "NNNN" : "NN";
  if (part == "number:hours") return longForm ? "HH" : "H";
  if (part == "number:minutes") return longForm ? "MM" : "M";
  if (part == "number:seconds") return longForm ? "SS" : "S";
  if (part == "number:am-pm") return "AM/PM";
  if (part == "number:era") return longForm ? "GG" : "G";
  if (part == "number:quarter") return longForm ? "QQ" : "Q";
  if (part == "number:week-of-year") return "WW";
  if (part == "number:boolean") return "BOOLEAN";
  if (part == "number:text-content") return "@";
  return nullptr;
}

void appendText(const Node* node, std::string& code) {
  for (const Node* data = node->first_node(); data != nullptr; data = data->next_sibling()) {
    if (data->type() == rapidxml::node_data || data->type() == rapidxml::node_cdata) {
      code.append(data->value(), data->value_size());
    }
  }
}

void appendPart(const Node* node, std::string& code) {
  const std::string_view part = nameOf(node);
  if (part == "number:number") {
    appendDigits(node, code);
  } else if (part == "number:scientific-number") {
    appendDigits(node, code);
    code += "E+";
    code.append(static_cast<size_t>(count(node, "number:min-exponent-digits", 2)), '0');
  } else if (part == "number:fraction") {
    code += "# ";
    code.append(static_cast<size_t>(count(node, "number:min-numerator-digits", 1)), '?');
    code += '/';
    const std::string_view denominator = attribute(node, "number:denominator-value");
    if (!denominator.empty()) {
      code += denominator;
    } else {
      code.append(static_cast<size_t>(count(node, "number:min-denominator-digits", 1)), '?');
    }
  } else if (part == "number:text" || part == "number:currency-symbol") {
    appendText(node, code);
  } else if (const char* letters = dateLetters(part, node)) {
    code += letters;
    if (part == "number:seconds" && count(node, "number:decimal-places", 0) > 0) {
      code += '.';
      code.append(static_cast<size_t>(count(node, "number:decimal-places", 0)), '0');
    }
  }
}

// General's data style: one number part with no decimal places and no grouping, and no
// text or condition beside it. Character properties (a colour) change nothing of the text.
bool isGeneral(const Node* style) {
  if (nameOf(style) != "number:number-style") return false;
  int numbers = 0;
  for (const Node* part = style->first_node(); part != nullptr; part = part->next_sibling()) {
    const std::string_view name = nameOf(part);
    if (name == "style:text-properties") continue;
    if (name != "number:number" || ++numbers > 1) return false;
    if (!attribute(part, "number:decimal-places").empty() ||
        attribute(part, "number:grouping") == "true" ||
        count(part, "number:min-integer-digits", 1) > 1) {
      return false;
    }
  }
  return numbers == 1;
}

bool isDataStyle(std::string_view name) {
  return name == "number:number-style" || name == "number:currency-style" ||
         name == "number:percentage-style" || name == "number:date-style" ||
         name == "number:time-style" || name == "number:boolean-style" ||
         name == "number:text-style";
}

}  // namespace

bool OdsStyles::add(std::string_view xml, std::string& error) {
  std::vector<char> text;
  copyForParser(xml, text);
  rapidxml::xml_document<char> document;
  try {
    document.parse<rapidxml::parse_no_string_terminators | rapidxml::parse_no_element_values |
                   rapidxml::parse_validate_closing_tags>(text.data());
  } catch (const rapidxml::parse_error& fault) {
    error = fault.what();
    return false;
  }
  const Node* root = document.first_node();
  for (const Node* style = root != nullptr ? root->first_node() : nullptr; style != nullptr;
       style = style->next_sibling()) {
    if (style->type() != rapidxml::node_element) continue;
    const std::string_view kind = nameOf(style);
    const std::string name(attribute(style, "style:name"));
    if (kind == "style:style" && attribute(style, "style:family") == "table-cell") {
      cellStyles_.insert_or_assign(
          name, CellStyle{std::string(attribute(style, "style:parent-style-name")),
                          std::string(attribute(style, "style:data-style-name"))});
    } else if (isDataStyle(kind)) {
      DataStyle data;
      data.general = isGeneral(style);
      for (const Node* part = style->first_node(); part != nullptr; part = part->next_sibling()) {
        if (part->type() != rapidxml::node_element) continue;
        if (nameOf(part) == "style:map") {
          data.maps.emplace_back(attribute(part, "style:apply-style-name"));
        } else {
          appendPart(part, data.code);
        }
      }
      // A data style whose parts make no code is named by its kind: "date".
      if (data.code.empty()) data.code = std::string(kind.substr(7, kind.size() - 13));
      dataStyles_.insert_or_assign(name, std::move(data));
    }
  }
  resolveMaps();
  return true;
}

void OdsStyles::resolveMaps() {
  // A format with conditions shows as its conditions' codes and its own, as spreadsheets
  // write it ("0.00;-0.00"); the conditions' own conditions add nothing a user acts on.
  for (auto& [name, data] : dataStyles_) {
    data.full.clear();
    for (const std::string& map : data.maps) {
      const auto found = dataStyles_.find(map);
      if (found == dataStyles_.end()) continue;
      data.full += found->second.code;
      data.full += ';';
    }
    data.full += data.code;
  }
}

std::string_view OdsStyles::format(std::string_view name) const {
  // A style without a data style takes its parent's; a loop of parents is cut short.
  for (int depth = 0; depth < 16; ++depth) {
    const auto style = cellStyles_.find(name);
    if (style == cellStyles_.end()) return {};
    if (!style->second.dataStyle.empty()) {
      const auto data = dataStyles_.find(style->second.dataStyle);
      if (data == dataStyles_.end() || data->second.general) return {};
      return data->second.full;
    }
    name = style->second.parent;
  }
  return {};
}

}  // namespace korvane
