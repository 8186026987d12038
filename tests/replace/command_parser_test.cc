/*
 * Tests the replace parser at three levels: the hash of a keyword, one line turned into a record,
 * and a whole file turned into a command list. The first levels call hashName, parseReplaceLine
 * and conditionValue directly. The file level writes bytes to in.h in a temporary directory, runs
 * parseCommands on it and compares the captured standard error word for word, then looks at the
 * commands and outputName left in the replacer. Line shape is judged as each line is read,
 * conditions only after the last one, and several tests rest on that order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "replace/text_replace_command.h"
#include "replace/text_replacer.h"

namespace korvane {
namespace {

using Kind = ReplaceCommandKind;
using Condition = ReplaceCondition;

TEST(ReplaceKeywords, HashWithTheFixedSeedToTheValuesHeadersAreParsedBy) {
  // A changed value would silently turn a command in every user's header into an error.
  const struct {
    std::string_view keyword;
    uint32_t hash;
  } cases[] = {
      {"IF", 0xC5D010E9},      {"ELIF", 0x738FFAF4},          {"ELSE", 0x12504DEB},
      {"ENDIF", 0x63FBF0D0},   {"OUTPUT_NAME", 0x27ADAEDB},   {"PUT", 0x50E4333B},
      {"ID_LIST", 0xB256223C}, {"LANGUAGE_LIST", 0xC3258785}, {"MESSAGE_LIST", 0x756146B2},
      {"TRUE", 0xB20F9792},    {"FALSE", 0x4EE7DD25},         {"BINARY", 0x15CBAB87},
      {"SOURCE", 0x7B3FF893},  {"INDEXED", 0x6BCE6E53},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hashName(c.keyword, kCommandHashSeed), c.hash) << c.keyword;
  }
  // The enumerators are the hashes themselves. Text has the value of PUT, so a plain line and a
  // $PUT$ line give records of the same kind.
  EXPECT_EQ(static_cast<uint32_t>(Kind::Text), 0x50E4333Bu);
  EXPECT_EQ(static_cast<uint32_t>(Kind::IdentifierList), 0xB256223Cu);
  EXPECT_EQ(static_cast<uint32_t>(Kind::LanguageList), 0xC3258785u);
  EXPECT_EQ(static_cast<uint32_t>(Kind::MessageTable), 0x756146B2u);
}

TEST(ReplaceLine, ParsesEachLineShape) {
  // 4095 + 9 + 896 bytes and a line feed, 5001 in all. Cut into pieces of 4095 bytes, the second
  // piece would start at the '$' and look like a command.
  const std::string longLine = std::string(4095, 'a') + "$IF:TRUE$" + std::string(896, 'b') + "\n";
  const struct {
    std::string_view line;
    // What parseReplaceLine returns. A line without its closing '$' is still known, as text; false
    // goes with Kind::Unknown.
    bool known;
    Kind kind;
    // Empty for plain text. An unknown keyword is kept as written, because the error message
    // quotes it.
    std::string_view name;
    // For plain text the whole line with its line feed. For a command, what stands between the
    // first ':' and the closing '$': later colons stay, as in C:\out\msg.h, spaces are not
    // trimmed, and text after the closing '$' is dropped.
    std::string_view parameter;
    // The blanks before a command's '$'. For plain text it is empty, since the blanks stay in the
    // parameter.
    std::string_view indent;
  } cases[] = {
      {"plain text\n", true, Kind::Text, "", "plain text\n", ""},
      {"\n", true, Kind::Text, "", "\n", ""},
      {"$IF:BINARY$\n", true, Kind::If, "IF", "BINARY", ""},
      {"    $ENDIF$ trailing text\n", true, Kind::Endif, "ENDIF", "", "    "},
      {"\t$ELSE:anything$\n", true, Kind::Else, "ELSE", "anything", "\t"},
      {" \t $ELIF:SOURCE$", true, Kind::Elif, "ELIF", "SOURCE", " \t "},
      {"$IF:BINARY\n", true, Kind::Text, "", "$IF:BINARY\n", ""},
      {"  $IF\n", true, Kind::Text, "", "  $IF\n", ""},
      {"x $IF:TRUE$\n", true, Kind::Text, "", "x $IF:TRUE$\n", ""},
      {"$$\n", false, Kind::Unknown, "", "", ""},
      {"$:TRUE$\n", false, Kind::Unknown, "", "TRUE", ""},
      {"$if:TRUE$\n", false, Kind::Unknown, "if", "TRUE", ""},
      {"$IF: BINARY$\n", true, Kind::If, "IF", " BINARY", ""},
      {"$IF$\n", true, Kind::If, "IF", "", ""},
      {"$OUTPUT_NAME$\n", true, Kind::OutputName, "OUTPUT_NAME", "", ""},
      {"$OUTPUT_NAME:C:\\out\\msg.h$\n", true, Kind::OutputName, "OUTPUT_NAME",
       "C:\\out\\msg.h", ""},
      {"  $PUT:no line end$\n", true, Kind::Text, "PUT", "no line end", "  "},
      {"$ID_LIST$\n", true, Kind::IdentifierList, "ID_LIST", "", ""},
      {"$LANGUAGE_LIST:x$\n", true, Kind::LanguageList, "LANGUAGE_LIST", "x", ""},
      {"        $MESSAGE_LIST:en$\n", true, Kind::MessageTable, "MESSAGE_LIST", "en", "        "},
      // A NUL is data like any other byte: the whole line still reaches the copy.
      {std::string_view("a\0b\n", 4), true, Kind::Text, "", std::string_view("a\0b\n", 4), ""},
      // A line is one line however long: the '$' at byte 4096 opens no command.
      {longLine, true, Kind::Text, "", longLine, ""},
  };
  for (const auto& c : cases) {
    TextReplaceCommand record;
    // parseReplaceLine is given no line number, so this value has to come through untouched.
    record.lineNumber = 7;
    SCOPED_TRACE(std::string(c.line.substr(0, 40)));
    EXPECT_EQ(parseReplaceLine(c.line, record), c.known);
    EXPECT_EQ(record.command, c.kind);
    EXPECT_EQ(record.name, c.name);
    EXPECT_EQ(record.parameter, c.parameter);
    EXPECT_EQ(record.indent, c.indent);
    // Even $IF:BINARY$ keeps False here: parseCommands resolves the parameter to a condition
    // later.
    EXPECT_EQ(record.condition, Condition::False);
    EXPECT_EQ(record.lineNumber, 7u);
  }
}

TEST(ReplaceCondition, ValueDependsOnTheOutputThatRunsThePass) {
  const struct {
    Condition condition;
    // Indexed output is binary output too, so Binary gives 1 for both, while Indexed gives 1 for
    // the indexed one alone.
    int binary, indexedBinary, source;
  } cases[] = {
      {Condition::True, 1, 1, 1},   {Condition::False, 0, 0, 0},   {Condition::Binary, 1, 1, 0},
      {Condition::Source, 0, 0, 1}, {Condition::Indexed, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.condition));
    EXPECT_EQ(conditionValue(c.condition, OutputKind::Binary), c.binary);
    EXPECT_EQ(conditionValue(c.condition, OutputKind::Indexed), c.indexedBinary);
    EXPECT_EQ(conditionValue(c.condition, OutputKind::Source), c.source);
  }
  // A number that is no enumerator counts as 0, even for the output kind that meets the most
  // conditions.
  EXPECT_EQ(conditionValue(static_cast<Condition>(0x12345678u), OutputKind::Indexed), 0);
}

// Accepts a command and writes nothing. TextReplacer takes a processor when it is built, but these
// tests look only at what parsing leaves behind.
class NoCommands : public TextReplaceCommandProcessor {
 public:
  bool processCommand(File&, const TextReplaceCommand&, const std::filesystem::path&) override {
    return true;
  }
};

class ParseCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so tests of this suite do not see each other's in.h.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("korvane_parse_commands_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run left; a directory that is not there is no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(std::string_view bytes) {
    const std::filesystem::path path = dir_ / "in.h";
    File file;
    // Binary mode, so that line feeds reach the file unchanged on Windows as well.
    EXPECT_TRUE(openFile(file, path, "wb"));
    file.write(bytes);
    // Buffered bytes may be written only now, so a failed write can first show at the close.
    EXPECT_TRUE(file.close());
    return path;
  }

  // Parses `bytes` and returns what the parser wrote to standard error.
  std::string parse(std::string_view bytes, bool expected) {
    // Written before the capture starts, so the returned text holds only what parsing printed.
    const std::filesystem::path path = write(bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(replacer_.parseCommands(path), expected);
    return ::testing::internal::GetCapturedStderr();
  }

  // The path as the messages print it.
  std::string shown() const { return (dir_ / "in.h").string(); }

  std::filesystem::path dir_;
  // Declared before replacer_, which receives it on construction: members are built in this order
  // and destroyed in reverse.
  NoCommands processor_;
  TextReplacer replacer_{processor_};
};

TEST_F(ParseCommandsTest, LongLinesAndNulBytesStayWholeAndLineNumbersCountRealLines) {
  const std::string longLine = std::string(4095, 'a') + "  $IF:TRUE$" + std::string(5000, 'b') + "\n";
  // The length is given because a plain literal would end at the first NUL. The '$' after the
  // second NUL must not open a command.
  const std::string nulLine("x\0y\0$z\n", 7);
  EXPECT_EQ(parse(longLine + nulLine + "$ENDIF$\n$oops$\n", false),
            "Error: " + shown() + ": 4: Unknown command name: oops\n");
  ASSERT_EQ(replacer_.commands.size(), 3u);
  EXPECT_EQ(replacer_.commands[0].parameter, longLine);
  EXPECT_EQ(replacer_.commands[1].parameter, nulLine);
  EXPECT_EQ(replacer_.commands[1].lineNumber, 2u);
  EXPECT_EQ(replacer_.commands[2].command, Kind::Endif);
  EXPECT_EQ(replacer_.commands[2].lineNumber, 3u);
}

TEST_F(ParseCommandsTest, ConditionsAreCheckedAfterTheWholeFileInFileOrder) {
  // Names match exactly: lower case, a leading blank and an empty parameter each draw a warning
  // but do not fail the parse. FOO draws none, because the parameter of $ELSE$ is not checked.
  EXPECT_EQ(parse("$IF:binary$\n$ELIF: BINARY$\n$IF$\n$IF:INDEXED$\n$ELSE:FOO$\nlast", true),
            "Warning: " + shown() + ": 1: An unknown condition was specified. This value sets 0: binary\n"
            "Warning: " + shown() + ": 2: An unknown condition was specified. This value sets 0:  BINARY\n"
            "Warning: " + shown() + ": 3: An unknown condition was specified. This value sets 0: \n");
  // The sixth record is "last", which has no line end.
  ASSERT_EQ(replacer_.commands.size(), 6u);
  EXPECT_EQ(replacer_.commands[0].condition, Condition::False);
  EXPECT_EQ(replacer_.commands[3].condition, Condition::Indexed);
  EXPECT_EQ(replacer_.commands[5].parameter, "last");
}

TEST_F(ParseCommandsTest, AnUnknownCommandHidesTheConditionWarnings) {
  EXPECT_EQ(parse("$IF:FOO$\n$$\n", false),
            "Error: " + shown() + ": 2: Unknown command name: \n");
}

TEST_F(ParseCommandsTest, TheLastOutputNameCountsAndLeavesNoRecord) {
  EXPECT_EQ(parse("a\n$OUTPUT_NAME:first.h$\n$OUTPUT_NAME:C:\\out\\msg.h$\nb\n", true), "");
  EXPECT_EQ(replacer_.outputName, std::filesystem::path("C:\\out\\msg.h"));
  ASSERT_EQ(replacer_.commands.size(), 2u);
  EXPECT_EQ(replacer_.commands[1].lineNumber, 4u);
}

TEST_F(ParseCommandsTest, FailuresNameTheFileAndTheLine) {
  // parseReplaceLine knows this command without a name too; the refusal comes from parseCommands.
  EXPECT_EQ(parse("text\n$OUTPUT_NAME:$\n", false),
            "Error: " + shown() + ": 2: Output name was not specified.\n");

  // A new replacer, as replacer_ can still hold the record of "text" from the failed parse above.
  TextReplacer empty(processor_);
  EXPECT_TRUE(empty.parseCommands(write("")));
  EXPECT_TRUE(empty.commands.empty());

  const std::filesystem::path missing = dir_ / "missing.h";
  TextReplacer absent(processor_);
  ::testing::internal::CaptureStderr();
  // Two lines are printed: the general failure, then the path again with the reason.
  EXPECT_FALSE(absent.parseCommands(missing));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Failed to read file: " + missing.string() + "\nError: " + missing.string() +
                ": no such file or directory\n");

  // A directory is no file to read, and the detail line says so.
  TextReplacer directory(processor_);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(directory.parseCommands(dir_));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Failed to read file: " + dir_.string() + "\nError: " + dir_.string() +
                ": is a directory\n");
}

}  // namespace
}  // namespace korvane
