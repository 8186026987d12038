// Sheets just over the sizes at which a run cuts its work into pieces and ranges side by
// side: the hash lists' pieces of 16,384 lines, the plain pool's pieces and the offset
// pool's ranges of 8,192, the indexed pool's pieces and the checks' ranges of 4,096, the
// identifier tables' ranges of 32,768 (and offset pools written a megabyte at a time), a
// font read in chunks of 16,384 records, and headers of thousands of languages. Every output
// of each is compared with what one plain pass over the sheet gives: an item dropped or
// repeated at a seam between two ranges shows here. The source output's tables, written
// side by side, are tried with a thousand languages: under Wine each file costs milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "korvane/hash.h"
#include "korvane/message_file.h"

namespace korvane::e2e {
namespace {

constexpr uint32_t kSeed = kMessageFileDefaultSeed;
// The texts' characters beyond ASCII, all in the font after its 95 printable ASCII ones.
constexpr uint32_t kFirstIdeograph = 0x4E00;
constexpr uint32_t kIdeographs = 20000;

std::string utf8(uint32_t c) {  // U+0800 to U+FFFF
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// A sheet's contents and the sheet itself. The identifier and the text of each message are
// made from its number, so every text differs; some texts after the first language's are
// empty (they fall back to it), as are some of the first language's. Comment rows and rows
// without an identifier lie between the messages.
struct Sheet {
  std::vector<std::string> languages;
  std::vector<std::string> identifiers;         // in sheet order
  std::vector<int32_t> rows;                    // of each identifier
  std::vector<std::vector<std::string>> texts;  // [identifier][language]
  std::string csv;
};

// `badNames`: the identifiers of the rows at the checks' seams (rows 4,096k and 4,096k + 1)
// and of the last row start with a digit, which the checks warn about.
Sheet makeSheet(size_t identifiers, size_t languages, bool badNames) {
  Sheet sheet;
  sheet.csv = "id";
  for (size_t l = 0; l < languages; ++l) {
    sheet.languages.push_back("l" + std::to_string(l));
    sheet.csv += "," + sheet.languages.back();
  }
  sheet.csv += "\r\n";
  int32_t row = 1;
  for (size_t i = 0; i < identifiers; ++i) {
    if (i % 3001 == 1500) {
      sheet.csv += "# note,x\r\n";
      ++row;
    }
    if (i % 4999 == 2000) {
      sheet.csv += ",orphan,x\r\n";
      ++row;
    }
    const bool bad = badNames && (row % 4096 <= 1 || i + 1 == identifiers);
    sheet.identifiers.push_back((bad ? "1M" : "M") + std::to_string(i));
    sheet.rows.push_back(row++);
    sheet.csv += sheet.identifiers.back();
    std::vector<std::string> texts;
    for (size_t l = 0; l < languages; ++l) {
      std::string text;
      if (!(l > 0 ? (i + 3 * l) % 13 == 5 : i % 97 == 40)) {
        text = "t" + std::to_string(i) + "." + std::to_string(l) +
               utf8(kFirstIdeograph + static_cast<uint32_t>((i * 7 + l * 13) % kIdeographs));
      }
      sheet.csv += "," + text;
      texts.push_back(std::move(text));
    }
    sheet.csv += "\r\n";
    sheet.texts.push_back(std::move(texts));
  }
  return sheet;
}

// The text a message shows: a later language's empty text is the first language's.
const std::string& shownText(const Sheet& sheet, size_t i, size_t l) {
  return sheet.texts[i][l].empty() ? sheet.texts[i][0] : sheet.texts[i][l];
}

// Printable ASCII, then the ideographs: a character's glyph is its place in this list.
std::vector<uint32_t> fontCodePoints() {
  std::vector<uint32_t> codePoints;
  for (uint32_t c = 0x20; c < 0x7F; ++c) codePoints.push_back(c);
  for (uint32_t k = 0; k < kIdeographs; ++k) codePoints.push_back(kFirstIdeograph + k);
  return codePoints;
}

std::vector<uint16_t> glyphsOf(const std::string& text) {
  std::vector<uint16_t> glyphs;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      glyphs.push_back(static_cast<uint16_t>(lead - 0x20));
      at += 1;
    } else {
      const uint32_t c = ((lead & 0x0Fu) << 12) |
                         ((static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
      glyphs.push_back(static_cast<uint16_t>(0x7F - 0x20 + (c - kFirstIdeograph)));
      at += 3;
    }
  }
  return glyphs;
}

// The identifiers in the file's order, ascending by hash.
std::vector<size_t> hashOrder(const Sheet& sheet) {
  std::vector<size_t> order(sheet.identifiers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return hashName(sheet.identifiers[a], kSeed) < hashName(sheet.identifiers[b], kSeed);
  });
  return order;
}

// The binary message file, field by field in one pass: the pool holds the texts language by
// language, each in hash order, but for the empty ones after the first language, whose
// offsets are the first language's.
std::string expectedImage(const Sheet& sheet, const std::vector<size_t>& order, bool indexed) {
  const size_t count = order.size();
  const size_t languages = sheet.languages.size();
  std::vector<uint32_t> offsets(count * languages);
  std::string pool;
  for (size_t l = 0; l < languages; ++l) {
    for (size_t k = 0; k < count; ++k) {
      const std::string& text = sheet.texts[order[k]][l];
      if (l > 0 && text.empty()) {
        offsets[k * languages + l] = offsets[k * languages];
        continue;
      }
      offsets[k * languages + l] = static_cast<uint32_t>(pool.size());
      if (indexed) {
        for (uint16_t glyph : glyphsOf(text)) pool += le32(glyph).substr(0, 2);
        pool += "\xFF\xFF";
      } else {
        pool += text;
        pool += '\0';
      }
    }
  }
  std::string image = le32(kSeed) + le32(hashName("MessageData", kSeed)) + le32(0) +
                      le32(static_cast<uint32_t>(languages)) + le32(static_cast<uint32_t>(count)) +
                      le32(indexed ? 1 : 0);
  for (const std::string& language : sheet.languages) image += le32(hashName(language, kSeed));
  for (size_t i : order) image += le32(hashName(sheet.identifiers[i], kSeed));
  image += le32(static_cast<uint32_t>(4 * offsets.size()));
  for (uint32_t offset : offsets) image += le32(offset);
  image += le32(static_cast<uint32_t>(pool.size())) + pool;
  return image + le32(hashName("EndOfRecord", kSeed));
}

std::string hashLine(const std::string& name) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(hashName(name, kSeed)));
  return name + " = 0x" + hex + ",\n";
}

