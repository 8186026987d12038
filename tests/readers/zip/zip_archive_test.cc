#include "readers/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "console/shift_jis_console.h"

namespace korvane {
namespace {

// A small ZIP writer: entries stored or deflated by zlib, and every field the reader
// checks open to be written wrong.
struct TestEntry {
  TestEntry(std::string entryName, std::string content, uint16_t entryMethod = 8,
            uint16_t entryFlags = 0, std::optional<uint32_t> claimedCrc = {},
            std::optional<uint64_t> claimedSize = {})
      : name(std::move(entryName)),
        data(std::move(content)),
        method(entryMethod),
        flags(entryFlags),
        crc(claimedCrc),
        size(claimedSize) {}
  std::string name;
  std::string data;
  uint16_t method;  // 8 deflated; any other is written as stored data under that number
  uint16_t flags;
  std::optional<uint32_t> crc;   // what the headers claim, when not the truth
  std::optional<uint64_t> size;  // likewise
};

struct TestZip {
  TestZip(bool withZip64 = false, std::string text = {}, uint16_t diskNumber = 0)
      : zip64(withZip64), comment(std::move(text)), disk(diskNumber) {}
  bool zip64;  // sizes and offsets in ZIP64 fields, and a ZIP64 end record
  std::string comment;
  uint16_t disk;
};

void put16(std::string& out, uint64_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, uint64_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}
void put64(std::string& out, uint64_t value) {
  put32(out, value & 0xFFFFFFFF);
  put32(out, value >> 32);
}
void patch32(std::string& bytes, size_t at, uint32_t value) {
  std::string field;
  put32(field, value);
  bytes.replace(at, 4, field);
}
uint32_t get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Raw deflate of `count` copies of `data`, fed one copy at a time.
std::string deflateRaw(std::string_view data, int count = 1) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  char buffer[1 << 16];
  for (int i = 0; i < count; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    const int flush = i + 1 == count ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }
  deflateEnd(&stream);
  return out;
}

uint32_t crcOf(std::string_view data) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The fields a local and a central header share, from the version needed on.
void putCommon(std::string& out, const TestEntry& entry, uint32_t crc, uint64_t compressed,
               uint64_t size, bool zip64) {
  put16(out, zip64 ? 45 : 20);
  put16(out, entry.flags);
  put16(out, entry.method);
  put32(out, 0);  // time and date
  put32(out, crc);
  put32(out, zip64 ? 0xFFFFFFFF : compressed);
  put32(out, zip64 ? 0xFFFFFFFF : size);
}

std::string buildZip(const std::vector<TestEntry>& entries, const TestZip& zip = {}) {
  std::string out;
  std::string directory;
  for (const TestEntry& entry : entries) {
    const std::string data = entry.method == 8 ? deflateRaw(entry.data) : entry.data;
    const uint32_t crc = entry.crc.value_or(crcOf(entry.data));
    const uint64_t size = entry.size.value_or(entry.data.size());
    const uint64_t offset = out.size();
    // The ZIP64 fields: the local header's holds both sizes, the central one the offset too.
    std::string extra;
    if (zip.zip64) {
      put16(extra, 1);
      put16(extra, 24);
      put64(extra, size);
      put64(extra, data.size());
      put64(extra, offset);
    }
    std::string localExtra = extra.substr(0, zip.zip64 ? 20 : 0);
    if (zip.zip64) localExtra[2] = 16;
    put32(out, 0x04034B50);
    putCommon(out, entry, crc, data.size(), size, zip.zip64);
    put16(out, entry.name.size());
    put16(out, localExtra.size());
    out += entry.name + localExtra + data;

    put32(directory, 0x02014B50);
    put16(directory, 20);  // made by
    putCommon(directory, entry, crc, data.size(), size, zip.zip64);
    put16(directory, entry.name.size());
    put16(directory, extra.size());
    put32(directory, 0);  // comment length, disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, zip.zip64 ? 0xFFFFFFFF : offset);
    directory += entry.name + extra;
  }
  const uint64_t directoryOffset = out.size();
  out += directory;
  if (zip.zip64) {
    const uint64_t record = out.size();
    put32(out, 0x06064B50);
    put64(out, 44);
    put32(out, 45 | (45 << 16));  // made by, needed
    put32(out, 0);
    put32(out, 0);
    put64(out, entries.size());
    put64(out, entries.size());
    put64(out, directory.size());
    put64(out, directoryOffset);
    put32(out, 0x07064B50);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
  }
  put32(out, 0x06054B50);
  put16(out, zip.disk);
  put16(out, zip.disk);
  put16(out, zip.zip64 ? 0xFFFF : entries.size());
  put16(out, zip.zip64 ? 0xFFFF : entries.size());
  put32(out, zip.zip64 ? 0xFFFFFFFF : directory.size());
  put32(out, zip.zip64 ? 0xFFFFFFFF : directoryOffset);
  put16(out, zip.comment.size());
  return out + zip.comment;
}

const std::vector<TestEntry> kBook = {
    {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0},
    {"xl/worksheets/sheet1.xml", std::string(3000, 'x') + "<row r=\"1\"><c t=\"s\"/></row>"},
    {"empty", ""},
};

// Every entry of `bytes` extracts to what kBook holds.
void expectBook(const std::string& bytes) {
  ZipArchive zip;
  ASSERT_TRUE(zip.open(bytes)) << static_cast<int>(zip.fault());
  ASSERT_EQ(zip.entries().size(), kBook.size());
  for (const TestEntry& expected : kBook) {
    const ZipEntry* entry = zip.find(expected.name);
    ASSERT_NE(entry, nullptr) << expected.name;
    EXPECT_EQ(entry->method, expected.method);
    EXPECT_EQ(entry->size, expected.data.size());
    std::string out = "left over";
    ASSERT_TRUE(zip.extract(*entry, out, 1 << 20)) << static_cast<int>(zip.fault());
    EXPECT_EQ(out, expected.data);
  }
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntries) {
  expectBook(buildZip(kBook));
  // The end record is found behind the longest comment, and ZIP64 fields stand for the
  // 32-bit ones.
  expectBook(buildZip(kBook, {false, std::string(0xFFFF, 'c')}));
  expectBook(buildZip(kBook, {true}));

  ZipArchive zip;
  const std::string book = buildZip(kBook);
  ASSERT_TRUE(zip.open(book));
  EXPECT_EQ(zip.entries()[1].name, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(zip.find("Mimetype"), nullptr);  // names compare exactly
  EXPECT_EQ(zip.find("mimetyp"), nullptr);

  const std::string empty = buildZip({});  // the end record alone
  ASSERT_TRUE(zip.open(empty));
  EXPECT_TRUE(zip.entries().empty());
  EXPECT_EQ(zip.find("mimetype"), nullptr);
}

TEST(ZipArchive, NamesAreUtf8OrCp437) {
  ZipArchive zip;
  const std::string bytes = buildZip({{"\x81"
                                       "ber\xE1",
                                       "a", 0},
                                      {"\xC3\xBC", "b", 0, 0x0800}});
  ASSERT_TRUE(zip.open(bytes));
  EXPECT_EQ(zip.entries()[0].name,
            "\xC3\xBC"
            "ber\xC3\x9F");  // "über" with CP437's ß
  EXPECT_EQ(zip.entries()[1].name, "\xC3\xBC");
}

// The file cut at every byte, and every byte of it changed: a fault or the right data,
// never a crash (the sanitizer builds run this too).
TEST(ZipArchive, CutOrChangedArchivesFailCleanly) {
  const std::string bytes = buildZip(kBook);
  ZipArchive zip;
  for (size_t size = 0; size < bytes.size(); ++size) {
    ASSERT_FALSE(zip.open(std::string_view(bytes).substr(0, size))) << size;
    EXPECT_EQ(zip.fault(), ZipFault::NotZip) << size;
  }
  // The end record kept, the bytes before it cut: the directory lies outside.
  const size_t end = bytes.size() - 22;
  for (size_t size = 0; size < end; ++size) {
    const std::string cut = bytes.substr(0, size) + bytes.substr(end);
    ASSERT_FALSE(zip.open(cut)) << size;
    EXPECT_EQ(zip.fault(), ZipFault::Damaged) << size;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (const uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ mask);
      if (!zip.open(changed)) continue;
      for (size_t i = 0; i < zip.entries().size() && i < kBook.size(); ++i) {
        std::string out;
        if (zip.extract(zip.entries()[i], out, 1 << 20)) {
          EXPECT_EQ(out, kBook[i].data) << at << " " << int{mask};
        } else {
          EXPECT_NE(zip.fault(), ZipFault::None);
          EXPECT_EQ(zip.faultEntry(), zip.entries()[i].name);
        }
      }
    }
  }
}

// A field of the book's archive changed: where the file is refused, and why.
TEST(ZipArchive, RecordsPointingOutsideAreDamaged) {
  const std::string book = buildZip(kBook);
  const size_t end = book.size() - 22;
  const size_t directory = get32(book, end + 16);
  const size_t sheet = directory + 46 + kBook[0].name.size();  // its central header
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool opens;  // the fault shows when the sheet is extracted
  };
  const Case cases[] = {
      {"directory offset", end + 16, 0x7FFFFFF0, false},
      {"directory past the end record", end + 16, static_cast<uint32_t>(directory + 1), false},
      {"directory size", end + 12, static_cast<uint32_t>(book.size()), false},
      {"more entries than the directory holds", end + 8, 0x00640064, false},
      {"a name longer than the directory", sheet + 28, 0x7000, false},  // extra length 0
      {"a local header outside", sheet + 42, static_cast<uint32_t>(book.size()), true},
      {"a local header that is none", sheet + 42, 1, true},
      {"data past the end", sheet + 20, 0x10000000, true},
  };
  for (const Case& c : cases) {
    std::string bytes = book;
    patch32(bytes, c.at, c.value);
    ZipArchive zip;
    ASSERT_EQ(zip.open(bytes), c.opens) << c.what;
    if (c.opens) {
      std::string out;
      EXPECT_FALSE(zip.extract(zip.entries()[1], out, 1 << 20)) << c.what;
      EXPECT_EQ(zip.faultEntry(), kBook[1].name) << c.what;
    }
    EXPECT_EQ(zip.fault(), ZipFault::Damaged) << c.what;
  }
  // A ZIP64 locator whose record lies outside.
  std::string bytes = buildZip(kBook, {true});
  patch32(bytes, bytes.size() - 22 - 12, 0x7FFFFFFF);
  ZipArchive zip;
  EXPECT_FALSE(zip.open(bytes));
  EXPECT_EQ(zip.fault(), ZipFault::Damaged);
}

