#include "exchange/po/po_writer.h"

#include <string_view>

namespace korvane {

namespace {

// Appends one byte of a string as a PO string holds it.
void appendPoCharacter(std::string& out, char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    default:
      break;
  }
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) {
    // Other control characters as octal escapes, which every PO reader takes.
    out.push_back('\\');
    out.push_back(static_cast<char>('0' + (u >> 6)));
    out.push_back(static_cast<char>('0' + ((u >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (u & 7)));
    return;
  }
  out.push_back(c);
}

// `keyword "text"` (the string alone for an empty keyword); a text of several lines is written as
// the gettext tools write it, an empty first string and then a string per line, each ending with
// its line feed.
void appendPoString(std::string& out, const char* keyword, std::string_view text) {
  if (*keyword != '\0') out.append(keyword).push_back(' ');
  const size_t lineFeed = text.find('\n');
  const bool lines = lineFeed != std::string_view::npos && lineFeed + 1 < text.size();
  if (lines) out.append("\"\"\n");
  out.push_back('"');
  for (size_t k = 0; k < text.size(); ++k) {
    appendPoCharacter(out, text[k]);
    if (lines && text[k] == '\n' && k + 1 < text.size()) out.append("\"\n\"");
  }
  out.append("\"\n");
}

// A comment of `prefix` lines ("#. "), one per line of `text`.
void appendComment(std::string& out, const char* prefix, std::string_view text) {
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(prefix).append(line.data(), line.size()).push_back('\n');
    if (end == std::string_view::npos) return;
    from = end + 1;
  }
}

void appendHeader(std::string& out, const ExchangeDocument& document) {
  out.append("msgid \"\"\nmsgstr \"\"\n");
  std::string line = "Project-Id-Version: " + document.original + "\n";
  appendPoString(out, "", line);
  out.append("\"MIME-Version: 1.0\\n\"\n");
  out.append("\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
  out.append("\"Content-Transfer-Encoding: 8bit\\n\"\n");
  appendPoString(out, "", "Language: " + document.targetLanguage + "\n");
  appendPoString(out, "", "X-Source-Language: " + document.sourceLanguage + "\n");
}

}  // namespace

void writePo(const ExchangeDocument& document, std::string& out) {
  appendHeader(out, document);
  for (const ExchangeUnit& unit : document.units) {
    out.push_back('\n');
    if (!unit.note.empty()) appendComment(out, "#. ", unit.note);
    if (!unit.context.empty()) appendComment(out, "#. Context: ", unit.context);
    if (unit.maxLength > 0) {
      out.append("#. Maximum length: ").append(std::to_string(unit.maxLength));
      out.append(" characters\n");
    }
    out.append("#: ").append(document.original).push_back(':');
    out.append(std::to_string(unit.line)).push_back('\n');
    appendPoString(out, "msgctxt", unit.id);
    appendPoString(out, "msgid", unit.source);
    appendPoString(out, "msgstr", unit.target);
  }
}

}  // namespace korvane
