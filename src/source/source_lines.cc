#include "source/source_lines.h"

#include <array>
#include <cstddef>

#include "platform/file.h"

namespace korvane {

namespace {

constexpr size_t kEscapeSize = 4;  // "\xNN"

// Every byte of a text goes out as "\xNN" with upper-case digits, so one table of the 256
// escapes turns the escaping into plain copies.
constexpr std::array<std::array<char, kEscapeSize>, 256> makeEscapes() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, kEscapeSize>, 256> escapes{};
  for (size_t b = 0; b < 256; ++b) {
    escapes[b] = {'\\', 'x', kDigits[b >> 4], kDigits[b & 0xF]};
  }
  return escapes;
}

constexpr auto kEscapes = makeEscapes();

// Texts are escaped into a stack chunk and handed to the stream a chunk at a time, which
// keeps the per-byte work to one four-byte copy.
constexpr size_t kChunkBytes = 1024;

void writeEscaped(File& out, std::string_view text) {
  char chunk[kChunkBytes * kEscapeSize];
  size_t filled = 0;
  for (const char c : text) {
    const auto& escape = kEscapes[static_cast<unsigned char>(c)];
    for (size_t i = 0; i < kEscapeSize; ++i) chunk[filled + i] = escape[i];
    filled += kEscapeSize;
    if (filled == sizeof chunk) {
      out.write(chunk, filled);
      filled = 0;
    }
  }
  if (filled != 0) out.write(chunk, filled);
}

}  // namespace

bool writeIdentifierLines(File& out, const CsvTable& table, std::string_view indent) {
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    // The same rows are passed over as in the message tables, so line n of every file
    // belongs to the same message.
    if (identifier.empty()) continue;
    out.write(indent);
    out.write(identifier);
    out.write(",\n");
  }
  // Write errors are remembered by the stream and surface when the caller closes it.
  return true;
}

bool writeMessageLines(File& out, const CsvTable& table, int32_t column, std::string_view indent) {
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    if (identifier.empty()) continue;
    std::string_view text = table.cell(row, column);
    // A message not yet translated shows the first language's text rather than nothing.
    if (text.empty()) text = table.cell(row, 1);
    out.write(indent);
    out.write("/* ");
    out.write(identifier);
    out.write(" */ \"");
    writeEscaped(out, text);
    out.write("\",\n");
  }
  return true;
}

}  // namespace korvane
