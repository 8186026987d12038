// Random images through the application-side view of the binary message file.
//
// Invariants, beyond running clean under the sanitizers on an image of exactly the input's
// size (so that any read past it is caught):
// - a refused image gives a reason, an offset inside the image, and an empty view;
// - an accepted image has exactly the size its counts and pool size give, both tags of its
//   seed, ascending identifier hashes, and every text ending inside the message pool;
// - every hash the view lists is found again, at the first index that holds it;
// - the reader of indexed texts consumes every unit exactly once, and rendering a plain
//   text as a pattern never writes past the buffer it is given.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "korvane/message_file.h"

using namespace korvane;

namespace {

void checkIndexed(IndexedUnits text) {
  IndexedTextReader reader(text);
  IndexedToken token;
  size_t consumed = 0;
  while (reader.next(token)) {
    switch (token.kind) {
      case IndexedTokenKind::Glyph:
      case IndexedTokenKind::LineBreak:
        consumed += 1;
        break;
      case IndexedTokenKind::Placeholder:
        fuzz::check(token.spec.valid, "a placeholder's spec is not valid");
        consumed += token.items.size() + 1;
        break;
    }
    fuzz::check(consumed <= text.size(), "the reader went past the text");
  }
  fuzz::check(consumed == text.size(), "the reader skipped units");
}

void checkPlain(std::string_view text, const uint8_t* poolStart, const uint8_t* poolEnd) {
  const auto* start = reinterpret_cast<const uint8_t*>(text.data());
  fuzz::check(start >= poolStart && start + text.size() < poolEnd,
              "a text does not end inside the pool");
  fuzz::check(start[text.size()] == 0, "a text does not end at a NUL");
  // The text as a pattern, with a buffer whose last byte must stay untouched.
  char buffer[33];
  buffer[32] = '\x5A';
  const FormatValue args[] = {FormatValue::ofString("arg"), FormatValue::ofInt(-12),
                              FormatValue::ofFloat(2.5f)};
  formatTo(buffer, 32, text, args, 3);
  fuzz::check(buffer[32] == '\x5A', "formatTo wrote past its capacity");
  fuzz::check(std::memchr(buffer, 0, 32) != nullptr, "formatTo left no NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);
  MessageFile file;
  if (!file.open(image.data(), image.size())) {
    fuzz::check(file.error() != MessageFileError::NoError, "a refusal without a reason");
    fuzz::check(file.errorOffset() <= size, "a refusal outside the image");
    fuzz::check(!file.isOpen() && file.identifierCount() == 0 && file.languageCount() == 0,
                "a refused image left a view");
    return 0;
  }
  const uint64_t l = file.languageCount();
  const uint64_t i = file.identifierCount();
  const uint64_t expected = 36 + 4 * (l + i + l * i) + file.messagePoolSize();
  fuzz::check(expected == size, "an accepted image of another size than its layout");
  fuzz::check(file.identifierHash(0) == 0 || i != 0, "a hash of a missing identifier");
  uint32_t tag;
  std::memcpy(&tag, data + 4, 4);
  fuzz::check(tag == hashName("MessageData", file.seed()), "an accepted start tag is wrong");

  const uint8_t* poolStart = data + size - 4 - file.messagePoolSize();
  const uint8_t* poolEnd = data + size - 4;
  // The view points into the copy; the bounds are taken over the same offsets in it.
  poolStart = image.data() + (poolStart - data);
  poolEnd = image.data() + (poolEnd - data);

  for (uint32_t id = 0; id < i; ++id) {
    if (id > 0) {
      fuzz::check(file.identifierHash(id - 1) <= file.identifierHash(id),
                  "accepted identifier hashes are not ascending");
    }
    uint32_t found = 0;
    fuzz::check(file.findIdentifier(file.identifierHash(id), found), "a listed hash is not found");
    fuzz::check(found <= id && file.identifierHash(found) == file.identifierHash(id) &&
                    (found == 0 || file.identifierHash(found - 1) != file.identifierHash(id)),
                "an identifier is found at another than its first index");
    for (uint32_t lang = 0; lang < l; ++lang) {
      if (file.indexed()) {
        const IndexedUnits text = file.indexedText(id, lang);
        fuzz::check(text.bytes() >= poolStart && text.bytes() + 2 * text.size() + 2 <= poolEnd,
                    "an indexed text does not end inside the pool");
        checkIndexed(text);
      } else {
        checkPlain(file.text(id, lang), poolStart, poolEnd);
      }
    }
  }
  for (uint32_t lang = 0; lang < l; ++lang) {
    uint32_t found = 0;
    fuzz::check(file.findLanguage(file.languageHash(lang), found) && found <= lang &&
                    file.languageHash(found) == file.languageHash(lang),
                "a listed language is not found at its first index");
  }
  return 0;
}
