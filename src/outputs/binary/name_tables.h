#pragma once
// The names of the binary file: the language table and the identifier table sorted by hash,
// built from the sheet in one pass over its rows. The texts are read from the sheet where
// they are needed, at their identifier's row and their language's column: a matrix of them
// would cost more fresh memory than the reads of the sheet it spares.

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
  const CsvTable* sheet = nullptr;      // the names' and texts' sheet
  // Where each identifier's record lies in the sheet, so that reading a text takes one look
  // into the sheet's cells rather than two.
  std::vector<CsvTable::RowPlace> rows;

  // The text of identifier i (of the table) in language l.
  std::string_view text(size_t l, size_t i) const {
    return sheet->cellIn(rows[i], languages[l].index);
  }
  // Asks for the place of that text ahead of reading it (a hint only).
  void prefetchText(size_t l, size_t i) const {
    sheet->prefetchCellIn(rows[i], languages[l].index);
  }
  // The number of texts, one per identifier and language.
  uint64_t textCount() const { return uint64_t{identifiers.size()} * languages.size(); }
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
