// A binary message file written back as a sheet converts into the same file again, and the
// library reads every text of it as the sheet holds it. Random sheets run through the tool's
// own conversion in process; the executables' round trip is tested end to end.
#include "inspect/sheet_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "driver/run.h"
#include "korvane/message_file.h"
#include "outputs/binary/font_metrics.h"
#include "outputs/binary/indexed_pool.h"
#include "text/decode.h"

namespace korvane {
namespace {

using testing_files::TempDir;

std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

TEST(PlaceholderText, ShortestFormOfTheStoredItems) {
  const struct {
    const char* pattern;
    const char* shown;
  } kCases[] = {
      {"{}", "{}"},
      {"{0}", "{0}"},
      {"{f0>8X}", "{f0>8X}"},
      {"{>8f0X}", "{f0>8X}"},
      {"{+.2}", "{+.2}"},
      {"{<4}", "{<4}"},
      {"{x}", "{x}"},
      {"{X16}", "{X16}"},
      {"{X0}", "{X}"},
      {"{12,~}", "{12,~}"},
      // Only the low byte of a number is stored; the shortest text with that byte is shown.
      {"{>300}", "{>44}"},
      {"{<300}", "{<44}"},
      {"{>128}", "{>128}"},
      {"{>129}", "{<127}"},
      {"{>256}", "{>256}"},
      {"{X256}", "{X256}"},
      {"{300}", "{44}"},
      {"{.256}", "{.0}"},
      // A fill byte that leads a UTF-8 character gets continuation bytes the grammar skips.
      {"{f\xC3\xA9>3}", "{f\xC3\x80>3}"},
      {"{f\xE3\x81\x82>3}", "{f\xE3\x80\x80>3}"},
      {"{f\xE0\xA4\x85}", "{f\xE0\xA0\x80}"},
      {"{f\xF0\x9F\x98\x80}", "{f\xF0\x90\x80\x80}"},
      {"{f}}", "{f}}"},
      {"{f{}", "{f{}"},
      {"{f,<2}", "{f,<2}"},
      {"{}more", "{}"},
  };
  for (const auto& c : kCases) {
    FormatSpec spec;
    parsePlaceholder(spec, c.pattern, 0);
    ASSERT_TRUE(spec.valid) << c.pattern;
    const PlaceholderCode code = encodePlaceholder(spec);
    std::string bytes;
    for (size_t i = 0; i < code.count; ++i) {
      bytes.push_back(static_cast<char>(code.items[i]));
      bytes.push_back(static_cast<char>(code.items[i] >> 8));
    }
    std::string shown;
    appendPlaceholderText(
        shown, IndexedUnits(reinterpret_cast<const unsigned char*>(bytes.data()), code.count));
    EXPECT_EQ(shown, c.shown) << c.pattern;
    // Parsed again, the text gives the same items.
    FormatSpec again;
    EXPECT_EQ(parsePlaceholder(again, shown, 0), shown.size()) << shown;
    const PlaceholderCode reencoded = encodePlaceholder(again);
    ASSERT_EQ(reencoded.count, code.count) << shown;
    EXPECT_TRUE(
        std::equal(code.items.begin(), code.items.begin() + code.count, reencoded.items.begin()))
        << shown;
  }
}

TEST(GlyphCharacter, OnlyCharactersThatEncodeBackToTheirGlyph) {
  std::vector<GlyphMetrics> records(8);
  const uint32_t kCodePoints[] = {'\n', '\r', 0x1A, 'A', 0xD800, 0x110000, 0x3042, 0};
  for (size_t i = 0; i < records.size(); ++i) records[i].codePoint = kCodePoints[i];
  // Ten positions declared, eight records present: the last two read as code point 0.
  const GlyphTable font{records.data(), records.size(), 10};
  const struct {
    uint16_t glyph;
    bool shown;
    uint32_t codePoint;
  } kCases[] = {{0, false, 0}, {1, false, 0},  {2, false, 0},     {3, true, 'A'},
                {4, false, 0}, {5, false, 0},  {6, true, 0x3042}, {7, false, 0},
                {8, false, 0}, {10, false, 0}, {0xFFFF, false, 0}};
  for (const auto& c : kCases) {
    uint32_t codePoint = 0;
    EXPECT_EQ(glyphCharacter(font, c.glyph, codePoint), c.shown) << c.glyph;
    EXPECT_EQ(codePoint, c.codePoint) << c.glyph;
  }
}

// A sheet as the test made it, before any parsing.
struct Sheet {
  std::vector<std::string> header;             // header[0] is never read
  std::vector<std::vector<std::string>> rows;  // rows[r][0] is the identifier
};

// Every field quoted, so that a lone CR or LF may stand anywhere.
std::string csvOf(const Sheet& sheet) {
  std::string out;
  auto record = [&out](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i != 0) out.push_back(',');
      out.push_back('"');
      for (char c : fields[i]) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
    }
    out += "\r\n";
  };
  record(sheet.header);
  for (const auto& row : sheet.rows) record(row);
  return out;
}

