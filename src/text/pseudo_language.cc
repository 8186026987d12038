#include "text/pseudo_language.h"

#include <algorithm>

#include "korvane/format.h"
#include "text/decode.h"
#include "text/text_characters.h"

namespace korvane {

namespace {

// a to z, then A to Z: a letter of Latin-1 or Latin Extended that most fonts with accents
// carry, each read at once as the letter it stands for.
constexpr uint32_t kAccented[52] = {
    0x00E5, 0x0180, 0x00E7, 0x00F0, 0x00E9, 0x0192, 0x011D, 0x0125, 0x00EE, 0x0135, 0x0137,
    0x013C, 0x0271, 0x00F1, 0x00F6, 0x00FE, 0x01EB, 0x0155, 0x0161, 0x0163, 0x00FB, 0x1E7D,
    0x0175, 0x1E8B, 0x00FD, 0x017E, 0x00C5, 0x0181, 0x00C7, 0x00D0, 0x00C9, 0x0191, 0x011C,
    0x0124, 0x00CE, 0x0134, 0x0136, 0x013B, 0x1E40, 0x00D1, 0x00D6, 0x00DE, 0x01EA, 0x0154,
    0x0160, 0x0162, 0x00DB, 0x1E7C, 0x0174, 0x1E8A, 0x00DD, 0x017D,
};

// What stands in for the padding and the brackets when the font lacks them, in order.
constexpr uint32_t kPaddingChoices[] = {kPseudoPadding, '.', '-', '_', '*', '#', '=', ' '};
constexpr uint32_t kOpenChoices[] = {kPseudoOpen, '(', '<', '{', '|'};
constexpr uint32_t kCloseChoices[] = {kPseudoClose, ')', '>', '}', '|'};

template <size_t N>
uint32_t firstIn(const uint32_t (&choices)[N], const std::vector<uint32_t>& font) {
  for (uint32_t c : choices) {
    if (std::binary_search(font.begin(), font.end(), c)) return c;
  }
  return 0;
}

}  // namespace

uint32_t accentedForm(uint32_t character) {
  if (character >= 'a' && character <= 'z') return kAccented[character - 'a'];
  if (character >= 'A' && character <= 'Z') return kAccented[26 + character - 'A'];
  return character;
}

uint64_t pseudoExpansion(uint64_t length) {
  const uint64_t percent = length <= 10   ? 100
                           : length <= 20 ? 80
                           : length <= 30 ? 60
                           : length <= 50 ? 50
                           : length <= 70 ? 40
                                          : 30;
  return std::max<uint64_t>((length * percent + 99) / 100, 2);
}

PseudoLanguage::PseudoLanguage(const std::vector<uint32_t>& fontCharacters) {
  const bool anyCharacter = fontCharacters.empty();
  for (uint32_t c = 0; c < 128; ++c) {
    const uint32_t accented = accentedForm(c);
    letters_[c] =
        anyCharacter || std::binary_search(fontCharacters.begin(), fontCharacters.end(), accented)
            ? accented
            : c;
  }
  if (anyCharacter) return;
  padding_ = firstIn(kPaddingChoices, fontCharacters);
  open_ = firstIn(kOpenChoices, fontCharacters);
  close_ = firstIn(kCloseChoices, fontCharacters);
}

void PseudoLanguage::append(std::string& out, std::string_view text) const {
  if (text.empty()) return;
  const uint64_t length = countedLength(text);
  // The brackets count toward the growth; a bracket the font lacks is left out, and so is
  // its share.
  uint64_t padding = pseudoExpansion(length) - 2;
  if (open_ != 0) appendUtf8(out, open_);
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (byte == '{') {
      FormatSpec spec;
      const size_t next = parsePlaceholder(spec, text, pos);
      // A placeholder, "{{" or a lone "{", as it stands.
      const size_t end = spec.valid ? next : next + 1;
      out.append(text.data() + pos, end - pos);
      pos = end;
      continue;
    }
    if (byte < 0x80) {
      appendUtf8(out, letters_[byte]);
    } else {
      out.push_back(static_cast<char>(byte));
    }
    ++pos;
  }
  if (padding_ != 0) {
    for (; padding > 0; --padding) appendUtf8(out, padding_);
  }
  if (close_ != 0) appendUtf8(out, close_);
}

}  // namespace korvane
