#pragma once
// What the fuzz targets share: invariant checks that abort with a message, a scratch
// directory, and independent readers and writers of the texts the tool consumes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "readers/csv/csv_parse.h"
#include "readers/csv/csv_reader.h"
#include "sheet/csv_table.h"

namespace korvane::fuzz {

// Prints `what` and aborts, so libFuzzer records the input as a finding.
[[noreturn]] void fail(const char* what, std::string_view detail = {});

// Aborts with `what` unless `condition` holds.
inline void check(bool condition, const char* what, std::string_view detail = {}) {
  if (!condition) fail(what, detail);
}

// True when `text` is well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool isValidUtf8(std::string_view text);

// The code points of well-formed UTF-8 `text`.
std::vector<uint32_t> decodeUtf8(std::string_view text);

// `codePoints` in `encoding`, behind that encoding's byte order mark.
std::vector<uint8_t> encodeWithMark(const std::vector<uint32_t>& codePoints, TextEncoding encoding);

// Detects the byte order mark of `data` and parses it into `table`, as loading a sheet does.
bool parseSheetBytes(CsvTable& table, const uint8_t* data, size_t size, bool& bomFound);

// Whether a NUL character in the sheet's text fails its read, which the bare grammar (that
// ends the text at the first NUL) does not tell: a NUL at the text's start, or one followed
// by anything but NULs.
bool nulFailsSheet(const uint8_t* data, size_t size);

// The grid of `table` as CSV: every field quoted, quotes doubled, CR LF between records.
std::string quotedCsv(const CsvTable& table);

// Empty when both tables hold the same counts and cells, else where they first differ.
std::string tableDifference(const CsvTable& a, const CsvTable& b);

// A fresh directory under the system's temporary directory, removed with its content when
// the process ends; the same one for every input of a run.
const std::filesystem::path& scratchDirectory();

// Removes everything inside the scratch directory.
void clearScratchDirectory();

// Writes `bytes` to `path`; aborts when it cannot, since the target could not run.
void writeFileOrDie(const std::filesystem::path& path, std::string_view bytes);

// The whole content of `path`; aborts when it cannot be read.
std::string readFileOrDie(const std::filesystem::path& path);

}  // namespace korvane::fuzz
