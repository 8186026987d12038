// Random contents of a file to replace through the command parser and the replacement pass,
// once with the binary generator and once with the source generator as the processor, both
// holding a small fixed sheet. The binary pass writes into another directory, the source
// pass into the file's own, where its copy must take the ".replaced" name.
//
// "OUTPUT_NAME" may name any path; so that the fuzzer only ever writes into its scratch
// directory, every possible command line has its separators and NUL bytes turned into '_'
// before the file is written, which leaves every name a single component.
//
// Invariants, beyond running clean under the sanitizers:
// - the file to replace is never changed;
// - a successful pass leaves exactly its copy, where the output name (or the file's own
//   name) and the ".replaced" rule put it, and a failed pass leaves no file at all;
// - every line that is no command appears in the copy unchanged and in order, and a file
//   without '$' is copied byte for byte.

#include <set>

#include "fuzz_support.h"
#include "output_set/output_set.h"
#include "outputs/binary/binary_generator.h"
#include "outputs/source/source_generator.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"

using namespace korvane;

namespace {

constexpr char kSheet[] =
    "id,en,,ja\r\n"
    "HELLO,\"Hello, {}!\",x,\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\r\n"
    "#note,skip,,\r\n"
    "BYE,Bye,,\r\n"
    "QUOTE,\"say \"\"hi\"\"\nnow\",,\"\\ back\"\r\n";

// Both generators hold the sheet as a run hands it to them.
struct Generators {
  Generators() {
    Options options;
    options.inputFile = fuzz::scratchDirectory() / "sheet.csv";
    fuzz::writeFileOrDie(options.inputFile, kSheet);
    OutputSet inputs;  // where the generators note what they read; nothing is written
    if (!sheet.load(options.inputFile) || !binary.take(sheet, options, inputs) ||
        !source.take(sheet, options, inputs)) {
      fuzz::fail("the fixed sheet");
    }
    fuzz::clearScratchDirectory();
  }
  CsvTable sheet;  // the generators' names and texts are views of it
  BinaryGenerator binary;
  SourceGenerator source;
};

// Blanks and then '$' begin a line the parser may read as a command.
bool mayBeCommand(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '$';
}

std::string neutralised(std::string_view bytes) {
  std::string out(bytes);
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    if (mayBeCommand(std::string_view(out).substr(start, end - start))) {
      for (size_t k = start; k < end; ++k) {
        if (out[k] == '/' || out[k] == '\\' || out[k] == '\0') out[k] = '_';
      }
    }
    start = end;
  }
  return out;
}

std::set<std::filesystem::path> filesUnder(const std::filesystem::path& directory) {
  std::set<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_directory()) files.insert(entry.path());
  }
  return files;
}

void checkTextLines(std::string_view input, std::string_view copy) {
  if (input.find('$') == std::string_view::npos) {
    fuzz::check(copy == input, "a file without commands is not copied byte for byte");
    return;
  }
  size_t found = 0;
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find('\n', start);
    end = end == std::string_view::npos ? input.size() : end + 1;
    const std::string_view line = input.substr(start, end - start);
    if (!mayBeCommand(line)) {
      found = copy.find(line, found);
      fuzz::check(found != std::string_view::npos, "a text line is missing from the copy", line);
      found += line.size();
    }
    start = end;
  }
}

void runPass(TextReplaceCommandProcessor& processor, bool isBinary,
             const std::filesystem::path& inputFile, const std::filesystem::path& outDirectory,
             const std::string& content) {
  const std::filesystem::path& scratch = fuzz::scratchDirectory();
  TextReplacer replacer(processor);
  replacer.output = isBinary ? OutputKind::Binary : OutputKind::Source;
  bool passed = false;
  {
    // The set removes what it did not put in place as it goes, before the files are listed.
    OutputSet outputs;
    outputs.addInput(InputRole::FileToReplace, inputFile);
    passed = replacer.execute(outputs, outDirectory, inputFile) && outputs.commit();
  }
  fuzz::check(fuzz::readFileOrDie(inputFile) == content, "the file to replace was changed");

  std::set<std::filesystem::path> expected{inputFile};
  std::filesystem::path output;
  if (passed) {
    output = joinPath(outDirectory,
                      replacer.outputName.empty() ? inputFile.filename() : replacer.outputName);
    if (output.lexically_normal() == inputFile.lexically_normal()) output += ".replaced";
    expected.insert(output);
  }
  const std::set<std::filesystem::path> files = filesUnder(scratch);
  fuzz::check(files == expected,
              passed ? "a pass left other files than its copy" : "a failed pass left a file");
  if (passed) checkTextLines(content, fuzz::readFileOrDie(output));
  if (output != inputFile) std::filesystem::remove(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Generators generators;
  const std::filesystem::path& scratch = fuzz::scratchDirectory();
  fuzz::clearScratchDirectory();
  const std::filesystem::path inDirectory = scratch / "in";
  const std::filesystem::path outDirectory = scratch / "out";
  std::filesystem::create_directory(inDirectory);
  std::filesystem::create_directory(outDirectory);
  const std::filesystem::path inputFile = inDirectory / "input.h";
  const std::string content =
      neutralised(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::writeFileOrDie(inputFile, content);

  runPass(generators.binary, true, inputFile, outDirectory, content);
  runPass(generators.source, false, inputFile, inDirectory, content);
  return 0;
}
