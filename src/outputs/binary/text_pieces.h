#pragma once
// The text matrix cut into pieces of about equal numbers of texts, in the message pool's
// order (language by language), for the steps that work on the pool side by side.

#include <cstddef>
#include <vector>

#include "outputs/binary/message_text.h"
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
// is shared by size, never by the number of languages.
struct TextPieces {
  std::vector<TextSpan> spans;
  std::vector<size_t> starts{0};

  size_t count() const { return starts.size() - 1; }
};

inline TextPieces cutIntoPieces(const std::vector<TextColumn>& texts, size_t pieceTexts) {
  TextPieces pieces;
  size_t room = pieceTexts;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t from = 0; from < texts[l].size();) {
      const size_t take = texts[l].size() - from < room ? texts[l].size() - from : room;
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

// Calls visit(language, identifier, text) for every text of piece k of `cut`, in pool order;
// with `kAhead`, each text's bytes are asked for that many texts before its turn, as the
// texts lie scattered over the sheet.
template <size_t kAhead = 0, class Texts, class Visit>
void forEachText(const TextPieces& cut, size_t k, Texts& texts, const Visit& visit) {
  for (size_t s = cut.starts[k]; s < cut.starts[k + 1]; ++s) {
    const TextSpan span = cut.spans[s];
    auto& column = texts[span.language];
    for (size_t i = span.from; i < span.to; ++i) {
      if (kAhead != 0 && i + kAhead < span.to) prefetch(column[i + kAhead].data);
      visit(span.language, i, column[i]);
    }
  }
}

// In every language but the first an empty text is not stored: it falls back to the first
// language's text of the same identifier.
inline bool sharesFirstLanguage(size_t language, const MessageText& text) {
  return language != 0 && text.size == 0;
}

}  // namespace korvane
