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
  // A tag without a name is none.
  if (end == std::string_view::npos || (tag.kind != XmlTag::Kind::Other && tag.name.empty())) {
    return XmlScan::Damaged;
  }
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
  if (name.empty()) return 0;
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
  if (name.empty()) return false;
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

namespace {

void append(std::vector<char>& out, std::string_view xml, size_t from, size_t to) {
  out.insert(out.end(), xml.data() + from, xml.data() + to);
}

// Text between two tags; a run of white space alone goes with its first character as a
// character reference (see copyForParser).
void appendText(std::vector<char>& out, std::string_view xml, size_t from, size_t to) {
  if (from == to) return;
  size_t run = from;
  while (run < to && isSpace(xml[run])) ++run;
  if (run == to) {
    const char* reference = xml[from] == ' '    ? "&#32;"
                            : xml[from] == '\t' ? "&#9;"
                            : xml[from] == '\r' ? "&#13;"
                                                : "&#10;";
    out.insert(out.end(), reference, reference + std::strlen(reference));
    ++from;
  }
  append(out, xml, from, to);
}

// Whether `name` is the name that starts at `at`.
bool isNameAt(std::string_view xml, size_t at, std::string_view name) {
  return xml.size() - at > name.size() && xml.compare(at, name.size(), name) == 0 &&
         endsName(xml[at + name.size()]);
}

size_t pastChar(std::string_view xml, size_t from, char c) {
  const void* found = std::memchr(xml.data() + from, c, xml.size() - from);
  return found == nullptr ? 0
                          : static_cast<size_t>(static_cast<const char*>(found) - xml.data()) + 1;
}

}  // namespace

void copyForParser(std::string_view piece, std::vector<char>& out) {
  out.clear();
  size_t at = 0;
  while (at < piece.size()) {
    const size_t next = pastChar(piece, at, '>');
    const size_t end = next == 0 ? piece.size() : next;
    append(out, piece, at, end);
    at = end;
    const size_t tag = pastChar(piece, at, '<');
    if (tag == 0) {
      append(out, piece, at, piece.size());
      break;
    }
    appendText(out, piece, at, tag - 1);
    at = tag - 1;
  }
  out.push_back('\0');
}

size_t copyElementForParser(std::string_view xml, const XmlTag& start, std::vector<char>& out,
                            size_t& startTags) {
  out.clear();
  startTags = 1;
  append(out, xml, start.begin, start.end);
  const std::string_view name = start.name;
  size_t depth = 1;
  size_t at = start.end;
  while (true) {
    const size_t open = pastChar(xml, at, '<');
    if (open == 0 || open >= xml.size()) return 0;
    const size_t tag = open - 1;
    appendText(out, xml, at, tag);
    size_t end = 0;
    const bool ofName = isNameAt(xml, xml[open] == '/' ? open + 1 : open, name);
    if (xml[open] == '/') {
      end = pastChar(xml, open, '>');
      if (end != 0 && ofName && --depth == 0) {
        append(out, xml, tag, end);
        out.push_back('\0');
        return end;
      }
    } else if (xml[open] == '!' || xml[open] == '?' || ofName) {
      XmlTag inner;
      if (tagAt(xml, tag, inner) == XmlScan::Found) end = inner.end;
      if (ofName && inner.kind == XmlTag::Kind::Start) ++depth;
      startTags += xml[open] != '!' && xml[open] != '?';
    } else {
      // A '>' inside an attribute's value ends this piece early; the rest of the tag follows
      // as text that is no white space, and is copied as it is.
      end = pastChar(xml, open, '>');
      ++startTags;
    }
    if (end == 0) return 0;
    append(out, xml, tag, end);
    at = end;
  }
}

}  // namespace korvane
