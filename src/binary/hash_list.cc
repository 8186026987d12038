// The hash list include files: one "name = 0xHASH," line per entry, in table order.

#include "binary/binary_generator.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

void writeHashLines(File& out, const std::vector<HashedName>& entries, std::string_view indent) {
  // " = 0x" + eight digits + ",\n", built by hand: a list of many thousand identifiers
  // should not cost a formatted print per line.
  constexpr char kDigits[] = "0123456789ABCDEF";
  char tail[] = " = 0x00000000,\n";
  constexpr size_t kFirstDigit = 5;
  for (const HashedName& entry : entries) {
    for (size_t i = 0; i < 8; ++i) {
      tail[kFirstDigit + i] = kDigits[(entry.hash >> (28 - 4 * i)) & 0xF];
    }
    out.write(indent);
    out.write(entry.name);
    out.write(tail, sizeof tail - 1);
  }
}

bool BinaryGenerator::writeHashList(OutputSet& outputs, const std::filesystem::path& path,
                                    const std::vector<HashedName>& entries, int failure) {
  // Text mode: the platform's line end goes after every line.
  File file;
  size_t slot = 0;
  if (!outputs.open(file, path, "w", failure, pathToUtf8(path), slot)) return false;
  writeHashLines(file, entries, {});
  // A list cut short would still compile, with names missing: it is never put in place.
  return outputs.close(file, slot);
}

}  // namespace korvane
