/*
 * Checks how arguments become an options record or an error text, and how name hints, the help
 * text and the hash seed are worked out. The parser tests are tables of rows: a shared fixture
 * parses the arguments with standard error captured, then compares either a compact text of the
 * record or the complete error output, so wording and line order are part of what is tested. The
 * fixture pins the global message language to English for that and restores it afterwards. The
 * remaining tests call the hint, help and seed functions directly.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/usage_text.h"
#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {
namespace {

// The fields of a record that differ from the defaults, in a compact form.
std::string describe(const CommandLine& commandLine) {
  // A field set to a value equal to its default leaves no trace in the text. The row with an empty
  // -o value still expects "out=", so the default output directory must not be empty.
  const Options defaults;
  const Options& o = commandLine.options;
  std::string out;
  // Items are joined by single spaces in the order of the checks below, not in the order of the
  // arguments: --quiet -s in.csv gives "in=in.csv source quiet".
  auto add = [&out](const std::string& item) {
    if (!out.empty()) out.push_back(' ');
    out += item;
  };
  if (commandLine.showVersion) add("version");
  if (commandLine.showHelp) add("help");
  if (o.inputFile != defaults.inputFile) add("in=" + pathToUtf8(o.inputFile));
  if (o.outputDirectory != defaults.outputDirectory) add("out=" + pathToUtf8(o.outputDirectory));
  if (o.prefix != defaults.prefix) add("prefix=" + pathToUtf8(o.prefix));
  if (o.metricsFile != defaults.metricsFile) add("metrics=" + pathToUtf8(o.metricsFile));
  // The one option that adds up: each file is its own item, in the order given, so both a lost
  // file and a swapped pair show.
  for (const auto& file : o.replaceFiles) add("replace=" + pathToUtf8(file));
  if (o.output == OutputKind::Source) add("source");
  if (o.quiet) add("quiet");
  // Eight hex digits with leading zeros, so 31 reads 0000001F and -1 reads FFFFFFFF; with the
  // closing NUL that takes 9 of the 16 bytes.
  if (o.hashSeed != defaults.hashSeed) {
    char seed[16];
    std::snprintf(seed, sizeof seed, "%08X", o.hashSeed);
    add(std::string("seed=") + seed);
  }
  // Tests the flag, not the value: a comma asked for equals the default comma, and a comparison
  // would hide it. A tab is spelled out to keep the record readable.
  if (o.separatorGiven)
    add(o.separator == '\t' ? "separator=tab" : std::string("separator=") + o.separator);
  return out;
}

// One table row. The arguments do not include the program name, so an empty list stands for a call
// without arguments. Only one of the two texts is compared, depending on ok; the other stays
// empty.
struct ArgumentCase {
  std::vector<std::string> arguments;
  bool ok;
  std::string record;  // what describe() gives, when ok
  std::string error;   // standard error, when not ok
};

// The message language is a global that the parser's error texts depend on. Tests that compare
// literal English errors need this fixture, or their result would depend on what ran before them.
class ParseCommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = japaneseMessages;
    japaneseMessages = 0;
  }
  // Runs even when an assertion ends the test early, so a test may change the language without
  // restoring it itself, as the Japanese one does.
  void TearDown() override { japaneseMessages = saved_; }

  // Runs each row on a fresh record, so nothing carries over between rows. The checks do not
  // abort, so one bad row does not hide the ones after it.
  void expectAll(const std::vector<ArgumentCase>& cases) {
    for (const ArgumentCase& c : cases) {
      std::string joined;
      // Brackets keep empty arguments and blanks visible in a failure message: in.csv followed by
      // an empty argument prints as [in.csv][].
      for (const std::string& argument : c.arguments) joined += "[" + argument + "]";
      CommandLine commandLine;
      testing::internal::CaptureStderr();
      const bool ok = parseCommandLine(commandLine, c.arguments);
      // Ends the capture. It has to come before any later capture starts, since the test library
      // allows only one at a time; keep the pair around the parse call alone.
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(ok, c.ok) << joined;
      // Branches on the expected result, not the actual one. After an expected failure the record
      // is not examined, so these tests promise nothing about its contents then.
      if (c.ok) {
        EXPECT_EQ(describe(commandLine), c.record) << joined;
        EXPECT_EQ(err, "") << joined;
        // On success exactly one of version, help or an input file holds.
        const int outcomes = commandLine.showVersion + commandLine.showHelp +
                             (!commandLine.showVersion && !commandLine.showHelp &&
                              !commandLine.options.inputFile.empty());
        // The flags add up as 0 or 1. For in.csv --help the input file is set too, but the third
        // term counts only without version and help, so the sum is still 1.
        EXPECT_EQ(outcomes, 1) << joined;
      } else {
        EXPECT_EQ(err, c.error) << joined;
      }
    }
  }

 private:
  int saved_ = 0;
};

// The option follows exactly as it was typed, so --prerix is reported as --prerix and not as
// --prefix.
const std::string kMissing = "Error: Parameters is missing: ";
const std::string kMultiple = "Error: Multiple input files are specified.\n";
// Second line of the multiple-input error: the file already held comes first, then the argument
// that clashed with it.
std::string inputFiles(const std::string& first, const std::string& second) {
  return "Error: input files: \"" + first + "\" and \"" + second + "\"\n";
}
const std::string kNoInput = "Error: Input file is not specified.\n";
// Follows the two input lines, and only for an input that looks like an option; an existing file
// name such as a.csv gets no such line.
std::string notAnOption(const std::string& argument) {
  return "Error: " + argument + " is not an option; see --help\n";
}
std::string didYouMean(const std::string& option) {
  return "Error: did you mean " + option + "?\n";
}
const std::string kBadSeed = "Error: Invalid hash seed value specified: ";

// Options may stand before or after the input file. A single-valued option given twice keeps its
// last value, while --replace collects them all.
TEST_F(ParseCommandLineTest, Options) {
  expectAll({
      {{}, true, "help", ""},
      {{"in.csv"}, true, "in=in.csv", ""},
      {{"-o", "dir", "in.csv"}, true, "in=in.csv out=dir", ""},
      {{"--output", "dir", "in.csv"}, true, "in=in.csv out=dir", ""},
      {{"in.csv", "-p", "pre"}, true, "in=in.csv prefix=pre", ""},
      // The usage text names "--prefix"; "--prerix" stays for callers that use it.
      {{"--prefix", "name", "in.csv"}, true, "in=in.csv prefix=name", ""},
      {{"--prerix", "name", "in.csv"}, true, "in=in.csv prefix=name", ""},
      {{"-m", "font.bin", "in.csv"}, true, "in=in.csv metrics=font.bin", ""},
      {{"--metrics", "font.bin", "in.csv"}, true, "in=in.csv metrics=font.bin", ""},
      {{"-s", "in.csv"}, true, "in=in.csv source", ""},
      {{"in.csv", "--source"}, true, "in=in.csv source", ""},
      {{"--quiet", "-s", "in.csv"}, true, "in=in.csv source quiet", ""},
      {{"--replace", "r1.h", "in.csv", "--replace", "r2.h"},
       true,
       "in=in.csv replace=r1.h replace=r2.h",
       ""},
      {{"--hash-seed", "0x1F", "in.csv"}, true, "in=in.csv seed=0000001F", ""},
      {{"in.csv", "--hash-seed", "-1"}, true, "in=in.csv seed=FFFFFFFF", ""},
      {{"in.csv", "--hash-seed", "1", "--hash-seed", "2"}, true, "in=in.csv seed=00000002", ""},
      // A value is the next argument, whatever it looks like.
      {{"-o", "-s", "in.csv"}, true, "in=in.csv out=-s", ""},
      {{"-o", "-v", "in.csv"}, true, "in=in.csv out=-v", ""},
      {{"-p", "--help", "in.csv"}, true, "in=in.csv prefix=--help", ""},
      {{"-o", "a", "-o", "b", "in.csv"}, true, "in=in.csv out=b", ""},
      {{"-o", "", "in.csv"}, true, "in=in.csv out=", ""},
      // Arguments outside the table are input files.
      {{"-x"}, true, "in=-x", ""},
      {{"-h"}, true, "in=-h", ""},
      {{"-ov"}, true, "in=-ov", ""},
      {{"-o=dir"}, true, "in=-o=dir", ""},
      {{"--HELP"}, true, "in=--HELP", ""},
      {{"\xE6\x88\x90.csv"}, true, "in=\xE6\x88\x90.csv", ""},
      // An empty argument before the input file leaves it unset.
      {{"", "in.csv"}, true, "in=in.csv", ""},
  });
}

// The first of the two options met ends the parse with success. What came before it stays in the
// record, and what follows is not even checked: the bad seed and the -o without a value raise no
// error here. The check for a missing input file is skipped as well, as -s -v shows.
TEST_F(ParseCommandLineTest, VersionAndHelpStopTheWalk) {
  expectAll({
      {{"-v"}, true, "version", ""},
      {{"--version"}, true, "version", ""},
      {{"-v", "a.csv", "b.csv"}, true, "version", ""},
      {{"in.csv", "-v", "--hash-seed", "bad"}, true, "version in=in.csv", ""},
      {{"--help"}, true, "help", ""},
      {{"in.csv", "--help"}, true, "help in=in.csv", ""},
      {{"--help", "-v", "-o"}, true, "help", ""},
      {{"-s", "-v"}, true, "version source", ""},
  });
}

// Parsing stops at the first error. A parameter is missing only when the option is the last
// argument, because otherwise the next argument is taken as its value. An empty argument alone
// ends in "not specified", but after in.csv it counts as a second input, since the input is
// already set.
TEST_F(ParseCommandLineTest, Errors) {
  expectAll({
      {{"in.csv", "-o"}, false, "", kMissing + "-o\n"},
      {{"in.csv", "--output"}, false, "", kMissing + "--output\n"},
      {{"in.csv", "-p"}, false, "", kMissing + "-p\n"},
      {{"in.csv", "--prefix"}, false, "", kMissing + "--prefix\n"},
      {{"in.csv", "--prerix"}, false, "", kMissing + "--prerix\n"},
      {{"in.csv", "-m"}, false, "", kMissing + "-m\n"},
      {{"in.csv", "--metrics"}, false, "", kMissing + "--metrics\n"},
      {{"in.csv", "--replace"}, false, "", kMissing + "--replace\n"},
      {{"--hash-seed"}, false, "", kMissing + "--hash-seed\n"},
      {{"--hash-seed", "xyz", "in.csv"}, false, "", kBadSeed + "xyz\n"},
      {{"--hash-seed", "4294967296", "in.csv"}, false, "", kBadSeed + "4294967296\n"},
      {{"--hash-seed", "0x", "in.csv"}, false, "", kBadSeed + "0x\n"},
      {{"--hash-seed", "", "in.csv"}, false, "", kBadSeed + "\n"},
      // The error comes first; the version option after it is never reached.
      {{"--hash-seed", "bad", "-v"}, false, "", kBadSeed + "bad\n"},
      {{"a.csv", "b.csv", "-v"}, false, "", kMultiple + inputFiles("a.csv", "b.csv")},
      {{"in.csv", ""}, false, "", kMultiple + inputFiles("in.csv", "")},
      {{"in.csv", "-x"}, false, "", kMultiple + inputFiles("in.csv", "-x") + notAnOption("-x")},
      {{"-s"}, false, "", kNoInput},
      {{""}, false, "", kNoInput},
      {{"-o", "dir", "--replace", "r.h"}, false, "", kNoInput},
  });
}

// An argument in an option's place that begins with "-" and would be a second input file:
// message 17, then what it most likely meant. A value is never looked at this way.
TEST_F(ParseCommandLineTest, TyposOfOptions) {
  // The argument is split at its first "=", so --output=a=b suggests --output a=b. This applies
  // only if the part before it is an option that takes a value.
  const std::string joined = "Error: -o=out: an option and its value are two arguments: -o out\n";
  // Hints appear only once two inputs clash. With --ouput x ok.csv the typo becomes the input
  // file, x clashes with it, and parsing stops there: ok.csv is never mentioned, and the hint
  // concerns the first input, not the one that raised the error.
  expectAll({
      {{"--ouput", "x", "ok.csv"},
       false,
       "",
       kMultiple + inputFiles("--ouput", "x") + notAnOption("--ouput") + didYouMean("--output")},
      {{"ok.csv", "--ouput", "x"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--ouput") + notAnOption("--ouput") +
           didYouMean("--output")},
      // Swapped letters, a letter too many, the wrong case.
      {{"ok.csv", "--sourec"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--sourec") + notAnOption("--sourec") +
           didYouMean("--source")},
      {{"ok.csv", "--quiett"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--quiett") + notAnOption("--quiett") +
           didYouMean("--quiet")},
      {{"ok.csv", "--HELP"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--HELP") + notAnOption("--HELP") + didYouMean("--help")},
      {{"ok.csv", "--hashseed", "1"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--hashseed") + notAnOption("--hashseed") +
           didYouMean("--hash-seed")},
      // Nothing near: the hint alone; a short name is too short to guess from.
      {{"ok.csv", "--frobnicate"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--frobnicate") + notAnOption("--frobnicate")},
      {{"-x", "ok.csv"}, false, "", kMultiple + inputFiles("-x", "ok.csv") + notAnOption("-x")},
      // An option joined to its value, before or after the sheet.
      {{"-o=out", "ok.csv"}, false, "", kMultiple + inputFiles("-o=out", "ok.csv") + joined},
      {{"ok.csv", "-o=out"}, false, "", kMultiple + inputFiles("ok.csv", "-o=out") + joined},
      {{"ok.csv", "--output=a=b"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "--output=a=b") +
           "Error: --output=a=b: an option and its value are two arguments: --output a=b\n"},
      // An option without a value joined to one is no option either.
      {{"ok.csv", "-s=1"},
       false,
       "",
       kMultiple + inputFiles("ok.csv", "-s=1") + notAnOption("-s=1")},
      // Both inputs look like options: each is named.
      {{"--ouput", "--sorce"},
       false,
       "",
       kMultiple + inputFiles("--ouput", "--sorce") + notAnOption("--ouput") +
           didYouMean("--output") + notAnOption("--sorce") + didYouMean("--source")},
      // Neither does: the names alone. "-" is a name too.
      {{"a.csv", "-"}, false, "", kMultiple + inputFiles("a.csv", "-")},
      // A value stays a value, whatever it looks like; a lone typo is the sheet, whose
      // reading says the rest.
      {{"--hash-seed", "-1", "ok.csv"}, true, "in=ok.csv seed=FFFFFFFF", ""},
      {{"-o", "--ouput", "ok.csv"}, true, "in=ok.csv out=--ouput", ""},
      {{"--ouput"}, true, "in=--ouput", ""},
  });
}

// Accepted here are a difference in case and a single slip: a letter missing, one character too
// many, or two neighbours swapped. Short names get no such tolerance: --o is one character away
// from -o and still finds nothing, while -O matches because only the case differs.
TEST(OptionHints, NearestNameIsCloseEnoughToBeATypo) {
  const std::vector<OptionHintName> names = {
      {"-o", true}, {"--output", true}, {"-s", false}, {"--source", false}, {"--strict", false}};
  struct Case {
    const char* argument;
    const char* nearest;  // or none
  };
  const Case cases[] = {
      {"--output", "--output"}, {"--outpt", "--output"},
      {"--otuput", "--output"}, {"--OUTPUT", "--output"},
      {"--ouptut", "--output"}, {"--sourc", "--source"},
      {"--stirct", "--strict"}, {"--cheese", nullptr},
      {"-x", nullptr},          {"-O", "-o"},
      {"--o", nullptr},         {"---output", "--output"},
  };
  for (const Case& c : cases) {
    const char* nearest = nearestOptionName(c.argument, names);
    // The string comparison accepts null on either side: two nulls are equal, and null against a
    // name is an ordinary failure, not a crash.
    EXPECT_STREQ(nearest, c.nearest) << c.argument;
  }
}

TEST_F(ParseCommandLineTest, Separators) {
  // The words in any case, or the character itself; the last one given wins.
  const std::string unknown = "Error: Unknown separator: ";
  // The rejected text stands between the two parts as typed. For an empty value the two blanks
  // meet, so the expected message has a double space there.
  const std::string accepted = " (comma, semicolon or tab; also \",\", \";\" or a tab)\n";
  // The whole value has to match. Nothing is trimmed or cut, so " ;" and ",," are refused although
  // each contains an accepted character.
  expectAll({
      {{"--separator", "comma", "in.csv"}, true, "in=in.csv separator=,", ""},
      {{"--separator", ",", "in.csv"}, true, "in=in.csv separator=,", ""},
      {{"--separator", "semicolon", "in.csv"}, true, "in=in.csv separator=;", ""},
      {{"--separator", "SemiColon", "in.csv"}, true, "in=in.csv separator=;", ""},
      {{"--separator", ";", "in.csv"}, true, "in=in.csv separator=;", ""},
      {{"--separator", "tab", "in.csv"}, true, "in=in.csv separator=tab", ""},
      {{"--separator", "TAB", "in.csv"}, true, "in=in.csv separator=tab", ""},
      {{"--separator", "\t", "in.csv"}, true, "in=in.csv separator=tab", ""},
      {{"--separator", "tab", "--separator", ";", "in.csv"}, true, "in=in.csv separator=;", ""},
      {{"in.csv", "--separator"}, false, "", kMissing + "--separator\n"},
      {{"--separator", "colon", "in.csv"}, false, "", unknown + "colon" + accepted},
      {{"--separator", "", "in.csv"}, false, "", unknown + accepted},
      {{"--separator", ",,", "in.csv"}, false, "", unknown + ",," + accepted},
      {{"--separator", " ;", "in.csv"}, false, "", unknown + " ;" + accepted},
      {{"--separator", "|", "in.csv"}, false, "", unknown + "|" + accepted},
  });
  // Not given: a comma, and the sheet may tell otherwise.
  CommandLine commandLine;
  // Stops the test on failure, because the fields checked below mean nothing unless the parse
  // succeeded.
  ASSERT_TRUE(parseCommandLine(commandLine, {"in.csv"}));
  EXPECT_EQ(commandLine.options.separator, ',');
  EXPECT_FALSE(commandLine.options.separatorGiven);
}

TEST_F(ParseCommandLineTest, ErrorsInJapanese) {
  japaneseMessages = 1;
  CommandLine commandLine;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parseCommandLine(commandLine, {"in.csv", "-o"}));
  // The "Error: " prefix stays in English; only the message after it changes. The expected text is
  // built while the language is still switched, so both sides use the same one.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: " + getMessage(kMsgParameterMissing, {argString("-o")}) + "\n");
}

// A line break at the very end adds no empty line: "a\nb" and "a\nb\n" both give two lines.
// Comparing the lists therefore cannot detect a missing or extra final break.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(ToolHelp, IsTheUsageTextLineByLine) {
  for (bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    const std::string help = helpText(kToolSyntax, japanese);
    const std::vector<std::string> expected = splitLines(test_data::usageText(japanese));
    const std::vector<std::string> actual = splitLines(help);
    // The 28 lines of the first usage text, then three or four per later option.
    ASSERT_GT(expected.size(), test_data::kFirstUsageLines);
    // A wrong count does not end the test, so the loop below can still show the first line that
    // differs; that is why it is bounded by both sizes.
    EXPECT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
      EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    // The last line has no line break of its own; printInfo adds it.
    EXPECT_EQ(help, test_data::usageText(japanese));
  }
}

// An option without help lines of its own must stand in the first usage text under its
// names, and no name may belong to two options (the second could never be reached).
TEST(ToolHelp, EveryOptionIsDocumentedAndNamedOnce) {
  std::set<std::string> names;
  for (size_t i = 0; i < kToolSyntax.optionCount; ++i) {
    const OptionEntry<Options>& option = kToolSyntax.options[i];
    const std::string heading = optionHeading(option.names, option.valueName);
    for (const char* name : {option.names.shortName, option.names.longName, option.names.alias}) {
      // Null marks a spelling the option does not have. The set spans the whole table, so a clash
      // between a short name and another option's alias is caught too.
      if (name != nullptr) {
        EXPECT_TRUE(names.insert(name).second) << name;
      }
    }
    // Help lines come in both languages or in neither; one alone would leave the other language
    // without a description.
    EXPECT_EQ(option.help.english == nullptr, option.help.japanese == nullptr) << heading;
    if (option.help.english != nullptr) continue;
    for (bool japanese : {false, true}) {
      // The heading must fill a line of its own, indented by four blanks. Without the line breaks
      // in the search, it could also match the beginning of a longer heading.
      EXPECT_NE(kToolSyntax.head(japanese).find("\n    " + heading + "\n"), std::string::npos)
          << heading;
    }
  }
}

// Leading white space and one sign are skipped, then the prefix picks the base: 0x hex, 0 octal,
// otherwise decimal. Reading stops at the first character that is no digit of that base, but at
// least one digit is required, so 12abc is 12 and 0x fails. The long 0...031 is octal: 3 * 8 + 1 =
// 25. The limit applies before the sign: -4294967295 wraps to 1, while -4294967296 is refused.
TEST(ParseHashSeed, Values) {
  struct SeedCase {
    std::string text;
    bool ok;
    uint32_t value;
  };
  const SeedCase cases[] = {
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"31", true, 31},
      {"037", true, 31},
      {"12abc", true, 12},
      {"0x1Fg", true, 31},
      {"089", true, 0},  // octal stops at the first digit that is not octal
      {"0", true, 0},
      {"-1", true, 0xFFFFFFFF},
      {"-0x1", true, 0xFFFFFFFF},
      {"-4294967295", true, 1},
      {"+5", true, 5},
      {"  31", true, 31},
      {"\t\n\v\f\r 31", true, 31},
      {"31 ", true, 31},
      {"4294967295", true, 0xFFFFFFFF},
      {"0xFFFFFFFF", true, 0xFFFFFFFF},
      {"037777777777", true, 0xFFFFFFFF},
      {"0000000000000000000000000000031", true, 25},
      {"0x00000000000000000000000001", true, 1},
      {"4294967296", false, 0},
      {"0x100000000", false, 0},
      {"040000000000", false, 0},
      {"-4294967296", false, 0},
      {"99999999999999999999999", false, 0},
      {"xyz", false, 0},
      {"0x", false, 0},
      {"0X", false, 0},
      {"0xg", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+-5", false, 0},
      {"- 5", false, 0},
      {"0 x1", true, 0},
  };
  for (const SeedCase& c : cases) {
    // A marker that no row expects as a value: a successful call must overwrite it, and a failed
    // one must leave it untouched.
    uint32_t seed = 0x12345678;
    EXPECT_EQ(parseHashSeed(c.text, seed), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(seed, c.ok ? c.value : 0x12345678u) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace korvane
