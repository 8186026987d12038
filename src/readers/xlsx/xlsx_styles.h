#pragma once
// The number formats of a workbook's cell styles (xl/styles.xml). A number cell names its
// style by index; the style names a number format, one of the formats every spreadsheet
// program knows by number (0 is General) or one the part spells out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class CellStyles {
 public:
  // Reads the styles part `xml`, replacing what was held; false when it is not well formed.
  // Until one is read, every style is General.
  bool read(std::string_view xml);

  // The format code of style `index` ("0.00", "mm-dd-yy"), or nullptr when it shows numbers
  // in General (a style the part does not hold among them).
  const std::string* numberFormat(uint32_t index) const;

 private:
  std::vector<int32_t> styleFormats_;  // for each style, its entry in formats_, or -1: General
  std::vector<std::string> formats_;
};

}  // namespace korvane
