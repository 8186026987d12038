#include "readers/ods/ods_xml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool startsWith(std::string_view xml, size_t at, std::string_view text) {
  return xml.size() - at >= text.size() && xml.compare(at, text.size(), text) == 0;
}

// Where `name` next occurs in `xml` from `from` on, or npos. The search skips along the text
// rather than stopping at every '<': a row's end is looked for past all of its cells.
size_t findName(std::string_view xml, size_t from, std::string_view name) {
  using Searcher = std::boyer_moore_horspool_searcher<std::string::const_iterator>;
  // Built once for the name a reader looks for again and again (a row's, a table's).
  thread_local std::string cachedName;
  thread_local std::optional<Searcher> cached;
  if (!cached || name != cachedName) {
    cachedName.assign(name);
    cached.emplace(cachedName.cbegin(), cachedName.cend());
  }
  if (from >= xml.size()) return std::string_view::npos;
  const char* begin = xml.data() + from;
  const char* end = xml.data() + xml.size();
  // The searcher's iterators are the cached name's; the text's are plain pointers.
  const char* hit = (*cached)(begin, end).first;
  return hit == end ? std::string_view::npos : static_cast<size_t>(hit - xml.data());
}

// The end of markup that ends with `closing`, from `from` on: just past it, or npos.
size_t pastText(std::string_view xml, size_t from, std::string_view closing) {
  const size_t at = xml.find(closing, from);
  return at == std::string_view::npos ? at : at + closing.size();
}

}  // namespace

XmlScan tagAt(std::string_view xml, size_t at, XmlTag& tag) {
  tag = XmlTag{};
  tag.begin = at;
  size_t i = at + 1;
  if (i >= xml.size()) return XmlScan::Damaged;
  size_t end = std::string_view::npos;
  if (xml[i] == '!' || xml[i] == '?') {
    if (startsWith(xml, at, "<!--")) {
      end = pastText(xml, at + 4, "-->");
    } else if (startsWith(xml, at, "<![CDATA[")) {
      end = pastText(xml, at + 9, "]]>");
    } else {
      end = pastText(xml, i, xml[i] == '?' ? "?>" : ">");
    }
  } else if (xml[i] == '/') {
    size_t name = i + 1;
    while (name < xml.size() && !endsName(xml[name])) ++name;
    tag.kind = XmlTag::Kind::End;
    tag.name = xml.substr(i + 1, name - i - 1);
    end = pastText(xml, name, ">");
  } else {
    size_t j = i;
    while (j < xml.size() && !endsName(xml[j])) ++j;
    tag.name = xml.substr(i, j - i);
    // A quoted attribute value may hold a '>'.
    while (j < xml.size() && end == std::string_view::npos) {
      const char c = xml[j];
      if (c == '"' || c == '\'') {
        j = xml.find(c, j + 1);
        if (j == std::string_view::npos) return XmlScan::Damaged;
      } else if (c == '>') {
        tag.kind = xml[j - 1] == '/' ? XmlTag::Kind::Empty : XmlTag::Kind::Start;
        end = j;
      }
      ++j;
    }
    if (end != std::string_view::npos) end = j;
  }
  if (end == std::string_view::npos) return XmlScan::Damaged;
  tag.end = end;
  return XmlScan::Found;
}

XmlScan nextTag(std::string_view xml, size_t from, XmlTag& tag) {
  if (from >= xml.size()) return XmlScan::End;
  const void* found = std::memchr(xml.data() + from, '<', xml.size() - from);
  if (found == nullptr) return XmlScan::End;
  return tagAt(xml, static_cast<size_t>(static_cast<const char*>(found) - xml.data()), tag);
}

size_t elementEnd(std::string_view xml, const XmlTag& start) {
  const std::string_view name = start.name;
  size_t depth = 1;
  size_t from = start.end;
  while (true) {
    const size_t hit = findName(xml, from, name);
    if (hit == std::string_view::npos) return 0;
    const size_t after = hit + name.size();
    if (after >= xml.size()) return 0;
    if (!endsName(xml[after])) {
      from = after;
    } else if (hit >= 2 && xml[hit - 2] == '<' && xml[hit - 1] == '/') {
      const size_t end = pastText(xml, after, ">");
      if (end == std::string_view::npos) return 0;
      if (--depth == 0) return end;
      from = end;
    } else if (hit >= 1 && xml[hit - 1] == '<') {
      XmlTag inner;
      if (tagAt(xml, hit - 1, inner) != XmlScan::Found) return 0;
      if (inner.kind == XmlTag::Kind::Start) ++depth;
      from = inner.end;
    } else {
      from = after;
    }
  }
}

bool findStartTag(std::string_view xml, size_t from, std::string_view name, XmlTag& tag) {
  while (true) {
    const size_t hit = findName(xml, from, name);
    if (hit == std::string_view::npos || hit + name.size() >= xml.size()) return false;
    if (hit >= 1 && xml[hit - 1] == '<' && endsName(xml[hit + name.size()])) {
      return tagAt(xml, hit - 1, tag) == XmlScan::Found &&
             (tag.kind == XmlTag::Kind::Start || tag.kind == XmlTag::Kind::Empty);
    }
    from = hit + name.size();
  }
}

size_t nestingDepth(std::string_view xml) {
  size_t depth = 0;
  size_t deepest = 0;
  XmlTag tag;
  size_t from = 0;
  while (true) {
    const XmlScan scan = nextTag(xml, from, tag);
    if (scan == XmlScan::End) return deepest;
    // A tag cut off hides how deep the rest goes.
    if (scan == XmlScan::Damaged) return SIZE_MAX;
    if (tag.kind == XmlTag::Kind::Start && ++depth > deepest) deepest = depth;
    if (tag.kind == XmlTag::Kind::End && depth > 0) --depth;
    from = tag.end;
  }
}

void copyForParser(std::string_view piece, std::vector<char>& out) {
  out.clear();
  size_t at = 0;
  while (at < piece.size()) {
    const void* found = std::memchr(piece.data() + at, '>', piece.size() - at);
    const size_t next =
        found == nullptr ? piece.size()
                         : static_cast<size_t>(static_cast<const char*>(found) - piece.data()) + 1;
    out.insert(out.end(), piece.data() + at, piece.data() + next);
    at = next;
    size_t run = at;
    while (run < piece.size() && isSpace(piece[run])) ++run;
    if (run > at && run < piece.size() && piece[run] == '<') {
      const char* reference = piece[at] == ' '    ? "&#32;"
                              : piece[at] == '\t' ? "&#9;"
                              : piece[at] == '\r' ? "&#13;"
                                                  : "&#10;";
      out.insert(out.end(), reference, reference + std::strlen(reference));
      ++at;
    }
  }
  out.push_back('\0');
}

}  // namespace korvane
