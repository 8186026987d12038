// Writes a large, deterministic message sheet for the benchmark: identifiers by languages,
// mixed ASCII and Japanese texts, about one cell in ten quoted with commas, doubled quotes
// and line breaks inside; or, given a text length, plain ASCII texts of exactly that many
// bytes, the shape where the cost per text outweighs the cost per byte. Identifiers whose
// hash an earlier one has (a million names give about a hundred such pairs) are left out,
// as the tool refuses a sheet with colliding identifiers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "korvane/hash.h"

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;
uint32_t next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<uint32_t>(state >> 16);
}

const char* const kWords[] = {"the", "harbor", "light", "ship", "sails", "north", "at", "dawn",
                              "score", "level", "{}", "points", "menu", "quit", "{0:>4}"};
const char* const kKana[] = {"こんにちは", "スター", "ハーバー", "船", "北へ", "夜明け",
                             "得点", "レベル", "{}", "終了", "メニュー", "、", "。"};

void appendText(std::string& out, bool japanese) {
  const int words = 3 + static_cast<int>(next() % 9);
  for (int w = 0; w < words; ++w) {
    if (japanese) {
      out += kKana[next() % (sizeof kKana / sizeof *kKana)];
    } else {
      if (w != 0) out.push_back(' ');
      out += kWords[next() % (sizeof kWords / sizeof *kWords)];
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_sheet OUTPUT IDENTIFIERS LANGUAGES [TEXT_BYTES]\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const long identifiers = std::atol(argv[2]);
  const long languages = std::atol(argv[3]);
  const long textBytes = argc == 5 ? std::atol(argv[4]) : 0;
  std::string line = "id";
  for (long l = 0; l < languages; ++l) line += ",lang" + std::to_string(l);
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), out);
  std::string text;
  std::unordered_set<uint32_t> hashes;
  for (long i = 0, n = 0; i < identifiers; ++n) {
    line = "MSG_" + std::to_string(n);
    if (!hashes.insert(korvane::hashName(line, korvane::kMessageFileDefaultSeed)).second) continue;
    ++i;
    for (long l = 0; l < languages; ++l) {
      line.push_back(',');
      if (textBytes > 0) {
        for (long b = 0; b < textBytes; ++b) line.push_back(static_cast<char>('a' + next() % 26));
        continue;
      }
      text.clear();
      appendText(text, l % 2 == 1);
      if (next() % 10 == 0) {
        line += "\"";
        line += text;
        line += ", \"\"quoted\"\"\r\nsecond line\"";
      } else {
        line += text;
      }
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
