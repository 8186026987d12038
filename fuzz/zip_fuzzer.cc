// Raw bytes as a spreadsheet's ZIP container: the directory read, and every entry extracted
// with a small limit.
//
// Invariants, beyond running clean under the sanitizers (which also bound the memory an
// entry that claims little and inflates much may take):
// - an archive that does not open has no entries and a fault that names no entry;
// - find gives the first entry of exactly that name;
// - an entry extracts to exactly its claimed size, never past the limit; one that fails
//   leaves its output empty, with a fault that names it;
// - the limit is exact: an entry of n bytes extracts to the same bytes with the limit n,
//   and with the limit n - 1 is refused as too large;
// - every fault has its console line.

#include "fuzz_support.h"
#include "readers/zip/zip_archive.h"

using namespace korvane;

namespace {

constexpr uint64_t kLimit = 1 << 16;
// A directory may name the same data thousands of times; a few entries show the paths.
constexpr size_t kMaxExtracted = 32;

void checkFault(const ZipArchive& zip) {
  fuzz::check(zip.fault() != ZipFault::None, "a refusal without a fault");
  fuzz::check(!zipFaultLine(zip, "sheet.xlsx").empty(), "a fault without its line");
}

void checkEntry(const ZipArchive& zip, const ZipEntry& entry) {
  std::string out = "left over";
  if (!zip.extract(entry, out, kLimit)) {
    checkFault(zip);
    fuzz::check(zip.faultEntry() == entry.name, "the fault names another entry", entry.name);
    fuzz::check(out.empty(), "a refused entry left output");
    return;
  }
  fuzz::check(zip.fault() == ZipFault::None, "an extracted entry with a fault");
  fuzz::check(out.size() == entry.size && out.size() <= kLimit,
              "an entry of another size than it claims, or past the limit");
  std::string exact;
  fuzz::check(zip.extract(entry, exact, out.size()) && exact == out,
              "an entry refused with the limit at its size");
  if (out.empty()) return;
  fuzz::check(!zip.extract(entry, exact, out.size() - 1) && zip.fault() == ZipFault::TooLarge,
              "an entry read with the limit below its size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ZipArchive zip;
  if (!zip.open(bytes)) {
    checkFault(zip);
    fuzz::check(zip.entries().empty() && zip.faultEntry().empty(),
                "a refused archive with entries");
    return 0;
  }
  const std::vector<ZipEntry>& entries = zip.entries();
  for (size_t i = 0; i < entries.size() && i < kMaxExtracted; ++i) {
    const ZipEntry* found = zip.find(entries[i].name);
    fuzz::check(found != nullptr && found <= &entries[i] && found->name == entries[i].name,
                "find gives another entry", entries[i].name);
    checkEntry(zip, entries[i]);
  }
  return 0;
}
