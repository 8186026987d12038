#include "driver/command_line.h"

#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The names a sheet's encoding goes by, in any case: UTF-8 or code page 932 under its
// usual names.
bool parseSheetEncoding(const std::string& name, bool& shiftJis) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "utf-8") {
    shiftJis = false;
    return true;
  }
  if (lower == "shift_jis" || lower == "cp932" || lower == "windows-31j") {
    shiftJis = true;
    return true;
  }
  return false;
}

bool fail(int message, const std::vector<FormatArg>& args = {}) {
  printError(getMessage(message, args));
  return false;
}

}  // namespace

bool parseHashSeed(const std::string& text, uint32_t& seed) {
  size_t used = 0;
  return parseHashSeed(text, seed, used);
}

bool parseHashSeed(const std::string& text, uint32_t& seed, size_t& used) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  int base = 10;
  if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p < text.size() && text[p] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  size_t digits = 0;
  for (; p < text.size() && digitValue(text[p]) < base; ++p, ++digits) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(text[p]));
    if (value > 0xFFFFFFFFu) return false;
  }
  if (digits == 0) return false;
  seed = static_cast<uint32_t>(negative ? (0u - value) : value);
  used = p;
  return true;
}

bool parseCommandLine(CommandLine& commandLine, const std::vector<std::string>& arguments) {
  Options& options = commandLine.options;
  if (arguments.empty()) {
    commandLine.showHelp = true;
    return true;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (arg == "-v" || arg == "--version") {
      commandLine.showVersion = true;
      return true;
    }
    if (arg == "--help") {
      commandLine.showHelp = true;
      return true;
    }
    std::filesystem::path* pathField = nullptr;
    // The usage text has always named "--prefix" while the parser only took "--prerix";
    // both are accepted so that neither the documented form nor existing scripts break.
    if (arg == "-o" || arg == "--output") {
      pathField = &options.outputDirectory;
    } else if (arg == "-p" || arg == "--prefix" || arg == "--prerix") {
      pathField = &options.prefix;
    } else if (arg == "-m" || arg == "--metrics") {
      pathField = &options.metricsFile;
    } else if (arg == "--depfile") {
      pathField = &options.depfile;
    }
    if (pathField != nullptr) {
      if (!hasValue) return fail(kMsgParameterMissing, {argString(arg)});
      *pathField = pathFromUtf8(arguments[++i]);
      continue;
    }
    if (arg == "-s" || arg == "--source") {
      options.output = OutputKind::Source;
      continue;
    }
    if (arg == "--statistics" || arg == "--strict" || arg == "--check") {
      bool& flag = arg == "--statistics" ? options.statistics
                   : arg == "--strict"   ? options.strict
                                         : options.checkOnly;
      flag = true;
      continue;
    }
    if (arg == "--sheet-encoding") {
      if (!hasValue) return fail(kMsgParameterMissing, {argString(arg)});
      const std::string& value = arguments[++i];
      if (!parseSheetEncoding(value, options.sheetShiftJis)) {
        return fail(kMsgUnknownSheetEncoding, {argString(value)});
      }
      continue;
    }
    if (arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (arg == "--replace") {
      if (!hasValue) return fail(kMsgParameterMissing, {argString(arg)});
      options.replaceFiles.push_back(pathFromUtf8(arguments[++i]));
      continue;
    }
    if (arg == "--hash-seed") {
      if (!hasValue) return fail(kMsgParameterMissing, {argString(arg)});
      const std::string& value = arguments[++i];
      size_t used = 0;
      if (!parseHashSeed(value, options.hashSeed, used)) {
        return fail(kMsgInvalidHashSeed, {argString(value)});
      }
      // Taken as far as it is a number; a typo after it should not pass unseen.
      if (used < value.size()) {
        printWarning(
            getMessage(kMsgHashSeedRest, {argString(value), argString(value.substr(used))}));
      }
      continue;
    }
    if (!options.inputFile.empty()) {
      fail(kMsgMultipleInputFiles);
      return fail(kMsgTwoInputFiles, {argString(pathToUtf8(options.inputFile)), argString(arg)});
    }
    options.inputFile = pathFromUtf8(arg);
  }
  if (options.inputFile.empty()) return fail(kMsgNoInputFile);
  if (options.output == OutputKind::Binary && !options.metricsFile.empty()) {
    options.output = OutputKind::Indexed;
  }
  return true;
}

}  // namespace korvane
