// The tool's console before any generator runs: the version line, the usage text and every
// option error, in each of the three console modes, compared byte for byte.
#include <gtest/gtest.h>
#include <locale.h>

#include <regex>
#include <string>
#include <vector>

#include "common/usage_text.h"
#include "harness.h"

namespace korvane::e2e {
namespace {

struct Console {
  const char* name;
  std::vector<std::string> env;
  bool japanese;
  bool shiftJis;
};

const Console kConsoles[] = {
    {"English", {}, false, false},
    {"Japanese UTF-8", {"LC_ALL=ja_JP.UTF-8"}, true, false},
    {"Japanese Shift_JIS", {"LC_ALL=ja_JP.SJIS"}, true, true},
};

// Wine takes the ANSI code page from the locale's language alone: any Japanese locale gives
// 932, whatever its codeset, so the Windows build shows Shift_JIS in both Japanese modes.
bool showsShiftJis(const Console& console) {
  return console.shiftJis || (console.japanese && onWindows());
}

struct Message {
  const char* english;
  const char* japanese;
};

const Message kInputMissing = {"Input file is not specified.", "入力ファイルが未指定です．"};
const Message kBadSeed = {"Invalid hash seed value specified: {}",
                          "ハッシュ値の指定が不正です: {}"};
const Message kTwoInputs = {"Multiple input files are specified.",
                            "入力ファイルが複数指定されています．"};
const Message kNoIndexedSource = {"The source code output does not support indexed strings.",
                                  "ソースコードでの出力はインデックス文字列に対応していません．"};
const Message kValueMissing = {"Parameters is missing: {}", "パラメータが不足しています: {}"};

// The message as this console shows it, its one placeholder filled with `argument`.
std::string shown(const Console& console, const Message& message,
                  const std::string& argument = "") {
  std::string text = console.japanese ? message.japanese : message.english;
  const size_t placeholder = text.find("{}");
  if (placeholder != std::string::npos) text.replace(placeholder, 2, argument);
  return showsShiftJis(console) ? toShiftJis(text) : text;
}

// The line of an input that looks like an option but is none.
std::string notAnOption(const Console& console, const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '-') return "";
  const std::string text = console.japanese
                               ? argument + "はオプションではありません．--help を参照してください"
                               : argument + " is not an option; see --help";
  return "Error: " + (showsShiftJis(console) ? toShiftJis(text) : text) + nl("\n");
}

// The lines of a second input file: message 17, the two files it was given, and for each
// that looks like an option, that it is none.
std::string twoInputs(const Console& console, const std::string& first, const std::string& second) {
  const std::string names = console.japanese
                                ? "入力ファイル: \"" + first + "\" と \"" + second + "\""
                                : "input files: \"" + first + "\" and \"" + second + "\"";
  return "Error: " + shown(console, kTwoInputs) + nl("\n") +
         "Error: " + (showsShiftJis(console) ? toShiftJis(names) : names) + nl("\n") +
         notAnOption(console, first) + notAnOption(console, second);
}

// The usage text and the line feed printInfo ends it with, as this console shows it.
std::string usage(const Console& console) {
  const std::string text = test_data::usageText(console.japanese) + "\n";
  return nl(showsShiftJis(console) ? toShiftJis(text) : text);
}

// The version line carries the build's own date and time, so only their form is fixed.
void expectVersionLineThen(const std::string& out, const std::string& rest) {
  const std::string lineEnd = nl("\n");
  const size_t end = out.find(lineEnd);
  ASSERT_NE(end, std::string::npos) << out;
  static const std::regex kVersion(
      "qel-korvane version 1\\.2\\.0 \\(compiled at "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4} "
      "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\)");
  EXPECT_TRUE(std::regex_match(out.substr(0, end), kVersion)) << out.substr(0, end);
  EXPECT_EQ(out.substr(end + lineEnd.size()), rest);
}

TEST(Driver, NoArgumentsOrHelpShowTheVersionAndTheUsage) {
  const std::vector<std::vector<std::string>> commands = {
      {}, {"--help"}, {"missing.csv", "--help"}, {"--help", "-o"}};
  for (const Console& console : kConsoles) {
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(console.name + std::string(" / ") + (args.empty() ? "" : args[0]));
      Sandbox box;
      const auto run = box.run(args, console.env);
      EXPECT_EQ(run.status, 0);
      expectVersionLineThen(run.out, usage(console));
      EXPECT_EQ(run.err, "");
      // No generator ran: nothing is written.
      EXPECT_EQ(box.files(), std::vector<std::string>{});
    }
  }
}

