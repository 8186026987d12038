#pragma once
// How a POSIX locale name (LC_ALL, LC_MESSAGES, LANG) maps to the Windows notions the
// console rules are written in: a primary language and a multibyte code page.

#include <cstdint>
#include <string_view>

namespace korvane {

constexpr uint16_t kLanguageJapanese = 0x0411;
constexpr uint16_t kLanguageEnglish = 0x0409;

// The first non-empty of LC_ALL, LC_MESSAGES and LANG (each may be null); empty when none.
std::string_view chooseLocaleName(const char* lcAll, const char* lcMessages, const char* lang);
// 0x0411 when the language part (before '_', '.' or '@') is "ja", else 0x0409.
uint16_t languageFromLocaleName(std::string_view locale);
// 65001 for a UTF-8 codeset, 932 for a Shift_JIS one, 0 otherwise (or without codeset).
int codePageFromLocaleName(std::string_view locale);

}  // namespace korvane
