// The inspector checks the whole file before it shows anything, then prints the header as
// console lines and the content as a sheet. The sheet is data, not a message: it is written
// byte for byte in UTF-8 with CR LF record ends on every platform and console, so that it
// converts back into the same file.

#include "inspect/inspector.h"

#include <cstdio>
#include <string_view>

#include "console/file_errors.h"
#include "console/messages.h"
#include "inspect/hash_names.h"
#include "inspect/inspect_command_line.h"
#include "inspect/inspect_messages.h"
#include "inspect/sheet_writer.h"
#include "korvane/message_file.h"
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

void printHeader(const MessageFile& file, const std::filesystem::path& path) {
  printInfo(getInspectMessage(kInspectFile, {argString(pathToUtf8(path))}));
  printInfo(getInspectMessage(kInspectSeed, {argUInt(file.seed())}));
  printInfo(getInspectMessage(kInspectLanguages, {argUInt(file.languageCount())}));
  printInfo(getInspectMessage(kInspectIdentifiers, {argUInt(file.identifierCount())}));
  printInfo(getInspectMessage(file.indexed() ? kInspectIndexedStrings : kInspectPlainStrings));
  printInfo(getInspectMessage(kInspectOffsetPoolSize, {argUInt(file.offsetPoolSize())}));
  printInfo(getInspectMessage(kInspectMessagePoolSize, {argUInt(file.messagePoolSize())}));
  printInfo(getInspectMessage(kInspectFileSize, {argUInt(file.imageSize())}));
}

bool writeSheetFile(const MessageFile& file, const SheetSources& sources,
                    const std::filesystem::path& path) {
  const std::string shownPath = pathToUtf8(path);
  printInfo(getInspectMessage(kInspectOutputSheet, {argString(shownPath)}));
  // Binary mode: the record ends are CR LF and the texts' own line breaks LF, as they are.
  File out;
  clearLastFileError();
  bool written = openFile(out, path, "wb");
  if (written) {
    writeSheet(file, sources, [&out](std::string_view block) { out.write(block); });
    written = out.close();
  }
  if (!written) {
    printError(getMessage(kMsgWriteFileFailed, {argString(shownPath)}));
    printFileError(path, lastFileError());
  }
  return written;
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
  printHeader(file, options.binaryFile);
  if (!options.sheetFile.empty()) return writeSheetFile(file, sources, options.sheetFile) ? 0 : 1;
  // On standard output an empty line parts the header from the sheet.
  printInfo("");
  std::fflush(stdout);
  writeSheet(file, sources, [](std::string_view block) { writeStandardOutputBytes(block); });
  return 0;
}

}  // namespace

int runInspector(const std::vector<std::string>& arguments) {
  chooseMessageLanguage();
  InspectOptions options;
  if (!parseInspectCommandLine(options, arguments)) return 1;
  if (printVersionOrHelp(kInspectSyntax, options)) return 0;
  return inspect(options);
}

}  // namespace korvane