// Pieces of texts: separators, quotes, every line end, braces whole and broken, placeholders
// of every kind, UTF-8 of two to four bytes, and SUB, which the indexed form drops.
const char* const kPieces[] = {"a",
                               "Z",
                               " ",
                               ",",
                               "\"",
                               "\r\n",
                               "\n",
                               "\r",
                               "{",
                               "}",
                               "{}",
                               "{0}",
                               "{{",
                               "}}",
                               "{f0>8X}",
                               "{<4}",
                               "{+.2}",
                               "{x",
                               "{f\xC3\xA9>3}",
                               "\xC3\xA9",
                               "\xE3\x81\x82",
                               "\xF0\x9F\x98\x80",
                               "\x1A",
                               "#",
                               "{1~}",
                               "{>300}",
                               "5",
                               "{X16}"};

std::string randomText(std::mt19937& random, size_t maxPieces) {
  std::string text;
  const size_t pieces = std::uniform_int_distribution<size_t>(0, maxPieces)(random);
  for (size_t i = 0; i < pieces; ++i) {
    text += kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(random)];
  }
  return text;
}

// Names of identifiers and languages: never empty, never a comment, distinct, and without
// the control characters that fail a run (they would change the include files' lines).
std::string randomName(std::mt19937& random, std::set<std::string>& used) {
  for (;;) {
    std::string name = "n" + randomText(random, 3);
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
               name.end());
    if (used.insert(name).second) return name;
  }
}

Sheet randomSheet(std::mt19937& random) {
  auto chance = [&random](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  Sheet sheet;
  std::set<std::string> used;
  sheet.header.push_back("id");
  const size_t languages = std::uniform_int_distribution<size_t>(0, 4)(random);
  for (size_t l = 0; l < languages; ++l) {
    // An empty header leaves its column out of the binary file.
    sheet.header.push_back(chance(15) ? "" : randomName(random, used));
  }
  const size_t rows = std::uniform_int_distribution<size_t>(0, 12)(random);
  for (size_t r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    if (chance(10)) {
      row.push_back("#comment");
    } else if (chance(5)) {
      row.push_back("");
    } else {
      row.push_back(randomName(random, used));
    }
    for (size_t l = 0; l < languages; ++l) row.push_back(chance(25) ? "" : randomText(random, 6));
    // A short record reads its missing cells as empty.
    if (chance(15)) row.resize(std::uniform_int_distribution<size_t>(1, row.size())(random));
    sheet.rows.push_back(row);
  }
  return sheet;
}

// A font with a glyph for every character of the pieces but CR, LF and SUB.
std::string fontForPieces() {
  std::set<uint32_t> codePoints;
  for (const char* piece : kPieces) {
    CharacterReader reader;
    reader.data = reinterpret_cast<const uint8_t*>(piece);
    reader.size = std::char_traits<char>::length(piece);
    for (uint32_t c = readCodePoint(reader); c != 0; c = readCodePoint(reader)) {
      if (c != '\r' && c != '\n' && c != 0x1A) codePoints.insert(c);
    }
  }
  codePoints.insert('n');  // names start with it
  std::string bytes = le32(0x3BA5E2D0) + le32(0) + le32(static_cast<uint32_t>(codePoints.size())) +
                      std::string(20, '\0');
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, '\x11');
  return bytes;
}

bool convert(const TempDir& dir, const std::string& sheet, const std::string& prefix, uint32_t seed,
             bool withFont) {
  Options options;
  options.inputFile = dir.dir() / sheet;
  options.outputDirectory = dir.dir();
  options.prefix = prefix;
  options.hashSeed = seed;
  if (withFont) {
    options.metricsFile = dir.dir() / "font.bin";
    options.output = OutputKind::Indexed;
  }
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const bool converted = generateAll(options);
  ::testing::internal::GetCapturedStdout();
  // The random names and texts draw warnings (the checks', a header without languages),
  // never an error.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("Error:"), std::string::npos) << errors;
  return converted;
}

// Every text as the library reads it equals the sheet's cell, or the first language's cell
// where the sheet's is empty.
void expectSheetTexts(const Sheet& sheet, const MessageFile& file, const std::string& context) {
  std::vector<size_t> columns;  // the sheet column of each language of the file
  for (size_t c = 1; c < sheet.header.size(); ++c) {
    if (!sheet.header[c].empty()) columns.push_back(c);
  }
  ASSERT_EQ(file.languageCount(), columns.size()) << context;
  for (uint32_t l = 0; l < columns.size(); ++l) {
    EXPECT_EQ(file.languageHash(l), hashName(sheet.header[columns[l]], file.seed())) << context;
  }
  auto cell = [](const std::vector<std::string>& row, size_t c) {
    return c < row.size() ? row[c] : std::string();
  };
  size_t messages = 0;
  for (const auto& row : sheet.rows) {
    if (row[0].empty() || row[0][0] == '#') continue;
    ++messages;
    uint32_t identifier = 0;
    ASSERT_TRUE(file.findIdentifier(hashName(row[0], file.seed()), identifier)) << context;
    for (uint32_t l = 0; l < columns.size(); ++l) {
      std::string expected = cell(row, columns[l]);
      if (expected.empty() && l != 0) expected = cell(row, columns[0]);
      EXPECT_EQ(file.text(identifier, l), expected) << context << " row " << row[0];
    }
  }
  EXPECT_EQ(file.identifierCount(), messages) << context;
}

