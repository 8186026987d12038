// Reading a ZIP archive from its end: the end of central directory record (behind at most
// 64 KiB of comment), the ZIP64 end record when its locator stands before it, and then the
// central directory, which names every entry with its sizes, CRC and the offset of its local
// header. An entry's data follow its local header, whose own name and extra field lengths
// may differ from the directory's, so they are read there. Nothing in the file is trusted:
// every offset and length is checked against the bytes before they are read, and inflating
// stops at the caller's limit however small the sizes the headers claim.

#include "readers/zip/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "console/messages.h"
#include "readers/csv/sheet_locator.h"
#include "text/decode.h"

namespace korvane {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kZip64EndSize = 56;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kMaxCommentSize = 0xFFFF;

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Name = 0x0800;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

// Deflate codes at most 258 bytes in two bits; anything more than that claimed for an
// entry's compressed size is a lie that is not worth reserving memory for.
constexpr uint64_t kMaxDeflateRatio = 1032;
// zlib counts its buffers in 32 bits; larger ones are fed in pieces of this size.
constexpr uint64_t kZlibPiece = uint64_t{1} << 30;
// How far an output whose size its header understated grows at a time.
constexpr uint64_t kMinGrowth = uint64_t{1} << 20;
constexpr uint64_t kMaxGrowth = uint64_t{256} << 20;

// Little-endian fields at offsets already checked against the bytes.
uint16_t read16(std::string_view bytes, uint64_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t read32(std::string_view bytes, uint64_t at) {
  return read16(bytes, at) | (static_cast<uint32_t>(read16(bytes, at + 2)) << 16);
}
uint64_t read64(std::string_view bytes, uint64_t at) {
  return read32(bytes, at) | (static_cast<uint64_t>(read32(bytes, at + 4)) << 32);
}

// Whether [offset, offset + length) lies within the first `size` bytes, without overflow.
bool fits(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Where the central directory lies, and where it must end: at the record that names it.
struct Directory {
  uint64_t entryCount = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t limit = 0;
};

// The offset of the end of central directory record, or `bytes.size()` when there is none.
// A comment may follow it; the last signature whose comment fits the file is the record.
uint64_t findEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndSize) return bytes.size();
  const uint64_t last = bytes.size() - kEndSize;
  const uint64_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  for (uint64_t at = last + 1; at-- > first;) {
    if (bytes[at] == 'P' && read32(bytes, at) == kEndSignature &&
        read16(bytes, at + 20) <= bytes.size() - at - kEndSize) {
      return at;
    }
  }
  return bytes.size();
}

// The directory as the ZIP64 end record names it, when its locator stands before the end
// record at `end`.
ZipFault readZip64End(std::string_view bytes, uint64_t end, Directory& directory) {
  const uint64_t locator = end - kZip64LocatorSize;
  const uint32_t recordDisk = read32(bytes, locator + 4);
  const uint64_t record = read64(bytes, locator + 8);
  const uint32_t disks = read32(bytes, locator + 16);
  if (recordDisk != 0 || disks > 1) return ZipFault::Split;
  if (!fits(record, kZip64EndSize, locator) || read32(bytes, record) != kZip64EndSignature) {
    return ZipFault::Damaged;
  }
  const uint64_t entriesHere = read64(bytes, record + 24);
  directory.entryCount = read64(bytes, record + 32);
  directory.size = read64(bytes, record + 40);
  directory.offset = read64(bytes, record + 48);
  directory.limit = record;
  if (read32(bytes, record + 16) != 0 || read32(bytes, record + 20) != 0 ||
      entriesHere != directory.entryCount) {
    return ZipFault::Split;
  }
  return ZipFault::None;
}

ZipFault readEnd(std::string_view bytes, Directory& directory) {
  const uint64_t end = findEndRecord(bytes);
  if (end == bytes.size()) return ZipFault::NotZip;
  if (end >= kZip64LocatorSize &&
      read32(bytes, end - kZip64LocatorSize) == kZip64LocatorSignature) {
    const ZipFault fault = readZip64End(bytes, end, directory);
    if (fault != ZipFault::None) return fault;
  } else {
    const uint16_t entriesHere = read16(bytes, end + 8);
    directory.entryCount = read16(bytes, end + 10);
    directory.size = read32(bytes, end + 12);
    directory.offset = read32(bytes, end + 16);
    directory.limit = end;
    if (read16(bytes, end + 4) != 0 || read16(bytes, end + 6) != 0 ||
        entriesHere != directory.entryCount) {
      return ZipFault::Split;
    }
  }
  // Every header takes its fixed part at least, so the count cannot ask for more entries
  // than the directory's bytes hold.
  if (!fits(directory.offset, directory.size, directory.limit) ||
      directory.entryCount > directory.size / kCentralHeaderSize) {
    return ZipFault::Damaged;
  }
  return ZipFault::None;
}

// The code points of CP437's upper half, the names' code page unless they say UTF-8.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// An entry's name as UTF-8: spreadsheets write ASCII names, which both code pages share.
std::string entryName(std::string_view stored, bool utf8) {
  if (utf8 || std::none_of(stored.begin(), stored.end(), [](char c) { return c & 0x80; })) {
    return std::string(stored);
  }
  std::string name;
  name.reserve(stored.size() * 3);
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      name.push_back(c);
    } else {
      appendUtf8(name, kCp437High[byte - 0x80]);
    }
  }
  return name;
}

