#include "outputs/binary/font_metrics.h"

#include <cstring>

#include "console/messages.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// Records are read in chunks so that a count the file does not back with records costs no
// memory: a 12-byte file may declare four billion glyphs.
constexpr size_t kRecordsPerChunk = 1 << 14;

uint32_t readLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void writeLe32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t codePointAt(const GlyphTable& table, uint64_t position) {
  return position < table.stored ? table.glyphs[position].codePoint : 0;
}

}  // namespace

uint64_t findGlyphPosition(const GlyphTable& table, uint32_t codePoint) {
  uint64_t lo = 0;
  uint64_t hi = table.count;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const uint32_t value = codePointAt(table, mid);
    if (value == codePoint) return mid;
    if (value > codePoint) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return kNoGlyphPosition;
}

bool isStorableGlyphPosition(uint64_t position) {
  if (position >= 0xFFF0) return false;           // line break, placeholder, end of text, NotFound
  return position < 0xE000 || position > 0xE5FF;  // placeholder format items
}

bool readFontMetrics(const std::filesystem::path& path, FontMetrics& font, bool report) {
  FontMetricsHeader& metricsHeader = font.header;
  File file;
  if (!openFile(file, path, "rb")) return false;

  // Header bytes the file does not supply keep their earlier value.
  uint8_t header[kFontMetricsHeaderSize];
  writeLe32(header, metricsHeader.magic);
  writeLe32(header + 4, metricsHeader.revision);
  writeLe32(header + 8, metricsHeader.glyphCount);
  std::memcpy(header + 12, metricsHeader.reserved.data(), metricsHeader.reserved.size());
  file.read(header, sizeof header);
  if (file.readFailed()) return false;
  metricsHeader.magic = readLe32(header);
  metricsHeader.revision = readLe32(header + 4);
  metricsHeader.glyphCount = readLe32(header + 8);
  std::memcpy(metricsHeader.reserved.data(), header + 12, metricsHeader.reserved.size());

  const std::string shownPath = pathToUtf8(path);
  if (metricsHeader.magic != kFontMetricsMagic) {
    if (report) printError(getMessage(kMsgNotFontMetrics, {argString(shownPath)}));
    return false;
  }
  if (metricsHeader.revision != 0) {
    if (report) printError(getMessage(kMsgUnsupportedRevision, {argString(shownPath)}));
    return false;
  }

  // Only the records present are kept; the positions up to the declared count that the
  // file leaves out read as code point 0 in the search, as zero-filled records would.
  std::vector<GlyphMetrics> records;
  std::vector<uint8_t> chunk;
  uint64_t remaining = metricsHeader.glyphCount;
  while (remaining > 0) {
    const size_t want =
        remaining < kRecordsPerChunk ? static_cast<size_t>(remaining) : kRecordsPerChunk;
    chunk.assign(want * kGlyphRecordSize, 0);
    const size_t got = file.read(chunk.data(), chunk.size());
    if (file.readFailed()) return false;
    // A record cut off by the end of the file keeps the bytes it has, the rest zero.
    const size_t whole = (got + kGlyphRecordSize - 1) / kGlyphRecordSize;
    for (size_t i = 0; i < whole; ++i) {
      const uint8_t* p = chunk.data() + i * kGlyphRecordSize;
      GlyphMetrics& record = records.emplace_back();
      record.codePoint = readLe32(p);
      std::memcpy(record.metrics.data(), p + 4, record.metrics.size());
    }
    if (got < chunk.size()) break;
    remaining -= want;
  }
  font.glyphs = std::move(records);
  return true;
}

}  // namespace korvane
