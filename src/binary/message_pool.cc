// The plain message pool (every text as NUL-terminated UTF-8, language by language) and
// the offset pool that points into it.

#include "binary/binary_generator.h"
#include "platform/prefetch.h"

namespace korvane {

namespace {

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.size == 0;
}

}  // namespace

bool BinaryGenerator::buildMessagePool() {
  // The plain pool's bytes are the texts themselves, so only their places are worked out
  // here; the binary file is written from the texts, which spares a copy of them all.
  uint64_t end = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    TextColumn& language = texts[l];
    for (size_t i = 0; i < language.size(); ++i) {
      MessageText& text = language[i];
      if (sharesFirstLanguage(l, text)) {
        text.offset = texts[0][i].offset;
        continue;
      }
      text.offset = static_cast<uint32_t>(end);
      end += uint64_t{text.size} + 1;
    }
  }
  // Offsets and the pool's size are stored in 32 bits.
  if (end > kMaxPoolSize) return false;
  std::vector<uint8_t>().swap(messagePool);
  messagePoolSize = end;
  indexed = false;
  return true;
}

bool BinaryGenerator::writeMessagePool(File& out) const {
  if (indexed) {
    out.write(messagePool.data(), messagePool.size());
    return messagePool.size() == messagePoolSize;
  }
  // The texts are read in hash order, scattered over the sheet, so each is asked for well
  // before it is copied; otherwise every copy waits for memory on its own.
  constexpr size_t kAhead = 16;
  uint64_t written = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    const TextColumn& column = texts[l];
    for (size_t i = 0; i < column.size(); ++i) {
      if (i + kAhead < column.size()) prefetch(column[i + kAhead].data);
      const MessageText& text = column[i];
      if (sharesFirstLanguage(l, text)) continue;
      out.write(text.data, text.size);
      out.put('\0');
      written += uint64_t{text.size} + 1;
    }
  }
  return written == messagePoolSize;
}

void BinaryGenerator::releaseSheet() {
  for (TextColumn& language : texts) {
    for (MessageText& text : language) text = MessageText({}, text.offset);
  }
  sheet_.reset();
}

bool BinaryGenerator::buildOffsetPool() {
  const size_t languageCount = languages.size();
  const size_t identifierCount = identifiers.size();
  std::vector<uint32_t> pool(identifierCount * languageCount, 0);
  // Filled in the pool's own order, reading every language's column in step.
  for (size_t i = 0; i < identifierCount; ++i) {
    uint32_t* entry = &pool[i * languageCount];
    for (size_t l = 0; l < languageCount && l < texts.size(); ++l) {
      // A matrix shorter than the tables leaves its entries 0.
      if (i < texts[l].size()) entry[l] = texts[l][i].offset;
    }
  }
  offsetPool = std::move(pool);
  return true;
}

}  // namespace korvane