std::string escaped(const std::string& text) {
  std::string out;
  char escape[5];
  for (char c : text) {
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
    out += escape;
  }
  return out;
}

// The statistics lines, the share rounded to tenths of a percent (half up), never 100.0%
// while a text is missing.
std::string statistics(const Sheet& sheet) {
  std::string lines;
  for (size_t l = 0; l < sheet.languages.size(); ++l) {
    uint64_t empty = 0;
    for (const std::vector<std::string>& texts : sheet.texts) empty += texts[l].empty() ? 1 : 0;
    const uint64_t count = sheet.texts.size();
    uint64_t tenths = ((count - empty) * 2000 + count) / (2 * count);
    if (empty > 0 && tenths == 1000) tenths = 999;
    lines += sheet.languages[l] + ": " + std::to_string(count) + " texts, " +
             std::to_string(empty) + " empty, " + std::to_string(tenths / 10) + "." +
             std::to_string(tenths % 10) + "% translated\n";
  }
  return lines;
}

// The checks' warnings in row order: the first three identifiers that are no C name (which
// keep `output` from compiling) and the first three empty texts of the first language, then
// a count of the rest of each.
std::string warnings(const Sheet& sheet, const std::string& output) {
  std::vector<std::pair<int32_t, std::string>> shown;
  size_t names = 0;
  size_t empty = 0;
  for (size_t i = 0; i < sheet.identifiers.size(); ++i) {
    const std::string line = std::to_string(sheet.rows[i] + 1);
    if (sheet.identifiers[i][0] == '1' && ++names <= 3) {
      shown.emplace_back(sheet.rows[i], "Warning: messages.csv:" + line + ":1: the identifier " +
                                            sheet.identifiers[i] +
                                            " is not a valid C and C++ identifier: " + output +
                                            " would not compile (cell A" + line + ")\n");
    }
    if (sheet.texts[i][0].empty() && ++empty <= 3) {
      shown.emplace_back(sheet.rows[i],
                         "Warning: messages.csv:" + line + ":" +
                             std::to_string(sheet.identifiers[i].size() + 2) +
                             ": empty text in the first language, which every other language "
                             "falls back to (cell B" +
                             line + ", l0)\n");
    }
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string lines;
  for (const auto& entry : shown) lines += entry.second;
  if (names > 3) {
    lines += "Warning: messages.csv: " + std::to_string(names - 3) +
             " more like this in column A: identifiers that are no C and C++ identifiers\n";
  }
  if (empty > 3) {
    lines += "Warning: messages.csv: " + std::to_string(empty - 3) +
             " more like this in column B: empty texts in the first language\n";
  }
  return lines;
}

// Equal, or where the outputs first differ, from the start of that line of a text: outputs
// of megabytes are not shown whole.
testing::AssertionResult same(const std::string& what, const std::string& expected,
                              const std::string& actual, bool text = true) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << what << ": " << actual.size() << " bytes, " << expected.size()
          << " expected; they differ from byte " << at;
  if (text) {
    const size_t lineStart = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    from = lineStart;
    failure << " (line " << std::count(expected.begin(), expected.begin() + at, '\n') + 1 << ")";
  }
  return failure << "\nexpected: " << testing::PrintToString(expected.substr(from, 100))
                 << "\nactual:   " << testing::PrintToString(actual.substr(from, 100));
}

