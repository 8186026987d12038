#pragma once
// The hash list include files: one "name = 0xHASH," line per entry, in table order.

#include <filesystem>
#include <string_view>
#include <vector>

#include "output_set/output_set.h"
#include "outputs/binary/message_text.h"

namespace korvane {

class File;

// Writes "<indent><name> = 0xHHHHHHHH,\n" for every entry, in table order: the lines of the
// hash list include files and of their replace commands.
void writeHashLines(File& out, const std::vector<HashedName>& entries, std::string_view indent);

// Writes one hash list include file as an output of `outputs`, reported by `failure` if it
// cannot be put in place; false when it cannot be written whole.
bool writeHashList(OutputSet& outputs, const std::filesystem::path& path,
                   const std::vector<HashedName>& entries, int failure);

}  // namespace korvane
