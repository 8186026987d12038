// Bad input of every kind through the executable: sheets that are not well-formed text or
// CSV, metrics files that are not what they claim, files to replace that cannot be read.
// Each run names its cause, ends with status 1 and leaves the directory as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

const char kSeedLine[] = "Using hash seed value: 0xA3F6C23E\n";
const char kGoodSheet[] = "id,en\r\nHELLO,Hi\r\n";

struct Output {
  const char* name;
  bool binary;
};
constexpr Output kOutputs[] = {{"binary", true}, {"source", false}};

// Outputs of an earlier run: a failing run must neither remove nor rewrite them.
void writeStaleOutputs(const Sandbox& box) {
  for (const char* name :
       {"msg.bin", "msg_id_hash.inc", "msg_lang_hash.inc", "msg_id.inc", "msg_en.inc"}) {
    box.write(name, std::string("stale ") + name);
  }
}

constexpr uint32_t kMetricsMagic = 0x3BA5E2D0;

// A metrics file: header, then one 44-byte record per code point.
std::string metrics(uint32_t revision, uint32_t count, const std::vector<uint32_t>& codePoints) {
  std::string bytes = le32(kMetricsMagic) + le32(revision) + le32(count) + std::string(20, '\x11');
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, '\x22');
  return bytes;
}

// The start of a real PNG image: signature, then the IHDR chunk of a 1 x 1 picture.
const std::string kPng(
    "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89", 33);

// A fixture: a file with these bytes, a directory, a named pipe no one writes to (which
// must be refused, not waited on), or nothing at all under `name`.
struct Fixture {
  enum Kind { File, Directory, Fifo, Missing } kind;
  std::string bytes;
};
Fixture file(std::string bytes) { return {Fixture::File, std::move(bytes)}; }
const Fixture kDirectory = {Fixture::Directory, ""};
const Fixture kFifo = {Fixture::Fifo, ""};
const Fixture kMissing = {Fixture::Missing, ""};

void place(const Sandbox& box, const std::string& name, const Fixture& fixture) {
  if (fixture.kind == Fixture::File) box.write(name, fixture.bytes);
  if (fixture.kind == Fixture::Directory) box.mkdir(name);
  if (fixture.kind == Fixture::Fifo) box.mkfifo(name);
}

// Named pipes are a POSIX thing; Wine shows them as something else.
bool skipped(const Fixture& fixture) { return fixture.kind == Fixture::Fifo && onWindows(); }

