#pragma once
// The number formats of an OpenDocument spreadsheet's cell styles. A cell names a cell
// style (or takes its row's or column's default one); the style names a data style (the
// number format), or inherits one from its parent style, or has none. A cell style without
// one, or with a data style that is General's (a number and nothing else: no decimal
// places, no grouping), shows a number in General format; any other data style is another
// format, named here by a format code built from its parts ("0.00", "0%", "YYYY-MM-DD").
//
// The styles of a document lie in two places: the common styles in styles.xml (the styles a
// user names, and data styles they use), the automatic ones in content.xml (one for each
// look of a cell). Both are small, and are parsed whole.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class OdsStyles {
 public:
  // Takes the styles of `xml`, an office:styles or office:automatic-styles element, whole;
  // a later style of a name replaces an earlier one. False, with `error` saying why, when it
  // is not well-formed XML.
  bool add(std::string_view xml, std::string& error);

  // The format a cell of the cell style `name` shows a number in: empty for General (also
  // for a style that is not there), else its format code. Valid while the styles live.
  std::string_view format(std::string_view name) const;

 private:
  struct CellStyle {
    std::string parent;
    std::string dataStyle;
  };
  struct DataStyle {
    std::string code;               // of its own parts
    std::vector<std::string> maps;  // the data styles its conditions apply (negative, ...)
    std::string full;               // the conditions' codes, then its own, ';' between
    bool general = false;
  };
  void resolveMaps();

  std::map<std::string, CellStyle, std::less<>> cellStyles_;
  std::map<std::string, DataStyle, std::less<>> dataStyles_;
};

}  // namespace korvane