TEST(ZipArchive, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    std::string bytes;
    ZipFault fault;
  };
  const std::string text = "xl/workbook.xml";
  const Case cases[] = {
      {"no ZIP file", "PK\x03\x04 and then no directory at all", ZipFault::NotZip},
      {"a split archive", buildZip(kBook, {false, "", 1}), ZipFault::Split},
      {"an encrypted entry", buildZip({{text, "secret", 8, 0x0001}}), ZipFault::Encrypted},
      {"another method", buildZip({{text, "bzip2 data", 12}}), ZipFault::Unsupported},
      {"a wrong CRC", buildZip({{text, "text", 8, 0, 0x12345678}}), ZipFault::EntryDamaged},
      {"a stored wrong CRC", buildZip({{text, "text", 0, 0, 0x12345678}}), ZipFault::EntryDamaged},
      {"more than it holds", buildZip({{text, "text", 8, 0, {}, 5}}), ZipFault::EntryDamaged},
      {"less than it holds", buildZip({{text, "text", 8, 0, {}, 3}}), ZipFault::EntryDamaged},
      {"stored, less than it holds", buildZip({{text, "text", 0, 0, {}, 3}}),
       ZipFault::EntryDamaged},
  };
  for (const Case& c : cases) {
    ZipArchive zip;
    if (zip.open(c.bytes)) {
      std::string out;
      EXPECT_FALSE(zip.extract(zip.entries().at(0), out, 1 << 20)) << c.what;
      EXPECT_EQ(zip.faultEntry(), text) << c.what;
      EXPECT_TRUE(out.empty()) << c.what;
    }
    EXPECT_EQ(zip.fault(), c.fault) << c.what;
  }
  // A deflate stream that is cut short, or corrupt.
  for (const size_t keep : {size_t{0}, size_t{1}, size_t{10}}) {
    std::string bytes = buildZip({{text, std::string(5000, 'a') + "b"}});
    const size_t directory = get32(bytes, bytes.size() - 22 + 16);
    patch32(bytes, directory + 20, static_cast<uint32_t>(keep));
    ZipArchive zip;
    ASSERT_TRUE(zip.open(bytes));
    std::string out;
    EXPECT_FALSE(zip.extract(zip.entries()[0], out, 1 << 20)) << keep;
    EXPECT_EQ(zip.fault(), ZipFault::EntryDamaged) << keep;
  }
  std::string bytes = buildZip({{text, "text"}});
  bytes[30 + text.size()] = static_cast<char>(0xFF);  // a block type that does not exist
  ZipArchive zip;
  ASSERT_TRUE(zip.open(bytes));
  std::string out;
  EXPECT_FALSE(zip.extract(zip.entries()[0], out, 1 << 20));
  EXPECT_EQ(zip.fault(), ZipFault::EntryDamaged);
}

