// Writes a benchmark sheet (a CSV file of make_sheet's) as a spreadsheet, .xlsx or .ods by
// the output's name, as the common spreadsheet programs store one: every text cell a string
// (an .xlsx's through its shared strings, each distinct text once), the parts deflated. The
// benchmark then times the same sheet in each format.
//
// Usage: make_workbook SHEET.csv OUT.xlsx|OUT.ods

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/csv_table.h"

namespace {

// Turns a loaded CSV table into the bytes of one ZIP archive and writes them out in a single call.
// main loads the table and picks xlsx or ods; either one builds its XML parts as strings, with
// cell text escaped on the way, and hands them one by one to a ZipWriter. The writer packs a part
// as it is added, and finish, which has to come last, appends the directory that makes the parts
// findable. Table, XML and archive are in memory together, so a large sheet needs room for all
// three.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // Dropped, so a CR LF inside a cell leaves the LF alone as its line break.
      case '\r':
        break;
      default:
        out.push_back(c);
    }
  }
}

// Counts in base 26 without a zero digit, hence the 1 taken off before each division: column 0
// gives A, 25 gives Z, and 26 starts at c = 27, yields A, goes on with c = 1 and yields AA.
std::string columnLetters(int32_t column) {
  std::string letters;
  for (int64_t c = column + 1; c > 0; c = (c - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return letters;
}

// A ZIP archive of deflated (or, for an .ods's mimetype, stored) entries.
class ZipWriter {
 public:
  // Appends the entry's local header and data to out_ at once and keeps what finish has to repeat
  // in the directory. Entries stand in the archive in the order of the calls.
  void add(const std::string& name, const std::string& data, bool store = false) {
    std::string packed;
    if (store) {
      packed = data;
    } else {
      // The bound covers the worst case with a zlib wrapper, so the raw stream fits too and one
      // deflate call with Z_FINISH can end it.
      uLongf size = compressBound(static_cast<uLong>(data.size()));
      packed.resize(size);
      z_stream z{};
      // Negative window bits give raw deflate without zlib's header and checksum, the form ZIP's
      // method 8 calls for.
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      z.avail_in = static_cast<uInt>(data.size());
      z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
      z.avail_out = static_cast<uInt>(packed.size());
      deflate(&z, Z_FINISH);
      packed.resize(z.total_out);
      deflateEnd(&z);
    }
    // Taken over the original bytes, not the packed ones, as a reader checks it after unpacking.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // Made before the header is appended, so that out_.size() is still the offset where this
    // entry's header begins.
    Entry entry{name,
                static_cast<uint32_t>(out_.size()),
                crc,
                static_cast<uint32_t>(packed.size()),
                static_cast<uint32_t>(data.size()),
                static_cast<uint16_t>(store ? 0 : 8)};
    u32(out_, 0x04034B50);
    u16(out_, 20);
    u16(out_, 0x0800);  // UTF-8 names
    u16(out_, entry.method);
    u32(out_, 0);  // time and date
    u32(out_, crc);
    // Both sizes are known by now, so they stand in the header itself and no data descriptor
    // follows the data.
    u32(out_, entry.packed);
    u32(out_, entry.size);
    u16(out_, static_cast<uint16_t>(name.size()));
    u16(out_, 0);
    out_ += name;
    out_ += packed;
    entries_.push_back(entry);
  }

  // Writes one directory record per entry, then the end record that tells where the directory
  // starts and how long it is. It moves the archive out of the writer, so call it once, after the
  // last add.
  std::string finish() {
    const uint32_t directory = static_cast<uint32_t>(out_.size());
    for (const Entry& e : entries_) {
      u32(out_, 0x02014B50);
      u16(out_, 20);
      u16(out_, 20);
      u16(out_, 0x0800);
      u16(out_, e.method);
      u32(out_, 0);
      u32(out_, e.crc);
      u32(out_, e.packed);
      u32(out_, e.size);
      u16(out_, static_cast<uint16_t>(e.name.size()));
      u16(out_, 0);
      u16(out_, 0);
      u16(out_, 0);
      u16(out_, 0);
      u32(out_, 0);
      u32(out_, e.offset);
      out_ += e.name;
    }
    // Has to be taken after the last directory record and before the end record, which is not part
    // of the directory's size.
    const uint32_t size = static_cast<uint32_t>(out_.size()) - directory;
    u32(out_, 0x06054B50);
    u16(out_, 0);
    u16(out_, 0);
    u16(out_, static_cast<uint16_t>(entries_.size()));
    u16(out_, static_cast<uint16_t>(entries_.size()));
    u32(out_, size);
    u32(out_, directory);
    u16(out_, 0);
    return std::move(out_);
  }

 private:
  struct Entry {
    std::string name;
    uint32_t offset, crc, packed, size;
    uint16_t method;
  };
  // ZIP numbers are little-endian: u32 sends its low half first through here, so 0x04034B50 comes
  // out as 50 4B 03 04.
  static void u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  }
  static void u32(std::string& out, uint32_t v) {
    u16(out, static_cast<uint16_t>(v & 0xFFFF));
    u16(out, static_cast<uint16_t>(v >> 16));
  }
  std::string out_;
  std::vector<Entry> entries_;
};

std::string xlsx(const korvane::CsvTable& table) {
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  std::string strings;
  // The keys are views, not copies: the text that cell returns must stay in place until the sheet
  // is built.
  std::unordered_map<std::string_view, size_t> index;
  for (int32_t r = 0; r < table.rowCount; ++r) {
    sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int32_t c = 0; c < table.columnCount; ++c) {
      const std::string_view text = table.cell(r, c);
      // A cell left out moves no other, since each written one names its own place, such as C1.
      if (text.empty()) continue;
      // The size before insertion is the new text's number; a text seen earlier inserts nothing
      // and returns its first number. Cells "a", "b", "a" thus refer to 0, 1, 0, and strings holds
      // two items in that same order.
      const auto found = index.emplace(text, index.size());
      if (found.second) {
        // Without the attribute a reader may drop blanks at the ends of a text.
        strings += "<si><t xml:space=\"preserve\">";
        appendEscaped(strings, text);
        strings += "</t></si>";
      }
      sheet += "<c r=\"" + columnLetters(c) + std::to_string(r + 1) + "\" t=\"s\"><v>" +
               std::to_string(found.first->second) + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const std::string main = "http://schemas.openxmlformats.org/";
  ZipWriter zip;
  zip.add("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"" + main +
              "package/2006/content-types\"><Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
              "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  // A reader starts here, goes to the workbook, and from its rId1 to the sheet, so the targets and
  // ids in these parts must match each other and the entry names.
  zip.add("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + main +
              "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + main +
              "officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>");
  zip.add("xl/workbook.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main +
              "spreadsheetml/2006/main\" xmlns:r=\"" + main +
              "officeDocument/2006/relationships\"><sheets><sheet "
              "name=\"Texts\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  zip.add("xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + main +
              "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + main +
              "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"" +
              main +
              "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
              "</Relationships>");
  zip.add("xl/worksheets/sheet1.xml", sheet);
  zip.add("xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main +
                                      "spreadsheetml/2006/main\" count=\"" +
                                      std::to_string(index.size()) + "\">" + strings + "</sst>");
  return zip.finish();
}

// Makes each line of the text a paragraph, as a raw line feed would count as a mere blank:
// "one\r\ntwo" becomes two paragraphs, the CR being dropped in appendEscaped.
void appendOdsText(std::string& out, std::string_view text) {
  out += "<text:p>";
  for (char c : text) {
    if (c == '\n') {
      out += "</text:p><text:p>";
    } else {
      // Going byte by byte is fine for UTF-8, as the escaped characters are ASCII and never occur
      // inside a longer sequence.
      appendEscaped(out, std::string_view(&c, 1));
    }
  }
  out += "</text:p>";
}

std::string ods(const korvane::CsvTable& table) {
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
      "<office:body><office:spreadsheet><table:table table:name=\"Texts\">";
  for (int32_t r = 0; r < table.rowCount; ++r) {
    content += "<table:table-row>";
    for (int32_t c = 0; c < table.columnCount; ++c) {
      const std::string_view text = table.cell(r, c);
      if (text.empty()) {
        // Cells here have no reference and take their column from their order, so an empty one
        // must still be written.
        content += "<table:table-cell/>";
        continue;
      }
      content += "<table:table-cell office:value-type=\"string\">";
      appendOdsText(content, text);
      content += "</table:table-cell>";
    }
    content += "</table:table-row>";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  ZipWriter zip;
  // OpenDocument wants this entry first and stored: its text then begins at byte 38, after 30
  // bytes of header and 8 of name, where the type can be read without unpacking.
  zip.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
  zip.add("META-INF/manifest.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
          "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
          "<manifest:file-entry manifest:full-path=\"content.xml\" "
          "manifest:media-type=\"text/xml\"/></manifest:manifest>");
  zip.add("content.xml", content);
  return zip.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_workbook SHEET.csv OUT.xlsx|OUT.ods\n");
    return 2;
  }
  korvane::CsvTable table;
  if (!table.load(argv[1])) {
    std::fprintf(stderr, "make_workbook: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string out = argv[2];
  // The match is case-sensitive and needs something before the ending; any other name gets an
  // .xlsx.
  const bool isOds = out.size() > 4 && out.compare(out.size() - 4, 4, ".ods") == 0;
  const std::string bytes = isOds ? ods(table) : xlsx(table);
  std::FILE* file = std::fopen(argv[2], "wb");
  // fclose belongs to the check because buffered bytes may fail to reach the disk only then.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "make_workbook: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
