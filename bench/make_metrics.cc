// Writes a font metrics file that has a glyph for every character of a UTF-8 sheet, so the
// benchmark can time the indexed strings on the sheet it generated. The file is laid out as
// the tool reads it: magic, revision 0, the glyph count, 20 bytes the tool carries, then one
// 44-byte record per glyph in ascending order of code point.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void putLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_metrics SHEET OUTPUT\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  std::vector<bool> seen(0x110000, false);
  std::vector<uint8_t> bytes(1 << 20);
  uint32_t value = 0;
  int pending = 0;  // continuation bytes still to come
  for (size_t got; (got = std::fread(bytes.data(), 1, bytes.size(), in)) != 0;) {
    for (size_t k = 0; k < got; ++k) {
      const uint8_t b = bytes[k];
      if (pending != 0 && (b & 0xC0) == 0x80) {
        value = (value << 6) | (b & 0x3F);
        if (--pending == 0 && value < seen.size()) seen[value] = true;
        continue;
      }
      pending = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      value = b & (0x3F >> pending);
      if (pending == 0) seen[b] = true;
    }
  }
  std::fclose(in);

  std::vector<uint32_t> glyphs;
  for (uint32_t c = 0; c < seen.size(); ++c) {
    if (seen[c]) glyphs.push_back(c);
  }
  std::vector<uint8_t> file;
  putLe32(file, 0x3BA5E2D0);  // the name hash of "FontMetrics"
  putLe32(file, 0);
  putLe32(file, static_cast<uint32_t>(glyphs.size()));
  file.resize(file.size() + 20, 0);
  for (uint32_t c : glyphs) {
    putLe32(file, c);
    file.resize(file.size() + 40, 0);
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