// The limit holds whatever the header claims: at the limit the entry is read, past it the
// claim or the inflated bytes stop it.
TEST(ZipArchive, NoEntryInflatesPastTheLimit) {
  const std::string data(1000, 'z');
  struct Case {
    uint64_t claimed;
    uint64_t limit;
    ZipFault fault;
  };
  const Case cases[] = {
      {1000, 1000, ZipFault::None},       {1000, 999, ZipFault::TooLarge},
      {10, 1000, ZipFault::EntryDamaged}, {10, 999, ZipFault::TooLarge},
      {5000, 999, ZipFault::TooLarge},    {0, 0, ZipFault::TooLarge},
  };
  for (const Case& c : cases) {
    for (const uint16_t method : {uint16_t{0}, uint16_t{8}}) {
      const std::string bytes = buildZip({{"sheet", data, method, 0, {}, c.claimed}});
      ZipArchive zip;
      ASSERT_TRUE(zip.open(bytes));
      std::string out;
      EXPECT_EQ(zip.extract(zip.entries()[0], out, c.limit), c.fault == ZipFault::None);
      EXPECT_EQ(zip.fault(), c.fault) << c.claimed << " " << c.limit << " " << method;
      EXPECT_EQ(out.size(), c.fault == ZipFault::None ? data.size() : 0);
    }
  }
}

