#pragma once
// The places in an OpenDocument part that the reader finds before it parses anything: tags
// found by a scan, not by a parser, so that only the row at hand is ever parsed and a large
// sheet never becomes a tree of nodes. The scan knows what the parser would need to know to
// find the same boundaries: a quoted attribute value may hold a '>', a comment or a CDATA
// section may hold what looks like a tag, and an element may hold another of its own name.
//
// Elements are named by the prefixes the format's documents declare for their namespaces
// (table:, office:, text:, number:, style:), as every writer of the format spells them.

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvane {

struct XmlTag {
  enum class Kind {
    Start,  // <name ...>
    Empty,  // <name .../>
    End,    // </name>
    Other,  // a comment, a CDATA section, a processing instruction or a declaration
  };
  Kind kind = Kind::Other;
  std::string_view name;
  size_t begin = 0;  // of its '<'
  size_t end = 0;    // just past its '>'
};

enum class XmlScan { Found, End, Damaged };

// The next tag of `xml` at or after `from`: End when there is none, Damaged when one is cut
// off before its '>'.
XmlScan nextTag(std::string_view xml, size_t from, XmlTag& tag);

// The tag that starts at `at` (a '<'); Damaged when it is cut off.
XmlScan tagAt(std::string_view xml, size_t at, XmlTag& tag);

// Just past the end tag of the element `start` opens (a Start tag), elements of the same
// name inside it counted; 0 when it is not closed. It searches for the name, not for every
// tag, and is meant for elements such as a row, in which a comment or a CDATA section is
// not expected: one that hides a tag of the name makes the element's parse fail, not read
// wrong.
size_t elementEnd(std::string_view xml, const XmlTag& start);

// The first Start or Empty tag named `name` in `xml` from `from` on, its text searched for
// the name; false when there is none (or it is cut off).
bool findStartTag(std::string_view xml, size_t from, std::string_view name, XmlTag& tag);

// The deepest nesting of elements in `xml`, a piece of whole elements (0 for text alone).
size_t nestingDepth(std::string_view xml);

// `piece` made ready for the parser, which decodes it in place: copied into `out` (its
// old content replaced) with a terminating NUL. The parser drops a run of white space
// between two tags, which in a paragraph is text ("<text:span>a</text:span>
// <text:span>b</text:span>", "<number:text> </number:text>"); the run's first character
// goes to it as a character reference, which it keeps.
void copyForParser(std::string_view piece, std::vector<char>& out);

// The element `start` opens (a Start tag), copied into `out` as copyForParser would copy it,
// up to and with its end tag, which the copy finds as it goes: elements of the same name
// inside it counted, comments and CDATA sections passed over whole. Returns the offset just
// past the end tag, or 0 when the element is not closed. `startTags` gets the number of
// start tags in it, a bound on how deep its elements nest.
size_t copyElementForParser(std::string_view xml, const XmlTag& start, std::vector<char>& out,
                            size_t& startTags);

}  // namespace korvane
