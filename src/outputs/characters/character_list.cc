/*
 * Gathers the distinct characters of the chosen language columns in a bit set and writes them out
 * as one line of UTF-8. take() has to come before write(): it turns the language options into
 * column numbers and keeps a pointer to the sheet, not a copy, so the sheet must still exist when
 * write() reads it. Without a characters file in the options, write() succeeds at once and opens
 * nothing.
 */
#include "outputs/characters/character_list.h"

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/platform.h"
#include "text/decode.h"
#include "text/text_characters.h"

namespace korvane {

namespace {

// One past the last Unicode code point, and a multiple of 64, so the set is exactly 17,408 whole
// words.
constexpr uint32_t kCodePoints = 0x110000;

// The characters met, one bit each.
class CharacterSet {
 public:
  CharacterSet() : bits_(kCodePoints / 64, 0) {}
  void add(uint32_t c) {
    // No control character: line breaks, tabs and the C1 controls are drawn by no font.
    if (c >= kCodePoints || c < 0x20 || (c >= 0x7F && c < 0xA0)) return;
    bits_[c / 64] |= uint64_t{1} << (c % 64);
  }
  std::string text() const {
    std::string out;
    for (uint32_t word = 0; word < bits_.size(); ++word) {
      // Takes the lowest set bit, then clears it, which gives code point order; the zero test also
      // matters because __builtin_ctzll is undefined for 0. Bit 1 of word 1 gives 64 + 1 = 65,
      // "A".
      for (uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1) {
        appendUtf8(out, word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
      }
    }
    out.push_back('\n');
    return out;
  }

 private:
  std::vector<uint64_t> bits_;
};

}  // namespace

std::string characterList(const CsvTable& sheet, const std::vector<int32_t>& columns,
                          bool commentRows, std::string_view extra) {
  CharacterSet set;
  auto add = [&](uint32_t c) { set.add(c); };
  // Row 0 holds the language names, so texts start at row 1.
  for (int32_t row = 1; row < sheet.rowCount; ++row) {
    const std::string_view identifier = sheet.cell(row, 0);
    if (identifier.empty() || (identifier[0] == '#' && !commentRows)) continue;
    for (int32_t column : columns) {
      std::string_view text = sheet.cell(row, column);
      if (text.empty()) text = sheet.cell(row, 1);
      forEachShownCharacter(text, add);
    }
  }
  forEachCharacter(extra, add);
  return set.text();
}

bool CharacterListOutput::take(const CsvTable& sheet, const Options& options) {
  sheet_ = &sheet;
  columns_.clear();
  if (options.charactersFile.empty()) return true;
  // Every language with a name: a nameless column has no texts in either output.
  if (options.charactersLanguages.empty()) {
    for (int32_t column = 1; column < sheet.columnCount; ++column) {
      if (!sheet.cell(0, column).empty()) columns_.push_back(column);
    }
    return true;
  }
  for (const std::string& language : options.charactersLanguages) {
    // 0 can mean "not found" because column 0 holds the identifiers; the first column of a
    // repeated name wins.
    int32_t found = 0;
    for (int32_t column = 1; column < sheet.columnCount && found == 0; ++column) {
      if (sheet.cell(0, column) == language) found = column;
    }
    if (found == 0) {
      printError(getMessage(kMsgCharactersLanguageUnknown, {argString(language)}));
      return false;
    }
    columns_.push_back(found);
  }
  return true;
}

bool CharacterListOutput::write(const Options& options, OutputSet& outputs) const {
  const std::filesystem::path& path = options.charactersFile;
  if (path.empty()) return true;
  const std::string list = characterList(*sheet_, columns_, options.output == OutputKind::Source,
                                         options.charactersExtra);
  printInfo(getMessage(kMsgOutputCharacterList, {argString(pathToUtf8(path))}));
  // Cleared so that the error printed below cannot be left over from an earlier file.
  clearLastFileError();
  File file;
  size_t slot = 0;
  // Binary mode: the same bytes on every platform, as a font tool reads them.
  if (outputs.open(file, path, "wb", kMsgOutputCharacterListFailed, pathToUtf8(path), slot)) {
    file.write(list);
    // A failed close falls through to the same report as a failed open.
    if (outputs.close(file, slot)) return true;
  }
  printError(getMessage(kMsgOutputCharacterListFailed, {argString(pathToUtf8(path))}));
  printFileError(path, lastFileError());
  return false;
}

void CharacterListOutput::outputPaths(const Options& options,
                                      std::vector<std::filesystem::path>& paths) {
  if (!options.charactersFile.empty()) paths.push_back(options.charactersFile);
}

}  // namespace korvane
