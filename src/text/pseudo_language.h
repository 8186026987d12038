#pragma once
// A generated language for trying screens before any translation arrives: every ASCII letter
// of a text becomes an accented form of itself, and the text grows by the share a
// translation usually needs, padded inside brackets, "[Ĥéļļö~~~]", so that a text cut short
// or glued to another shows on screen. Placeholders, "{{" and line breaks stay as they are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The padding character and the brackets of a generated text.
constexpr uint32_t kPseudoPadding = '~';
constexpr uint32_t kPseudoOpen = '[';
constexpr uint32_t kPseudoClose = ']';

// The accented form of an ASCII letter, or the character itself for any other.
uint32_t accentedForm(uint32_t character);

// The characters a text of `length` (as countedLength counts it) grows by, the brackets
// included: up to 10 characters by 100%, 11 to 20 by 80%, 21 to 30 by 60%, 31 to 50 by 50%,
// 51 to 70 by 40%, longer ones by 30%; rounded up, and never below the two brackets.
uint64_t pseudoExpansion(uint64_t length);

class PseudoLanguage {
 public:
  // `fontCharacters`: the code points the font of indexed strings has, ascending; empty
  // when any character may be used. With a font, an accented form it lacks falls back to
  // the plain letter, and the padding and brackets to characters it has (or are left out).
  explicit PseudoLanguage(const std::vector<uint32_t>& fontCharacters = {});

  // Appends the generated form of `text` to `out`; an empty text stays empty.
  void append(std::string& out, std::string_view text) const;

 private:
  uint32_t letters_[128] = {};  // what each ASCII character becomes
  // The padding and the brackets; 0 for one the font has no stand-in for.
  uint32_t padding_ = kPseudoPadding;
  uint32_t open_ = kPseudoOpen;
  uint32_t close_ = kPseudoClose;
};

}  // namespace korvane
