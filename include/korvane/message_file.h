#pragma once
// Reading the binary message file in an application. MessageFile is a view over the file's
// bytes, which the application loads and owns: opening it checks the whole layout once, so
// that every later lookup and text access stays inside the image without checking again.
// Languages and identifiers are found by hash, texts come out as views (plain strings) or
// as 16-bit units (indexed strings), and neither lookups nor rendering allocate.
// Header-only; needs nothing but this include directory and the standard library.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "korvane/format.h"
#include "korvane/hash.h"

namespace korvane {

// Why an image is not a binary message file: the first problem met, in file order.
enum class MessageFileError : uint8_t {
  NoError = 0,
  Truncated,                // the image ends inside a part its header declares
  StartTagMismatch,         // the start tag is not hashName("MessageData", seed)
  BadIndexedFlag,           // the indexed field is neither 0 nor 1
  IdentifiersNotAscending,  // the identifier hashes are out of order, so lookups would miss
  OffsetPoolSizeMismatch,   // the offset pool size is not 4 x identifiers x languages
  OddIndexedPoolSize,       // an indexed pool cannot hold half a unit
  EndTagMismatch,           // the end tag is not hashName("EndOfRecord", seed)
  TrailingBytes,            // bytes follow the end tag
  OffsetOutsidePool,        // a text offset at or past the end of the message pool
  MisalignedOffset,         // an odd offset into an indexed pool
  UnterminatedText,         // a text runs to the end of the pool without its terminator
};

// The part of the file in which a problem was found.
enum class MessageFilePart : uint8_t {
  NoPart = 0,
  Header,  // seed, start tag, reserved, counts, indexed flag
  LanguageHashes,
  IdentifierHashes,
  OffsetPoolSize,
  OffsetPool,
  MessagePoolSize,
  MessagePool,
  EndTag,
};

// An English description of `error`, for logs.
constexpr const char* describe(MessageFileError error) {
  switch (error) {
    case MessageFileError::NoError:
      return "no error";
    case MessageFileError::Truncated:
      return "the file ends too early";
    case MessageFileError::StartTagMismatch:
      return "the start tag does not match the seed";
    case MessageFileError::BadIndexedFlag:
      return "the indexed field is neither 0 nor 1";
    case MessageFileError::IdentifiersNotAscending:
      return "the identifier hashes are not in ascending order";
    case MessageFileError::OffsetPoolSizeMismatch:
      return "the offset pool size is not 4 bytes per identifier and language";
    case MessageFileError::OddIndexedPoolSize:
      return "the indexed message pool has an odd size";
    case MessageFileError::EndTagMismatch:
      return "the end tag does not match the seed";
    case MessageFileError::TrailingBytes:
      return "bytes follow the end tag";
    case MessageFileError::OffsetOutsidePool:
      return "a text offset lies outside the message pool";
    case MessageFileError::MisalignedOffset:
      return "a text offset into indexed strings is odd";
    case MessageFileError::UnterminatedText:
      return "a text has no terminator inside the message pool";
  }
  return "unknown error";
}

// An English name of `part`, for logs.
constexpr const char* describe(MessageFilePart part) {
  switch (part) {
    case MessageFilePart::NoPart:
      return "file";
    case MessageFilePart::Header:
      return "header";
    case MessageFilePart::LanguageHashes:
      return "language hashes";
    case MessageFilePart::IdentifierHashes:
      return "identifier hashes";
    case MessageFilePart::OffsetPoolSize:
      return "offset pool size";
    case MessageFilePart::OffsetPool:
      return "offset pool";
    case MessageFilePart::MessagePoolSize:
      return "message pool size";
    case MessageFilePart::MessagePool:
      return "message pool";
    case MessageFilePart::EndTag:
      return "end tag";
  }
  return "file";
}

// The reserved units of indexed strings; every other unit is a glyph index.
namespace indexed {
constexpr uint16_t kEndOfText = 0xFFFF;
constexpr uint16_t kPlaceholder = 0xFFF1;
constexpr uint16_t kLineBreak = 0xFFF0;
// A placeholder's format items, high byte the kind, low byte the value. They are
// items only in the run right before a kPlaceholder.
constexpr uint16_t kFirstItem = 0xE000;
constexpr uint16_t kLastItem = 0xE5FF;
constexpr uint16_t kItemArgIndex = 0xE000;
constexpr uint16_t kItemWidth = 0xE100;
constexpr uint16_t kItemPrecision = 0xE200;
constexpr uint16_t kItemFill = 0xE300;
constexpr uint16_t kItemHexDigits = 0xE400;
constexpr uint16_t kItemFlags = 0xE500;  // bit 0 plus, 1 grouping, 2 keep index, 3-7 hex mode
}  // namespace indexed

namespace message_file_detail {

// Fields are little-endian and unaligned, so they are read byte by byte.
constexpr uint32_t loadLe32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

constexpr uint16_t loadLe16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr bool isItem(uint16_t unit) {
  return unit >= indexed::kFirstItem && unit <= indexed::kLastItem;
}

}  // namespace message_file_detail

// A run of 16-bit units inside an image: a pointer and a count, read little-endian from
// wherever they lie, aligned or not.
class IndexedUnits {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = uint16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = uint16_t;

