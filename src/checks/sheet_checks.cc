// The checks run over the parsed sheet in two passes. The names (the header and the
// identifiers) hold every error, so they are checked before any output is built and a run
// with an error writes nothing. The texts can only warn, so a run that goes on checks them
// beside building its outputs, and a strict run or a check waits for them.
//
// The passes read every identifier once per row and every text once per cell. A text is
// looked at beyond a search for its first "{" only when it has one; its placeholders are
// read by the formatter's own parser, so a check can never call a placeholder malformed
// that the formatter fills, nor the other way round. The argument indices of a text go
// into a 64-bit mask (texts with more arguments are compared as sorted lists), so clean
// cells cost no allocation. Large sheets are checked in row ranges side by side; each
// range keeps its findings in row order and the ranges are joined in order.

#include "checks/sheet_checks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "console/messages.h"
#include "korvane/format.h"
#include "korvane/hash.h"
#include "platform/platform.h"
#include "platform/prefetch.h"
#include "readers/csv/sheet_locator.h"
#include "tasks/ranges.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// Rows per range of a large sheet. The names are checked before anything is built, on every
// processor; the texts beside the building and writing, on up to this many threads, which
// leaves processors to that work.
constexpr size_t kRangeRows = size_t{1} << 12;
constexpr size_t kTextCheckThreads = 8;
// How far ahead of the row being checked its successors' first cells are asked for.
constexpr int32_t kRowsAhead = 8;

// The keywords of C (up to C23) and C++ (up to C++20, alternative tokens included): a name
// among them cannot be an enumerator in either language. Sorted for the binary search.
// clang-format off
constexpr const char* kKeywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128",
    "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Pragma",
    "_Static_assert", "_Thread_local", "alignas", "alignof", "and", "and_eq", "asm", "auto",
    "bitand", "bitor", "bool", "break", "case", "catch", "char", "char16_t", "char32_t",
    "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept", "const",
    "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq",
    "private", "protected", "public", "register", "reinterpret_cast", "requires", "restrict",
    "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "typeof", "typeof_unqual", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// clang-format on

bool isKeyword(std::string_view name) {
  // Every keyword begins with a small letter or "_"; most identifiers of a sheet do not.
  if (name.empty() || (name[0] != '_' && (name[0] < 'a' || name[0] > 'z'))) return false;
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), name,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

// The first control character of a name (U+0000 to U+001F, U+007F to U+009F), or -1: in
// generated code a line break starts a new line of the application's source, and a C1
// control (NEL, U+0085, among them) ends a line for some editors and compilers too.
int firstControl(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F) return b;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (b == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return next;
    }
  }
  return -1;
}

// The length of the white space at `text`'s start or end: spaces, and the no-break and
// ideographic spaces a spreadsheet keeps as easily.
size_t spaceAtStart(std::string_view text) {
  if (!text.empty() && text[0] == ' ') return 1;
  if (text.size() >= 2 && text.compare(0, 2, "\xC2\xA0") == 0) return 2;
  if (text.size() >= 3 && text.compare(0, 3, "\xE3\x80\x80") == 0) return 3;
  return 0;
}
size_t spaceAtEnd(std::string_view text) {
  const size_t n = text.size();
  if (n >= 1 && text[n - 1] == ' ') return 1;
  if (n >= 2 && text.compare(n - 2, 2, "\xC2\xA0") == 0) return 2;
  if (n >= 3 && text.compare(n - 3, 3, "\xE3\x80\x80") == 0) return 3;
  return 0;
}
std::string_view trimmed(std::string_view text) {
  for (size_t n; (n = spaceAtStart(text)) != 0;) text.remove_prefix(n);
  for (size_t n; (n = spaceAtEnd(text)) != 0;) text.remove_suffix(n);
  return text;
}

