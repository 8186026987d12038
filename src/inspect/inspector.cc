// The inspector checks the whole file before it shows anything, then prints the header as
// console lines and the content as a sheet. The sheet is data, not a message: it is written
// byte for byte in UTF-8 with CR LF record ends on every platform and console, so that it
// converts back into the same file. On standard output it stands alone, the header going to
// standard error, so that `> back.csv` makes a sheet.

#include "inspect/inspector.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_errors.h"
#include "console/messages.h"
#include "inspect/hash_names.h"
#include "inspect/inspect_command_line.h"
#include "inspect/inspect_messages.h"
#include "inspect/sheet_writer.h"
#include "korvane/message_file.h"
#include "output_set/output_set.h"
#include "outputs/binary/font_metrics.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

namespace korvane {

namespace {

bool readWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  File file;
  uint64_t size = 0;
  if (!openFile(file, path, "rb") || !file.regularFileSize(size)) return false;
  if (size > SIZE_MAX) return false;
  bytes.resize(static_cast<size_t>(size));
  if (!bytes.empty() && file.read(bytes.data(), bytes.size()) != bytes.size()) return false;
  // A file that grew since its size was taken is not the file that was measured.
  unsigned char extra;
  return file.read(&extra, 1) == 0 && !file.readFailed();
}

// Warns once per include file about hashes it leaves unnamed: the sheet then shows them as
// hashes, and converting it again gives other hashes.
void warnUnnamed(const HashNames& names, const std::filesystem::path& path, uint32_t count,
                 uint32_t (MessageFile::*hashAt)(uint32_t) const, const MessageFile& file) {
  uint32_t unnamed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (names.find((file.*hashAt)(i)) == nullptr) ++unnamed;
  }
  if (unnamed == 0) return;
  printWarning(getInspectMessage(kInspectUnnamedHashes,
                                 {argUInt(unnamed), argUInt(count), argString(pathToUtf8(path))}));
}