// A bomb: 64 MiB of zeros in 64 KiB, its header claiming 100 bytes. Inflating stops at the
// limit, with no more memory than the limit taken.
TEST(ZipArchive, BombStopsAtTheLimit) {
  const std::string zeros(1 << 20, '\0');
  const std::string compressed = deflateRaw(zeros, 64);
  std::string bytes = buildZip({{"sheet", "placeholder", 0, 0, {}, 100}});
  // The stored placeholder becomes the bomb: method, compressed size and data.
  const size_t directory = get32(bytes, bytes.size() - 22 + 16);
  const size_t localData = 30 + 5;
  bytes = bytes.substr(0, localData) + compressed + bytes.substr(localData + 11);
  const size_t moved = directory + compressed.size() - 11;
  bytes[8] = bytes[moved + 10] = 8;
  patch32(bytes, moved + 20, static_cast<uint32_t>(compressed.size()));
  patch32(bytes, bytes.size() - 22 + 16, static_cast<uint32_t>(moved));

  ZipArchive zip;
  ASSERT_TRUE(zip.open(bytes));
  const uint64_t limit = 4 << 20;
  std::string out;
  EXPECT_FALSE(zip.extract(zip.entries()[0], out, limit));
  EXPECT_EQ(zip.fault(), ZipFault::TooLarge);
  EXPECT_LE(out.capacity(), limit + 1);
}

TEST(ZipArchive, FaultLinesNameTheFileAndTheEntry) {
  ZipArchive zip;
  zip.open(std::string_view("PK\x05\x06 cut"));
  EXPECT_EQ(zipFaultLine(zip, "ui.xlsx"),
            "ui.xlsx: the spreadsheet is damaged: it has no ZIP directory at its end (the file "
            "is cut short, or is not a ZIP file)");
  const std::string encrypted = buildZip({{"xl/sharedStrings.xml", "text", 8, 0x0001}});
  ASSERT_TRUE(zip.open(encrypted));
  std::string out;
  zip.extract(zip.entries()[0], out, 100);
  EXPECT_EQ(zipFaultLine(zip, "ui.xlsx"),
            "ui.xlsx: the spreadsheet is damaged: the file is encrypted; save it without a "
            "password");
  const std::string plain = buildZip({{"xl/sharedStrings.xml", "text"}});
  ASSERT_TRUE(zip.open(plain));
  zip.extract(zip.entries()[0], out, 3);
  EXPECT_EQ(zipFaultLine(zip, "ui.xlsx"),
            "ui.xlsx: the spreadsheet is damaged: entry xl/sharedStrings.xml would inflate past "
            "the 2 GiB sheet limit");
  // Every message of the container's range, in both languages and in Shift_JIS.
  const std::string invalid = "** INVALID MESSAGE **";
  for (int number = kMsgZipNotZip; number <= kMsgZipEntryDamaged; ++number) {
    const std::string japanese = getMessage(number, {argString("x")}, true, 65001);
    EXPECT_NE(getMessage(number, {argString("x")}, false, 65001), invalid) << number;
    std::string converted;
    EXPECT_TRUE(convertToShiftJis(japanese.data(), japanese.size(), converted)) << number;
    EXPECT_EQ(converted.find("??"), std::string::npos) << number;
  }
}

}  // namespace
}  // namespace korvane
