// Runs with a font metrics file: the binary message file with indexed strings byte for
// byte, and every way a metrics file or a character is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

constexpr uint32_t kMagic = 0x3BA5E2D0;  // "FontMetrics" with the fixed seed

std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) {
  return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

// A metrics file: its header (with 20 bytes the tool carries unread) and one 44-byte record
// per code point.
std::string metrics(uint32_t magic, uint32_t revision, uint32_t count,
                    const std::vector<uint32_t>& codePoints) {
  std::string bytes = le32(magic) + le32(revision) + le32(count) + std::string(20, '\x7F');
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, '\x55');
  return bytes;
}

std::string fontOf(const std::vector<uint32_t>& codePoints) {
  return metrics(kMagic, 0, static_cast<uint32_t>(codePoints.size()), codePoints);
}

std::string units(const std::vector<uint16_t>& values) {
  std::string bytes;
  for (uint16_t v : values) bytes += le16(v);
  return bytes;
}

std::string words(const std::vector<uint32_t>& values) {
  std::string bytes;
  for (uint32_t v : values) bytes += le32(v);
  return bytes;
}

// A binary message file with the default seed and indexed strings.
std::string indexedImage(const std::vector<uint32_t>& languages,
                         const std::vector<uint32_t>& identifiers,
                         const std::vector<uint32_t>& offsets, const std::string& pool) {
  return le32(0xA3F6C23E) + le32(0x5A68ACBD) + le32(0) +
         le32(static_cast<uint32_t>(languages.size())) +
         le32(static_cast<uint32_t>(identifiers.size())) + le32(1) + words(languages) +
         words(identifiers) + le32(static_cast<uint32_t>(4 * offsets.size())) + words(offsets) +
         le32(static_cast<uint32_t>(pool.size())) + pool + le32(0x6D9D12FB);
}

const char kSeedLine[] = "Using hash seed value: 0xA3F6C23E\n";
const char kMetricsLine[] = "Using metrics file: font.bin\n";

TEST(IndexedStrings, WholeFileByteForByte) {
  Sandbox box;
  // HELLO = 0x5B4B101E sorts before TITLE = 0xBB24BA78; en = 0xCD8AF8FD, ja = 0xF679F067.
  box.write("messages.csv",
            "id,en,ja\r\n"
            "TITLE,{f0>8X},\r\n"
            "HELLO,\"Hi, {}!\r\n\",\xE3\x81\x93\xE3\x82\x93{0}\r\n");
  // Glyphs: space 0, "!" 1, "," 2, "H" 3, "i" 4, U+3053 5, U+3093 6.
  box.write("font.bin", fontOf({0x20, 0x21, 0x2C, 0x48, 0x69, 0x3053, 0x3093}));
  const auto run = box.run({"-m", "font.bin", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(std::string(kSeedLine) + kMetricsLine +
                        "Output binary file: ./msg.bin\n"
                        "Output message identifier list: ./msg_id_hash.inc\n"
                        "Output language name list: ./msg_lang_hash.inc\n"
                        "Succeeded.\n"));
  EXPECT_EQ(run.err, "");
  const std::string pool =
      units({3, 4, 2, 0, 0xFFF1, 1, 0xFFF0, 0xFFF0, 0xFFFF}) +  // en HELLO at 0
      units({0xE108, 0xE330, 0xE508, 0xFFF1, 0xFFFF}) +         // en TITLE at 18
      units({5, 6, 0xE000, 0xFFF1, 0xFFFF});                    // ja HELLO at 28
  // The empty ja TITLE shares the en text at 18.
  EXPECT_EQ(box.read("msg.bin"), indexedImage({0xCD8AF8FD, 0xF679F067}, {0x5B4B101E, 0xBB24BA78},
                                              {0, 28, 18, 18}, pool));
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("HELLO = 0x5B4B101E,\nTITLE = 0xBB24BA78,\n"));
  EXPECT_EQ(box.read("msg_lang_hash.inc"), nl("en = 0xCD8AF8FD,\nja = 0xF679F067,\n"));
}