// Takes the 64-bit sizes and offset that the ZIP64 extra field holds for the directory's
// saturated ones, in the order they are stored there.
ZipFault readZip64Extra(std::string_view extra, ZipEntry& entry) {
  uint64_t at = 0;
  while (fits(at, 4, extra.size())) {
    const uint16_t id = read16(extra, at);
    const uint16_t length = read16(extra, at + 2);
    at += 4;
    if (!fits(at, length, extra.size())) return ZipFault::Damaged;
    if (id == kZip64ExtraId) {
      const std::string_view field = extra.substr(at, length);
      uint64_t next = 0;
      for (uint64_t* value : {&entry.size, &entry.compressedSize, &entry.headerOffset}) {
        if (*value != kSaturated32) continue;
        if (!fits(next, 8, field.size())) return ZipFault::Damaged;
        *value = read64(field, next);
        next += 8;
      }
      return ZipFault::None;
    }
    at += length;
  }
  return ZipFault::None;
}

// The central directory header at `at`, which lies before `end`, as an entry; `at` moves
// past it.
ZipFault readCentralHeader(std::string_view bytes, uint64_t end, uint64_t& at, ZipEntry& entry) {
  if (!fits(at, kCentralHeaderSize, end) || read32(bytes, at) != kCentralHeaderSignature) {
    return ZipFault::Damaged;
  }
  const uint16_t flags = read16(bytes, at + 8);
  entry.method = read16(bytes, at + 10);
  entry.encrypted = (flags & kFlagEncrypted) != 0;
  entry.crc = read32(bytes, at + 16);
  entry.compressedSize = read32(bytes, at + 20);
  entry.size = read32(bytes, at + 24);
  entry.headerOffset = read32(bytes, at + 42);
  const uint64_t nameLength = read16(bytes, at + 28);
  const uint64_t extraLength = read16(bytes, at + 30);
  const uint64_t commentLength = read16(bytes, at + 32);
  const uint64_t name = at + kCentralHeaderSize;
  if (!fits(name, nameLength + extraLength + commentLength, end)) {
    return ZipFault::Damaged;
  }
  entry.name = entryName(bytes.substr(name, nameLength), (flags & kFlagUtf8Name) != 0);
  at = name + nameLength + extraLength + commentLength;
  return readZip64Extra(bytes.substr(name + nameLength, extraLength), entry);
}

// `out` resized to `size` bytes, of which the first `kept` stay; the memory is taken anew
// at exactly that size, as a string's own growth might take twice what is asked.
void resizeExactly(std::string& out, uint64_t kept, uint64_t size) {
  if (size <= out.capacity()) {
    out.resize(size);
    return;
  }
  std::string larger;
  larger.reserve(size);
  larger.append(out.data(), kept);
  larger.resize(size);
  out.swap(larger);
}

// Inflates the raw deflate stream `data` into `out`, which it sizes to `expected` at first
// (the claim, bounded) and grows in bounded steps; TooLarge as soon as the output would pass
// `limit`.
ZipFault inflateInto(std::string_view data, uint64_t expected, uint64_t limit, std::string& out) {
  // Ended however the function is left, an allocation that fails included.
  struct RawInflate {
    z_stream stream{};
    bool ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    ~RawInflate() {
      if (ready) inflateEnd(&stream);
    }
  } inflater;
  if (!inflater.ready) return ZipFault::EntryDamaged;
  z_stream& stream = inflater.stream;
  // One byte past the claim, so that an honest entry ends in the first buffer: inflate
  // reports the stream's end only once it has room to look for it.
  resizeExactly(out, 0, std::min(expected, limit) + 1);
  uint64_t consumed = 0;
  uint64_t produced = 0;
  ZipFault fault = ZipFault::None;
  for (;;) {
    if (stream.avail_in == 0) {
      const uint64_t piece = std::min(kZlibPiece, data.size() - consumed);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
      stream.avail_in = static_cast<uInt>(piece);
      consumed += piece;
    }
    if (produced == out.size()) {
      // Still within the limit (checked below), so there is room to grow to it.
      const uint64_t growth = std::clamp(produced, kMinGrowth, kMaxGrowth);
      resizeExactly(out, produced, std::min(produced + growth, limit + 1));
    }
    const uint64_t room = std::min(kZlibPiece, out.size() - produced);
    stream.next_out = reinterpret_cast<Bytef*>(&out[produced]);
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
    if (produced > limit) {
      fault = ZipFault::TooLarge;
      break;
    }
    if (status == Z_STREAM_END) break;
    // No progress with input left to give and room to fill: the stream is cut or corrupt.
    const bool stuck = status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == data.size();
    if (stuck || (status != Z_OK && status != Z_BUF_ERROR)) {
      fault = ZipFault::EntryDamaged;
      break;
    }
  }
  out.resize(fault == ZipFault::None ? produced : 0);
  return fault;
}

}  // namespace

