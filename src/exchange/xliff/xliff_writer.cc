// The placeholders of a target take the ids of the same placeholders in its source, in
// turn, so a tool pairs them; one the source lacks gets an id of its own. The sheet's
// texts are checked for such placeholders, and a target that has one is still exported as
// the sheet holds it.

#include "exchange/xliff/xliff_writer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "exchange/markup.h"

namespace korvane {

namespace {

// The ids of a unit's placeholders: the source's numbered from 1, the target's matched.
class PlaceholderIds {
 public:
  explicit PlaceholderIds(std::string_view source) {
    forEachTextPiece(source, [&](bool placeholder, std::string_view piece) {
      if (placeholder) source_.emplace_back(piece, false);
    });
  }
  // The id of the source's next placeholder.
  size_t nextSource() { return ++sourceSeen_; }
  // The id of the target's placeholder `piece`.
  size_t forTarget(std::string_view piece) {
    for (size_t k = 0; k < source_.size(); ++k) {
      if (!source_[k].second && source_[k].first == piece) {
        source_[k].second = true;
        return k + 1;
      }
    }
    return source_.size() + ++extra_;
  }

 private:
  std::vector<std::pair<std::string_view, bool>> source_;  // each piece, and taken
  size_t sourceSeen_ = 0;
  size_t extra_ = 0;
};

void appendAttribute(std::string& out, const char* name, std::string_view value) {
  out.append(" ").append(name).append("=\"");
  appendXmlAttribute(out, value);
  out.push_back('"');
}

// A text with its placeholders as <ph> elements (1.2, with the text as their content too) or
// <ph/> (2.0).
void appendInline(std::string& out, std::string_view text, XliffVersion version,
                  PlaceholderIds& ids, bool target) {
  forEachTextPiece(text, [&](bool placeholder, std::string_view piece) {
    if (!placeholder) {
      appendXmlText(out, piece);
      return;
    }
    const size_t id = target ? ids.forTarget(piece) : ids.nextSource();
    const std::string number = std::to_string(id);
    out.append("<ph");
    appendAttribute(out, "id", number);
    if (version == XliffVersion::V12) {
      // The native code as the content too, which tools that do not read equiv-text show.
      appendAttribute(out, "equiv-text", piece);
      out.push_back('>');
      appendXmlText(out, piece);
      out.append("</ph>");
      return;
    }
    appendAttribute(out, "equiv", piece);
    appendAttribute(out, "disp", piece);
    out.append("/>");
  });
}

void appendElement(std::string& out, const char* indent, const char* open, const char* close,
                   std::string_view text) {
  out.append(indent).append(open);
  appendXmlText(out, text);
  out.append(close);
}

// The opening of a unit's start tag: the identifier as its id and as its name, and white
// space kept as it stands.
void appendUnitStart(std::string& out, const char* tag, const char* nameAttribute,
                     std::string_view id) {
  out.append(tag);
  appendAttribute(out, "id", id);
  appendAttribute(out, nameAttribute, id);
  out.append(" xml:space=\"preserve\"");
}

void appendUnit12(std::string& out, const ExchangeDocument& document, const ExchangeUnit& unit) {
  PlaceholderIds ids(unit.source);
  appendUnitStart(out, "      <trans-unit", "resname", unit.id);
  if (unit.maxLength > 0) {
    appendAttribute(out, "maxwidth", std::to_string(unit.maxLength));
    appendAttribute(out, "size-unit", "char");
  }
  out.append(">\n        <source>");
  appendInline(out, unit.source, XliffVersion::V12, ids, false);
  out.append("</source>\n");
  if (unit.target.empty()) {
    out.append("        <target state=\"needs-translation\"/>\n");
  } else {
    out.append("        <target state=\"translated\">");
    appendInline(out, unit.target, XliffVersion::V12, ids, true);
    out.append("</target>\n");
  }
  if (!unit.note.empty()) appendElement(out, "        ", "<note>", "</note>\n", unit.note);
  if (!unit.context.empty()) {
    out.append("        <context-group purpose=\"information\">\n");
    appendElement(out, "          ", "<context context-type=\"x-context\">", "</context>\n",
                  unit.context);
    out.append("        </context-group>\n");
  }
  out.append("        <context-group purpose=\"location\">\n");
  appendElement(out, "          ", "<context context-type=\"sourcefile\">", "</context>\n",
                document.original);
  appendElement(out, "          ", "<context context-type=\"linenumber\">", "</context>\n",
                std::to_string(unit.line));
  out.append("        </context-group>\n      </trans-unit>\n");
}

void appendUnit20(std::string& out, const ExchangeDocument& document, const ExchangeUnit& unit) {
  PlaceholderIds ids(unit.source);
  appendUnitStart(out, "    <unit", "name", unit.id);
  if (unit.maxLength > 0)
    appendAttribute(out, "slr:sizeRestriction", std::to_string(unit.maxLength));
  out.append(">\n      <notes>\n");
  if (!unit.note.empty()) appendElement(out, "        ", "<note>", "</note>\n", unit.note);
  if (!unit.context.empty()) {
    appendElement(out, "        ", "<note category=\"context\">", "</note>\n", unit.context);
  }
  appendElement(out, "        ", "<note category=\"location\">", "</note>\n",
                document.original + ":" + std::to_string(unit.line));
  out.append("      </notes>\n");
  out.append(unit.target.empty() ? "      <segment state=\"initial\">\n"
                                 : "      <segment state=\"translated\">\n");
  out.append("        <source>");
  appendInline(out, unit.source, XliffVersion::V20, ids, false);
  out.append("</source>\n");
  if (!unit.target.empty()) {
    out.append("        <target>");
    appendInline(out, unit.target, XliffVersion::V20, ids, true);
    out.append("</target>\n");
  }
  out.append("      </segment>\n    </unit>\n");
}

}  // namespace

void writeXliff(const ExchangeDocument& document, XliffVersion version, std::string& out) {
  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  if (version == XliffVersion::V12) {
    out.append("<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n");
    out.append("  <file");
    appendAttribute(out, "original", document.original);
    appendAttribute(out, "source-language", document.sourceLanguage);
    appendAttribute(out, "target-language", document.targetLanguage);
    out.append(" datatype=\"plaintext\">\n    <body>\n");
    for (const ExchangeUnit& unit : document.units) appendUnit12(out, document, unit);
    out.append("    </body>\n  </file>\n</xliff>\n");
    return;
  }
  out.append("<xliff version=\"2.0\" xmlns=\"urn:oasis:names:tc:xliff:document:2.0\"");
  out.append(" xmlns:slr=\"urn:oasis:names:tc:xliff:sizerestriction:2.0\"");
  appendAttribute(out, "srcLang", document.sourceLanguage);
  appendAttribute(out, "trgLang", document.targetLanguage);
  out.append(">\n  <file id=\"f1\"");
  appendAttribute(out, "original", document.original);
  out.append(">\n    <slr:profiles generalProfile=\"xliff:codepoints\"/>\n");
  for (const ExchangeUnit& unit : document.units) appendUnit20(out, document, unit);
  out.append("  </file>\n</xliff>\n");
}

}  // namespace korvane
