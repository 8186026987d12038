#pragma once
// The binary output, in either form: the binary message file and its two hash list include
// files, or the replaced copies of the files to replace in place of the lists.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "outputs/binary/font_metrics.h"
#include "outputs/binary/message_pool.h"
#include "outputs/binary/name_tables.h"
#include "outputs/generator.h"

namespace korvane {

class BinaryGenerator : public Generator {
 public:
  // Prints the seed in use.
  void begin(const Options& options) override;
  SheetCheckSettings checkSettings(const Options& options) const override;
  // Notes the font as an input and builds the name tables (the identifiers' hashes among
  // them); false, after message 8, when the grid exceeds the file's 32-bit sizes.
  bool take(const CsvTable& sheet, const Options& options, OutputSet& outputs) override;
  // Two identifiers of one hash are an error of the sheet's names.
  size_t nameErrorCount() const override;
  void reportNameErrors() const override;
  // Reads the font of indexed strings, and lays out the message pool and the offset pool.
  bool build(const Options& options) override;
  // Writes the binary message file, then the hash lists or the replaced copies.
  bool generate(const Options& options, OutputSet& outputs) override;
  // The binary message file, then the hash lists or the copies; reads the files to replace.
  bool outputPaths(const CsvTable& sheet, const Options& options,
                   std::vector<std::filesystem::path>& paths) override;

  // Writes the hash lines of an identifier or language list command; warns about others.
  bool processCommand(File& out, const TextReplaceCommand& command,
                      const std::filesystem::path& fileToReplace) override;

 private:
  bool readFont(const std::filesystem::path& path);
  bool buildPool(const Options& options);
  // The two hash lists, written beside the binary file once it is open.
  bool writeWithHashLists(const Options& options, OutputSet& outputs);
  bool writeBinary(OutputSet& outputs, const std::filesystem::path& path,
                   const std::function<void()>& opened = {});

  const CsvTable* sheet_ = nullptr;  // the names and texts are views of it
  std::string sheetName_;            // its path as messages show it
  NameTables tables_;
  FontMetrics font_;
  MessagePool pool_;
  PoolOffsets offsets_;
};

}  // namespace korvane