bool ZipArchive::fail(ZipFault fault, const ZipEntry* entry) const {
  fault_ = fault;
  faultEntry_ = entry != nullptr ? entry->name : std::string();
  return false;
}

bool ZipArchive::open(std::string_view bytes) {
  bytes_ = bytes;
  entries_.clear();
  fault_ = ZipFault::None;
  faultEntry_.clear();
  Directory directory;
  ZipFault fault = readEnd(bytes, directory);
  if (fault != ZipFault::None) return fail(fault, nullptr);
  entries_.resize(directory.entryCount);
  uint64_t at = directory.offset;
  const uint64_t end = directory.offset + directory.size;
  for (ZipEntry& entry : entries_) {
    fault = readCentralHeader(bytes, end, at, entry);
    if (fault != ZipFault::None) {
      entries_.clear();
      return fail(fault, nullptr);
    }
  }
  return true;
}

const ZipEntry* ZipArchive::find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool ZipArchive::extract(const ZipEntry& entry, std::string& out, uint64_t limit) const {
  out.clear();
  fault_ = ZipFault::None;
  faultEntry_.clear();
  if (entry.encrypted) return fail(ZipFault::Encrypted, &entry);
  if (entry.method != 0 && entry.method != 8) return fail(ZipFault::Unsupported, &entry);
  // Room for the limit and one byte more must be addressable.
  limit = std::min<uint64_t>(limit, out.max_size() - 1);
  if (entry.size > limit) return fail(ZipFault::TooLarge, &entry);
  const uint64_t header = entry.headerOffset;
  if (!fits(header, kLocalHeaderSize, bytes_.size()) ||
      read32(bytes_, header) != kLocalHeaderSignature) {
    return fail(ZipFault::Damaged, &entry);
  }
  if ((read16(bytes_, header + 6) & kFlagEncrypted) != 0) return fail(ZipFault::Encrypted, &entry);
  const uint64_t data =
      header + kLocalHeaderSize + read16(bytes_, header + 26) + read16(bytes_, header + 28);
  if (!fits(data, entry.compressedSize, bytes_.size())) return fail(ZipFault::Damaged, &entry);
  const std::string_view compressed = bytes_.substr(data, entry.compressedSize);
  if (entry.method == 0) {
    if (entry.compressedSize > limit) return fail(ZipFault::TooLarge, &entry);
    if (entry.compressedSize != entry.size) return fail(ZipFault::EntryDamaged, &entry);
    resizeExactly(out, 0, compressed.size());
    std::memcpy(out.data(), compressed.data(), compressed.size());
  } else {
    const uint64_t bound = entry.compressedSize * kMaxDeflateRatio + 64;
    const ZipFault fault = inflateInto(compressed, std::min(entry.size, bound), limit, out);
    if (fault != ZipFault::None) return fail(fault, &entry);
  }
  const auto* output = reinterpret_cast<const Bytef*>(out.data());
  if (out.size() != entry.size || crc32_z(0, output, out.size()) != entry.crc) {
    out.clear();
    return fail(ZipFault::EntryDamaged, &entry);
  }
  return true;
}

std::string zipFaultLine(const ZipArchive& zip, const std::string& fileName) {
  int what = kMsgZipDamaged;
  switch (zip.fault()) {
    case ZipFault::NotZip:
      what = kMsgZipNotZip;
      break;
    case ZipFault::Split:
      what = kMsgZipSplit;
      break;
    case ZipFault::Encrypted:
      what = kMsgZipEncrypted;
      break;
    case ZipFault::Unsupported:
      what = kMsgZipUnknownMethod;
      break;
    case ZipFault::TooLarge:
      what = kMsgZipEntryTooLarge;
      break;
    case ZipFault::EntryDamaged:
      what = kMsgZipEntryDamaged;
      break;
    case ZipFault::None:
    case ZipFault::Damaged:
      break;
  }
  return getMessage(
      kMsgSpreadsheetDamaged,
      {argString(fileName), argString(messageText(what, {argString(zip.faultEntry())}))});
}

}  // namespace korvane
