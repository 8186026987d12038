#pragma once
// The default output: the binary message file and its two hash list include files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/binary/font_metrics.h"
#include "options/options.h"
#include "output_set/output_set.h"
#include "platform/platform.h"
#include "replace/text_replace_command.h"
#include "sheet/csv_table.h"

namespace korvane {

// A language (header cell) or identifier (first cell of a row) with its hash. The name is a
// view of the sheet's cell, valid while the generator holds the sheet.
struct HashedName {
  std::string_view name;
  uint32_t hash = 0;
  int32_t index = 0;  // sheet column of a language, sheet row of an identifier
};

// One text of the text matrix: a view of its bytes in the sheet the generator holds, and
// where the message pool stores it. Kept to 16 bytes, as there is one per identifier and
// language; a cell is below 2 GiB, and an offset beyond 32 bits fails the pool.
struct MessageText {
  // Left unset, as a table's columns are sized before they are filled (see TextColumn);
  // MessageText{} is the empty text.
  MessageText() = default;
  // A text at `view` (below 4 GiB), stored at `at` in the pool.
  MessageText(std::string_view view, uint32_t at = 0)
      : data(view.data()), size(static_cast<uint32_t>(view.size())), offset(at) {}

  // The text's bytes.
  std::string_view text() const { return {data, size}; }

  const char* data;
  uint32_t size;
  uint32_t offset;
};

// Sizes a vector without writing its new elements: the text matrix is filled in ranges side
// by side, and touching fresh memory is then also shared out rather than done in one pass
// before.
template <class T>
struct FillLaterAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FillLaterAllocator<U>;
  };
  FillLaterAllocator() = default;
  template <class U>
  FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
  // The tables sized this way are filled whole: a large one is asked for large pages.
  T* allocate(size_t n) {
    T* p = std::allocator<T>::allocate(n);
    adviseLargePages(p, n * sizeof(T));
    return p;
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// One language's texts, one per identifier.
using TextColumn = std::vector<MessageText, FillLaterAllocator<MessageText>>;
// The bytes of an indexed pool, sized once and then filled in pieces side by side.
using PoolBytes = std::vector<uint8_t, FillLaterAllocator<uint8_t>>;
// The offset pool, likewise.
using PoolOffsets = std::vector<uint32_t, FillLaterAllocator<uint32_t>>;

// Writes "<indent><name> = 0xHHHHHHHH,\n" for every entry, in table order: the lines of the
// hash list include files and of their replace commands.
void writeHashLines(File& out, const std::vector<HashedName>& entries, std::string_view indent);

struct Unstorable;

class BinaryGenerator : public TextReplaceCommandProcessor {
 public:
  BinaryGenerator() = default;

  // Runs the whole binary output into `outputs` (which the caller commits); false after a
  // failure it has reported.
  bool generate(const Options& options, OutputSet& outputs);

  // Loads the sheet and builds the language, identifier and text tables. Prints nothing;
  // false when the sheet cannot be loaded or its grid exceeds the file's 32-bit sizes.
  bool loadTables(const std::filesystem::path& inputPath, bool shiftJis = false);
  // Whether no two identifiers share a hash. Prints nothing.
  bool identifiersUnique() const;
  // Prints message 12 for every adjacent pair of equal identifier hashes; false if any.
  // Given the sheet's path, it also places both rows of each pair in the sheet and names a
  // seed that parts every pair of different texts; two rows of one text are named as a
  // duplicate instead.
  bool reportCollisions(const std::filesystem::path& sheetPath = {}) const;
  // Reads the font metrics file into the glyph table; false when it is not one.
  bool readFontMetrics(const std::filesystem::path& path);
  // The glyph table as the indexed pool searches it.
  GlyphTable glyphTable() const;
  // Lays the texts out as NUL-terminated UTF-8: sets their offsets and the pool's size (the
  // bytes are the texts themselves, written from the sheet); false when offsets would not
  // fit 32 bits.
  bool buildMessagePool();
  // Lays the texts out as glyph codes; false after reporting every character it cannot store.
  bool buildIndexedMessagePool();
  // Empties every text view; the sheet stays, as the names are views of it.
  void releaseSheet();
  // Sets the text matrix aside once no step reads it again: its memory, like the sheet's,
  // is kept until the generator goes, which at the end of a run is the process's end,
  // where it costs nothing.
  void retireTexts();
  // Writes the message pool's bytes; false when they do not come to messagePoolSize (a
  // plain pool whose texts were released).
  bool writeMessagePool(File& out) const;
  // Builds the offset of every (identifier, language) text.
  bool buildOffsetPool();
  // Writes the binary message file as an output of `outputs`, calling `opened` (when set)
  // once the output is open; false when it cannot be written whole.
  bool writeBinaryFile(OutputSet& outputs, const std::filesystem::path& path,
                       const std::function<void()>& opened = {});
  // Writes one hash list include file as an output of `outputs`, reported by `failure` if
  // it cannot be put in place; false when it cannot be written whole.
  bool writeHashList(OutputSet& outputs, const std::filesystem::path& path,
                     const std::vector<HashedName>& entries, int failure);

  // Writes the hash lines of an identifier or language list command; warns about others.
  bool processCommand(File& out, const TextReplaceCommand& command,
                      const std::filesystem::path& fileToReplace) override;

  uint32_t hashSeed = 0xA3F6C23E;  // of identifiers, languages and the file's tags
  // The file's header as read; its glyphCount is the declared count, which may exceed the
  // records the file holds (the missing ones read as code point 0).
  FontMetricsHeader metricsHeader{};
  std::vector<GlyphMetrics> glyphs;     // the records the file holds, in file order
  std::vector<HashedName> languages;    // in sheet column order
  std::vector<HashedName> identifiers;  // ascending by hash
  std::vector<TextColumn> texts;        // texts[language][identifier]
  bool indexed = false;                 // the pool holds glyph codes
  // The glyph codes of the indexed pool; empty for the plain pool, whose bytes are the
  // texts' own.
  PoolBytes messagePool;
  uint64_t messagePoolSize = 0;  // in bytes, of either form
  PoolOffsets offsetPool;        // entry identifier * languages + language

 private:
  // Prints a message for each character the indexed pool could not store; with the sheet
  // at hand, each is followed by its place, and the unregistered ones by a summary.
  void reportUnstorable(const std::vector<Unstorable>& found) const;

  // Offsets and the pool's size are stored in 32 bits.
  static constexpr uint64_t kMaxPoolSize = UINT32_MAX;
  // The sheet the text views point into, held until the message pool is built; held by
  // pointer so that the views never depend on how the table moves.
  std::unique_ptr<CsvTable> sheet_;
  std::vector<TextColumn> retiredTexts_;  // see retireTexts
  // A sheet that failed to load, held for the lines that say why.
  std::unique_ptr<CsvTable> unloadedSheet_;
  std::string sheetName_;  // the sheet's path as messages show it
};

}  // namespace korvane
