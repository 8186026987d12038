#pragma once
// The texts cut into pieces of about equal numbers, in the message pool's order (language by
// language), for the steps that work on the pool side by side.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "outputs/binary/name_tables.h"
#include "platform/prefetch.h"

namespace korvane {

// Identifiers [from, to) of one language.
struct TextSpan {
  size_t language;
  size_t from;
  size_t to;
};

// The texts in pool order as spans, with piece k made of spans [starts[k], starts[k + 1]).
// A piece holds `pieceTexts` texts (the last one fewer) and may span languages, so the work
// is shared by size, never by the number of languages: text n of the pool order (language
// n / identifiers, identifier n % identifiers) is in piece n / pieceTexts.
struct TextPieces {
  std::vector<TextSpan> spans;
  std::vector<size_t> starts{0};
  size_t pieceTexts = 1;

  size_t count() const { return starts.size() - 1; }
};

inline TextPieces cutIntoPieces(const NameTables& tables, size_t pieceTexts) {
  TextPieces pieces;
  pieces.pieceTexts = pieceTexts;
  const size_t identifiers = tables.identifiers.size();
  size_t room = pieceTexts;
  for (size_t l = 0; l < tables.languages.size(); ++l) {
    for (size_t from = 0; from < identifiers;) {
      const size_t take = identifiers - from < room ? identifiers - from : room;
      pieces.spans.push_back({l, from, from + take});
      from += take;
      room -= take;
      if (room == 0) {
        pieces.starts.push_back(pieces.spans.size());
        room = pieceTexts;
      }
    }
  }
  if (pieces.starts.back() != pieces.spans.size()) pieces.starts.push_back(pieces.spans.size());
  return pieces;
}

// How many texts ahead of the one being read its place in the sheet, and then its bytes, are
// asked for, as the texts of one language lie scattered over the sheet in hash order.
constexpr size_t kTextsAhead = 16;

// Calls visit(language, identifier, text) for every text of piece k of `cut`, in pool order.
// With `kReadsBytes`, the visit reads the texts' bytes, which are asked for ahead too.
template <bool kReadsBytes, class Visit>
void forEachText(const TextPieces& cut, size_t k, const NameTables& tables, const Visit& visit) {
  for (size_t s = cut.starts[k]; s < cut.starts[k + 1]; ++s) {
    const TextSpan span = cut.spans[s];
    const size_t l = span.language;
    for (size_t i = span.from; i < span.to; ++i) {
      if (i + 2 * kTextsAhead < span.to) tables.prefetchText(l, i + 2 * kTextsAhead);
      if (kReadsBytes && i + kTextsAhead < span.to)
        prefetch(tables.text(l, i + kTextsAhead).data());
      visit(l, i, tables.text(l, i));
    }
  }
}

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
inline bool sharesFirstLanguage(size_t language, std::string_view text) {
  return language != 0 && text.empty();
}

// While a pool is laid out in pieces side by side, each text's entry of the offset pool holds
// its place within its piece, or this for a text that shares the first language's.
constexpr uint32_t kSharedText = UINT32_MAX;

}  // namespace korvane
