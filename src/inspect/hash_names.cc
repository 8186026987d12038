#include "inspect/hash_names.h"

#include "console/file_errors.h"
#include "console/messages.h"
#include "inspect/inspect_messages.h"
#include "outputs/binary/hash.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

constexpr std::string_view kEquals = " = 0x";

bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The length of the entry end (" = 0xXXXXXXXX," and the line end) at `at`, with its value;
// 0 when there is none.
size_t entryEnd(std::string_view text, size_t at, uint32_t& value) {
  constexpr size_t kDigits = 8;
  size_t p = at + kEquals.size();
  if (text.compare(at, kEquals.size(), kEquals) != 0 || text.size() - p < kDigits + 2) return 0;
  uint32_t parsed = 0;
  for (size_t i = 0; i < kDigits; ++i, ++p) {
    const char c = text[p];
    if (!isUpperHexDigit(c)) return 0;
    parsed = (parsed << 4) | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  if (text[p++] != ',') return 0;
  // A list written on Windows and read elsewhere ends its lines with CR LF.
  if (text[p] == '\r' && p + 1 < text.size()) ++p;
  if (text[p] != '\n') return 0;
  value = parsed;
  return p + 1 - at;
}

}  // namespace

bool parseHashList(std::string_view text, std::vector<NamedHash>& entries) {
  entries.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t search = start;
    size_t length = 0;
    uint32_t value = 0;
    size_t at = std::string_view::npos;
    // A name may itself hold " = 0x"; the entry ends at the first one that is followed by a
    // whole value and the line end.
    while ((at = text.find(kEquals, search)) != std::string_view::npos) {
      length = entryEnd(text, at, value);
      if (length != 0) break;
      search = at + 1;
    }
    if (at == std::string_view::npos) return false;
    entries.push_back({std::string(text.substr(start, at - start)), value});
    start = at + length;
  }
  return true;
}

bool HashNames::load(const std::filesystem::path& path, uint32_t seed) {
  names_.clear();
  const std::string shownPath = pathToUtf8(path);
  // Text mode, as the tool wrote it: on Windows a CR LF is then the LF it was written from,
  // also inside a name.
  File file;
  std::string text;
  clearLastFileError();
  if (openFile(file, path, "r")) {
    char chunk[1 << 14];
    for (size_t n; (n = file.read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  }
  if (!file.isOpen() || file.readFailed()) {
    printError(getMessage(kMsgReadFileFailed, {argString(shownPath)}));
    printFileError(path, lastFileError());
    return false;
  }
  std::vector<NamedHash> entries;
  if (!parseHashList(text, entries)) {
    printError(getInspectMessage(kInspectNotHashList, {argString(shownPath)}));
    return false;
  }
  for (NamedHash& entry : entries) {
    if (hashName(entry.name, seed) != entry.hash) {
      printError(getInspectMessage(
          kInspectNameMismatch,
          {argString(entry.name), argString(shownPath), argUInt(entry.hash), argUInt(seed)}));
      return false;
    }
    names_.emplace(entry.hash, std::move(entry.name));
  }
  return true;
}

const std::string* HashNames::find(uint32_t hash) const {
  const auto found = names_.find(hash);
  return found != names_.end() ? &found->second : nullptr;
}

}  // namespace korvane