std::string utf16le(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

TEST(BadInput, SheetsThatAreNotWellFormedTextOrCsv) {
  // Each failure is followed by where and why: the place of the first fault with its cell,
  // and for a sheet that is not UTF-8 a hint on its encoding.
  struct Case {
    const char* what;
    Fixture sheet;
    std::string detail;
  };
  const std::string shiftJis =
      "Error: the sheet reads as Shift_JIS: save it as UTF-8, or pass --sheet-encoding "
      "shift_jis\n";
  const std::string encoding =
      "Error: a sheet must be UTF-8, or UTF-16 or UTF-32 with a byte order mark\n";
  const std::string afterQuote =
      "text after the closing quote; a quote inside quotes is written as two quotes";
  const std::string loneCr = "a CR without an LF after it; records end with CR LF or LF";
  const Case cases[] = {
      // "こんにちは" in Shift_JIS: lead bytes 0x82 are UTF-8 continuation bytes.
      {"Shift_JIS", file("id,en,ja\r\nHELLO,Hello,\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n"),
       "Error: sheet.csv:2:13: ill-formed UTF-8: bytes 82 (cell C2, ja)\n" + shiftJis},
      // "été" in Latin-1: 0xE9 opens a three-byte sequence that 't' does not continue.
      {"Latin-1", file("id,en,fr\r\nSUMMER,Summer,\xE9t\xE9\r\n"),
       "Error: sheet.csv:2:15: ill-formed UTF-8: bytes E9 (cell C2, fr)\n" + encoding},
      {"an encoded surrogate in a cell", file("id,en\r\nHELLO,H\xED\xA0\x80i\r\nBYE,Bye\r\n"),
       "Error: sheet.csv:2:8: ill-formed UTF-8: bytes ED (cell B2, en)\n" + encoding},
      {"an overlong form in a quoted cell", file("id,en\r\nHELLO,\"a,\xC0\xAF\"\r\n"),
       "Error: sheet.csv:2:10: ill-formed UTF-8: bytes C0 (cell B2, en)\n" + shiftJis},
      {"a sequence cut off by the end of the file", file("id,en\r\nHELLO,\xE3\x81"),
       "Error: sheet.csv:2:7: ill-formed UTF-8: bytes E3 81 (cell B2, en)\n" + shiftJis},
      {"UTF-16 of odd length", file("\xFF\xFE" + utf16le("id,en\r\nHELLO,Hi") + "!"),
       "Error: sheet.csv:2:9: ill-formed UTF-16LE: bytes 21 (cell B2, en)\n"},
      {"UTF-16 with a lone high surrogate",
       file("\xFF\xFE" + utf16le("id,en\r\nHELLO,") + std::string("\x3D\xD8", 2) + utf16le("x")),
       "Error: sheet.csv:2:7: ill-formed UTF-16LE: bytes 3D D8 (cell B2, en)\n"},
      {"an unterminated quote", file("id,en\r\nHELLO,\"Hi\r\nBYE,Bye\r\n"),
       "Error: sheet.csv:2:7: this quote is never closed (cell B2, en)\n"},
      {"a stray character after a closing quote", file("id,en\r\nHELLO,\"Hi\"!\r\n"),
       "Error: sheet.csv:2:11: " + afterQuote + " (cell B2, en)\n"},
      {"a space after a closing quote", file("id,en\r\nHELLO,\"Hi\" \r\n"),
       "Error: sheet.csv:2:11: " + afterQuote + " (cell B2, en)\n"},
      {"a lone CR", file("id,en\r\nHELLO,Hi\rBYE,Bye\r\n"),
       "Error: sheet.csv:2:9: " + loneCr + " (cell B2, en)\n"},
      {"a CR right after a closing quote", file("id,en\r\nHELLO,\"Hi\"\rBYE,Bye\r\n"),
       "Error: sheet.csv:2:11: " + loneCr + " (cell B2, en)\n"},
      {"a PNG image", file(kPng),
       "Error: sheet.csv:1:1: ill-formed UTF-8: bytes 89 (cell A1)\n" + encoding},
      {"a directory", kDirectory, "Error: sheet.csv: is a directory\n"},
      {"a named pipe", kFifo, "Error: sheet.csv: a named pipe, not a regular file\n"},
      {"a missing file", kMissing, "Error: sheet.csv: no such file or directory\n"},
  };
  for (const Output& output : kOutputs) {
    for (const Case& c : cases) {
      if (skipped(c.sheet)) continue;
      SCOPED_TRACE(std::string(output.name) + ": " + c.what);
      Sandbox box;
      box.limitTime(20);
      writeStaleOutputs(box);
      place(box, "sheet.csv", c.sheet);
      const Snapshot before = snapshot(box);
      std::vector<std::string> args = {"sheet.csv"};
      if (!output.binary) args.insert(args.begin(), "-s");
      const auto run = box.run(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, output.binary ? nl(kSeedLine) : "");
      EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: sheet.csv\n" + c.detail));
      EXPECT_EQ(snapshot(box), before);
    }
  }
}

TEST(BadInput, MetricsFilesThatAreNotUsable) {
  struct Case {
    const char* what;
    Fixture font;
    std::string err;
  };
  const std::string failed = "Error: Failed to read font metrics: font.bin\n";
  const std::string notMetrics = "Error: Could not recognize font.bin as a font metrics file.\n";
  const std::string revision =
      "Error: An unsupported revision of the metrics file has been specified: font.bin\n";
  // A header cut short is no error: what it leaves out reads as zero, so such a font has
  // no usable glyph, and the texts fail character by character.
  const std::string noGlyphs =
      "Error: Unregistered character detected.: H (U+0048)\n"
      "Error: messages.csv:2:7: in the text of HELLO (cell B2, en)\n"
      "Error: Unregistered character detected.: i (U+0069)\n"
      "Error: messages.csv:2:7: in the text of HELLO (cell B2, en)\n"
      "Error: characters missing from the font: H (U+0048) x1, i (U+0069) x1\n"
      "Error: Failed to build message pool.\n";
  const Case cases[] = {
      {"empty", file(""), notMetrics + failed},
      {"the magic alone", file(le32(kMetricsMagic)), noGlyphs},
      {"the magic and one byte of revision 1", file(le32(kMetricsMagic) + "\x01"),
       revision + failed},
      // The count's fourth byte is missing; the one glyph it declares has no record.
      {"cut in the glyph count", file(le32(kMetricsMagic) + le32(0) + std::string("\x01\0\0", 3)),
       noGlyphs},
      {"revision 2", file(metrics(2, 2, {'H', 'i'})), revision + failed},
      {"another magic (a PNG image)", file(kPng), notMetrics + failed},
      {"a directory", kDirectory, failed + "Error: font.bin: is a directory\n"},
      {"a named pipe", kFifo, failed + "Error: font.bin: a named pipe, not a regular file\n"},
      {"a missing file", kMissing, failed + "Error: font.bin: no such file or directory\n"},
  };
  for (const Case& c : cases) {
    if (skipped(c.font)) continue;
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.limitTime(20);
    writeStaleOutputs(box);
    box.write("messages.csv", kGoodSheet);
    place(box, "font.bin", c.font);
    const Snapshot before = snapshot(box);
    const auto run = box.run({"-m", "font.bin", "messages.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, nl(std::string(kSeedLine) + "Using metrics file: font.bin\n"));
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_EQ(snapshot(box), before);
  }
}

TEST(BadInput, MetricsFileCutShortInsideItsRecordsKeepsWhatItHas) {
  // The second record ends right after its code point: the glyph is still there, and the
  // file converts exactly as the whole one does.
  const std::string whole = metrics(0, 2, {'H', 'i'});
  std::string binary[2];
  for (int cut = 0; cut < 2; ++cut) {
    SCOPED_TRACE(cut ? "cut" : "whole");
    Sandbox box;
    box.write("messages.csv", kGoodSheet);
    box.write("font.bin", cut ? whole.substr(0, 32 + 44 + 4) : whole);
    const auto run = box.run({"-m", "font.bin", "messages.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    binary[cut] = box.read("msg.bin");
  }
  EXPECT_FALSE(binary[0].empty());
  EXPECT_EQ(binary[1], binary[0]);
}

TEST(BadInput, FilesToReplaceThatCannotBeRead) {
  struct Case {
    const char* what;
    Fixture header;
    const char* err;
  };
  const Case cases[] = {
      {"a missing file", kMissing,
       "Error: Failed to read file: app.h\nError: app.h: no such file or directory\n"},
      {"a directory", kDirectory,
       "Error: Failed to read file: app.h\nError: app.h: is a directory\n"},
      {"a named pipe", kFifo,
       "Error: Failed to read file: app.h\nError: app.h: a named pipe, not a regular file\n"},
      // The output name is already known when the parse stops, yet nothing is created.
      {"an unknown command", file("#pragma once\n$OUTPUT_NAME:copy.h$\n$IF:TRUE$\n$FOO:x$\n"),
       "Error: app.h: 4: Unknown command name: FOO\n"},
  };
  for (const Output& output : kOutputs) {
    for (const Case& c : cases) {
      if (skipped(c.header)) continue;
      SCOPED_TRACE(std::string(output.name) + ": " + c.what);
      Sandbox box;
      box.limitTime(20);
      writeStaleOutputs(box);
      box.write("messages.csv", kGoodSheet);
      place(box, "app.h", c.header);
      Snapshot expected = snapshot(box);
      std::vector<std::string> args = {"--replace", "app.h", "messages.csv"};
      if (!output.binary) args.insert(args.begin(), "-s");
      const auto run = box.run(args);
      EXPECT_EQ(run.status, 1);
      // The binary file is written before the passes, but a failed run puts nothing in place.
      EXPECT_EQ(run.out, output.binary
                             ? nl(std::string(kSeedLine) + "Output binary file: ./msg.bin\n")
                             : "");
      EXPECT_EQ(run.err, nl(c.err));
      EXPECT_EQ(snapshot(box), expected);
      EXPECT_FALSE(box.exists("copy.h"));
    }
  }
}

}  // namespace
}  // namespace korvane::e2e