// Every (identifier, language) text through the application's own reader.
void expectTextsThroughTheReader(const Sheet& sheet, const std::vector<size_t>& order,
                                 const std::string& image, bool indexed) {
  MessageFile file;
  ASSERT_TRUE(file.open(image.data(), image.size()))
      << describe(file.error()) << " in the " << describe(file.errorPart()) << " at "
      << file.errorOffset();
  ASSERT_EQ(file.identifierCount(), order.size());
  ASSERT_EQ(file.languageCount(), sheet.languages.size());
  size_t wrong = 0;
  for (uint32_t l = 0; l < file.languageCount(); ++l) {
    uint32_t language = 0;
    ASSERT_TRUE(file.findLanguage(hashName(sheet.languages[l], kSeed), language));
    ASSERT_EQ(language, l);
  }
  for (uint32_t k = 0; k < file.identifierCount(); ++k) {
    const size_t i = order[k];
    uint32_t found = 0;
    EXPECT_TRUE(file.findIdentifier(hashName(sheet.identifiers[i], kSeed), found) && found == k)
        << sheet.identifiers[i];
    for (uint32_t l = 0; l < file.languageCount(); ++l) {
      const std::string& text = shownText(sheet, i, l);
      bool right = false;
      if (indexed) {
        const IndexedUnits units = file.indexedText(k, l);
        right = std::vector<uint16_t>(units.begin(), units.end()) == glyphsOf(text);
      } else {
        right = file.text(k, l) == text;
      }
      if (!right && ++wrong <= 5) {
        const std::string read = indexed ? std::to_string(file.indexedText(k, l).size()) + " units"
                                         : testing::PrintToString(std::string(file.text(k, l)));
        ADD_FAILURE() << sheet.identifiers[i] << " in " << sheet.languages[l] << " reads " << read
                      << ", not " << testing::PrintToString(text);
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << "texts that read wrong";
}

void expectBinaryOutputs(const Sheet& sheet, bool indexed) {
  SCOPED_TRACE(indexed ? "indexed strings" : "plain strings");
  Sandbox box;
  box.write("messages.csv", sheet.csv);
  std::vector<std::string> args = {"--statistics", "messages.csv"};
  if (indexed) {
    box.write("font.bin", fontFile(fontCodePoints()));
    args.insert(args.begin(), {"-m", "font.bin"});
  }
  const auto run = box.run(args);
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.out, nl(std::string("Using hash seed value: 0xA3F6C23E\n") +
                        (indexed ? "Using metrics file: font.bin\n" : "") +
                        "Output binary file: ./msg.bin\n"
                        "Output message identifier list: ./msg_id_hash.inc\n"
                        "Output language name list: ./msg_lang_hash.inc\n" +
                        statistics(sheet) + "Succeeded.\n"));
  EXPECT_TRUE(same("stderr", nl(warnings(sheet, "./msg_id_hash.inc")), run.err));

  const std::vector<size_t> order = hashOrder(sheet);
  for (size_t k = 1; k < order.size(); ++k) {
    ASSERT_NE(hashName(sheet.identifiers[order[k - 1]], kSeed),
              hashName(sheet.identifiers[order[k]], kSeed))
        << "the test's own identifiers collide";
  }
  std::string identifierList;
  for (size_t i : order) identifierList += hashLine(sheet.identifiers[i]);
  std::string languageList;
  for (const std::string& language : sheet.languages) languageList += hashLine(language);
  EXPECT_TRUE(same("msg_id_hash.inc", nl(identifierList), box.read("msg_id_hash.inc")));
  EXPECT_TRUE(same("msg_lang_hash.inc", nl(languageList), box.read("msg_lang_hash.inc")));
  const std::string image = box.read("msg.bin");
  EXPECT_TRUE(same("msg.bin", expectedImage(sheet, order, indexed), image, false));
  expectTextsThroughTheReader(sheet, order, image, indexed);
}

void expectSourceOutputs(const Sheet& sheet) {
  SCOPED_TRACE("source output");
  Sandbox box;
  box.write("messages.csv", sheet.csv);
  const auto run = box.run({"-s", "--statistics", "messages.csv"});
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
  std::string out = "Output message identifier list: ./msg_id.inc\n";
  std::set<std::string> files = {"messages.csv", "msg_id.inc"};
  for (const std::string& language : sheet.languages) {
    out += "Output message table: ./msg_" + language + ".inc\n";
    files.insert("msg_" + language + ".inc");
  }
  EXPECT_TRUE(same("stdout", nl(out + statistics(sheet) + "Succeeded.\n"), run.out));
  EXPECT_TRUE(same("stderr", nl(warnings(sheet, "./msg_id.inc")), run.err));
  const std::vector<std::string> written = box.files();
  EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), files);

  std::string identifierList;
  for (const std::string& identifier : sheet.identifiers) identifierList += identifier + ",\n";
  EXPECT_TRUE(same("msg_id.inc", nl(identifierList), box.read("msg_id.inc")));
  for (size_t l = 0; l < sheet.languages.size(); ++l) {
    std::string table;
    for (size_t i = 0; i < sheet.identifiers.size(); ++i) {
      table += "/* " + sheet.identifiers[i] + " */ \"" + escaped(shownText(sheet, i, l)) + "\",\n";
    }
    const std::string name = "msg_" + sheet.languages[l] + ".inc";
    ASSERT_TRUE(same(name, nl(table), box.read(name)));
  }
}

