#pragma once
// One replacement of one file: its parsed commands and the pass that writes its copy.

#include <filesystem>
#include <string_view>
#include <vector>

#include "options/options.h"
#include "output_set/output_set.h"
#include "replace/text_replace_command.h"

namespace korvane {

class TextReplacer {
 public:
  explicit TextReplacer(TextReplaceCommandProcessor& generator) : processor(generator) {}

  // Reads the file's lines into `commands` and sets `outputName`; prints its errors and,
  // after a whole read, the unknown-condition warnings. False after an error.
  bool parseCommands(const std::filesystem::path& fileToReplace);

  // Where the copy of the parsed file goes: its last OUTPUT_NAME, else its own name, in
  // `outputDirectory`; with ".replaced" after it when that is the very file to replace.
  std::filesystem::path copyPath(const std::filesystem::path& outputDirectory,
                                 const std::filesystem::path& fileToReplace) const;

  // Parses the file and writes its replaced copy into `outputDirectory` as an output of
  // `outputs`; false after a failure it has reported (the copy is then never put in place).
  bool execute(OutputSet& outputs, const std::filesystem::path& outputDirectory,
               const std::filesystem::path& fileToReplace);

  TextReplaceCommandProcessor& processor;
  std::vector<TextReplaceCommand> commands;
  OutputKind output = OutputKind::Binary;  // what the conditions are true of
  std::filesystem::path outputName;
};

// Notes every file as an input of `outputs`, then runs one replacement pass per file, in
// order, with `processor` answering the generator commands; false at the first pass that
// fails (later files are not touched).
bool replaceFiles(TextReplaceCommandProcessor& processor, OutputSet& outputs,
                  const std::vector<std::filesystem::path>& files,
                  const std::filesystem::path& outputDirectory, OutputKind output);

// Adds to `paths` the path of every file's copy, in order, as the passes would write them;
// reads each file as its pass does and is false at the first that fails (later files are
// not read). Writes nothing.
bool nameCopies(TextReplaceCommandProcessor& processor,
                const std::vector<std::filesystem::path>& files,
                const std::filesystem::path& outputDirectory, OutputKind output,
                std::vector<std::filesystem::path>& paths);

// Reads the commands of every file, as a run that writes nothing checks them; false when
// any file cannot be read or holds an error (each one reported).
bool parseFilesToReplace(TextReplaceCommandProcessor& processor,
                         const std::vector<std::filesystem::path>& files, OutputKind output);

// Parses one line (without regard to how it was read) into `record`; returns false when
// the line is a command whose name is unknown. `record.lineNumber` is left as it was.
bool parseReplaceLine(std::string_view line, TextReplaceCommand& record);

// The value a condition has in the `#if` line of a pass of the `output` run: BINARY holds for
// both forms of the binary file, INDEXED for its indexed strings alone.
int conditionValue(ReplaceCondition condition, OutputKind output);

}  // namespace korvane
