// The reader walks the file line by line. An entry is its comments and then keyword lines
// (msgctxt, msgid, msgid_plural, msgstr, msgstr[N]), each string continued by lines that
// are strings alone; an entry ends at a blank line, at the file's end, or where a keyword
// that starts an entry follows a msgstr.

#include "exchange/po/po_reader.h"

#include <string>

#include "console/messages.h"

namespace korvane {

namespace {

struct Entry {
  std::string context, id, translation;
  bool hasContext = false;
  bool hasId = false;
  bool fuzzy = false;
  bool obsolete = false;
  bool inTranslation = false;  // a msgstr was read: a new keyword starts the next entry
  uint64_t line = 0;
  std::string* open = nullptr;  // the string continuation lines add to
};

int octalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the escape after a backslash at `k` into `out`; false when it is none.
bool readEscape(std::string_view s, size_t& k, std::string& out) {
  if (++k >= s.size()) return false;
  const char c = s[k];
  const char* simple = "n\nt\tr\r\"\"\\\\a\ab\bf\fv\v";
  for (const char* p = simple; *p != '\0'; p += 2) {
    if (*p == c) {
      out.push_back(p[1]);
      return true;
    }
  }
  int value = 0;
  if (octalValue(c) >= 0) {
    for (int digits = 0; digits < 3 && k < s.size() && octalValue(s[k]) >= 0; ++digits, ++k) {
      value = value * 8 + octalValue(s[k]);
    }
  } else if (c == 'x' && k + 1 < s.size() && hexValue(s[k + 1]) >= 0) {
    for (++k; k < s.size() && hexValue(s[k]) >= 0; ++k) value = value * 16 + hexValue(s[k]);
  } else {
    return false;
  }
  --k;
  if (value > 0xFF) return false;
  out.push_back(static_cast<char>(value));
  return true;
}

// Appends the quoted string that `s` (spaces around it allowed) is; false when it is none.
bool readString(std::string_view s, std::string& out) {
  size_t k = s.find_first_not_of(" \t");
  if (k == std::string_view::npos || s[k] != '"') return false;
  for (++k; k < s.size(); ++k) {
    if (s[k] == '"') return s.find_first_not_of(" \t", k + 1) == std::string_view::npos;
    if (s[k] == '\\') {
      if (!readEscape(s, k, out)) return false;
    } else {
      out.push_back(s[k]);
    }
  }
  return false;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The value of the header's field `name` ("Language"), trimmed; empty when it is not there.
std::string headerField(std::string_view header, std::string_view name) {
  size_t from = 0;
  while (from < header.size()) {
    size_t end = header.find('\n', from);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(from, end - from);
    if (startsWith(line, name) && line.size() > name.size() && line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      const size_t first = line.find_first_not_of(" \t");
      const size_t last = line.find_last_not_of(" \t\r");
      return first == std::string_view::npos ? std::string()
                                             : std::string(line.substr(first, last - first + 1));
    }
    from = end + 1;
  }
  return {};
}

class PoReader {
 public:
  PoReader(ImportedDocument& document, ReadFault& fault) : document_(document), fault_(fault) {}

  bool line(std::string_view text, uint64_t number) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return finish();
    text.remove_prefix(first);
    if (text[0] == '#') return comment(text, number);
    if (text[0] == '"') {
      if (entry_.open == nullptr || !readString(text, *entry_.open)) return syntax(number);
      return true;
    }
    return keyword(text, number);
  }

  // Ends the entry being read.
  bool finish() {
    Entry entry = std::move(entry_);
    entry_ = Entry{};
    if (entry.obsolete || !entry.hasId) return true;
    if (!entry.hasContext && entry.id.empty()) return header(entry);
    ImportedUnit unit;
    unit.id = std::move(entry.context);
    unit.source = std::move(entry.id);
    unit.target = std::move(entry.translation);
    unit.translated = !entry.fuzzy && !unit.target.empty();
    unit.line = entry.line;
    document_.units.push_back(std::move(unit));
    return true;
  }

 private:
  bool syntax(uint64_t number) {
    fault_ = {number, kMsgPoSyntax, {}};
    return false;
  }

  bool comment(std::string_view text, uint64_t number) {
    if (startsWith(text, "#~")) {
      if (!entry_.obsolete && (entry_.hasId || entry_.hasContext) && !finish()) return false;
      entry_.obsolete = true;
      entry_.line = number;
    } else if (startsWith(text, "#,") && text.find("fuzzy") != std::string_view::npos) {
      if (entry_.inTranslation && !finish()) return false;
      entry_.fuzzy = true;
    }
    return true;
  }

  bool keyword(std::string_view text, uint64_t number) {
    const size_t end = text.find_first_of(" \t\"");
    const std::string_view name = text.substr(0, end);
    const bool starts = name == "msgctxt" || name == "msgid";
    if (entry_.obsolete) entry_ = Entry{};  // its own lines were comments
    if (starts && entry_.inTranslation && !finish()) return false;
    if (entry_.line == 0) entry_.line = number;
    std::string* field = nullptr;
    if (name == "msgctxt" && !entry_.hasContext && !entry_.hasId) {
      entry_.hasContext = true;
      field = &entry_.context;
    } else if (name == "msgid" && !entry_.hasId) {
      entry_.hasId = true;
      field = &entry_.id;
    } else if (entry_.hasId && (name == "msgstr" || name == "msgstr[0]")) {
      entry_.inTranslation = true;
      field = &entry_.translation;
    } else if (entry_.hasId && (name == "msgid_plural" || startsWith(name, "msgstr["))) {
      field = &scratch_;  // other plural forms: the sheet holds one text per language
    } else {
      return syntax(number);
    }
    entry_.open = field;
    return end != std::string_view::npos && readString(text.substr(end), *field) ? true
                                                                                 : syntax(number);
  }

  bool header(const Entry& entry) {
    const std::string type = headerField(entry.translation, "Content-Type");
    const size_t charset = type.find("charset=");
    if (charset != std::string::npos) {
      std::string name = type.substr(charset + 8);
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (name != "UTF-8" && name != "CHARSET") {
        fault_ = {entry.line, kMsgPoCharset, type.substr(charset + 8)};
        return false;
      }
    }
    document_.targetLanguage = headerField(entry.translation, "Language");
    return true;
  }

  ImportedDocument& document_;
  ReadFault& fault_;
  Entry entry_;
  std::string scratch_;
};

}  // namespace

bool readPo(std::string_view text, ImportedDocument& document, ReadFault& fault) {
  if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  PoReader reader(document, fault);
  uint64_t number = 0;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.line(text.substr(from, end - from), ++number)) return false;
    from = end + 1;
  }
  return reader.finish();
}

}  // namespace korvane
