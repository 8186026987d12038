#include "readers/zip/zip_archive.h"

#include "console/messages.h"

namespace korvane {

bool ZipArchive::open(std::string_view bytes) {
  bytes_ = bytes;
  fault_ = ZipFault::NotZip;
  return false;
}

const ZipEntry* ZipArchive::find(std::string_view) const { return nullptr; }

bool ZipArchive::extract(const ZipEntry&, std::string&, uint64_t) const { return false; }

std::string zipFaultLine(const ZipArchive&, const std::string& fileName) {
  return getMessage(kMsgSpreadsheetDamaged, {argString(fileName), argString("?")});
}

}  // namespace korvane
