// The hash list include files: one "name = 0xHASH," line per entry, in table order.

#include "binary/binary_generator.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

void appendHex8(std::string& out, uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

bool BinaryGenerator::writeHashList(const std::filesystem::path& path,
                                    const std::vector<HashedName>& entries) {
  // Text mode: the platform's line end goes after every line.
  File file;
  if (!openFile(file, path, "w")) return false;
  std::string line;
  for (const HashedName& entry : entries) {
    line.clear();
    line.append(entry.name);
    line.append(" = 0x");
    appendHex8(line, entry.hash);
    line.append(",\n");
    file.write(line);
  }
  if (!file.close()) {
    // A list cut short would still compile, with names missing: leave none instead.
    removeWrittenFile(path);
    return false;
  }
  return true;
}

}  // namespace korvane
