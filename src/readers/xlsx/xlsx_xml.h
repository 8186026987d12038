#pragma once
// The XML of a workbook's parts, read a piece at a time. A worksheet or a shared-strings part
// can be hundreds of megabytes, and a DOM of it costs several times that; so the elements
// that repeat (a worksheet's rows, the shared strings' items) are found by a scan for their
// tags, and only a batch of them at a time is parsed into a DOM, whose memory is reused.
// A batch is parsed where it lies, in the part's own memory, which the parse changes (its
// text decoded in place); it is copied only where it must be.
//
// The scan looks for "<row" (or "<x:row" where the part names its elements with a prefix)
// followed by a character that ends a name, so "<rowBreaks" is never taken for a row. Outside
// CDATA and comments, which no writer puts between rows, a '<' in a part always starts a
// tag: text and attribute values hold it as "&lt;".

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rapidxml {
template <class Ch>
class xml_node;
template <class Ch>
class xml_document;
}  // namespace rapidxml

namespace korvane {

using XmlNode = rapidxml::xml_node<char>;

// The name of a node without its namespace prefix ("x:row" → "row").
std::string_view localName(const XmlNode& node);
// The value of the attribute whose name without its prefix is `name`; empty when it is not
// there (found tells the two apart).
std::string_view attributeValue(const XmlNode& node, std::string_view name, bool* found = nullptr);
// The first child element named `name` (without prefix), or nullptr.
const XmlNode* childElement(const XmlNode& node, std::string_view name);

// The prefix ("x:", or empty) of the first element named `name` in `xml`; false when there
// is no such element.
bool elementPrefix(std::string_view xml, std::string_view name, std::string& prefix);

// The tags of an element by its qualified name: "<x:row" and "</x:row>".
struct XmlTags {
  XmlTags(std::string_view prefix, std::string_view name);
  std::string open;
  std::string close;
};

// The offset of the next start tag of `tags` at or after `from`, or `npos`.
size_t findStartTag(std::string_view xml, size_t from, const XmlTags& tags);

// The offset of the '>' that ends the start tag at `start`, or `npos`.
size_t startTagEnd(std::string_view xml, size_t start);

// The offset just past the element whose start tag is at `start` (past "/>" when it is
// empty, else past its end tag), or `npos` when it is not closed.
size_t elementEnd(std::string_view xml, size_t start, const XmlTags& tags);

// Where the content of the first element of `tags` lies: from past its start tag to its
// end tag (the last one in `xml`: a part holds the element once). False when the element
// is not there or not closed; an empty element has an empty content.
bool elementContent(std::string_view xml, const XmlTags& tags, size_t& begin, size_t& end);

// The content [begin, end) of an element, cut into `parts` pieces that each start at a start
// tag of `tags` (the first at `begin`): cuts[p] to cuts[p + 1], parts + 1 offsets in all.
// Each tag lies in exactly one piece, so pieces can be read side by side.
void cutAtTags(std::string_view xml, size_t begin, size_t end, const XmlTags& tags, size_t parts,
               std::vector<size_t>& cuts);

// The end of the batch of elements that starts at `at`: the first start tag of `tags` at
// or after at + `bytes`, or `end`.
size_t batchEnd(std::string_view xml, size_t at, size_t end, const XmlTags& tags, size_t bytes);

// Parses XML pieces into a DOM, one at a time, in memory kept from piece to piece. Entities
// and character references are decoded; text is kept as it is, spaces included, also where a
// text is nothing but spaces (which the parser alone would drop).
class XmlPieceParser {
 public:
  XmlPieceParser();
  ~XmlPieceParser();
  XmlPieceParser(const XmlPieceParser&) = delete;
  XmlPieceParser& operator=(const XmlPieceParser&) = delete;

  // Parses a sequence of elements (such as a batch of rows) as the children of one root
  // element, which it returns; nullptr when the XML is not well formed. The nodes stay valid
  // until the next parse.
  const XmlNode* parseElements(std::string_view xml);
  // The same for the elements in xml[0, size), parsed where they lie, their text decoded
  // there, unless one holds a text of spaces only (parsed false: parse them with
  // parseElements). The byte xml[size], which must be there and read by no one else, is
  // zero until the next parse or the parser's end.
  const XmlNode* parseElementsInPlace(char* xml, size_t size, bool& parsed);
  // Parses a whole part (a declaration, then one element), returning that element; nullptr
  // when it is not well formed.
  const XmlNode* parseDocument(std::string_view xml);

 private:
  const XmlNode* parse(std::string_view xml, bool wrap);
  void restore();

  std::string buffer_;
  std::unique_ptr<rapidxml::xml_document<char>> document_;
  char* terminated_ = nullptr;  // the byte a parse in place made zero, and what it was
  char replaced_ = 0;
};

}  // namespace korvane
