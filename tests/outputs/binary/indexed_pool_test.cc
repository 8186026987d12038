#include "outputs/binary/indexed_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/text_tables.h"
#include "outputs/binary/font_metrics.h"
#include "outputs/binary/message_pool.h"
#include "text/format.h"

namespace korvane {
namespace {

std::vector<uint16_t> itemsOf(std::string_view placeholder) {
  FormatSpec spec;
  const size_t end = parsePlaceholder(spec, placeholder, 0);
  EXPECT_TRUE(spec.valid && end == placeholder.size()) << placeholder;
  const PlaceholderCode code = encodePlaceholder(spec);
  return std::vector<uint16_t>(code.items.begin(), code.items.begin() + code.count);
}

TEST(EncodePlaceholderTest, ItemsInTheirOrder) {
  struct Case {
    std::string_view placeholder;
    std::vector<uint16_t> items;
  };
  const Case cases[] = {
      {"{}", {}},
      {"{0}", {0xE000}},
      {"{f0>8X}", {0xE108, 0xE330, 0xE508}},
      {"{+.2}", {0xE202, 0xE501}},
      {"{<4}", {0xE1FC}},
      {"{x4}", {0xE404, 0xE510}},
      {"{,~}", {0xE506}},
      // Every item at once: the fill comes before the precision.
      {"{300>9f*.5X2+,~}", {0xE02C, 0xE109, 0xE32A, 0xE205, 0xE402, 0xE50F}},
  };
  for (const Case& c : cases) EXPECT_EQ(itemsOf(c.placeholder), c.items) << c.placeholder;
}

// Glyphs for the characters the texts below use, in ascending order; a character's glyph
// is its position here.
const std::vector<uint32_t> kCharacters = {' ', '!', 'a', 'b', 'c', '{', '}', 0x3042};

// A font, the tables of the texts to encode with it, and the pool they give.
struct Indexed {
  FontMetrics font;
  test_data::TextTables texts;
  MessagePool pool;
  PoolOffsets offsets;

