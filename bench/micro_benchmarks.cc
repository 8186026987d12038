// Micro-benchmarks of the hot loops: CSV parsing per encoding and the name hash.

#include <benchmark/benchmark.h>

#include <string>

#include "outputs/binary/hash.h"
#include "sheet/csv_table.h"

namespace {

// Times the parser on sheets made in memory, in UTF-8 and UTF-16, and the hash on one fixed name.
// makeSheet builds the UTF-8 text, toUtf16Le re-encodes it through the parser's own character
// reader, and parse holds the timed loop for both encodings. Throughput is counted in bytes of the
// input as encoded, so a UTF-16 figure is not over the same bytes as a UTF-8 one.
std::string makeSheet(int rows) {
  std::string text = "id,en,ja\r\n";
  for (int i = 0; i < rows; ++i) {
    text += "MSG_" + std::to_string(i) + ",Hello there {} and welcome,";
    text += i % 10 == 0 ? "\"こんにちは, \"\"世界\"\"\r\n二行目\"" : "こんにちは世界、ようこそ";
    text += "\r\n";
  }
  return text;
}

std::string toUtf16Le(const std::string& utf8) {
  std::string out;
  korvane::CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(utf8.data());
  reader.size = utf8.size();
  for (uint32_t cp; (cp = korvane::readCodePoint(reader)) != 0;) {
    auto unit = [&](uint32_t u) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    };
    // Beyond 16 bits a surrogate pair is needed: U+1F600 becomes D83D DE00.
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

void parse(benchmark::State& state, const std::string& text, korvane::TextEncoding encoding) {
  for (auto _ : state) {
    // Table and reader are new in each pass, as a reader moves forward while it is read; their
    // setup is timed too.
    korvane::CsvTable table;
    korvane::CharacterReader reader;
    reader.data = reinterpret_cast<const uint8_t*>(text.data());
    reader.size = text.size();
    reader.encoding = encoding;
    benchmark::DoNotOptimize(table.parse(reader));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// UTF-8 sheets of about 1, 2.5, 10 and 25 MB: the last two are scanned in segments side by
// side, so the sizes show what that costs and what it gains.
void BM_ParseUtf8(benchmark::State& state) {
  const std::string text = makeSheet(static_cast<int>(state.range(0)));
  parse(state, text, korvane::TextEncoding::Utf8);
}
// Wall time is used because the main thread's processor time would miss work done on other
// threads.
BENCHMARK(BM_ParseUtf8)->Arg(8000)->Arg(20000)->Arg(80000)->Arg(200000)->UseRealTime();

void BM_ParseUtf16(benchmark::State& state) {
  // Static, so repeated calls by the library convert the sheet once.
  static const std::string text = toUtf16Le(makeSheet(20000));
  parse(state, text, korvane::TextEncoding::Utf16LE);
}
BENCHMARK(BM_ParseUtf16);

void BM_HashName(benchmark::State& state) {
  const std::string name = "MENU_OPTION_SOUND_VOLUME";
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvane::hashName(name, korvane::kFixedHashSeed));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(name.size()));
}
BENCHMARK(BM_HashName);

}  // namespace
