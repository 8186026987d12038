/*
 * Cuts a locale name at its punctuation: in "ja_JP.SJIS@x" the language is "ja" and the codeset
 * "SJIS", which gives 932.
 */
#include "platform/locale_rules.h"

#include <string>

namespace korvane {

std::string_view chooseLocaleName(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    // The view borrows the caller's string, so it must not outlive it.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

uint16_t languageFromLocaleName(std::string_view locale) {
  // Without a separator the whole name is kept, so a bare "ja" matches; "JA" does not, as case
  // counts here.
  std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "ja" ? kLanguageJapanese : kLanguageEnglish;
}

int codePageFromLocaleName(std::string_view locale) {
  size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return 0;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  // Codeset spellings vary ("UTF-8", "utf8", "Shift_JIS", "SJIS"): compare without case,
  // '-' and '_'.
  std::string key;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (key == "utf8") return 65001;
  // Spellings added here must be in the folded form, as "Windows-31J" arrives as "windows31j".
  for (const char* name : {"sjis", "shiftjis", "cp932", "windows31j", "mskanji"}) {
    if (key == name) return 932;
  }
  return 0;
}

}  // namespace korvane