  // Builds the pool as a run does, without a sheet to place the characters it refuses.
  bool build() {
    offsets = test_data::offsetPoolFor(texts.tables);
    return buildIndexedPool(texts.tables, font.table(), nullptr, {}, pool, offsets);
  }
  // The offsets language by language.
  std::vector<uint64_t> offsetsByLanguage() const {
    std::vector<uint64_t> result;
    const size_t languages = texts.tables.languages.size();
    for (size_t l = 0; l < languages; ++l) {
      for (size_t i = 0; i < texts.tables.identifiers.size(); ++i) {
        result.push_back(offsets[i * languages + l]);
      }
    }
    return result;
  }
};

// Tables that hold `texts[language][identifier]` (views of the caller's strings), with a
// font of `characters`.
Indexed withTexts(const std::vector<std::vector<std::string_view>>& texts,
                  const std::vector<uint32_t>& characters = kCharacters) {
  Indexed indexed;
  for (uint32_t c : characters) indexed.font.glyphs.push_back({c, {}});
  indexed.font.header.glyphCount = static_cast<uint32_t>(characters.size());
  indexed.texts = test_data::withTexts(texts);
  return indexed;
}

// The pool's units, its pieces joined; every piece holds whole units.
std::vector<uint16_t> units(const std::vector<PoolBytes>& pool) {
  std::vector<uint16_t> result;
  for (const PoolBytes& piece : pool) {
    EXPECT_EQ(piece.size() % 2, 0u);
    const uint8_t* p = piece.data();
    for (size_t i = 0; i + 1 < piece.size(); i += 2) {
      result.push_back(static_cast<uint16_t>(p[i] | (p[i + 1] << 8)));
    }
  }
  return result;
}

constexpr uint16_t kA = 2, kB = 3, kC = 4, kOpen = 5, kClose = 6, kHiraganaA = 7;
constexpr uint16_t kBreak = 0xFFF0, kHolder = 0xFFF1, kEnd = 0xFFFF;

TEST(IndexedPoolTest, TextEncodings) {
  struct Case {
    const char* what;
    std::string_view text;
    std::vector<uint16_t> units;
  };
  const Case cases[] = {
      {"characters", "ab \xE3\x81\x82", {kA, kB, 0, kHiraganaA, kEnd}},
      {"empty text", "", {kEnd}},
      {"CR LF is two breaks, LF at the end one",
       "a\r\nb\n",
       {kA, kBreak, kBreak, kB, kBreak, kEnd}},
      {"doubled brace", "{{a", {kOpen, kA, kEnd}},
      {"lone closing brace", "a}", {kA, kClose, kEnd}},
      {"unclosed placeholder", "{abc", {kOpen, kA, kB, kC, kEnd}},
      {"placeholders", "a{}b{0}", {kA, kHolder, kB, 0xE000, kHolder, kEnd}},
      {"placeholder items", "{f0>8X}", {0xE108, 0xE330, 0xE508, kHolder, kEnd}},
      {"SUB takes the next queued placeholder",
       "\x1A"
       "a{+.2}",
       {0xE202, 0xE501, kHolder, kA, kEnd}},
      {"SUB with nothing queued is dropped",
       "{}\x1A"
       "a\x1A",
       {kHolder, kA, kEnd}},
      {"invalid bytes are skipped",
       "a\xFF\xC3"
       "b",
       {kA, kB, kEnd}},
      {"only breaks and placeholders", "\r\n{}", {kBreak, kBreak, kHolder, kEnd}},
  };
  for (const Case& c : cases) {
    Indexed encoding = withTexts({{c.text}});
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(encoding.build()) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_TRUE(encoding.pool.indexed) << c.what;
    EXPECT_EQ(units(encoding.pool.units), c.units) << c.what;
    EXPECT_EQ(encoding.pool.size, 2 * c.units.size()) << c.what;
  }
}

TEST(IndexedPoolTest, PlaceholderQueueBelongsToOneText) {
  // Decoding stops at a NUL, so the first text leaves its placeholder queued; the second
  // text's SUB must not take it.
  Indexed encoding = withTexts({{std::string_view("a\0{0}", 5), "\x1A"}});
  ASSERT_TRUE(encoding.build());
  EXPECT_EQ(units(encoding.pool.units), (std::vector<uint16_t>{kA, kEnd, kEnd}));
}

TEST(IndexedPoolTest, SharingAndOffsets) {
  Indexed encoding = withTexts({{"ab", ""}, {"", "c"}, {"a", ""}});
  ASSERT_TRUE(encoding.build());
  EXPECT_EQ(units(encoding.pool.units),
            (std::vector<uint16_t>{kA, kB, kEnd, kEnd, kC, kEnd, kA, kEnd}));
  // Byte offsets: language 0 at 0 and 6, language 1 shares 0 then 8, language 2 at 12
  // then shares 6.
  EXPECT_EQ(encoding.offsets, (PoolOffsets{0, 0, 12, 6, 8, 6}));
}

TEST(IndexedPoolTest, EveryUnregisteredOccurrenceIsReported) {
  Indexed encoding = withTexts({{"xax", "{}"}, {"\xE3\x81\x84"}}, {'a'});
  encoding.pool.units = {{9, 0}};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(encoding.build());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Unregistered character detected.: x (U+0078)\n"
            "Error: Unregistered character detected.: x (U+0078)\n"
            "Error: Unregistered character detected.: \xE3\x81\x84 (U+3044)\n");
  EXPECT_FALSE(encoding.pool.indexed);
  EXPECT_EQ(units(encoding.pool.units), (std::vector<uint16_t>{9}));
}

TEST(IndexedPoolTest, EmptyGlyphTableStillEncodesBreaksAndPlaceholders) {
  Indexed ok = withTexts({{"", "\n{}"}}, {});
  ASSERT_TRUE(ok.build());
  EXPECT_EQ(units(ok.pool.units), (std::vector<uint16_t>{kEnd, kBreak, kHolder, kEnd}));

  Indexed failing = withTexts({{"a"}}, {});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(failing.build());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Unregistered character detected.: a (U+0061)\n");
}

// Records out of order are looked up as the search meets them, not where they lie, in
// small pools (one search per character) and large ones (a table made for the run) alike.
TEST(IndexedPoolTest, RecordsOutOfOrderAnswerAsTheSearchDoes) {
  for (const size_t padding : {size_t{0}, size_t{70000}}) {
    const std::string many(padding, 'b');
    Indexed found = withTexts({{"b", many}}, {'c', 'b', 'a'});
    ASSERT_TRUE(found.build()) << padding;
    std::vector<uint16_t> expected = {1, kEnd};
    expected.insert(expected.end(), padding, 1);
    expected.push_back(kEnd);
    EXPECT_EQ(units(found.pool.units), expected) << padding;

    Indexed missed = withTexts({{"ab", many, "c"}}, {'c', 'b', 'a'});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(missed.build()) << padding;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: Unregistered character detected.: a (U+0061)\n"
              "Error: Unregistered character detected.: c (U+0063)\n")
        << padding;
  }
}