void roundTrip(uint32_t iteration, bool indexed) {
  std::mt19937 random(iteration * 2 + (indexed ? 1 : 0));
  const Sheet sheet = randomSheet(random);
  const uint32_t seed = iteration % 3 == 0 ? 0xA3F6C23E : static_cast<uint32_t>(random());
  const std::string context = (indexed ? "indexed sheet " : "plain sheet ") +
                              std::to_string(iteration) + ":\n" + csvOf(sheet);
  TempDir dir;
  dir.write("sheet.csv", csvOf(sheet));
  if (indexed) dir.write("font.bin", fontForPieces());
  ASSERT_TRUE(convert(dir, "sheet.csv", "first", seed, indexed)) << context;

  const std::string image = dir.read("first.bin");
  MessageFile file;
  ASSERT_TRUE(file.open(image.data(), image.size())) << context << describe(file.error());
  EXPECT_EQ(file.indexed(), indexed);
  if (!indexed) expectSheetTexts(sheet, file, context);

  HashNames identifiers;
  HashNames languages;
  ASSERT_TRUE(identifiers.load(dir.dir() / "first_id_hash.inc", file.seed())) << context;
  ASSERT_TRUE(languages.load(dir.dir() / "first_lang_hash.inc", file.seed())) << context;
  FontMetrics metrics;
  GlyphTable font;
  SheetSources sources{&identifiers, &languages, nullptr};
  if (indexed) {
    ASSERT_TRUE(readFontMetrics(dir.dir() / "font.bin", metrics));
    font = metrics.table();
    uint16_t glyph = 0;
    ASSERT_FALSE(findUnshownGlyph(file, font, glyph)) << context << glyph;
    sources.font = &font;
  }
  std::string written;
  writeSheet(file, sources, [&written](std::string_view block) { written.append(block); });
  dir.write("back.csv", written);
  ASSERT_TRUE(convert(dir, "back.csv", "second", seed, indexed)) << context << "\nback:\n"
                                                                 << written;
  EXPECT_TRUE(dir.read("second.bin") == image) << context << "\nback:\n" << written;
}

TEST(SheetRoundTrip, RandomPlainSheetsGiveTheSameFileAndTheirTexts) {
  for (uint32_t iteration = 0; iteration < 300; ++iteration) {
    roundTrip(iteration, false);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(SheetRoundTrip, RandomIndexedSheetsGiveTheSameUnits) {
  for (uint32_t iteration = 0; iteration < 300; ++iteration) {
    roundTrip(iteration, true);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(SheetRoundTrip, UnitsWithoutAFont) {
  TempDir dir;
  dir.write("sheet.csv", "id,en,ja\r\nA,a\nZ{0}{{,\r\nB,,\x1A\r\n");
  dir.write("font.bin", fontForPieces());
  ASSERT_TRUE(convert(dir, "sheet.csv", "msg", 0xA3F6C23E, true));
  const std::string image = dir.read("msg.bin");
  MessageFile file;
  ASSERT_TRUE(file.open(image.data(), image.size()));
  std::string written;
  writeSheet(file, {}, [&written](std::string_view block) { written.append(block); });
  // Hashes for names; the glyph codes as units, the terminators left out; "B" in ja has a
  // text of its own that stores no unit.
  uint32_t a = 0;
  uint32_t b = 0;
  ASSERT_TRUE(file.findIdentifier(hashName("A", file.seed()), a));
  ASSERT_TRUE(file.findIdentifier(hashName("B", file.seed()), b));
  const IndexedUnits text = file.indexedText(a, 0);
  ASSERT_EQ(text.size(), 6u);
  char expectedA[64];
  std::snprintf(expectedA, sizeof expectedA, "0x%08X,%04X FFF0 %04X E000 FFF1 %04X,\r\n",
                hashName("A", file.seed()), text[0], text[2], text[5]);
  char expectedB[64];
  std::snprintf(expectedB, sizeof expectedB, "0x%08X,,\r\n", hashName("B", file.seed()));
  char header[64];
  std::snprintf(header, sizeof header, "id,0x%08X,0x%08X\r\n", hashName("en", file.seed()),
                hashName("ja", file.seed()));
  const std::string records =
      a < b ? std::string(expectedA) + expectedB : std::string(expectedB) + expectedA;
  EXPECT_EQ(written, header + records);
}

}  // namespace
}  // namespace korvane
