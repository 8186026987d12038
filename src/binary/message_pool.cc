// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include <cstring>

#include "binary/binary_generator.h"

namespace korvane {

namespace {

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.size == 0;
}

}  // namespace

bool BinaryGenerator::buildMessagePool() {
  // Measured first, so the pool is allocated once at its exact size and a pool beyond
  // 32-bit offsets is refused before anything is allocated for it.
  uint64_t size = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (const MessageText& text : texts[l]) {
      if (!sharesFirstLanguage(l, text)) size += uint64_t{text.size} + 1;
    }
  }
  if (size > kMaxPoolSize) return false;

  // Sized once, inside the room the binary file's image needs; every byte is then stored
  // by a copy, the terminators included.
  PoolBuffer pool;
  if (!pool.allocate(imageHeadSize(), size, kImageTailSize)) return false;
  uint8_t* const base = pool.data();
  uint64_t end = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t i = 0; i < texts[l].size(); ++i) {
      MessageText& text = texts[l][i];
      if (sharesFirstLanguage(l, text)) {
        text.offset = texts[0][i].offset;
        continue;
      }
      text.offset = static_cast<uint32_t>(end);
      if (text.size != 0) std::memcpy(base + end, text.data, text.size);
      end += text.size;
      base[end++] = 0;
    }
  }
  messagePool = std::move(pool);
  indexed = false;
  return true;
}

void BinaryGenerator::releaseSheet() {
  for (std::vector<MessageText>& language : texts) {
    for (MessageText& text : language) text = MessageText({}, text.offset);
  }
  sheet_.reset();
}

uint64_t BinaryGenerator::imageHeadSize() const {
  const uint64_t languageCount = languages.size();
  const uint64_t identifierCount = identifiers.size();
  // Seed, start tag, reserved, two counts and the indexed flag; the hashes; the offset
  // pool with its size; the pool's size.
  return 24 + 4 * (languageCount + identifierCount) + 4 + 4 * identifierCount * languageCount + 4;
}

bool BinaryGenerator::buildOffsetPool() {
  const size_t languageCount = languages.size();
  const size_t identifierCount = identifiers.size();
  std::vector<uint32_t> pool(identifierCount * languageCount, 0);
  for (size_t l = 0; l < languageCount && l < texts.size(); ++l) {
    // A matrix shorter than the tables leaves its entries 0.
    const std::vector<MessageText>& column = texts[l];
    for (size_t i = 0; i < identifierCount && i < column.size(); ++i) {
      pool[i * languageCount + l] = column[i].offset;
    }
  }
  offsetPool = std::move(pool);
  return true;
}

}  // namespace korvane
