#pragma once
// The names of the binary file: the language table, the identifier table sorted by hash,
// and the text matrix that pairs them, built from the sheet in one pass over its rows.

#include <cstdint>
#include <string>
#include <vector>

#include "outputs/binary/message_text.h"
#include "sheet/csv_table.h"

namespace korvane {

struct NameTables {
  uint32_t hashSeed = 0xA3F6C23E;       // of identifiers, languages and the file's tags
  std::vector<HashedName> languages;    // in sheet column order
  std::vector<HashedName> identifiers;  // ascending by hash
  std::vector<TextColumn> texts;        // texts[language][identifier]
};

// Builds the tables of `sheet` with `seed`; the names and texts are views of the sheet,
// which must outlive them. Prints nothing; false when the grid exceeds the file's 32-bit
// sizes.
bool buildNameTables(const CsvTable& sheet, uint32_t seed, NameTables& tables);

// Whether no two identifiers share a hash. Prints nothing.
bool identifiersUnique(const NameTables& tables);

// Prints message 12 for every adjacent pair of equal identifier hashes; false if any. With
// the sheet (and its path as messages show it), it also places both rows of each pair and
// names a seed that parts every pair of different texts; two rows of one text are named as
// a duplicate instead.
bool reportCollisions(const NameTables& tables, const CsvTable* sheet = nullptr,
                      const std::string& sheetName = {});

}  // namespace korvane
