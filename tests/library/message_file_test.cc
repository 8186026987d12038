// The application-side view of the binary message file: lookups, texts, the refusal of
// every kind of damaged image, and the reader of indexed texts.
#include "korvane/message_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outputs/binary/indexed_pool.h"

namespace korvane {
namespace {

static_assert(hashName("abc", 0xA3F6C23E) == 0xE4806EFA, "the hash is usable at compile time");
static_assert(hashName("\xC3\xA9", 0xA3F6C23E) == 0x03B154AA, "bytes from 0x80 sign-extend");

std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) {
  return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

// A binary message file put together field by field, consistent unless a test damages it.
struct Image {
  uint32_t seed = 0xA3F6C23E;
  uint32_t indexed = 0;
  std::vector<uint32_t> languages;
  std::vector<uint32_t> identifiers;
  std::vector<uint32_t> offsets;
  std::string pool;

  std::string bytes() const {
    std::string out = le32(seed) + le32(hashName("MessageData", seed)) + le32(0) +
                      le32(static_cast<uint32_t>(languages.size())) +
                      le32(static_cast<uint32_t>(identifiers.size())) + le32(indexed);
    for (uint32_t h : languages) out += le32(h);
    for (uint32_t h : identifiers) out += le32(h);
    out += le32(static_cast<uint32_t>(4 * offsets.size()));
    for (uint32_t o : offsets) out += le32(o);
    out += le32(static_cast<uint32_t>(pool.size())) + pool + le32(hashName("EndOfRecord", seed));
    return out;
  }
};

// Two languages, three identifiers; the second identifier's ja text falls back to en.
Image plainImage() {
  Image image;
  image.languages = {hashName("en", image.seed), hashName("ja", image.seed)};
  image.identifiers = {0x10, 0x20, 0x30};
  image.pool = std::string("one\0two\0three\0eins\0drei\0", 24);
  image.offsets = {0, 14, 4, 4, 8, 19};
  return image;
}

std::string units(const std::vector<uint16_t>& values) {
  std::string out;
  for (uint16_t v : values) out += le16(v);
  return out;
}

Image indexedImage() {
  Image image;
  image.indexed = 1;
  image.languages = {0xAAAA};
  image.identifiers = {0x1, 0x2};
  image.pool = units({5, 0xFFF0, 0xE108, 0xE330, 0xE508, 0xFFF1, 0xFFFF, 0xFFFF});
  image.offsets = {0, 12};
  return image;
}

struct Opened {
  std::string bytes;
  MessageFile file;
  bool ok = false;
};

// Opens a copy that lives as long as the view.
void openImage(const std::string& bytes, Opened& opened) {
  opened.bytes = bytes;
  opened.ok = opened.file.open(opened.bytes.data(), opened.bytes.size());
}

TEST(MessageFileView, TheToolsSmallestExample) {
  const unsigned char kExample[] = {
      0x3E, 0xC2, 0xF6, 0xA3, 0xBD, 0xAC, 0x68, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x01,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD, 0xF8,
      0x8A, 0xCD, 0x1E, 0x10, 0x4B, 0x5B, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x03, 0x00, 0x00, 0x00, 0x48, 0x69, 0x00, 0xFB, 0x12, 0x9D, 0x6D};
  MessageFile file;
  ASSERT_TRUE(file.open(kExample, sizeof kExample));
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.error(), MessageFileError::NoError);
  EXPECT_EQ(file.seed(), 0xA3F6C23Eu);
  EXPECT_EQ(file.languageCount(), 1u);
  EXPECT_EQ(file.identifierCount(), 1u);
  EXPECT_FALSE(file.indexed());
  EXPECT_EQ(file.offsetPoolSize(), 4u);
  EXPECT_EQ(file.messagePoolSize(), 3u);
  EXPECT_EQ(file.imageSize(), sizeof kExample);
  uint32_t language = 9;
  uint32_t identifier = 9;
  ASSERT_TRUE(file.findLanguage(hashName("en", file.seed()), language));
  ASSERT_TRUE(file.findIdentifier(hashName("HELLO", file.seed()), identifier));
  EXPECT_EQ(file.text(identifier, language), "Hi");
  EXPECT_TRUE(file.indexedText(identifier, language).empty());
}

TEST(MessageFileView, LookupsAndFallback) {
  Opened opened;
  openImage(plainImage().bytes(), opened);
  ASSERT_TRUE(opened.ok) << describe(opened.file.error());
  const MessageFile& file = opened.file;
  uint32_t en = 9;
  uint32_t ja = 9;
  ASSERT_TRUE(file.findLanguage(hashName("en", file.seed()), en));
  ASSERT_TRUE(file.findLanguage(hashName("ja", file.seed()), ja));
  EXPECT_EQ(en, 0u);
  EXPECT_EQ(ja, 1u);
  uint32_t unknown = 9;
  EXPECT_FALSE(file.findLanguage(hashName("fr", file.seed()), unknown));
  EXPECT_EQ(unknown, 9u);

  // Every identifier, below the first, between two and past the last.
  const struct {
    uint32_t hash;
    bool found;
    uint32_t index;
  } kLookups[] = {{0x10, true, 0},  {0x20, true, 1},  {0x30, true, 2},       {0x0, false, 0},
                  {0x18, false, 0}, {0x31, false, 0}, {0xFFFFFFFF, false, 0}};
  for (const auto& lookup : kLookups) {
    uint32_t index = 99;
    EXPECT_EQ(file.findIdentifier(lookup.hash, index), lookup.found) << lookup.hash;
    EXPECT_EQ(index, lookup.found ? lookup.index : 99u) << lookup.hash;
  }

  EXPECT_EQ(file.text(0, en), "one");
  EXPECT_EQ(file.text(0, ja), "eins");
  EXPECT_EQ(file.text(1, en), "two");
  EXPECT_EQ(file.text(1, ja), "two");  // stored as the first language's offset
  EXPECT_EQ(file.text(2, en), "three");
  EXPECT_EQ(file.text(2, ja), "drei");
  // Indices out of range give nothing rather than a read past the tables.
  EXPECT_EQ(file.text(3, en), "");
  EXPECT_EQ(file.text(0, 2), "");
  EXPECT_EQ(file.textOffset(3, 0), 0u);
  EXPECT_EQ(file.identifierHash(3), 0u);
  EXPECT_EQ(file.languageHash(2), 0u);
}

TEST(MessageFileView, EqualHashesFindTheFirst) {
  Image image;
  image.languages = {7, 7};
  image.identifiers = {5, 5, 5, 6};
  image.pool = std::string("a\0b\0", 4);
  image.offsets = {0, 2, 2, 2, 2, 2, 2, 2};
  Opened opened;
  openImage(image.bytes(), opened);
  ASSERT_TRUE(opened.ok) << describe(opened.file.error());
  uint32_t index = 9;
  ASSERT_TRUE(opened.file.findIdentifier(5, index));
  EXPECT_EQ(index, 0u);
  ASSERT_TRUE(opened.file.findLanguage(7, index));
  EXPECT_EQ(index, 0u);
  ASSERT_TRUE(opened.file.findIdentifier(6, index));
  EXPECT_EQ(index, 3u);
}

TEST(MessageFileView, EmptyTablesOpen) {
  Image none;
  Opened opened;
  openImage(none.bytes(), opened);
  EXPECT_TRUE(opened.ok);
  EXPECT_EQ(opened.file.imageSize(), 36u);
  uint32_t index = 0;
  EXPECT_FALSE(opened.file.findIdentifier(0, index));
  EXPECT_FALSE(opened.file.findLanguage(0, index));

  // Identifiers without languages: no offsets, an empty pool.
  Image idsOnly;
  idsOnly.identifiers = {1, 2};
  openImage(idsOnly.bytes(), opened);
  EXPECT_TRUE(opened.ok);
  EXPECT_EQ(opened.file.text(0, 0), "");
}

// Where each field of plainImage() starts, and the part it belongs to.
struct Field {
  size_t start;
  MessageFilePart part;
};

std::vector<Field> fieldsOf(const Image& image) {
  const size_t l = image.languages.size();
  const size_t i = image.identifiers.size();
  const size_t afterIds = 24 + 4 * l + 4 * i;
  const size_t afterOffsets = afterIds + 4 + 4 * i * l;
  return {{0, MessageFilePart::Header},
          {24, MessageFilePart::LanguageHashes},
          {24 + 4 * l, MessageFilePart::IdentifierHashes},
          {afterIds, MessageFilePart::OffsetPoolSize},
          {afterIds + 4, MessageFilePart::OffsetPool},
          {afterOffsets, MessageFilePart::MessagePoolSize},
          {afterOffsets + 4, MessageFilePart::MessagePool},
          {afterOffsets + 4 + image.pool.size(), MessageFilePart::EndTag}};
}

TEST(MessageFileView, EveryTruncationIsRefusedInThePartItCuts) {
  for (const Image& image : {plainImage(), indexedImage()}) {
    const std::string whole = image.bytes();
    const std::vector<Field> fields = fieldsOf(image);
    for (size_t size = 0; size < whole.size(); ++size) {
      // The part that holds the first missing byte, and where that part starts.
      Field cut = fields[0];
      for (const Field& field : fields) {
        if (field.start <= size) cut = field;
      }
      // Exactly the bytes kept, so that a read past them is caught under the sanitizers.
      std::vector<char> kept(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      MessageFile file;
      EXPECT_FALSE(file.open(kept.data(), kept.size())) << size;
      EXPECT_EQ(file.error(), MessageFileError::Truncated) << size;
      EXPECT_EQ(file.errorPart(), cut.part) << size;
      EXPECT_EQ(file.errorOffset(), cut.part == MessageFilePart::Header ? 0 : cut.start) << size;
      // A refused image leaves an empty view.
      EXPECT_FALSE(file.isOpen());
      EXPECT_EQ(file.identifierCount(), 0u);
      EXPECT_EQ(file.text(0, 0), "");
    }
  }
  MessageFile file;
  EXPECT_FALSE(file.open(nullptr, 100));
  EXPECT_EQ(file.error(), MessageFileError::Truncated);
}

void put32(std::string& bytes, size_t at, uint32_t value) { bytes.replace(at, 4, le32(value)); }

TEST(MessageFileView, DamagedImagesAreRefusedWithTheirReason) {
  const Image plain = plainImage();
  const Image indexed = indexedImage();
  const size_t plainOffsets = fieldsOf(plain)[4].start;
  const size_t plainEndTag = fieldsOf(plain)[7].start;
  const size_t indexedOffsets = fieldsOf(indexed)[4].start;
  struct Case {
    const char* name;
    std::string bytes;
    MessageFileError error;
    MessageFilePart part;
    size_t offset;
  };
  std::vector<Case> cases;
  auto damaged = [&cases](const char* name, std::string bytes, MessageFileError error,
                          MessageFilePart part, size_t offset) {
    cases.push_back({name, std::move(bytes), error, part, offset});
  };
  std::string bytes = plain.bytes();

  put32(bytes, 4, 0x5A68ACBE);
  damaged("start tag", bytes, MessageFileError::StartTagMismatch, MessageFilePart::Header, 4);
  bytes = plain.bytes();
  put32(bytes, 0, 0x811C9DC5);  // another seed: both tags belong to the old one
  damaged("seed", bytes, MessageFileError::StartTagMismatch, MessageFilePart::Header, 4);
  // A wrong tag is reported before a size that is wrong as well.
  damaged("short and wrong", std::string("\x3E\xC2\xF6\xA3xxxxabc", 11),
          MessageFileError::StartTagMismatch, MessageFilePart::Header, 4);
  bytes = plain.bytes();
  put32(bytes, 20, 2);
  damaged("indexed flag", bytes, MessageFileError::BadIndexedFlag, MessageFilePart::Header, 20);
  bytes = plain.bytes();
  put32(bytes, 12, 0xFFFFFFFF);
  damaged("language count", bytes, MessageFileError::Truncated, MessageFilePart::LanguageHashes,
          24);
  bytes = plain.bytes();
  put32(bytes, 16, 0xFFFFFFFF);
  damaged("identifier count", bytes, MessageFileError::Truncated, MessageFilePart::IdentifierHashes,
          32);
  bytes = plain.bytes();
  // One identifier more than the file holds: every later field moves, and the offset pool
  // size (24) is read as a fourth hash, below the third.
  put32(bytes, 16, 4);
  damaged("one identifier more", bytes, MessageFileError::IdentifiersNotAscending,
          MessageFilePart::IdentifierHashes, 44);
  bytes = plain.bytes();
  put32(bytes, 12, 0x10000);
  put32(bytes, 16, 0x10000);  // 4 x I x L needs 34 bits
  damaged("counts whose product overflows", bytes, MessageFileError::Truncated,
          MessageFilePart::LanguageHashes, 24);
  bytes = plain.bytes();
  put32(bytes, 36, 0x05);  // the second identifier below the first
  damaged("unsorted identifiers", bytes, MessageFileError::IdentifiersNotAscending,
          MessageFilePart::IdentifierHashes, 36);
  bytes = plain.bytes();
  put32(bytes, plainOffsets - 4, 20);
  damaged("offset pool size", bytes, MessageFileError::OffsetPoolSizeMismatch,
          MessageFilePart::OffsetPoolSize, plainOffsets - 4);
  bytes = plain.bytes();
  put32(bytes, plainOffsets + 24, 0x100);
  damaged("message pool size", bytes, MessageFileError::Truncated, MessageFilePart::MessagePool,
          plainOffsets + 28);
  bytes = plain.bytes();
  put32(bytes, plainOffsets + 4, 24);
  damaged("offset at the pool's end", bytes, MessageFileError::OffsetOutsidePool,
          MessageFilePart::OffsetPool, plainOffsets + 4);
  bytes = plain.bytes();
  put32(bytes, plainOffsets + 20, 0xFFFFFFFF);
  damaged("offset far past the pool", bytes, MessageFileError::OffsetOutsidePool,
          MessageFilePart::OffsetPool, plainOffsets + 20);
  bytes = plain.bytes();
  bytes[plainEndTag - 1] = 'x';  // "drei" loses its NUL, the last in the pool
  damaged("text without its NUL", bytes, MessageFileError::UnterminatedText,
          MessageFilePart::OffsetPool, plainOffsets + 20);
  bytes = plain.bytes();
  put32(bytes, plainEndTag, 0);
  damaged("end tag", bytes, MessageFileError::EndTagMismatch, MessageFilePart::EndTag, plainEndTag);
  damaged("trailing byte", plain.bytes() + "x", MessageFileError::TrailingBytes,
          MessageFilePart::EndTag, plainEndTag + 4);

  bytes = indexed.bytes();
  put32(bytes, indexedOffsets + 4, 3);
  damaged("odd offset into units", bytes, MessageFileError::MisalignedOffset,
          MessageFilePart::OffsetPool, indexedOffsets + 4);
  Image noEnd = indexed;
  noEnd.pool = units({5, 6, 0xFFFF, 7, 8});
  noEnd.offsets = {0, 6};
  damaged("units without 0xFFFF", noEnd.bytes(), MessageFileError::UnterminatedText,
          MessageFilePart::OffsetPool, indexedOffsets + 4);
  Image odd = indexed;
  odd.pool = units({5, 0xFFFF}) + "x";
  odd.offsets = {0, 0};
  damaged("odd pool of units", odd.bytes(), MessageFileError::OddIndexedPoolSize,
          MessageFilePart::MessagePoolSize, indexedOffsets + 8);
  Image byteEnd = indexed;
  byteEnd.pool = units({0xFF00, 0x00FF});  // bytes FF FF, but not at a unit's start
  byteEnd.offsets = {0, 0};
  damaged("0xFFFF across two units", byteEnd.bytes(), MessageFileError::UnterminatedText,
          MessageFilePart::OffsetPool, indexedOffsets);
  Image empty = plain;
  empty.pool.clear();
  damaged("offsets into an empty pool", empty.bytes(), MessageFileError::OffsetOutsidePool,
          MessageFilePart::OffsetPool, plainOffsets);

  for (const Case& c : cases) {
    std::vector<char> kept(c.bytes.begin(), c.bytes.end());
    MessageFile file;
    EXPECT_FALSE(file.open(kept.data(), kept.size())) << c.name;
    EXPECT_EQ(file.error(), c.error) << c.name << ": " << describe(file.error());
    EXPECT_EQ(file.errorPart(), c.part) << c.name << ": " << describe(file.errorPart());
    EXPECT_EQ(file.errorOffset(), c.offset) << c.name;
    EXPECT_FALSE(file.isOpen()) << c.name;
  }
}

TEST(MessageFileView, IndexedTextsAreUnitsReadUnaligned) {
  const std::string bytes = indexedImage().bytes();
  // One byte in, so that every unit lies at an odd address.
  std::vector<char> shifted(bytes.size() + 1);
  std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
  MessageFile file;
  ASSERT_TRUE(file.open(shifted.data() + 1, bytes.size())) << describe(file.error());
  EXPECT_TRUE(file.indexed());
  const IndexedUnits first = file.indexedText(0, 0);
  const std::vector<uint16_t> expected = {5, 0xFFF0, 0xE108, 0xE330, 0xE508, 0xFFF1};
  ASSERT_EQ(first.size(), expected.size());
  EXPECT_EQ(std::vector<uint16_t>(first.begin(), first.end()), expected);
  EXPECT_EQ(first[5], 0xFFF1);
  EXPECT_TRUE(file.indexedText(1, 0).empty());
  EXPECT_EQ(file.text(0, 0), "");  // a plain view of indexed strings is empty
}

std::vector<IndexedToken> tokensOf(const std::string& bytes) {
  IndexedTextReader reader(
      IndexedUnits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() / 2));
  std::vector<IndexedToken> tokens;
  IndexedToken token;
  while (reader.next(token)) tokens.push_back(token);
  return tokens;
}

TEST(IndexedTextReader, GlyphsLineBreaksAndPlaceholders) {
  const std::string text = units({0x41, 0xFFF0, 0xFFF1, 0xE000, 0xFFF1, 0xE504, 0xFFF1, 0xFFF1,
                                  0xE108, 0xE330, 0xE508, 0xFFF1, 0xE102, 0xE203});
  const std::vector<IndexedToken> tokens = tokensOf(text);
  ASSERT_EQ(tokens.size(), 9u);
  EXPECT_EQ(tokens[0].kind, IndexedTokenKind::Glyph);
  EXPECT_EQ(tokens[0].glyph, 0x41);
  EXPECT_EQ(tokens[1].kind, IndexedTokenKind::LineBreak);

  // {} takes argument 0, {0} argument 0 and advances, {~} takes 2 and keeps it, {} takes 2.
  EXPECT_EQ(tokens[2].kind, IndexedTokenKind::Placeholder);
  EXPECT_TRUE(tokens[2].items.empty());
  EXPECT_TRUE(tokens[2].spec.valid);
  EXPECT_EQ(tokens[2].argument, 0u);
  EXPECT_EQ(tokens[3].kind, IndexedTokenKind::Placeholder);
  EXPECT_EQ(tokens[3].spec.argIndex, 0);
  EXPECT_EQ(tokens[3].argument, 0u);
  EXPECT_TRUE(tokens[4].spec.keepIndex);
  EXPECT_EQ(tokens[4].argument, 2u);
  EXPECT_EQ(tokens[5].argument, 2u);

  // {f0>8X}
  EXPECT_EQ(tokens[6].items.size(), 3u);
  EXPECT_EQ(tokens[6].spec.width, 8);
  EXPECT_EQ(tokens[6].spec.fill, '0');
  EXPECT_EQ(tokens[6].spec.hexMode, 1);
  EXPECT_EQ(tokens[6].argument, 3u);

  // Item codes that no placeholder code ends are glyphs.
  EXPECT_EQ(tokens[7].kind, IndexedTokenKind::Glyph);
  EXPECT_EQ(tokens[7].glyph, 0xE102);
  EXPECT_EQ(tokens[8].kind, IndexedTokenKind::Glyph);
  EXPECT_EQ(tokens[8].glyph, 0xE203);
}

TEST(DecodePlaceholder, UndoesTheToolsEncoding) {
  // Every field within the 8 bits an item keeps; the width as a signed byte.
  const char* const kPatterns[] = {"{}",     "{0}",       "{f0>8X}", "{+.2}",  "{<4}",
                                   "{x}",    "{X16}",     "{,~}",    "{3+,~}", "{fé>127}",
                                   "{<128}", "{255.255}", "{f}>1}",  "{x4+}",  "{.0}"};
  for (const char* pattern : kPatterns) {
    FormatSpec spec;
    parsePlaceholder(spec, pattern, 0);
    ASSERT_TRUE(spec.valid) << pattern;
    const PlaceholderCode code = encodePlaceholder(spec);
    std::string bytes;
    for (size_t i = 0; i < code.count; ++i) bytes += le16(code.items[i]);
    FormatSpec decoded;
    EXPECT_TRUE(decodePlaceholder(
        IndexedUnits(reinterpret_cast<const unsigned char*>(bytes.data()), code.count), decoded))
        << pattern;
    EXPECT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.argIndex, spec.argIndex) << pattern;
    EXPECT_EQ(decoded.width, spec.width) << pattern;
    EXPECT_EQ(decoded.precision, spec.precision) << pattern;
    EXPECT_EQ(decoded.fill, spec.fill) << pattern;
    EXPECT_EQ(decoded.hexDigits, spec.hexDigits) << pattern;
    EXPECT_EQ(decoded.hexMode, spec.hexMode) << pattern;
    EXPECT_EQ(decoded.showPlus, spec.showPlus) << pattern;
    EXPECT_EQ(decoded.grouping, spec.grouping) << pattern;
    EXPECT_EQ(decoded.keepIndex, spec.keepIndex) << pattern;
  }
  const std::string notItems = units({0xE000, 0x0041});
  FormatSpec spec;
  EXPECT_FALSE(decodePlaceholder(
      IndexedUnits(reinterpret_cast<const unsigned char*>(notItems.data()), 2), spec));
}