// A pool of many pieces, encoded side by side, holds exactly what encoding its texts one
// by one gives, and reports its unregistered characters in the same order.
TEST(IndexedPoolTest, PiecesSideBySideMatchTextsOneByOne) {
  const std::string_view variants[] = {"ab",
                                       "",
                                       "a{}b{0}\r\n",
                                       "{f0>8X}c",
                                       "\xE3\x81\x82!",
                                       "a\xFF\xC3"
                                       "b",
                                       "{{a}",
                                       "\x1A{+.2}"};
  const std::string_view unregistered[] = {"xa", "\xE3\x81\x84", "a\xF0\x9F\x98\x80"};
  for (const bool failing : {false, true}) {
    constexpr size_t kIdentifiers = 6000;
    std::vector<std::vector<std::string_view>> texts(3);
    for (size_t l = 0; l < texts.size(); ++l) {
      for (size_t i = 0; i < kIdentifiers; ++i) {
        const size_t pick = (i * 5 + l * 3) % 8;
        texts[l].push_back(failing && (i * 7 + l) % 997 == 0 ? unregistered[(i + l) % 3]
                                                             : variants[pick]);
      }
    }
    std::vector<uint16_t> expectedUnits;
    std::vector<uint64_t> expectedOffsets;
    std::string expectedErr;
    // Each text encoded on its own: its units (none when it fails) and its reports.
    std::map<std::string_view, std::pair<std::vector<uint16_t>, std::string>> alone;
    for (size_t l = 0; l < texts.size(); ++l) {
      for (size_t i = 0; i < kIdentifiers; ++i) {
        if (l != 0 && texts[l][i].empty()) {
          expectedOffsets.push_back(expectedOffsets[i]);
          continue;
        }
        expectedOffsets.push_back(2 * expectedUnits.size());
        auto [it, added] = alone.try_emplace(texts[l][i]);
        if (added) {
          Indexed one = withTexts({{texts[l][i]}});
          ::testing::internal::CaptureStderr();
          if (one.build()) it->second.first = units(one.pool.units);
          it->second.second = ::testing::internal::GetCapturedStderr();
        }
        expectedUnits.insert(expectedUnits.end(), it->second.first.begin(), it->second.first.end());
        expectedErr += it->second.second;
      }
    }
    Indexed encoding = withTexts(texts);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(encoding.build(), !failing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedErr);
    if (failing) {
      EXPECT_NE(expectedErr, "");
      continue;
    }
    EXPECT_EQ(units(encoding.pool.units), expectedUnits);
    EXPECT_EQ(encoding.offsetsByLanguage(), expectedOffsets);
  }
}

// Texts of three-byte characters take a third of the room they are given: every piece is
// kept at its own size, and the pieces follow each other without gaps.
TEST(IndexedPoolTest, PiecesSmallerThanTheirRoomFollowEachOther) {
  constexpr size_t kIdentifiers = 200000;
  const std::string_view variants[] = {"\xE3\x81\x82", "\xE3\x81\x82\xE3\x81\x82{}", "ab"};
  const std::vector<uint16_t> variantUnits[] = {{7, kEnd}, {7, 7, kHolder, kEnd}, {2, 3, kEnd}};
  std::vector<std::string_view> texts;
  std::vector<uint16_t> expected;
  for (size_t i = 0; i < kIdentifiers; ++i) {
    const size_t pick = i % 7 == 0 ? 2 : i % 2;
    texts.push_back(variants[pick]);
    expected.insert(expected.end(), variantUnits[pick].begin(), variantUnits[pick].end());
  }
  Indexed encoding = withTexts({texts});
  ASSERT_TRUE(encoding.build());
  EXPECT_TRUE(units(encoding.pool.units) == expected);
}

TEST(IndexedPoolTest, PositionsThatCollideWithCodesAreRefused) {
  // A font of 70,001 glyphs for U+4E00 on; the text names positions around the reserved
  // ranges and one beyond 16 bits.
  std::vector<uint32_t> characters(70001);
  for (uint32_t i = 0; i < characters.size(); ++i) characters[i] = 0x4E00 + i;
  std::string text;
  std::vector<uint16_t> storable;
  std::string expectedErr;
  for (uint32_t position :
       {0x0u, 0xDFFFu, 0xE000u, 0xE5FFu, 0xE600u, 0xFFEFu, 0xFFF0u, 0xFFFEu, 0xFFFFu, 70000u}) {
    const uint32_t c = 0x4E00 + position;
    std::string utf8;
    appendUtf8(utf8, c);
    text += utf8;
    if (isStorableGlyphPosition(position)) {
      storable.push_back(static_cast<uint16_t>(position));
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", c);
      expectedErr += "Error: Glyph index cannot be stored: " + utf8 + " (U+" + hex + ")\n";
    }
  }
  EXPECT_EQ(storable, (std::vector<uint16_t>{0x0, 0xDFFF, 0xE600, 0xFFEF}));

  Indexed encoding = withTexts({{text}}, characters);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(encoding.build());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedErr);

  // Without the refused characters the same font encodes.
  std::string good;
  for (uint32_t position : {0x0u, 0xDFFFu, 0xE600u, 0xFFEFu}) appendUtf8(good, 0x4E00 + position);
  Indexed fine = withTexts({{good}}, characters);
  ASSERT_TRUE(fine.build());
  storable.push_back(kEnd);
  EXPECT_EQ(units(fine.pool.units), storable);
}

}  // namespace
}  // namespace korvane