    constexpr Iterator() = default;
    constexpr explicit Iterator(const unsigned char* at) : at_(at) {}
    constexpr uint16_t operator*() const { return message_file_detail::loadLe16(at_); }
    constexpr Iterator& operator++() {
      at_ += 2;
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator before = *this;
      at_ += 2;
      return before;
    }
    constexpr bool operator==(const Iterator& other) const { return at_ == other.at_; }
    constexpr bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const unsigned char* at_ = nullptr;
  };

  constexpr IndexedUnits() = default;
  // `count` units starting at `bytes`.
  constexpr IndexedUnits(const unsigned char* bytes, size_t count) : bytes_(bytes), count_(count) {}

  // The number of units.
  constexpr size_t size() const { return count_; }
  // True when there is no unit.
  constexpr bool empty() const { return count_ == 0; }
  // Unit `index`, which must be below size().
  constexpr uint16_t operator[](size_t index) const {
    return message_file_detail::loadLe16(bytes_ + 2 * index);
  }
  // The units' bytes, two per unit, little-endian.
  constexpr const unsigned char* bytes() const { return bytes_; }
  // `count` units from `first`; both must lie within this run.
  constexpr IndexedUnits subspan(size_t first, size_t count) const {
    return {bytes_ + 2 * first, count};
  }
  constexpr Iterator begin() const { return Iterator(bytes_); }
  constexpr Iterator end() const { return Iterator(bytes_ + 2 * count_); }

 private:
  const unsigned char* bytes_ = nullptr;
  size_t count_ = 0;
};

// Decodes a placeholder's format items into `spec` (valid, items applied in order,
// a later item of a kind overriding an earlier one); false when a unit is not an item.
// Values are what the items hold: the low 8 bits, a width as a signed byte.
constexpr bool decodePlaceholder(IndexedUnits items, FormatSpec& spec) {
  spec = FormatSpec{};
  spec.valid = true;
  bool allItems = true;
  for (size_t i = 0; i < items.size(); ++i) {
    const uint16_t unit = items[i];
    if (!message_file_detail::isItem(unit)) {
      allItems = false;
      continue;
    }
    const auto value = static_cast<uint8_t>(unit & 0xFF);
    switch (unit & 0xFF00) {
      case indexed::kItemArgIndex:
        spec.argIndex = value;
        break;
      case indexed::kItemWidth:
        // A left-aligned width is stored negative: <4 is 0xFC.
        spec.width = value >= 0x80 ? static_cast<int32_t>(value) - 0x100 : value;
        break;
      case indexed::kItemPrecision:
        spec.precision = value;
        break;
      case indexed::kItemFill:
        spec.fill = static_cast<char>(value);
        break;
      case indexed::kItemHexDigits:
        spec.hexDigits = value;
        break;
      default:  // kItemFlags
        spec.showPlus = (value & 1) != 0;
        spec.grouping = (value & 2) != 0;
        spec.keepIndex = (value & 4) != 0;
        spec.hexMode = value >> 3;
        break;
    }
  }
  return allItems;
}

enum class IndexedTokenKind : uint8_t { Glyph, LineBreak, Placeholder };

// One element of an indexed text.
struct IndexedToken {
  IndexedTokenKind kind = IndexedTokenKind::Glyph;
  uint16_t glyph = 0;   // a Glyph's index in the font
  IndexedUnits items;   // a Placeholder's format items, as stored
  FormatSpec spec;      // those items decoded
  size_t argument = 0;  // the argument a Placeholder takes, by the formatter's index rules
};