// A text from a sheet may ask for any precision: the largest one is measured and cut to the
// buffer at once, not digit by digit (a fuzzer's input once took seconds here).
TEST(FormatTo, HugePrecisionIsCountedWithoutWritingEveryDigit) {
  const FormatValue args[] = {FormatValue::ofFloat(0.375f)};
  char buffer[16];
  EXPECT_EQ(formatTo(buffer, sizeof buffer, "{.2147483647}", args, 1), 2u + 2147483647u);
  EXPECT_STREQ(buffer, "0.3750000000000");
  // The digits before the fraction runs out are the usual ones, and so are the zeros after.
  EXPECT_EQ(formatTo(buffer, sizeof buffer, "{.12}", args, 1), 14u);
  EXPECT_STREQ(buffer, "0.375000000000");
}

TEST(FormatTo, KeepsWhatFitsAndNeverHalfACharacter) {
  const FormatValue args[] = {FormatValue::ofString("\xE3\x81\x82\xE3\x81\x84"),
                              FormatValue::ofUInt(42)};
  char buffer[16];
  // The full length comes back whatever the room, as with snprintf.
  EXPECT_EQ(formatTo(buffer, sizeof buffer, "[{}] {1}", args, 2), 11u);
  EXPECT_STREQ(buffer, "[\xE3\x81\x82\xE3\x81\x84] 42");
  const struct {
    size_t capacity;
    const char* kept;
  } kCuts[] = {{1, ""},
               {2, "["},
               {3, "["},
               {4, "["},
               {5, "[\xE3\x81\x82"},
               {7, "[\xE3\x81\x82"},
               {8, "[\xE3\x81\x82\xE3\x81\x84"},
               {12, "[\xE3\x81\x82\xE3\x81\x84] 42"}};
  for (const auto& cut : kCuts) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(formatTo(buffer, cut.capacity, "[{}] {1}", args, 2), 11u) << cut.capacity;
    EXPECT_STREQ(buffer, cut.kept) << cut.capacity;
    EXPECT_EQ(buffer[cut.capacity], '#') << "wrote past the capacity " << cut.capacity;
  }
  // No room at all: nothing is written, not even the NUL.
  buffer[0] = '#';
  EXPECT_EQ(formatTo(buffer, 0, "abc", {}), 3u);
  EXPECT_EQ(buffer[0], '#');

  // The initializer-list form and the one-argument renderer.
  EXPECT_EQ(formatTo(buffer, sizeof buffer, "{f0>6}", {FormatValue::ofUInt(1234)}), 6u);
  EXPECT_STREQ(buffer, "001234");
  FormatSpec spec;
  spec.width = -5;
  spec.fill = '.';
  EXPECT_EQ(renderTo(buffer, sizeof buffer, FormatValue::ofBool(true), spec), 5u);
  EXPECT_STREQ(buffer, "TRUE.");
  // A width far beyond the buffer is counted, not written.
  spec.width = 1000;
  EXPECT_EQ(renderTo(buffer, sizeof buffer, FormatValue::ofInt(-7), spec), 1000u);
  EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
}

}  // namespace
}  // namespace korvane
