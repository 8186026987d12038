// --list-outputs: the files a run of the same options would write, one per line, which are
// exactly the targets of that run's dependency file; nothing is written, and the inputs the
// names come from (the sheet, the files to replace) are read as the run reads them, failing
// where it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// An empty column (no language, no file) and an upper-case name between two others.
const char kSheet[] = "id,EN,,ja\r\nHELLO,Hi,,Yo\r\n";

void prepare(const Sandbox& box) {
  box.write("messages.csv", kSheet);
  // Two languages that fold to one file name, and one that cannot be part of a file name:
  // the run fails on both, and neither gives a second file.
  box.write("folded.csv", "id,EN,en,a/b\r\nHELLO,Hi,Hey,Yo\r\n");
  box.write("japanese.csv", toShiftJis("id,日本語\r\nHELLO,こんにちは\r\n"));
  box.write("noname.csv", "id\r\nHELLO\r\n");
  box.write("unclosed.csv", "id,\"en\r\nHELLO,Hi\r\n");
  box.write("font.bin", fontFile({'H', 'Y', 'i', 'o'}));
  box.write("named.h", "$OUTPUT_NAME:first.h$\n$OUTPUT_NAME:ids.h$\n$ID_LIST$\n");
  box.write("own.h", "$IF:FOO$\n$ENDIF$\n");
  box.write("sub/plain.h", "$LANGUAGE_LIST$\n");
  box.write("unknown.h", "$FOO$\n");
  box.mkdir("out/sub");
}

struct Case {
  std::string name;
  std::vector<std::string> arguments;  // --list-outputs is added in front
  std::vector<std::string> list;       // the lines on standard output
  int status;
  std::string err;
  bool runSucceeds;  // the run of the same options succeeds: its depfile is compared
};

std::vector<Case> cases() {
  const std::string out = "out" + sep();
  const std::string unknownCondition =
      "Warning: own.h: 1: An unknown condition was specified. This value sets 0: FOO\n";
  const std::vector<std::string> binary = {"./msg.bin", "./msg_id_hash.inc", "./msg_lang_hash.inc"};
  return {
      {"binary", {"messages.csv"}, binary, 0, "", true},
      {"indexed", {"-m", "font.bin", "messages.csv"}, binary, 0, "", true},
      {"source",
       {"-s", "messages.csv"},
       {"./msg_id.inc", "./msg_en.inc", "./msg_ja.inc"},
       0,
       "",
       true},
      {"binary with -o and -p",
       {"-o", "out", "-p", "sub/game", "messages.csv"},
       {out + "sub/game.bin", out + "sub/game_id_hash.inc", out + "sub/game_lang_hash.inc"},
       0,
       "",
       true},
      {"source with -o and -p",
       {"-s", "-o", "out", "-p", "sub/game", "messages.csv"},
       {out + "sub/game_id.inc", out + "sub/game_en.inc", out + "sub/game_ja.inc"},
       0,
       "",
       true},
      {"binary with --replace",
       {"--replace", "named.h", "--replace", "sub/plain.h", "-o", "out", "messages.csv"},
       {out + "msg.bin", out + "ids.h", out + "plain.h"},
       0,
       "",
       true},
      // A copy that would be the file it is made from takes the suffix; one written twice
      // is listed once.
      {"source with --replace",
       {"-s", "--replace", "own.h", "--replace", "named.h", "--replace", "own.h", "messages.csv"},
       {"./own.h.replaced", "./ids.h"},
       0,
       unknownCondition + unknownCondition,
       true},
      {"a depfile is no output", {"--depfile", "deps.d", "messages.csv"}, binary, 0, "", true},
      {"a check writes nothing", {"--check", "messages.csv"}, {}, 0, "", true},
      {"names in UTF-8",
       {"-s", "--sheet-encoding", "shift_jis", "japanese.csv"},
       {"./msg_id.inc", "./msg_日本語.inc"},
       0,
       "",
       true},
      {"names that give no second file",
       {"-s", "folded.csv"},
       {"./msg_id.inc", "./msg_en.inc"},
       0,
       "",
       false},
      {"the sheet's warnings",
       {"noname.csv"},
       binary,
       0,
       "Warning: noname.csv:1:1: the header row names no language column\n",
       true},
      {"a missing sheet",
       {"-s", "missing.csv"},
       {},
       1,
       "Error: Failed to read CSV file: missing.csv\n"
       "Error: missing.csv: no such file or directory\n",
       false},
      {"a sheet that does not read",
       {"unclosed.csv"},
       {},
       1,
       "Error: Failed to read CSV file: unclosed.csv\n"
       "Error: unclosed.csv:1:4: this quote is never closed (cell B1)\n",
       false},
      {"a missing file to replace",
       {"--replace", "missing.h", "messages.csv"},
       {},
       1,
       "Error: Failed to read file: missing.h\nError: missing.h: no such file or directory\n",
       false},
      {"a file to replace that does not parse",
       {"-s", "--replace", "unknown.h", "messages.csv"},
       {},
       1,
       "Error: unknown.h: 1: Unknown command name: FOO\n",
       false},
  };
}

// Every file under the sandbox with its bytes.
std::map<std::string, std::string> contents(const Sandbox& box) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.dir())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(box.dir()).generic_string();
    files[relative] = box.read(relative);
  }
  return files;
}

// The targets of a dependency file whose paths hold nothing that needs escaping.
std::vector<std::string> depfileTargets(std::string text) {
  // A text file: its lines end in CR LF on Windows.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::vector<std::string> targets;
  const std::string rule = text.substr(0, text.find(':'));
  size_t start = 0;
  for (;;) {
    const size_t end = rule.find(" \\\n ", start);
    targets.push_back(rule.substr(start, end - start));
    if (end == std::string::npos) return targets;
    start = end + 4;
  }
}

std::string lines(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

TEST(ListOutputs, ListsWhatTheRunWritesAndWritesNothing) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    prepare(box);
    const std::map<std::string, std::string> before = contents(box);
    std::vector<std::string> arguments = {"--list-outputs"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = box.run(arguments);
    EXPECT_EQ(run.status, c.status);
    // LF line ends on every platform: the list is data, not console text.
    EXPECT_EQ(run.out, lines(c.list));
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_EQ(contents(box), before);

    Sandbox reference;
    prepare(reference);
    // Given last, so that the case's own depfile gives way to it.
    std::vector<std::string> runArguments = c.arguments;
    runArguments.insert(runArguments.end(), {"--depfile", "compared.d"});
    const auto converted = reference.run(runArguments);
    if (c.status != 0) {
      // Fails as the run fails, with the same lines.
      EXPECT_EQ(converted.status, c.status);
      EXPECT_EQ(converted.err, run.err);
    }
    if (!c.runSucceeds) continue;
    ASSERT_EQ(converted.status, 0) << converted.err;
    if (c.list.empty()) {
      EXPECT_FALSE(reference.exists("compared.d"));
    } else {
      EXPECT_EQ(depfileTargets(reference.read("compared.d")), c.list);
    }
  }
}

// A path that cannot stand on a line of its own is refused, with nothing listed.
TEST(ListOutputs, APathWithALineBreakIsRefused) {
  if (onWindows()) GTEST_SKIP() << "no line break in a Windows file name";
  Sandbox box;
  prepare(box);
  const auto run = box.run({"--list-outputs", "-p", "two\nlines", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Error: A path with a line break cannot be listed one per line: "
            "./two\nlines.bin\n");
}

}  // namespace
}  // namespace korvane::e2e