TEST(IndexedStrings, DeclaredCountBeyondTheRecords) {
  // Count 3 with two records: the missing third reads as code point 0 at the end, and both
  // characters are still found.
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,ab\r\n");
  box.write("font.bin", metrics(kMagic, 0, 3, {'a', 'b'}));
  const auto run = box.run({"-m", "font.bin", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box.read("msg.bin"),
            indexedImage({0xCD8AF8FD}, {0x5B4B101E}, {0}, units({0, 1, 0xFFFF})));
}

TEST(IndexedStrings, RefusedMetricsFiles) {
  struct Case {
    const char* what;
    std::string font;  // empty: no file at all
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::string failed = "Error: Failed to read font metrics: font.bin\n";
  const std::string notMetrics = "Error: Could not recognize font.bin as a font metrics file.\n";
  const std::string progress = std::string(kSeedLine) + kMetricsLine;
  const Case cases[] = {
      {"empty file", "", {}, progress, notMetrics + failed},
      {"shorter than the magic", "\xD0\xE2\xA5", {}, progress, notMetrics + failed},
      {"revision 1",
       metrics(kMagic, 1, 0, {}),
       {},
       progress,
       "Error: An unsupported revision of the metrics file has been specified: font.bin\n" +
           failed},
      // The magic always uses the fixed seed, whatever the run's seed is.
      {"magic of the run's own seed",
       metrics(0x4BB2AE65, 0, 0, {}),
       {"--hash-seed", "0x811C9DC5"},
       "Using hash seed value: 0x811C9DC5\n" + std::string(kMetricsLine),
       notMetrics + failed},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
    box.write("font.bin", c.font);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-m", "font.bin", "messages.csv"});
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, nl(c.out)) << c.what;
    EXPECT_EQ(run.err, nl(c.err)) << c.what;
    EXPECT_EQ(box.files(), (std::vector<std::string>{"font.bin", "messages.csv"})) << c.what;
  }

  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  const auto run = box.run({"-m", "font.bin", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, nl(progress));
  EXPECT_EQ(run.err, nl(failed + "Error: font.bin: no such file or directory\n"));
}

TEST(IndexedStrings, CharactersTheFontCannotGive) {
  struct Case {
    const char* what;
    std::string font;
    std::string text;
    std::string err;
  };
  // 70,001 glyphs for U+4E00 on: a glyph's position is its code point minus 0x4E00.
  std::vector<uint32_t> large(70001);
  for (uint32_t i = 0; i < large.size(); ++i) large[i] = 0x4E00 + i;
  const std::string failed = "Error: Failed to build message pool.\n";
  // Each occurrence is followed by the cell it stands in; the list after the last one
  // counts the missing characters.
  const std::string at = "Error: messages.csv:2:7: in the text of HELLO (cell B2, en)\n";
  const Case cases[] = {
      {"count 0: every occurrence", metrics(kMagic, 0, 0, {}), "a{}b\r\na",
       "Error: Unregistered character detected.: a (U+0061)\n" + at +
           "Error: Unregistered character detected.: b (U+0062)\n" + at +
           "Error: Unregistered character detected.: a (U+0061)\n" + at +
           "Error: characters missing from the font: a (U+0061) x2, b (U+0062) x1\n" + failed},
      {"count 10 with two records hides both", metrics(kMagic, 0, 10, {'a', 'b'}), "ab",
       "Error: Unregistered character detected.: a (U+0061)\n" + at +
           "Error: Unregistered character detected.: b (U+0062)\n" + at +
           "Error: characters missing from the font: a (U+0061) x1, b (U+0062) x1\n" + failed},
      {"positions on reserved codes or beyond 16 bits", fontOf(large),
       // Positions 0 and 0xDFFF are stored; 0xE000, 0xFFF0, 0xFFFF and 70000 are not.
       "\xE4\xB8\x80\xF0\x92\xB8\x80\xF0\x92\xB7\xBF\xF0\x94\xB7\xB0\xF0\x94\xB7\xBF"
       "\xF0\x95\xBD\xB0\xF0\x92\xB8\x80",
       "Error: Glyph index cannot be stored: \xF0\x92\xB8\x80 (U+12E00)\n" + at +
           "Error: Glyph index cannot be stored: \xF0\x94\xB7\xB0 (U+14DF0)\n" + at +
           "Error: Glyph index cannot be stored: \xF0\x94\xB7\xBF (U+14DFF)\n" + at +
           // Past the first three of a language, one line sums up the rest.
           "Error: messages.csv: 2 more characters the font cannot store in the texts of en: "
           "\xF0\x92\xB8\x80 (U+12E00), \xF0\x95\xBD\xB0 (U+15F70)\n" +
           failed},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,\"" + c.text + "\"\r\n");
    box.write("font.bin", c.font);
    const auto run = box.run({"-m", "font.bin", "messages.csv"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, nl(std::string(kSeedLine) + kMetricsLine)) << c.what;
    EXPECT_EQ(run.err, nl(c.err)) << c.what;
    EXPECT_EQ(box.files(), (std::vector<std::string>{"font.bin", "messages.csv"})) << c.what;
  }
}

TEST(IndexedStrings, LargeFontBelowTheReservedCodesConverts) {
  std::vector<uint32_t> large(0xE001);
  for (uint32_t i = 0; i < large.size(); ++i) large[i] = 0x4E00 + i;
  Sandbox box;
  box.write("font.bin", fontOf(large));
  // Positions 0 and 0xDFFF.
  box.write("messages.csv", "id,en\r\nHELLO,\xE4\xB8\x80\xF0\x92\xB7\xBF\r\n");
  const auto run = box.run({"-m", "font.bin", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box.read("msg.bin"),
            indexedImage({0xCD8AF8FD}, {0x5B4B101E}, {0}, units({0, 0xDFFF, 0xFFFF})));
}

}  // namespace
}  // namespace korvane::e2e