// The summary goes where the sheet does not: with the sheet on standard output, to
// standard error, so that standard output is the sheet alone and converts back.
void printSummary(bool toStandardError, std::string_view text) {
  if (!toStandardError) {
    printInfo(text);
    return;
  }
  if (quietInfo) return;
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void printHeader(const MessageFile& file, const std::filesystem::path& path, bool toStandardError) {
  const auto line = [toStandardError](int number, const std::vector<FormatArg>& args = {}) {
    printSummary(toStandardError, getInspectMessage(number, args));
  };
  line(kInspectFile, {argString(pathToUtf8(path))});
  line(kInspectSeed, {argUInt(file.seed())});
  line(kInspectLanguages, {argUInt(file.languageCount())});
  line(kInspectIdentifiers, {argUInt(file.identifierCount())});
  line(file.indexed() ? kInspectIndexedStrings : kInspectPlainStrings);
  line(kInspectOffsetPoolSize, {argUInt(file.offsetPoolSize())});
  line(kInspectMessagePoolSize, {argUInt(file.messagePoolSize())});
  line(kInspectFileSize, {argUInt(file.imageSize())});
}

// The sheet file is written as every output of the tool is: to a temporary file beside it,
// renamed over it once whole, so that a failed write leaves the earlier file as it was.
bool writeSheetFile(const MessageFile& file, const SheetSources& sources,
                    const std::filesystem::path& path) {
  const std::string shownPath = pathToUtf8(path);
  printInfo(getInspectMessage(kInspectOutputSheet, {argString(shownPath)}));
  // Binary mode: the record ends are CR LF and the texts' own line breaks LF, as they are.
  OutputSet outputs;
  File out;
  size_t slot = 0;
  clearLastFileError();
  bool written = outputs.open(out, path, "wb", kMsgWriteFileFailed, shownPath, slot);
  if (written) {
    writeSheet(file, sources, [&out](std::string_view block) { out.write(block); });
    written = outputs.close(out, slot);
  }
  if (!written) {
    printError(getMessage(kMsgWriteFileFailed, {argString(shownPath)}));
    printFileError(path, lastFileError());
    return false;
  }
  return outputs.commit();
}

// The sheet on standard output: a failed write (a full disk, a closed pipe) fails the run
// with its reason, and nothing more is written after it.
bool writeSheetToStandardOutput(const MessageFile& file, const SheetSources& sources) {
  bool written = true;
  int error = 0;
  writeSheet(file, sources, [&](std::string_view block) {
    if (!written) return;
    errno = 0;
    written = writeStandardOutputBytes(block);
    if (!written) error = errno;
  });
  if (written) return true;
  printError(getInspectMessage(kInspectStandardOutputFailed,
                               {argString(fileErrorReason(error != 0 ? error : EIO))}));
  return false;
}

int inspect(const InspectOptions& options) {
  const std::string shownPath = pathToUtf8(options.binaryFile);
  std::vector<unsigned char> image;
  clearLastFileError();
  if (!readWholeFile(options.binaryFile, image)) {
    printError(getMessage(kMsgReadFileFailed, {argString(shownPath)}));
    printFileError(options.binaryFile, lastFileError());
    return 1;
  }
  MessageFile file;
  if (!file.open(image.data(), image.size())) {
    printError(getInspectMessage(
        kInspectInvalid, {argString(shownPath), argString(reasonText(file.error())),
                          argString(partText(file.errorPart())), argUInt(file.errorOffset())}));
    return 1;
  }

  SheetSources sources;
  HashNames identifierNames;
  HashNames languageNames;
  if (!options.identifierNames.empty()) {
    if (!identifierNames.load(options.identifierNames, file.seed())) return 1;
    warnUnnamed(identifierNames, options.identifierNames, file.identifierCount(),
                &MessageFile::identifierHash, file);
    sources.identifiers = &identifierNames;
  }
  if (!options.languageNames.empty()) {
    if (!languageNames.load(options.languageNames, file.seed())) return 1;
    warnUnnamed(languageNames, options.languageNames, file.languageCount(),
                &MessageFile::languageHash, file);
    sources.languages = &languageNames;
  }

  // The font is read by the tool's own reader, with its messages.
  FontMetrics fontMetrics;
  GlyphTable font;
  if (!options.metricsFile.empty()) {
    const std::string metricsPath = pathToUtf8(options.metricsFile);
    if (!file.indexed()) {
      printWarning(getInspectMessage(kInspectMetricsUnused, {argString(metricsPath)}));
    } else {
      printInfo(getMessage(kMsgUsingMetrics, {argString(metricsPath)}));
      if (!readFontMetrics(options.metricsFile, fontMetrics)) {
        printError(getMessage(kMsgReadFontMetricsFailed, {argString(metricsPath)}));
        return 1;
      }
      font = fontMetrics.table();
      uint16_t glyph = 0;
      if (findUnshownGlyph(file, font, glyph)) {
        printError(
            getInspectMessage(kInspectGlyphNotShown, {argUInt(glyph), argString(metricsPath)}));
        return 1;
      }
      sources.font = &font;
    }
  }

  if (options.checkOnly) {
    printInfo(getInspectMessage(kInspectValid, {argString(shownPath)}));
    return 0;
  }
  const bool toFile = !options.sheetFile.empty();
  printHeader(file, options.binaryFile, !toFile);
  if (toFile) return writeSheetFile(file, sources, options.sheetFile) ? 0 : 1;
  std::fflush(stdout);
  return writeSheetToStandardOutput(file, sources) ? 0 : 1;
}

}  // namespace

int runInspector(const std::vector<std::string>& arguments) {
  // A closed pipe or a file size limit makes a write fail with its reason, which the run
  // reports, instead of ending the process with the sheet half written.
  keepRunningWhenOutputCloses();
  chooseMessageLanguage();
  InspectOptions options;
  if (!parseInspectCommandLine(options, arguments)) return 1;
  if (printVersionOrHelp(kInspectSyntax, options)) return 0;
  // A file too large for the machine's memory, wherever it ran out, fails with a word.
  try {
    return inspect(options);
  } catch (const std::bad_alloc&) {
    printError(getMessage(kMsgOutOfMemory));
    return 1;
  }
}

}  // namespace korvane