TEST(Driver, VersionStopsTheCommandLineWhereItStands) {
  struct Case {
    std::vector<std::string> args;
    bool versionShown;
  };
  const Case cases[] = {
      {{"-v"}, true},
      {{"--version"}, true},
      {{"-v", "a.csv", "b.csv"}, true},
      {{"a.csv", "-o", "out", "-v", "--hash-seed", "xyz"}, true},
      {{"a.csv", "b.csv", "-v"}, false},  // the second input fails before "-v" is reached
  };
  for (const Console& console : kConsoles) {
    for (const Case& c : cases) {
      SCOPED_TRACE(console.name + std::string(" / ") + c.args[0] + " ... " + c.args.back());
      Sandbox box;
      const auto run = box.run(c.args, console.env);
      if (c.versionShown) {
        EXPECT_EQ(run.status, 0);
        expectVersionLineThen(run.out, "");
        EXPECT_EQ(run.err, "");
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, twoInputs(console, "a.csv", "b.csv"));
      }
    }
  }
}

TEST(Driver, OptionErrorsAreReportedInTheConsoleLanguage) {
  struct Case {
    std::vector<std::string> args;
    const Message* message;
    std::string argument;
  };
  const Case cases[] = {
      // A value option as the last argument names the option as it was typed.
      {{"in.csv", "-o"}, &kValueMissing, "-o"},
      {{"in.csv", "--output"}, &kValueMissing, "--output"},
      {{"in.csv", "-p"}, &kValueMissing, "-p"},
      {{"in.csv", "--prefix"}, &kValueMissing, "--prefix"},
      {{"in.csv", "--prerix"}, &kValueMissing, "--prerix"},
      {{"in.csv", "-m"}, &kValueMissing, "-m"},
      {{"in.csv", "--metrics"}, &kValueMissing, "--metrics"},
      {{"in.csv", "--replace"}, &kValueMissing, "--replace"},
      {{"--hash-seed"}, &kValueMissing, "--hash-seed"},
      // A bad seed is quoted as typed; the input file after it is never reached.
      {{"--hash-seed", "xyz", "in.csv"}, &kBadSeed, "xyz"},
      {{"--hash-seed", "0x", "in.csv"}, &kBadSeed, "0x"},
      {{"--hash-seed", "4294967296", "in.csv"}, &kBadSeed, "4294967296"},
      {{"--hash-seed", "0x100000000", "in.csv"}, &kBadSeed, "0x100000000"},
      {{"--hash-seed", "", "in.csv"}, &kBadSeed, ""},
      // Anything that is not an option is an input file, unknown options included.
      {{"a.csv", "b.csv"}, &kTwoInputs, "b.csv"},
      {{"-x", "a.csv"}, &kTwoInputs, "a.csv"},
      {{"a.csv", ""}, &kTwoInputs, ""},
      {{"-s"}, &kInputMissing, ""},
      {{"", "-s"}, &kInputMissing, ""},
      {{"-o", "-s"}, &kInputMissing, ""},  // "-s" is the directory here
      {{"--prefix", "name"}, &kInputMissing, ""},
      {{"--prerix", "name", "--hash-seed", "0x1F"}, &kInputMissing, ""},
  };
  for (const Console& console : kConsoles) {
    for (const Case& c : cases) {
      SCOPED_TRACE(console.name + std::string(" / ") + c.args[0] + " ... " + c.args.back());
      Sandbox box;
      const auto run = box.run(c.args, console.env);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      if (c.message == &kTwoInputs) {
        EXPECT_EQ(run.err, twoInputs(console, c.args[0], c.argument));
      } else {
        EXPECT_EQ(run.err, "Error: " + shown(console, *c.message, c.argument) + nl("\n"));
      }
    }
  }
}

TEST(Driver, ShiftJisMessagesAreTheExactBytes) {
  // Written out by hand as well, so that the bytes do not rest on the system's converter.
  Sandbox box;
  const auto run = box.run({"-s"}, {"LC_ALL=ja_JP.SJIS"});
  const unsigned char kInputMissingShiftJis[] = {
      0x93, 0xFC, 0x97, 0xCD, 0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82,
      0xAA, 0x96, 0xA2, 0x8E, 0x77, 0x92, 0xE8, 0x82, 0xC5, 0x82, 0xB7, 0x81, 0x44};
  const std::string text(reinterpret_cast<const char*>(kInputMissingShiftJis),
                         sizeof kInputMissingShiftJis);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: " + text + nl("\n"));
}