// The 1-based character at byte `at` of UTF-8 text.
uint32_t characterAt(std::string_view text, size_t at) {
  uint32_t count = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The argument indices of a text: indices 0 to 63 as bits, `wide` when any is larger.
struct ArgumentSet {
  uint64_t low = 0;
  bool wide = false;
};

// Walks the placeholders of `text` as the formatter expands it, calling `take` with each
// argument index; `malformed` gets the byte of the first "{" that begins none, or npos.
template <class Take>
void walkPlaceholders(std::string_view text, size_t& malformed, Take take) {
  malformed = std::string_view::npos;
  int64_t automatic = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const void* brace = std::memchr(text.data() + pos, '{', text.size() - pos);
    if (brace == nullptr) return;
    pos = static_cast<size_t>(static_cast<const char*>(brace) - text.data());
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, pos);
    if (spec.valid) {
      take(spec.argIndex >= 0 ? int64_t{spec.argIndex} : automatic);
      if (!spec.keepIndex) ++automatic;
      pos = next;
    } else if (next != pos) {
      pos = next + 1;  // "{{": the second brace is the literal one
    } else {
      if (malformed == std::string_view::npos) malformed = pos;
      pos += 1;
    }
  }
}

ArgumentSet argumentSet(std::string_view text, size_t& malformed) {
  ArgumentSet set;
  walkPlaceholders(text, malformed, [&](int64_t index) {
    if (index < 64) {
      set.low |= uint64_t{1} << index;
    } else {
      set.wide = true;
    }
  });
  return set;
}

std::vector<int32_t> argumentList(std::string_view text) {
  std::vector<int32_t> indices;
  size_t malformed = 0;
  walkPlaceholders(text, malformed, [&](int64_t index) {
    indices.push_back(static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX)));
  });
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

// "{0, 2}", or "none" for a text without placeholders.
std::string shownArguments(std::string_view text) {
  const std::vector<int32_t> indices = argumentList(text);
  if (indices.empty()) return messageText(kMsgCheckNoArguments);
  std::string shown = "{";
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i > 0) shown += ", ";
    shown += std::to_string(indices[i]);
  }
  return shown + "}";
}

// File names fold ASCII capitals only, as the source output's table names do.
std::string lowerCased(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The findings of one stretch of the sheet: the first few of each kind per column, and
// the count of all, so that a sheet full of one mistake costs no memory for it.
struct Collector {
  explicit Collector(int32_t columnCount)
      : columns(columnCount), counts(static_cast<size_t>(kFindingKinds) * columnCount, 0) {}
  void add(FindingKind kind, int32_t row, int32_t column, uint32_t other = 0) {
    uint64_t& count = counts[static_cast<size_t>(kind) * columns + column];
    if (count++ < SheetChecks::kShownPerColumn) findings.push_back({kind, row, column, other});
  }
  int32_t columns;
  std::vector<uint64_t> counts;
  std::vector<Finding> findings;
};

// The checks of one name, an identifier (column 0) or a language name (row 0), in the output
// of `settings`: identifiers become C names in every output, languages in the binary
// output's list; the source output also writes identifiers into comments.
void checkName(std::string_view name, int32_t row, int32_t column,
               const SheetCheckSettings& settings, Collector& found) {
  const bool identifier = column == 0;
  const bool intoInclude = identifier || !settings.sourceOutput;
  const bool sourceOutput = settings.sourceOutput;
  const int control = firstControl(name);
  if (control >= 0) {
    found.add(identifier ? FindingKind::IdentifierControl : FindingKind::LanguageControl, row,
              column, static_cast<uint32_t>(control));
  }
  if (identifier && sourceOutput && name.find("*/") != std::string_view::npos) {
    found.add(FindingKind::IdentifierCommentEnd, row, column);
  }
  const std::string_view core = trimmed(name);
  if (core.size() != name.size()) {
    found.add(identifier ? FindingKind::IdentifierSpace : FindingKind::LanguageSpace, row, column);
  }
  // A name with a control character has its error already; one with spaces around it is
  // judged by what is left, so that "TITLE " gives the one warning it needs.
  if (intoInclude && control < 0 && !isPortableIdentifier(core)) {
    found.add(identifier ? FindingKind::IdentifierNotC : FindingKind::LanguageNotC, row, column);
  }
}

}  // namespace

bool isPortableIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return !isKeyword(name);
}

std::vector<int32_t> placeholderArguments(std::string_view text, uint32_t& malformed) {
  size_t at = 0;
  walkPlaceholders(text, at, [](int64_t) {});
  malformed = at == std::string_view::npos ? 0 : characterAt(text, at);
  return argumentList(text);
}

