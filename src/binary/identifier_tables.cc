// The language table, the identifier table sorted by hash and the text matrix, built from
// the sheet in one pass over its rows.

#include <algorithm>
#include <utility>

#include "binary/binary_generator.h"
#include "binary/hash.h"
#include "driver/messages.h"

namespace korvane {

namespace {

// The file stores the offset pool's byte size in 32 bits, so a grid of more texts than
// that can describe is refused before its matrix is allocated.
constexpr uint64_t kMaxTextCount = UINT32_MAX / 4;

}  // namespace

bool BinaryGenerator::loadTables(const std::filesystem::path& inputPath) {
  CsvTable sheet;
  if (!sheet.load(inputPath)) return false;

  std::vector<HashedName> languageTable;
  for (int32_t column = 1; column < sheet.columnCount; ++column) {
    const std::string_view name = sheet.cell(0, column);
    if (name.empty()) continue;
    languageTable.push_back({std::string(name), hashName(name, hashSeed), column});
  }

  // Sorting (hash, row) pairs keeps the names out of the sort; equal hashes stay in row
  // order, so a collision report names the earlier row first.
  std::vector<std::pair<uint32_t, int32_t>> order;
  order.reserve(sheet.rowCount > 1 ? static_cast<size_t>(sheet.rowCount - 1) : 0);
  for (int32_t row = 1; row < sheet.rowCount; ++row) {
    const std::string_view name = sheet.cell(row, 0);
    if (name.empty() || name[0] == '#') continue;
    order.emplace_back(hashName(name, hashSeed), row);
  }
  if (static_cast<uint64_t>(order.size()) * languageTable.size() > kMaxTextCount) return false;
  std::sort(order.begin(), order.end());

  // From here on the text views point into the held sheet; it moves in before any view is
  // taken, since a short text buffer would not keep its address across a move.
  sheet_ = std::move(sheet);
  std::vector<HashedName> identifierTable;
  identifierTable.reserve(order.size());
  for (const auto& [hash, row] : order) {
    identifierTable.push_back({std::string(sheet_.cell(row, 0)), hash, row});
  }

  std::vector<std::vector<MessageText>> matrix(languageTable.size());
  for (size_t l = 0; l < languageTable.size(); ++l) {
    const int32_t column = languageTable[l].index;
    std::vector<MessageText>& columnTexts = matrix[l];
    columnTexts.reserve(identifierTable.size());
    for (const HashedName& identifier : identifierTable) {
      columnTexts.push_back({sheet_.cell(identifier.index, column), 0});
    }
  }

  languages = std::move(languageTable);
  identifiers = std::move(identifierTable);
  texts = std::move(matrix);
  return true;
}

bool BinaryGenerator::reportCollisions() const {
  bool unique = true;
  for (size_t k = 0; k + 1 < identifiers.size(); ++k) {
    if (identifiers[k].hash != identifiers[k + 1].hash) continue;
    printError(getMessage(kMsgHashCollision, {argString(identifiers[k].name),
                                              argString(identifiers[k + 1].name),
                                              argUInt(identifiers[k].hash)}));
    unique = false;
  }
  return unique;
}

}  // namespace korvane