// Wine reads LC_ALL by its name alone, but LANG and LC_MESSAGES only through the C library,
// which knows just the locales generated on this machine.
bool hostHasLocale(const char* name) {
  const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  freelocale(locale);
  return true;
}

TEST(Driver, TheUserLanguageComesFromTheLocaleEnvironment) {
  struct Case {
    std::vector<std::string> env;
    bool japaneseOnLinux;
    bool japaneseOnWindows;
  };
  // Wine keeps the Windows split: the user language follows LC_MESSAGES, the code page
  // LC_CTYPE, and the code page is the language's own, whatever codeset is named.
  const Case cases[] = {
      {{"LC_ALL", "LANG=ja_JP.UTF-8"}, true, hostHasLocale("ja_JP.UTF-8")},
      {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, false, false},
      {{"LC_ALL=", "LC_MESSAGES=ja_JP.UTF-8"}, true, false},
      {{"LC_ALL=en_US.UTF-8"}, false, false},
      {{"LC_ALL=ja_JP.eucJP"}, false, true},
      {{"LC_ALL=ja_JP"}, false, true},
      {{"LC_ALL=ja_JP.utf8@modifier"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.back());
    const bool japanese = onWindows() ? c.japaneseOnWindows : c.japaneseOnLinux;
    // On Linux the codeset decides the encoding; every case here that is Japanese there
    // names UTF-8.
    const Console console = {"", {}, japanese, false};
    Sandbox box;
    const auto run = box.run({"-s"}, c.env);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: " + shown(console, kInputMissing) + nl("\n"));
  }
}

TEST(Driver, ArgumentsReachTheMessagesIntact) {
  // Outside the ANSI code page on Windows: only the wide command line still holds them.
  for (const Console& console : kConsoles) {
    SCOPED_TRACE(console.name);
    if (onWindows() && console.japanese && !hostHasLocale(console.env[0].c_str() + 7)) {
      continue;  // Wine decodes arguments by a codeset only the C library's locale gives
    }
    Sandbox box;
    const auto run = box.run({"--hash-seed", "日本語", "in.csv"}, console.env);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: " + shown(console, kBadSeed, "日本語") + nl("\n"));
  }
}

TEST(Driver, AnArgumentShiftJisCannotTakeFallsBackToEnglish) {
  if (onWindows()) GTEST_SKIP() << "Windows arguments are always valid wide text";
  Sandbox box;
  const auto run = box.run({"--hash-seed", "\xff", "in.csv"}, {"LC_ALL=ja_JP.SJIS"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Invalid hash seed value specified: \xff\n");
  // A UTF-8 console passes the bytes through in the Japanese text.
  const auto utf8 = box.run({"--hash-seed", "\xff", "in.csv"}, {"LC_ALL=ja_JP.UTF-8"});
  EXPECT_EQ(utf8.err, "Error: ハッシュ値の指定が不正です: \xff\n");
}

TEST(Driver, SourceOutputWithMetricsWarnsAndGoesOn) {
  const Message kIdentifierList = {"Output message identifier list: {}",
                                   "メッセージIDリストを出力: {}"};
  const Message kMessageTable = {"Output message table: {}", "メッセージテーブルを出力: {}"};
  const Message kSucceeded = {"Succeeded.", "成功．"};
  for (const Console& console : kConsoles) {
    SCOPED_TRACE(console.name);
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
    // The metrics file is not used, so its absence is no error.
    const auto run = box.run({"-s", "-m", "font.bin", "messages.csv"}, console.env);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Warning: " + shown(console, kNoIndexedSource) + nl("\n"));
    EXPECT_EQ(run.out, shown(console, kIdentifierList, "./msg_id.inc") + nl("\n") +
                           shown(console, kMessageTable, "./msg_en.inc") + nl("\n") +
                           shown(console, kSucceeded) + nl("\n"));
    EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv", "msg_en.inc", "msg_id.inc"}));
  }
}

}  // namespace
}  // namespace korvane::e2e
