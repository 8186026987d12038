// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include "binary/binary_generator.h"

namespace korvane {

namespace {

// Offsets and the pool's size are stored in 32 bits.
constexpr uint64_t kMaxPoolSize = UINT32_MAX;

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.text.empty();
}

}  // namespace

bool BinaryGenerator::buildMessagePool() {
  // Measured first, so the pool is allocated once at its exact size and a pool beyond
  // 32-bit offsets is refused before anything is allocated for it.
  uint64_t size = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (const MessageText& text : texts[l]) {
      if (!sharesFirstLanguage(l, text)) size += text.text.size() + 1;
    }
  }
  if (size > kMaxPoolSize) return false;

  std::vector<uint8_t> pool;
  pool.reserve(static_cast<size_t>(size));
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t i = 0; i < texts[l].size(); ++i) {
      MessageText& text = texts[l][i];
      if (sharesFirstLanguage(l, text)) {
        text.offset = texts[0][i].offset;
        continue;
      }
      text.offset = pool.size();
      pool.insert(pool.end(), text.text.begin(), text.text.end());
      pool.push_back(0);
    }
  }
  messagePool = std::move(pool);
  indexed = false;
  return true;
}

void BinaryGenerator::releaseSheet() {
  for (std::vector<MessageText>& language : texts) {
    for (MessageText& text : language) text.text = {};
  }
  sheet_ = CsvTable();
}

bool BinaryGenerator::buildOffsetPool() {
  const size_t languageCount = languages.size();
  const size_t identifierCount = identifiers.size();
  std::vector<uint32_t> pool(identifierCount * languageCount, 0);
  for (size_t l = 0; l < languageCount && l < texts.size(); ++l) {
    // A matrix shorter than the tables leaves its entries 0.
    const std::vector<MessageText>& column = texts[l];
    for (size_t i = 0; i < identifierCount && i < column.size(); ++i) {
      if (column[i].offset > kMaxPoolSize) return false;
      pool[i * languageCount + l] = static_cast<uint32_t>(column[i].offset);
    }
  }
  offsetPool = std::move(pool);
  return true;
}

}  // namespace korvane