std::string columnName(int32_t column) {
  std::string letters;
  for (int64_t n = int64_t{column} + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

namespace {

// The rows a check goes through, 1 to rowCount - 1, in ranges of kRangeRows side by side;
// a sheet of fewer than two ranges' rows is gone through as one range.
size_t messageRowCount(const CsvTable& table) {
  return table.rowCount > 1 ? static_cast<size_t>(table.rowCount - 1) : 0;
}
size_t rowsPerRange(size_t rows) {
  return rows >= 2 * kRangeRows ? kRangeRows : std::max<size_t>(rows, 1);
}
size_t rangesOf(const CsvTable& table) {
  const size_t rows = messageRowCount(table);
  return pieceCount(rows, rowsPerRange(rows));
}
// Calls body(r, from, to) with the rows [from, to) of every range r, on up to `maxThreads`
// threads.
template <class Body>
void forEachRowRange(const CsvTable& table, size_t maxThreads, const Body& body) {
  const size_t rows = messageRowCount(table);
  forEachPiece(rows, rowsPerRange(rows), maxThreads, [&](size_t r, Range range) {
    body(r, static_cast<int32_t>(1 + range.begin), static_cast<int32_t>(1 + range.end));
  });
}

bool isMessageRow(std::string_view identifier) {
  return !identifier.empty() && identifier[0] != '#';
}

// The parts joined in order, so that their first findings of a kind are the sheet's first;
// `counts` gets the sum of theirs.
std::vector<Finding> joinParts(const std::vector<Collector>& parts, int32_t columns,
                               std::vector<uint64_t>& counts) {
  Collector all(columns);
  for (const Collector& part : parts) {
    for (const Finding& f : part.findings) {
      const size_t key = static_cast<size_t>(f.kind) * all.columns + f.column;
      if (all.counts[key] < SheetChecks::kShownPerColumn) {
        all.findings.push_back(f);
        ++all.counts[key];
      }
    }
  }
  counts.assign(all.counts.size(), 0);
  for (const Collector& part : parts) {
    for (size_t k = 0; k < counts.size(); ++k) counts[k] += part.counts[k];
  }
  return std::move(all.findings);
}

// The errors and the warnings among `counts`.
void tally(const std::vector<uint64_t>& counts, int32_t columns, size_t& errors, size_t& warnings) {
  errors = 0;
  warnings = 0;
  for (size_t k = 0; k < counts.size(); ++k) {
    (isError(static_cast<FindingKind>(k / static_cast<size_t>(columns))) ? errors : warnings) +=
        counts[k];
  }
}

// The header: each language once, and the pairs that would meet in one file or hash. Gives
// the languages, in column order.
std::vector<LanguageStatistics> checkHeader(const CsvTable& table,
                                            const SheetCheckSettings& settings, Collector& found) {
  std::vector<LanguageStatistics> languages;
  // A header may hold hundreds of thousands of languages, so each name is looked up by its
  // key (the table file's name, or the name itself) rather than compared with every earlier
  // one; the first column of a key is the one a later column is reported against.
  const bool compare = !settings.sourceOutput || settings.tableFiles;
  std::unordered_map<std::string, int32_t> firstOfKey;
  for (int32_t column = 1; column < table.columnCount; ++column) {
    const std::string_view name = table.cell(0, column);
    if (name.empty()) continue;
    checkName(name, 0, column, settings, found);
    if (compare) {
      const auto first =
          firstOfKey.emplace(settings.sourceOutput ? lowerCased(name) : std::string(name), column);
      if (!first.second) {
        found.add(settings.sourceOutput ? FindingKind::SameTableFile : FindingKind::SameLanguage, 0,
                  column, static_cast<uint32_t>(first.first->second));
      }
    }
    languages.push_back({column, std::string(name), 0, 0});
  }
  return languages;
}

// The (hash, row) pairs of one range's identifiers, in row order.
using RowHashes = std::vector<std::pair<uint32_t, int32_t>>;

// The identifiers, in ranges side by side, range r's findings into found[r]; `hashed`, when
// it has a place for every range, gets their hashes too. Gives the number of message rows.
uint64_t checkIdentifiers(const CsvTable& table, const SheetCheckSettings& settings,
                          Collector* found, std::vector<RowHashes>& hashed) {
  std::vector<uint64_t> messageRows(rangesOf(table), 0);
  forEachRowRange(table, taskThreadCount(), [&](size_t r, int32_t from, int32_t to) {
    uint64_t count = 0;  // counted here: the ranges' counters share a cache line
    RowHashes* rowHashes = hashed.empty() ? nullptr : &hashed[r];
    for (int32_t row = from; row < to; ++row) {
      // Each row's first cell lies a whole record after the last one's: its place, and then
      // its bytes, asked for early, are there when checked.
      if (row + 2 * kRowsAhead < to) table.prefetchRow(row + 2 * kRowsAhead);
      if (row + kRowsAhead < to) prefetch(table.cell(row + kRowsAhead, 0).data());
      const std::string_view identifier = table.cell(row, 0);
      if (!isMessageRow(identifier)) continue;
      ++count;
      checkName(identifier, row, 0, settings, found[r]);
      if (rowHashes != nullptr) {
        rowHashes->emplace_back(hashName(identifier, kMessageFileDefaultSeed), row);
      }
    }
    messageRows[r] = count;
  });
  uint64_t messages = 0;
  for (uint64_t count : messageRows) messages += count;
  return messages;
}

// The rows whose identifier an earlier row has, among those whose hash has `part` in its
// top `partBits` bits, in row order. An open-addressed table of (hash, first row) is filled
// from the hashes alone: names are read again only when their hashes are equal.
void findDuplicatesInPart(const CsvTable& table, const std::vector<RowHashes>& hashed,
                          uint64_t messages, int partBits, size_t part, Collector& found) {
  const size_t partCount = size_t{1} << partBits;
  size_t slots = 16;
  while (slots < 2 * messages / partCount) slots *= 2;
  std::vector<std::pair<uint32_t, int32_t>> firstRow(slots, {0, 0});
  for (const RowHashes& range : hashed) {
    for (const auto& [hash, row] : range) {
      if (partBits != 0 && (hash >> (32 - partBits)) != part) continue;
      size_t slot = hash & (slots - 1);
      while (firstRow[slot].second != 0 &&
             (firstRow[slot].first != hash ||
              table.cell(firstRow[slot].second, 0) != table.cell(row, 0))) {
        slot = (slot + 1) & (slots - 1);
      }
      if (firstRow[slot].second == 0) {
        firstRow[slot] = {hash, row};
      } else {
        found.add(FindingKind::DuplicateIdentifier, row, 0,
                  static_cast<uint32_t>(firstRow[slot].second));
      }
    }
  }
}

// The source output's duplicate identifiers. A large sheet's hashes are parted by their top
// bits, each part's table filled side by side, every part in row order.
Collector findDuplicates(const CsvTable& table, const std::vector<RowHashes>& hashed,
                         uint64_t messages, int32_t columns) {
  const int partBits = messages >= 2 * kRangeRows ? 3 : 0;
  const size_t partCount = size_t{1} << partBits;
  std::vector<Collector> found(partCount, Collector(columns));
  runTasks(partCount, taskThreadCount(), [&](size_t part) {
    findDuplicatesInPart(table, hashed, messages, partBits, part, found[part]);
  });
  // The sheet's first duplicates are among the first ones of every part.
  Collector duplicates(columns);
  for (const Collector& part : found) {
    for (size_t k = 0; k < duplicates.counts.size(); ++k) duplicates.counts[k] += part.counts[k];
    duplicates.findings.insert(duplicates.findings.end(), part.findings.begin(),
                               part.findings.end());
  }
  std::sort(duplicates.findings.begin(), duplicates.findings.end(),
            [](const Finding& x, const Finding& y) { return x.row < y.row; });
  if (duplicates.findings.size() > SheetChecks::kShownPerColumn) {
    duplicates.findings.resize(SheetChecks::kShownPerColumn);
  }
  return duplicates;
}

}  // namespace

void SheetChecks::checkNames(const CsvTable& table, const SheetCheckSettings& settings) {
  settings_ = settings;
  columns_ = std::max<int32_t>(table.columnCount, 1);
  const size_t ranges = rangesOf(table);
  // The header's findings, then each range's.
  std::vector<Collector> parts(ranges + 1, Collector(columns_));
  statistics = checkHeader(table, settings, parts[0]);
  // The source output also hashes the identifiers for the duplicates (the binary output
  // meets those among its own sorted hashes).
  std::vector<RowHashes> hashed(settings.sourceOutput ? ranges : 0);
  const uint64_t messages = checkIdentifiers(table, settings, parts.data() + 1, hashed);
  for (LanguageStatistics& language : statistics) language.texts = messages;
  if (settings.sourceOutput) parts.push_back(findDuplicates(table, hashed, messages, columns_));
  nameFindings = joinParts(parts, columns_, nameCounts);
  // The duplicates came last: back into row order (stable, so a row's own findings keep
  // theirs).
  std::stable_sort(nameFindings.begin(), nameFindings.end(),
                   [](const Finding& a, const Finding& b) { return a.row < b.row; });
  tally(nameCounts, columns_, errors_, nameWarnings_);
}

void SheetChecks::checkTexts(const CsvTable& table, const SheetCheckSettings& settings) {
  // The rows, in ranges side by side; a text is compared with the row's text of the first
  // language.
  const size_t ranges = rangesOf(table);
  const int32_t generatedColumn = settings.generatedColumn;
  std::vector<Collector> parts(ranges, Collector(columns_));
  std::vector<std::vector<uint64_t>> empty(ranges, std::vector<uint64_t>(statistics.size(), 0));
  forEachRowRange(table, kTextCheckThreads, [&](size_t r, int32_t from, int32_t to) {
    Collector& found = parts[r];
    std::vector<uint64_t>& emptyTexts = empty[r];
    for (int32_t row = from; row < to; ++row) {
      if (!isMessageRow(table.cell(row, 0))) continue;
      ArgumentSet first;
      std::string_view firstText;
      for (size_t l = 0; l < statistics.size(); ++l) {
        const int32_t column = statistics[l].column;
        const std::string_view text = table.cell(row, column);
        const bool generated = column == generatedColumn;
        if (text.empty()) {
          ++emptyTexts[l];
          // The first language's text is what every other language shows in its place, so
          // an empty one leaves the message blank wherever it is not translated.
          if (l == 0) found.add(FindingKind::EmptyFirstText, row, column);
          if (settings.strict && l > 0 && !generated) {
            found.add(FindingKind::EmptyText, row, column,
                      static_cast<uint32_t>(statistics[0].column));
          }
          continue;
        }
        if (generated) continue;
        size_t malformed = 0;
        const ArgumentSet set = argumentSet(text, malformed);
        if (malformed != std::string_view::npos) {
          found.add(FindingKind::MalformedPlaceholder, row, column, characterAt(text, malformed));
        }
        if (l == 0) {
          first = set;
          firstText = text;
          continue;
        }
        if (firstText.empty()) continue;
        const bool differs = set.wide || first.wide ? argumentList(text) != argumentList(firstText)
                                                    : set.low != first.low;
        if (differs) {
          found.add(FindingKind::ArgumentsDiffer, row, column,
                    static_cast<uint32_t>(statistics[0].column));
        }
      }
    }
  });
  for (size_t l = 0; l < statistics.size(); ++l) {
    for (const std::vector<uint64_t>& part : empty) statistics[l].empty += part[l];
  }
  textFindings = joinParts(parts, columns_, textCounts);
  size_t errors = 0;
  tally(textCounts, columns_, errors, textWarnings_);
}

namespace {

// The language of a column as the findings name it.
std::string languageOf(const CsvTable& table, int32_t column) {
  return std::string(table.cell(0, column));
}

// The words for a name that is no C identifier, with the output it would break when the
// run names one.
std::string notCReason(int plain, int breaking, std::string_view name, const std::string& output) {
  if (output.empty()) return messageText(plain, {argString(name)});
  return messageText(breaking, {argString(name), argString(output)});
}

// The catalog's name of a kind of finding, for the count of the rest; -1 for none.
int kindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::IdentifierControl:
      return kMsgKindIdentifierControl;
    case FindingKind::LanguageControl:
      return kMsgKindLanguageControl;
    case FindingKind::IdentifierCommentEnd:
      return kMsgKindCommentEnd;
    case FindingKind::DuplicateIdentifier:
      return kMsgKindDuplicateIdentifier;
    case FindingKind::SameTableFile:
      return kMsgKindSameTableFile;
    case FindingKind::SameLanguage:
      return kMsgKindSameLanguage;
    case FindingKind::IdentifierNotC:
      return kMsgKindIdentifierNotC;
    case FindingKind::LanguageNotC:
      return kMsgKindLanguageNotC;
    case FindingKind::IdentifierSpace:
      return kMsgKindIdentifierSpace;
    case FindingKind::LanguageSpace:
      return kMsgKindLanguageSpace;
    case FindingKind::MalformedPlaceholder:
      return kMsgKindMalformedPlaceholder;
    case FindingKind::ArgumentsDiffer:
      return kMsgKindArgumentsDiffer;
    case FindingKind::EmptyFirstText:
      return kMsgKindEmptyFirstText;
    case FindingKind::EmptyText:
      return kMsgKindEmptyText;
    default:
      return -1;
  }
}

}  // namespace

