#pragma once
// The ZIP container of a spreadsheet (.xlsx, .ods): its central directory, and the entries
// inflated on demand with zlib. The archive is read from bytes in memory, which it only
// views; every size and offset an entry claims is checked against them before use, and no
// entry is inflated past the limit it is given, whatever its header claims.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Why an archive or an entry could not be read.
enum class ZipFault : int {
  None = 0,
  NotZip,        // no end of central directory record: cut short, or not a ZIP file at all
  Damaged,       // a record that is cut short or points outside the file
  Split,         // an archive split over several files (disks)
  Encrypted,     // an entry that is encrypted
  Unsupported,   // a compression method other than stored or deflated
  TooLarge,      // an entry that would inflate past the limit
  EntryDamaged,  // an entry whose data do not inflate, or not to its claimed size and CRC
};

struct ZipEntry {
  std::string name;     // UTF-8: as stored when the entry says so, else decoded from CP437
  uint16_t method = 0;  // 0 stored, 8 deflated
  bool encrypted = false;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;          // as the central directory claims it
  uint64_t headerOffset = 0;  // of its local header
};

// Reading an archive records its fault in the archive, so one archive serves one thread at
// a time; a copy (a view and the directory) serves another.
class ZipArchive {
 public:
  // Reads the central directory of the archive in `bytes`, which must outlive the archive;
  // false (fault() says why) when it is no ZIP file, is damaged or is split.
  bool open(std::string_view bytes);
  // The bytes of a temporary would be gone before the entries are read.
  bool open(std::string&& bytes) = delete;

  // In the central directory's order.
  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The first entry of exactly that name (bytes compared, case included), or nullptr.
  const ZipEntry* find(std::string_view name) const;

  // Inflates `entry` into `out` (replacing what it held); false (fault() says why, with
  // the entry's name in faultEntry()) when it is encrypted, damaged, or would come to more
  // than `limit` bytes, whatever its header claims. Memory stays near the output's size.
  bool extract(const ZipEntry& entry, std::string& out, uint64_t limit) const;

  ZipFault fault() const { return fault_; }
  const std::string& faultEntry() const { return faultEntry_; }

 private:
  bool fail(ZipFault fault, const ZipEntry* entry) const;

  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
  mutable ZipFault fault_ = ZipFault::None;
  mutable std::string faultEntry_;
};

// The console line (getMessage, naming the file `fileName`, UTF-8) that says why `zip`
// could not be opened, or why its entry faultEntry() could not be read.
std::string zipFaultLine(const ZipArchive& zip, const std::string& fileName);

}  // namespace korvane
