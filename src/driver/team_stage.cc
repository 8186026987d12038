#include "driver/team_stage.h"

#include <algorithm>
#include <new>
#include <vector>

#include "console/messages.h"
#include "outputs/binary/font_metrics.h"
#include "platform/platform.h"
#include "text/pseudo_language.h"

namespace korvane {

namespace {

// The characters the generated language may draw on that the font of indexed strings has,
// ascending: the accented letters, the padding and the brackets with the characters that
// stand in for them. A font that cannot be read leaves every character allowed: the run
// reports it where it reads it, and fails.
std::vector<uint32_t> fontCharacters(const Options& options) {
  std::vector<uint32_t> found;
  FontMetrics font;
  if (options.output != OutputKind::Indexed || !readFontMetrics(options.metricsFile, font, false)) {
    return found;
  }
  const GlyphTable table = font.table();
  auto has = [&](uint32_t c) {
    const uint64_t position = findGlyphPosition(table, c);
    return position != kNoGlyphPosition && isStorableGlyphPosition(position);
  };
  std::vector<uint32_t> wanted;
  for (uint32_t c = 'A'; c <= 'z'; ++c) wanted.push_back(accentedForm(c));
  for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.push_back(c);
  for (uint32_t c : wanted) {
    if (has(c)) found.push_back(c);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // With none of them the generated texts are the first language's, plain.
  if (found.empty()) found.push_back(0);
  return found;
}

// The generated language's column: its name, then each row's text made from the first
// language's (sheet column `first`, 0 when the sheet has no language).
CsvTable::GeneratedColumn generateColumn(const Options& options, const CsvTable& sheet,
                                         int32_t first) {
  const PseudoLanguage pseudo(fontCharacters(options));
  CsvTable::GeneratedColumn column;
  column.cells.reserve(static_cast<size_t>(sheet.rowCount));
  column.text = options.pseudoLanguage;
  column.cells.push_back({0, static_cast<uint32_t>(column.text.size())});
  for (int32_t row = 1; row < sheet.rowCount; ++row) {
    const size_t start = column.text.size();
    if (first > 0 && !sheet.cell(row, 0).empty())
      pseudo.append(column.text, sheet.cell(row, first));
    column.cells.push_back(
        {static_cast<uint32_t>(start), static_cast<uint32_t>(column.text.size() - start)});
  }
  return column;
}

}  // namespace

bool teamStage(const Options& options, CsvTable& sheet, TeamColumns& team) {
  team = classifyTeamColumns(sheet, options.pseudoLanguage);
  if (!team.rearranges()) return true;
  std::vector<int32_t> columns{0};
  columns.insert(columns.end(), team.languages.begin(), team.languages.end());
  std::vector<int32_t> kept;
  for (const TeamColumn& column : team.columns) kept.push_back(column.sheetColumn);
  bool rearranged = false;
  try {
    const bool generate = !team.pseudoLanguage.empty() && team.pseudoClash == 0;
    CsvTable::GeneratedColumn generated;
    if (generate) {
      generated = generateColumn(options, sheet, team.languages.empty() ? 0 : team.languages[0]);
    }
    rearranged = sheet.rearrange(columns, kept, generate ? &generated : nullptr);
    if (rearranged && generate) team.pseudoColumn = static_cast<int32_t>(columns.size());
    if (rearranged) readLimits(sheet, team);
  } catch (const std::bad_alloc&) {
    rearranged = false;
  }
  if (rearranged) return true;
  printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options.inputFile))}));
  return false;
}

}  // namespace korvane