std::string moreLikeThisLine(const std::string& file, uint64_t more, int32_t column, int name) {
  if (name < 0) {
    return getMessage(kMsgCheckMoreLikeThis,
                      {argString(file), argUInt(more), argString(columnName(column))});
  }
  return getMessage(kMsgCheckMoreOfKind,
                    {argString(file), argUInt(more), argString(columnName(column)),
                     argString(messageText(name))});
}

namespace {

// The line that counts the findings of one kind in one column beyond those shown.
std::string moreLikeThis(const std::string& file, uint64_t more, int32_t column, FindingKind kind) {
  return moreLikeThisLine(file, more, column, kindName(kind));
}

// What a finding says, without its place.
std::string reason(const Finding& f, const CsvTable& table, const SheetCheckSettings& settings) {
  const std::string_view name = table.cell(f.row, f.column);
  switch (f.kind) {
    case FindingKind::IdentifierControl:
      return messageText(kMsgCheckIdentifierControl, {argUInt(f.other)});
    case FindingKind::LanguageControl:
      return messageText(kMsgCheckLanguageControl, {argUInt(f.other)});
    case FindingKind::IdentifierCommentEnd:
      return messageText(kMsgCheckCommentEnd);
    case FindingKind::DuplicateIdentifier:
      return messageText(kMsgCheckDuplicateIdentifier,
                         {argString(name), argUInt(f.other + 1), argUInt(uint64_t(f.row) + 1)});
    case FindingKind::SameTableFile: {
      const auto earlier = static_cast<int32_t>(f.other);
      return messageText(
          kMsgCheckSameTableFile,
          {argString(columnName(table.sheetColumn(earlier))), argString(table.cell(0, earlier)),
           argString(columnName(table.sheetColumn(f.column))), argString(name),
           argString(lowerCased(name))});
    }
    case FindingKind::SameLanguage: {
      const auto earlier = static_cast<int32_t>(f.other);
      return messageText(kMsgCheckSameLanguage,
                         {argString(columnName(table.sheetColumn(earlier))),
                          argString(columnName(table.sheetColumn(f.column))), argString(name)});
    }
    case FindingKind::IdentifierNotC:
      return notCReason(kMsgCheckIdentifierNotC, kMsgCheckIdentifierBreaks, name,
                        settings.identifierOutput);
    case FindingKind::LanguageNotC:
      return notCReason(kMsgCheckLanguageNotC, kMsgCheckLanguageBreaks, name,
                        settings.languageOutput);
    case FindingKind::IdentifierSpace:
      return messageText(kMsgCheckIdentifierSpace, {argString(name)});
    case FindingKind::LanguageSpace:
      return messageText(kMsgCheckLanguageSpace, {argString(name)});
    case FindingKind::MalformedPlaceholder:
      return messageText(kMsgCheckMalformedPlaceholder, {argUInt(f.other)});
    case FindingKind::ArgumentsDiffer:
      return messageText(
          kMsgCheckArgumentsDiffer,
          {argString(shownArguments(name)),
           argString(languageOf(table, static_cast<int32_t>(f.other))),
           argString(shownArguments(table.cell(f.row, static_cast<int32_t>(f.other))))});
    case FindingKind::EmptyFirstText:
      return messageText(kMsgCheckEmptyFirstText);
    case FindingKind::EmptyText:
      return messageText(kMsgCheckEmptyText,
                         {argString(languageOf(table, static_cast<int32_t>(f.other)))});
    default:
      break;
  }
  return {};
}

}  // namespace