// Walks an indexed text (without its terminator) token by token.
class IndexedTextReader {
 public:
  constexpr explicit IndexedTextReader(IndexedUnits text) : text_(text) {}

  // The next token; false at the end of the text.
  constexpr bool next(IndexedToken& token) {
    if (pos_ >= text_.size()) return false;
    const uint16_t unit = text_[pos_];
    token.items = {};
    if (pos_ >= glyphsUntil_) {
      if (unit == indexed::kLineBreak) {
        token.kind = IndexedTokenKind::LineBreak;
        ++pos_;
        return true;
      }
      if (unit == indexed::kPlaceholder || message_file_detail::isItem(unit)) {
        size_t end = pos_;
        while (end < text_.size() && message_file_detail::isItem(text_[end])) ++end;
        if (end < text_.size() && text_[end] == indexed::kPlaceholder) {
          token.kind = IndexedTokenKind::Placeholder;
          token.items = text_.subspan(pos_, end - pos_);
          decodePlaceholder(token.items, token.spec);
          token.argument =
              token.spec.argIndex >= 0 ? static_cast<size_t>(token.spec.argIndex) : automatic_;
          if (!token.spec.keepIndex) ++automatic_;
          pos_ = end + 1;
          return true;
        }
        // Item codes that no placeholder code ends are glyph indices; remembering where the
        // run ends keeps a long run from being scanned once per unit.
        glyphsUntil_ = end;
      }
    }
    token.kind = IndexedTokenKind::Glyph;
    token.glyph = unit;
    ++pos_;
    return true;
  }

 private:
  IndexedUnits text_;
  size_t pos_ = 0;
  size_t glyphsUntil_ = 0;
  size_t automatic_ = 0;
};

// A binary message file in memory: a view that never copies or frees the bytes.
class MessageFile {
 public:
  constexpr MessageFile() = default;

  // Checks `size` bytes at `image` as a binary message file and keeps a view of them, which
  // the bytes must outlive; false, with the view empty and error() telling why, when they
  // are not one. Nothing outside the image is read either way.
  bool open(const void* image, size_t size) {
    *this = MessageFile();
    bytes_ = static_cast<const unsigned char*>(image);
    size_ = image != nullptr ? size : 0;
    if (!checkLayout() || !checkOffsets()) {
      const MessageFileError error = error_;
      const MessageFilePart part = errorPart_;
      const size_t at = errorOffset_;
      *this = MessageFile();
      error_ = error;
      errorPart_ = part;
      errorOffset_ = at;
      return false;
    }
    return true;
  }

  // True after a successful open().
  constexpr bool isOpen() const { return open_; }
  // Why the last open() failed; NoError after a success.
  constexpr MessageFileError error() const { return error_; }
  // The part in which the last open() met its problem.
  constexpr MessageFilePart errorPart() const { return errorPart_; }
  // The byte position in the image of the field or text where that problem was found.
  constexpr size_t errorOffset() const { return errorOffset_; }

  // The seed of every hash in the file (identifiers, languages, tags).
  constexpr uint32_t seed() const { return seed_; }
  constexpr uint32_t languageCount() const { return languageCount_; }
  constexpr uint32_t identifierCount() const { return identifierCount_; }
  // True when the texts are indexed strings (glyph codes), false for UTF-8.
  constexpr bool indexed() const { return indexed_; }
  // The size in bytes of the offset pool and of the message pool.
  constexpr uint64_t offsetPoolSize() const {
    return 4 * uint64_t{identifierCount_} * languageCount_;
  }
  constexpr uint32_t messagePoolSize() const { return poolSize_; }
  // The size of the whole image.
  constexpr size_t imageSize() const { return size_; }

  // The hash of language `language` (sheet order) or identifier `identifier` (ascending);
  // 0 for an index out of range.
  constexpr uint32_t languageHash(uint32_t language) const {
    return language < languageCount_
               ? message_file_detail::loadLe32(languages_ + 4 * size_t{language})
               : 0;
  }
  constexpr uint32_t identifierHash(uint32_t identifier) const {
    return identifier < identifierCount_
               ? message_file_detail::loadLe32(identifiers_ + 4 * size_t{identifier})
               : 0;
  }

