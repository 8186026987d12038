// The whole binary generation from random sheet bytes, into a scratch directory.
//
// Invariants, beyond running clean under the sanitizers:
// - the run succeeds exactly when the sheet parses, no two identifiers share a hash, no
//   language name is given twice, no name holds a control character and every length
//   limit column names a language once, and a failed run leaves no file behind; columns
//   headed '#' are no languages;
// - the binary file has the size its counts give, its seed and tags, the language hashes
//   in column order and the identifier hashes ascending;
// - every identifier of the sheet is found by its hash, and at the offset its row and each
//   language give stands that language's text (the first language's for an empty one);
// - the two hash lists hold one "name = 0x%08X," line per identifier and language, in the
//   file's order.

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "driver/run.h"
#include "fuzz_support.h"
#include "outputs/binary/hash.h"

using namespace korvane;

namespace {

struct Name {
  std::string name;
  uint32_t hash;
  int32_t index;
};

uint32_t le32(const std::string& bytes, size_t at) {
  return uint32_t{static_cast<uint8_t>(bytes[at])} |
         (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8) |
         (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16) |
         (uint32_t{static_cast<uint8_t>(bytes[at + 3])} << 24);
}

std::string hashLines(const std::vector<Name>& names) {
  std::string out;
  char hex[16];
  for (const Name& entry : names) {
    std::snprintf(hex, sizeof hex, "0x%08" PRIX32, entry.hash);
    out += entry.name + " = " + hex + ",\n";
  }
  return out;
}

void checkBinaryFile(const std::string& file, const CsvTable& sheet,
                     const std::vector<Name>& languages, std::vector<Name> identifiers) {
  const size_t l = languages.size();
  const size_t n = identifiers.size();
  fuzz::check(file.size() >= 36 + 4 * (l + n + n * l),
              "the binary file is shorter than its counts need");
  const uint32_t pool = le32(file, 28 + 4 * (l + n + n * l));
  fuzz::check(file.size() == 36 + 4 * (l + n + n * l) + pool, "the binary file's size is off");
  fuzz::check(le32(file, 0) == kFixedHashSeed && le32(file, 4) == 0x5A68ACBD &&
                  le32(file, 8) == 0 && le32(file, 12) == l && le32(file, 16) == n &&
                  le32(file, 20) == 0 && le32(file, 24 + 4 * (l + n)) == 4 * n * l &&
                  le32(file, file.size() - 4) == 0x6D9D12FB,
              "a fixed field of the binary file is wrong");
  for (size_t k = 0; k < l; ++k) {
    fuzz::check(le32(file, 24 + 4 * k) == languages[k].hash, "a language hash is wrong");
  }
  std::sort(identifiers.begin(), identifiers.end(),
            [](const Name& a, const Name& b) { return a.hash < b.hash; });
  const size_t ids = 24 + 4 * l;
  const size_t offsets = ids + 4 * n + 4;
  const size_t texts = offsets + 4 * n * l + 4;
  for (size_t i = 0; i < n; ++i) {
    fuzz::check(le32(file, ids + 4 * i) == identifiers[i].hash,
                "the identifier hashes are not the sheet's, ascending");
    for (size_t k = 0; k < l; ++k) {
      const uint32_t offset = le32(file, offsets + 4 * (i * l + k));
      fuzz::check(offset < pool, "an offset points past the message pool");
      const size_t start = texts + offset;
      const size_t end = file.find('\0', start);
      fuzz::check(end < texts + pool, "a text is not terminated inside the message pool");
      std::string_view expected = sheet.cell(identifiers[i].index, languages[k].index);
      if (expected.empty()) expected = sheet.cell(identifiers[i].index, languages[0].index);
      fuzz::check(std::string_view(file).substr(start, end - start) == expected,
                  "the text at an identifier's offset is not its text", identifiers[i].name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::clearScratchDirectory();
  const std::filesystem::path& scratch = fuzz::scratchDirectory();
  const std::filesystem::path sheetPath = scratch / "sheet.csv";
  const std::filesystem::path outDirectory = scratch / "out";
  fuzz::writeFileOrDie(sheetPath, std::string_view(reinterpret_cast<const char*>(data), size));
  std::filesystem::create_directory(outDirectory);

  // A ZIP container is read as a spreadsheet, which the spreadsheet targets fuzz.
  if (size >= 4 && data[0] == 'P' && data[1] == 'K' &&
      ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6))) {
    return 0;
  }
  CsvTable sheet;
  bool bomFound = false;
  const bool parsed =
      fuzz::parseSheetBytes(sheet, data, size, bomFound) && !fuzz::nulFailsSheet(data, size);
  std::vector<Name> languages;
  std::vector<Name> identifiers;
  bool accepted = true;
  if (parsed) {
    // One header cell holding a ';' or a tab is a sheet separated otherwise, which a run
    // without --separator refuses rather than read as one column.
    if (sheet.columnCount == 1 && sheet.cell(0, 0).find_first_of(";\t") != std::string_view::npos) {
      accepted = false;
    }
    // A column headed '#' is the team's own and no language; its length limits must name a
    // language, once each.
    std::vector<std::string_view> limited;
    for (int32_t column = 1; column < sheet.columnCount; ++column) {
      const std::string_view name = sheet.cell(0, column);
      if (!name.empty() && name[0] != '#') {
        languages.push_back({std::string(name), hashName(name, kFixedHashSeed), column});
      }
    }
    for (int32_t column = 1; column < sheet.columnCount; ++column) {
      const std::string_view name = sheet.cell(0, column);
      constexpr std::string_view kLimit = "#maxlen";
      if (name.substr(0, kLimit.size()) != kLimit) continue;
      std::string_view language = name.substr(kLimit.size());
      if (!language.empty() && language[0] != ':') continue;  // a comment column
      if (!language.empty()) language.remove_prefix(1);
      const bool named = std::any_of(languages.begin(), languages.end(),
                                     [&](const Name& l) { return l.name == language; });
      if (!language.empty() && !named) {
        accepted = false;
        continue;
      }
      if (std::find(limited.begin(), limited.end(), language) != limited.end()) accepted = false;
      limited.push_back(language);
    }
    for (int32_t row = 1; row < sheet.rowCount; ++row) {
      const std::string_view name = sheet.cell(row, 0);
      if (name.empty() || name[0] == '#') continue;
      identifiers.push_back({std::string(name), hashName(name, kFixedHashSeed), row});
    }
    // Names that would change the structure of the include files fail the run, and so does
    // a language given twice, which its hash could never reach.
    // The C1 controls (U+0080 to U+009F) are control characters too.
    const auto control = [](std::string_view name) {
      for (size_t k = 0; k < name.size(); ++k) {
        const auto c = static_cast<unsigned char>(name[k]);
        if (c < 0x20 || c == 0x7F) return true;
        const bool c1 = c == 0xC2 && k + 1 < name.size() &&
                        static_cast<unsigned char>(name[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(name[k + 1]) <= 0x9F;
        if (c1) return true;
      }
      return false;
    };
    for (size_t i = 0; i < languages.size(); ++i) {
      if (control(languages[i].name)) accepted = false;
      for (size_t j = 0; j < i; ++j) {
        if (languages[j].name == languages[i].name) accepted = false;
      }
    }
    for (const Name& identifier : identifiers) {
      if (control(identifier.name)) accepted = false;
    }
    std::vector<uint32_t> hashes;
    for (const Name& identifier : identifiers) hashes.push_back(identifier.hash);
    std::sort(hashes.begin(), hashes.end());
    if (std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end()) accepted = false;
  }

  Options options;
  options.inputFile = sheetPath;
  options.outputDirectory = outDirectory;
  // The run's output set has removed what it did not put in place by the time the run
  // returns, before the files are counted.
  const bool generated = generateAll(options);
  fuzz::check(generated == (parsed && accepted),
              "the run's result does not follow the sheet and its hashes");
  const bool anyOutput = !std::filesystem::is_empty(outDirectory);
  if (!generated) {
    fuzz::check(!anyOutput, "a failed run left a file behind");
    return 0;
  }

  checkBinaryFile(fuzz::readFileOrDie(outDirectory / "msg.bin"), sheet, languages, identifiers);
  std::stable_sort(identifiers.begin(), identifiers.end(),
                   [](const Name& a, const Name& b) { return a.hash < b.hash; });
  fuzz::check(fuzz::readFileOrDie(outDirectory / "msg_id_hash.inc") == hashLines(identifiers),
              "the identifier hash list differs");
  fuzz::check(fuzz::readFileOrDie(outDirectory / "msg_lang_hash.inc") == hashLines(languages),
              "the language hash list differs");
  return 0;
}
