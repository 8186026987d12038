// The language table, the identifier table sorted by hash and the text matrix, built from
// the sheet in one pass over its rows.

#include <algorithm>
#include <memory>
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
  auto sheet = std::make_unique<CsvTable>();
  if (!sheet->load(inputPath)) return false;

  std::vector<HashedName> languageTable;
  for (int32_t column = 1; column < sheet->columnCount; ++column) {
    const std::string_view name = sheet->cell(0, column);
    if (name.empty()) continue;
    languageTable.push_back({std::string(name), hashName(name, hashSeed), column});
  }

  // Sorting (hash, row) pairs keeps the names out of the sort; equal hashes stay in row
  // order, so a collision report names the earlier row first.
  const size_t rowCount = static_cast<size_t>(sheet->rowCount);
  std::vector<std::pair<uint32_t, int32_t>> order;
  order.reserve(rowCount > 1 ? rowCount - 1 : 0);
  for (int32_t row = 1; row < sheet->rowCount; ++row) {
    const std::string_view name = sheet->cell(row, 0);
    if (name.empty() || name[0] == '#') continue;
    order.emplace_back(hashName(name, hashSeed), row);
  }
  if (static_cast<uint64_t>(order.size()) * languageTable.size() > kMaxTextCount) return false;
  std::sort(order.begin(), order.end());

  std::vector<HashedName> identifierTable;
  identifierTable.reserve(order.size());
  for (const auto& [hash, row] : order) {
    identifierTable.push_back({std::string(sheet->cell(row, 0)), hash, row});
  }

  // Filled in the matrix's own order, every language's column in step: a row's cells lie
  // together in the sheet, so each row is visited once.
  std::vector<std::vector<MessageText>> matrix(languageTable.size());
  for (std::vector<MessageText>& column : matrix) column.resize(identifierTable.size());
  for (size_t i = 0; i < identifierTable.size(); ++i) {
    const int32_t row = identifierTable[i].index;
    for (size_t l = 0; l < languageTable.size(); ++l) {
      matrix[l][i] = MessageText(sheet->cell(row, languageTable[l].index));
    }
  }

  sheet_ = std::move(sheet);
  languages = std::move(languageTable);
  identifiers = std::move(identifierTable);
  texts = std::move(matrix);
  return true;
}

bool BinaryGenerator::reportCollisions() const {
  bool unique = true;
  for (size_t k = 0; k + 1 < identifiers.size(); ++k) {
    if (identifiers[k].hash != identifiers[k + 1].hash) continue;
    printError(getMessage(kMsgHashCollision,
                          {argString(identifiers[k].name), argString(identifiers[k + 1].name),
                           argUInt(identifiers[k].hash)}));
    unique = false;
  }
  return unique;
}

}  // namespace korvane