  // The index of the language whose name hashes to `hash` (the first, if several do); the
  // list is short and in sheet order, so it is searched from the start.
  constexpr bool findLanguage(uint32_t hash, uint32_t& language) const {
    for (uint32_t l = 0; l < languageCount_; ++l) {
      if (languageHash(l) == hash) {
        language = l;
        return true;
      }
    }
    return false;
  }

  // The index of the identifier whose name hashes to `hash` (the first, if several do), by
  // binary search over the ascending list.
  constexpr bool findIdentifier(uint32_t hash, uint32_t& identifier) const {
    uint32_t lo = 0;
    uint32_t hi = identifierCount_;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (identifierHash(mid) < hash) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo == identifierCount_ || identifierHash(lo) != hash) return false;
    identifier = lo;
    return true;
  }

  // The byte offset in the message pool of a text; 0 for indices out of range.
  constexpr uint32_t textOffset(uint32_t identifier, uint32_t language) const {
    if (identifier >= identifierCount_ || language >= languageCount_) return 0;
    const size_t entry = size_t{identifier} * languageCount_ + language;
    return message_file_detail::loadLe32(offsets_ + 4 * entry);
  }

  // The plain text of an identifier in a language, without its NUL; a later language's
  // empty text is the first language's, as the file stores it. Empty for an indexed file
  // or indices out of range.
  std::string_view text(uint32_t identifier, uint32_t language) const {
    if (indexed_ || identifier >= identifierCount_ || language >= languageCount_) return {};
    const char* start = reinterpret_cast<const char*>(pool_) + textOffset(identifier, language);
    size_t length = 0;
    while (start[length] != '\0') ++length;  // open() saw a NUL at or after every offset
    return {start, length};
  }

  // The indexed text of an identifier in a language, without its 0xFFFF, with the same
  // fallback; empty for a plain file or indices out of range.
  constexpr IndexedUnits indexedText(uint32_t identifier, uint32_t language) const {
    if (!indexed_ || identifier >= identifierCount_ || language >= languageCount_) return {};
    const unsigned char* start = pool_ + textOffset(identifier, language);
    size_t count = 0;
    while (message_file_detail::loadLe16(start + 2 * count) != indexed::kEndOfText) ++count;
    return {start, count};
  }

 private:
  static constexpr size_t kHeaderSize = 24;

  constexpr bool fail(MessageFileError error, MessageFilePart part, size_t at) {
    error_ = error;
    errorPart_ = part;
    errorOffset_ = at;
    return false;
  }

  // Takes `count` fields of 4 bytes at the cursor, or fails as truncated in `part`. The
  // count is compared with what is left before anything is multiplied, so that no count,
  // however large, can wrap the arithmetic.
  constexpr bool take(uint64_t count, MessageFilePart part, const unsigned char*& field) {
    const size_t left = size_ - cursor_;
    if (count > left / 4) return fail(MessageFileError::Truncated, part, cursor_);
    field = bytes_ + cursor_;
    cursor_ += static_cast<size_t>(count) * 4;
    return true;
  }

  constexpr bool checkLayout() {
    using message_file_detail::loadLe32;
    // The tag first: a file that is something else entirely says so, whatever its size.
    if (size_ < 8) return fail(MessageFileError::Truncated, MessageFilePart::Header, 0);
    seed_ = loadLe32(bytes_);
    if (loadLe32(bytes_ + 4) != hashName("MessageData", seed_)) {
      return fail(MessageFileError::StartTagMismatch, MessageFilePart::Header, 4);
    }
    if (size_ < kHeaderSize) return fail(MessageFileError::Truncated, MessageFilePart::Header, 0);
    languageCount_ = loadLe32(bytes_ + 12);
    identifierCount_ = loadLe32(bytes_ + 16);
    const uint32_t indexedFlag = loadLe32(bytes_ + 20);
    if (indexedFlag > 1) return fail(MessageFileError::BadIndexedFlag, MessageFilePart::Header, 20);
    indexed_ = indexedFlag == 1;
    cursor_ = kHeaderSize;

    if (!take(languageCount_, MessageFilePart::LanguageHashes, languages_)) return false;
    if (!take(identifierCount_, MessageFilePart::IdentifierHashes, identifiers_)) return false;
    for (uint32_t i = 1; i < identifierCount_; ++i) {
      if (identifierHash(i) < identifierHash(i - 1)) {
        return fail(MessageFileError::IdentifiersNotAscending, MessageFilePart::IdentifierHashes,
                    static_cast<size_t>(identifiers_ - bytes_) + 4 * size_t{i});
      }
    }

    const unsigned char* field = nullptr;
    if (!take(1, MessageFilePart::OffsetPoolSize, field)) return false;
    const uint64_t entries = uint64_t{identifierCount_} * languageCount_;
    if (loadLe32(field) != 4 * entries) {
      return fail(MessageFileError::OffsetPoolSizeMismatch, MessageFilePart::OffsetPoolSize,
                  static_cast<size_t>(field - bytes_));
    }
    if (!take(entries, MessageFilePart::OffsetPool, offsets_)) return false;

    if (!take(1, MessageFilePart::MessagePoolSize, field)) return false;
    poolSize_ = loadLe32(field);
    if (poolSize_ > size_ - cursor_) {
      return fail(MessageFileError::Truncated, MessageFilePart::MessagePool, cursor_);
    }
    if (indexed_ && poolSize_ % 2 != 0) {
      return fail(MessageFileError::OddIndexedPoolSize, MessageFilePart::MessagePoolSize,
                  static_cast<size_t>(field - bytes_));
    }
    pool_ = bytes_ + cursor_;
    cursor_ += poolSize_;

    if (!take(1, MessageFilePart::EndTag, field)) return false;
    if (loadLe32(field) != hashName("EndOfRecord", seed_)) {
      return fail(MessageFileError::EndTagMismatch, MessageFilePart::EndTag,
                  static_cast<size_t>(field - bytes_));
    }
    if (cursor_ != size_)
      return fail(MessageFileError::TrailingBytes, MessageFilePart::EndTag, cursor_);
    return true;
  }

  // Every offset must start a text that ends inside the pool. A text is terminated exactly
  // when a terminator lies at or after its start, so finding the last terminator once makes
  // each offset's check constant time, however many texts share one.
  constexpr bool checkOffsets() {
    size_t lastEnd = 0;
    bool anyEnd = false;
    if (indexed_) {
      for (size_t unit = poolSize_ / 2; unit > 0 && !anyEnd; --unit) {
        if (message_file_detail::loadLe16(pool_ + 2 * (unit - 1)) == indexed::kEndOfText) {
          lastEnd = 2 * (unit - 1);
          anyEnd = true;
        }
      }
    } else {
      for (size_t byte = poolSize_; byte > 0 && !anyEnd; --byte) {
        if (pool_[byte - 1] == 0) {
          lastEnd = byte - 1;
          anyEnd = true;
        }
      }
    }
    const uint64_t entries = uint64_t{identifierCount_} * languageCount_;
    for (uint64_t entry = 0; entry < entries; ++entry) {
      const size_t at = static_cast<size_t>(offsets_ - bytes_) + 4 * static_cast<size_t>(entry);
      const uint32_t offset = message_file_detail::loadLe32(bytes_ + at);
      if (offset >= poolSize_)
        return fail(MessageFileError::OffsetOutsidePool, MessageFilePart::OffsetPool, at);
      if (indexed_ && offset % 2 != 0) {
        return fail(MessageFileError::MisalignedOffset, MessageFilePart::OffsetPool, at);
      }
      if (!anyEnd || offset > lastEnd) {
        return fail(MessageFileError::UnterminatedText, MessageFilePart::OffsetPool, at);
      }
    }
    open_ = true;
    return true;
  }

  const unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t cursor_ = 0;
  uint32_t seed_ = 0;
  uint32_t languageCount_ = 0;
  uint32_t identifierCount_ = 0;
  uint32_t poolSize_ = 0;
  bool indexed_ = false;
  bool open_ = false;
  const unsigned char* languages_ = nullptr;
  const unsigned char* identifiers_ = nullptr;
  const unsigned char* offsets_ = nullptr;
  const unsigned char* pool_ = nullptr;
  MessageFileError error_ = MessageFileError::NoError;
  MessageFilePart errorPart_ = MessageFilePart::NoPart;
  size_t errorOffset_ = 0;
};

}  // namespace korvane
