#include "source/source_lines.h"

#include <array>
#include <cstddef>
#include <cstring>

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

// Lines are assembled in a block of the stream's own buffer size and handed over a block at
// a time: a full block goes straight to the file, and the per-byte work is one four-byte
// copy with no bounds check of its own.
constexpr size_t kBlockSize = 1 << 16;

class BlockWriter {
 public:
  explicit BlockWriter(File& out) : out_(out) {}
  // The last, partly filled block goes to the stream when the writer goes out of scope.
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void append(std::string_view text) {
    if (text.empty()) return;  // an empty indent has no data to copy from
    if (text.size() > kBlockSize - used_) {
      flush();
      if (text.size() >= kBlockSize) {
        out_.write(text);
        return;
      }
    }
    std::memcpy(block_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  void appendEscaped(std::string_view text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left != 0) {
      size_t room = (kBlockSize - used_) / kEscapeSize;
      if (room == 0) {
        flush();
        room = kBlockSize / kEscapeSize;
      }
      const size_t count = left < room ? left : room;
      char* to = block_ + used_;
      for (size_t i = 0; i < count; ++i, to += kEscapeSize) {
        std::memcpy(to, kEscapes[static_cast<unsigned char>(next[i])].data(), kEscapeSize);
      }
      used_ += count * kEscapeSize;
      next += count;
      left -= count;
    }
  }

  void flush() {
    if (used_ != 0) out_.write(block_, used_);
    used_ = 0;
  }

 private:
  File& out_;
  size_t used_ = 0;
  char block_[kBlockSize];
};

}  // namespace

bool writeIdentifierLines(File& out, const CsvTable& table, std::string_view indent) {
  BlockWriter lines(out);
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    // The same rows are passed over as in the message tables, so line n of every file
    // belongs to the same message.
    if (identifier.empty()) continue;
    lines.append(indent);
    lines.append(identifier);
    lines.append(",\n");
  }
  // Write errors are remembered by the stream and surface when the caller closes it.
  return true;
}

bool writeMessageLines(File& out, const CsvTable& table, int32_t column, std::string_view indent) {
  BlockWriter lines(out);
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    if (identifier.empty()) continue;
    std::string_view text = table.cell(row, column);
    // A message not yet translated shows the first language's text rather than nothing.
    if (text.empty()) text = table.cell(row, 1);
    lines.append(indent);
    lines.append("/* ");
    lines.append(identifier);
    lines.append(" */ \"");
    lines.appendEscaped(text);
    lines.append("\",\n");
  }
  return true;
}

}  // namespace korvane