// The sizes just over each piece and range; a few outputs have no step cut at a size.
struct Case {
  const char* what;
  size_t identifiers;
  size_t languages;
  bool badNames;
  bool binary;
  bool source;
};
const Case kCases[] = {
    {"hash list pieces: 3 x 16,384 + 1 identifiers", 3 * 16384 + 1, 3, false, true, true},
    {"offset pool ranges: 2 x 8,192 + 1 identifiers", 2 * 8192 + 1, 2, false, true, true},
    {"indexed pieces and check ranges: 2 x 4,096 + 1 identifiers", 2 * 4096 + 1, 2, true, true,
     true},
    {"identifier table ranges: 2 x 32,768 + 1 identifiers, 4 x as many texts", 2 * 32768 + 1, 4,
     false, true, true},
    {"language list pieces: 16,385 languages", 3, 16385, false, true, false},
    {"tables side by side: 1,000 languages", 5, 1000, true, false, true},
};

TEST(RangeSeams, BinaryOutputsMatchOnePassOverTheSheet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.binary) expectBinaryOutputs(makeSheet(c.identifiers, c.languages, c.badNames), false);
  }
}

TEST(RangeSeams, IndexedOutputsMatchOnePassOverTheSheet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.binary) expectBinaryOutputs(makeSheet(c.identifiers, c.languages, c.badNames), true);
  }
}

TEST(RangeSeams, SourceOutputsMatchOnePassOverTheSheet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.source) expectSourceOutputs(makeSheet(c.identifiers, c.languages, c.badNames));
  }
}

}  // namespace
}  // namespace korvane::e2e
