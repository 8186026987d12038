// An .ods file is a ZIP container whose content.xml holds every worksheet, one table
// element each, in the document's order, and whose styles.xml holds the common styles the
// cells' own styles inherit from. Only the worksheet asked for is read; the others are
// skipped by their end tags, unparsed.

#include "readers/ods/ods_reader.h"

#include "console/messages.h"
#include "readers/ods/ods_content.h"
#include "readers/ods/ods_values.h"
#include "readers/ods/ods_xml.h"

namespace korvane {

namespace {

// The entry `name`, inflated into `out`; false, with the table's load status saying why,
// when it cannot be read, or is not there and `required`.
bool extractPart(const ZipArchive& zip, const char* name, bool required, std::string& out,
                 const std::string& fileName, CsvTable& table) {
  const ZipEntry* entry = zip.find(name);
  if (entry == nullptr) {
    out.clear();
    return !required || odsDamaged(table, fileName, name, "not in the file");
  }
  if (!zip.extract(*entry, out, kMaxSheetSize)) {
    failSpreadsheet(table, zipFaultLine(zip, fileName));
    return false;
  }
  return true;
}

// The styles of the element `name` of `part`, looked for before `before`; none when the
// element is not there.
bool addStyles(std::string_view part, size_t before, const char* name, const char* partName,
               OdsDocument& document, CsvTable& table) {
  XmlTag tag;
  if (!findStartTag(part.substr(0, before), 0, name, tag) || tag.kind != XmlTag::Kind::Start) {
    return true;
  }
  const size_t end = elementEnd(part, tag);
  if (end == 0)
    return odsDamaged(table, document.fileName, partName, std::string(name) + " not closed");
  std::string error;
  if (!document.styles.add(part.substr(tag.begin, end - tag.begin), error)) {
    return odsDamaged(table, document.fileName, partName, error);
  }
  return true;
}

bool readStyles(const ZipArchive& zip, std::string_view content, OdsDocument& document,
                CsvTable& table) {
  std::string styles;
  if (!extractPart(zip, "styles.xml", false, styles, document.fileName, table)) return false;
  XmlTag body;
  const size_t before = findStartTag(content, 0, "office:body", body) ? body.begin : content.size();
  // The common styles first: a document's automatic styles inherit from them.
  return addStyles(styles, styles.size(), "office:styles", "styles.xml", document, table) &&
         addStyles(content, before, "office:automatic-styles", "content.xml", document, table);
}

// The document's null date, which the body's calculation settings hold before its tables.
void readNullDate(std::string_view content, const OdsTableFind& found, OdsDocument& document) {
  XmlTag tag;
  std::string value;
  int64_t days = 0;
  double seconds = 0;
  if (findStartTag(content.substr(0, found.firstTable), found.bodyStart, "table:null-date", tag) &&
      odsTagAttribute(content.substr(tag.begin, tag.end - tag.begin), "table:date-value", value) &&
      odsDateValue(value, days, seconds)) {
    document.nullDate = days;
  }
}

// Whether the package encrypts its parts: a file saved with a password keeps its ZIP
// entries readable and their content enciphered, as its manifest says.
bool isEncrypted(const ZipArchive& zip) {
  const ZipEntry* manifest = zip.find("META-INF/manifest.xml");
  std::string text;
  return manifest != nullptr && zip.extract(*manifest, text, kMaxSheetSize) &&
         text.find("manifest:encryption-data") != std::string::npos;
}

std::string quotedList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ", ";
    list += '"';
    list += name;
    list += '"';
  }
  return list;
}

}  // namespace

OdsFind findOdsTable(std::string_view content, std::string_view wanted, OdsTableFind& found) {
  XmlTag tag;
  if (!findStartTag(content, 0, "office:spreadsheet", tag) || tag.kind != XmlTag::Kind::Start) {
    found.error = "no spreadsheet in it";
    return OdsFind::Damaged;
  }
  found.bodyStart = tag.end;
  size_t from = tag.end;
  // Tables within a table's cells are skipped with it: a worksheet is the body's own.
  while (findStartTag(content, from, "table:table", tag)) {
    if (found.names.empty()) found.firstTable = tag.begin;
    std::string name;
    if (!odsTagAttribute(content.substr(tag.begin, tag.end - tag.begin), "table:name", name)) {
      found.error = "a table without a name";
      return OdsFind::Damaged;
    }
    found.names.push_back(name);
    if (wanted.empty() || name == wanted) {
      found.start = tag.begin;
      found.name = std::move(name);
      return OdsFind::Found;
    }
    from = tag.kind == XmlTag::Kind::Empty ? tag.end : elementEnd(content, tag);
    if (from == 0) {
      found.error = "table \"" + found.names.back() + "\" not closed";
      return OdsFind::Damaged;
    }
  }
  if (found.names.empty()) {
    found.error = "no worksheet in it";
    return OdsFind::Damaged;
  }
  return OdsFind::NotFound;
}

bool readOds(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table) {
  OdsDocument document;
  document.fileName = request.fileName;
  std::string content;
  if (!extractPart(zip, "content.xml", true, content, request.fileName, table)) return false;
  if (!readStyles(zip, content, document, table)) return false;
  OdsTableFind found;
  switch (findOdsTable(content, request.worksheet, found)) {
    case OdsFind::Damaged:
      if (isEncrypted(zip)) {
        return odsDamaged(table, request.fileName, "content.xml",
                          "encrypted; save the file without a password");
      }
      return odsDamaged(table, request.fileName, "content.xml", found.error);
    case OdsFind::NotFound:
      failSpreadsheet(table, getMessage(kMsgWorksheetNotFound,
                                        {argString(request.fileName), argString(request.worksheet),
                                         argString(quotedList(found.names))}));
      return false;
    case OdsFind::Found:
      break;
  }
  readNullDate(content, found, document);
  table.worksheet = found.name;
  return readOdsTable(content, found.start, document, table);
}

}  // namespace korvane
