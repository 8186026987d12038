#pragma once
// The binary message file: the fixed fields, the hash tables, the offset pool and the
// message pool, in the order an application reads them.

#include <filesystem>
#include <functional>

#include "output_set/output_set.h"
#include "outputs/binary/message_pool.h"
#include "outputs/binary/name_tables.h"

namespace korvane {

// What the file is made of.
struct BinaryImage {
  const NameTables& tables;
  const PoolOffsets& offsets;
  const MessagePool& pool;
};

// Writes the file as an output of `outputs`, calling `opened` (when set) once the output is
// open; false when it cannot be written whole (after message 7 for tables whose sizes the
// file cannot hold, or a pool cut short).
bool writeBinaryFile(OutputSet& outputs, const std::filesystem::path& path,
                     const BinaryImage& image, const std::function<void()>& opened = {});

}  // namespace korvane