std::string locatedText(const std::string& file, const SheetPlace& place, const CsvTable& table,
                        int32_t row, int32_t column, const std::string& why) {
  // The cell as a spreadsheet names it, with its column's language for a text.
  // A rearranged table names the sheet's own column (sheet/team_columns.h).
  return cellLine(file, place, table.sheetCell({row, column}),
                  row > 0 && column > 0 ? languageOf(table, column) : std::string(), why);
}

std::vector<std::pair<bool, std::string>> SheetChecks::lines(const std::filesystem::path& sheetPath,
                                                             const CsvTable& table) const {
  // A large sheet with one habitual mistake would flood the console: each kind shows its
  // first few cells per column, and a count of the rest closes the list.
  std::vector<Finding> shown;
  std::merge(nameFindings.begin(), nameFindings.end(), textFindings.begin(), textFindings.end(),
             std::back_inserter(shown),
             [](const Finding& a, const Finding& b) { return a.row < b.row; });
  // One walk over the sheet places every cell shown, and it ends at the last of them. A
  // cell past the end of a short record is not in the file: its row's first cell is.
  std::vector<CellIndex> cells;
  cells.reserve(shown.size());
  for (const Finding& finding : shown) {
    const bool inFile = finding.column < table.fieldCount(finding.row);
    cells.push_back({finding.row, inFile ? finding.column : 0});
  }
  std::vector<SheetPlace> places;
  table.locateCells(cells, places);
  const std::string file = pathToUtf8(sheetPath);
  std::vector<std::pair<bool, std::string>> result;
  for (size_t k = 0; k < shown.size(); ++k) {
    const Finding& finding = shown[k];
    result.emplace_back(isError(finding.kind),
                        locatedText(file, places[k], table, finding.row, finding.column,
                                    reason(finding, table, settings_)));
  }
  for (const std::vector<uint64_t>* counts : {&nameCounts, &textCounts}) {
    for (size_t k = 0; k < counts->size(); ++k) {
      const uint64_t count = (*counts)[k];
      if (count <= kShownPerColumn) continue;
      const auto column = static_cast<int32_t>(k % static_cast<size_t>(columns_));
      const auto kind = static_cast<FindingKind>(k / static_cast<size_t>(columns_));
      result.emplace_back(isError(kind), moreLikeThis(file, count - kShownPerColumn,
                                                      table.sheetColumn(column), kind));
    }
  }
  return result;
}

void printLines(const std::vector<std::pair<bool, std::string>>& lines) {
  for (const auto& [error, text] : lines) {
    if (error) {
      printError(text);
    } else {
      printWarning(text);
    }
  }
}

void SheetChecks::print(const std::filesystem::path& sheetPath, const CsvTable& table) const {
  printLines(lines(sheetPath, table));
}

void printCheckSummary(size_t errors, size_t warnings) {
  printInfo(getMessage(kMsgCheckSummary, {argUInt(errors), argUInt(warnings)}));
}

std::string translatedShare(uint64_t translated, uint64_t texts) {
  // In tenths of a percent, rounded half up; a share that rounds up to the whole still
  // misses a text, so it shows 99.9%.
  uint64_t tenths = 1000;
  if (texts != 0 && translated < texts) {
    tenths = std::min<uint64_t>((translated * 2000 + texts) / (2 * texts), 999);
  }
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

void SheetChecks::printStatistics() const {
  for (const LanguageStatistics& language : statistics) {
    const std::string share = translatedShare(language.texts - language.empty, language.texts);
    printInfo(getMessage(kMsgStatistics, {argString(language.name), argUInt(language.texts),
                                          argUInt(language.empty), argString(share)}));
  }
}

}  // namespace korvane
