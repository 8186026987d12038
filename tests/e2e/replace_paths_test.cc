// Where each output puts a replaced copy, how it keeps from overwriting the file it reads,
// and what is left on disk when a pass fails. Every case runs under both outputs, since
// both drive the same pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

constexpr const char* kSheet = "id,en\r\nHELLO,Hi\r\n";
constexpr const char* kTemplate = "$IF:TRUE$\n";
constexpr const char* kExpanded = "#if 1   /* auto generated: IF:TRUE */\n";

struct Output {
  const char* name;
  bool binary;
};
constexpr Output kOutputs[] = {{"source", false}, {"binary", true}};

// The arguments of a run of this output on messages.csv.
std::vector<std::string> command(const Output& output, std::vector<std::string> args) {
  if (!output.binary) args.insert(args.begin(), "-s");
  args.push_back("messages.csv");
  return args;
}

// What the output prints before its passes, for a binary file at `base` + ".bin".
std::string progress(const Output& output, const std::string& base) {
  if (!output.binary) return "";
  return "Using hash seed value: 0xA3F6C23E\nOutput binary file: " + base + ".bin\n";
}

std::string replaceLine(const std::string& from, const std::string& to) {
  return "Execute text replace: " + from + " -> " + to + "\n";
}

// An absolute path into the sandbox, as the Windows build spells one.
std::string absolutePath(const Sandbox& box, const std::string& relative) {
  return (onWindows() ? "Z:" : "") + box.dir().string() + "/" + relative;
}

TEST(ReplacePaths, AFileReplacedIntoItsOwnDirectoryGetsTheSuffix) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    box.write("msg.h", kTemplate);
    box.write("msg.h.replaced", "stale\n");
    box.write("sub/t.h", std::string("$OUTPUT_NAME:t.h$\n") + kTemplate);
    const auto run = box.run(command(output, {"--replace", "msg.h"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, nl(progress(output, "./msg") + replaceLine("msg.h", "./msg.h.replaced") +
                          "Succeeded.\n"));
    EXPECT_EQ(box.read("msg.h"), kTemplate);
    EXPECT_EQ(box.read("msg.h.replaced"), nl(kExpanded));

    // The output name seen from the output directory is the file itself.
    const auto named = box.run(command(output, {"-o", "sub", "--replace", "sub/t.h"}));
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out,
              nl(progress(output, "sub" + sep() + "msg") +
                 replaceLine("sub/t.h", "sub" + sep() + "t.h.replaced") + "Succeeded.\n"));
    EXPECT_EQ(box.read("sub/t.h.replaced"), nl(kExpanded));
  }
}

TEST(ReplacePaths, OutputDirectoryAndOutputNamePlaceTheCopy) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    box.write("msg.h", kTemplate);
    box.write("out/msg.h", "replaced without asking\n");
    box.mkdir("out/gen");
    box.mkdir("abs");
    box.write("rel.h", std::string("$OUTPUT_NAME:gen/rel.h$\n") + kTemplate);
    const std::string absolute = absolutePath(box, "abs/x.h");
    box.write("abs.h", "$OUTPUT_NAME:" + absolute + "$\n" + kTemplate);
    const auto run = box.run(command(
        output, {"-o", "out", "--replace", "msg.h", "--replace", "rel.h", "--replace", "abs.h"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, nl(progress(output, "out" + sep() + "msg") +
                          replaceLine("msg.h", "out" + sep() + "msg.h") +
                          replaceLine("rel.h", "out" + sep() + "gen/rel.h") +
                          replaceLine("abs.h", absolute) + "Succeeded.\n"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(box.read("out/msg.h"), nl(kExpanded));
    EXPECT_EQ(box.read("out/gen/rel.h"), nl(kExpanded));
    EXPECT_EQ(box.read("abs/x.h"), nl(kExpanded));
    EXPECT_FALSE(box.exists("msg.h.replaced"));
  }
}

TEST(ReplacePaths, TheCopyIsNamedAfterWhatFollowsTheLastSeparatorOfEitherKind) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    // Under Windows this is the file in.h in tpl; elsewhere one file whose name holds a
    // backslash. Either way the copy is in.h, as the user typed the name.
    box.write(onWindows() ? "tpl/in.h" : "tpl\\in.h", kTemplate);
    const auto run = box.run(command(output, {"--replace", "tpl\\in.h"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              nl(progress(output, "./msg") + replaceLine("tpl\\in.h", "./in.h") + "Succeeded.\n"));
    EXPECT_EQ(box.read("in.h"), nl(kExpanded));
  }
}

TEST(ReplacePaths, AMissingOutputDirectoryFailsAfterNamingTheCopy) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    box.write("msg.h", kTemplate);
    // The binary file goes elsewhere by an absolute prefix, so that only the copy misses.
    const std::string base = absolutePath(box, "msg");
    const auto run = box.run(command(output, {"-o", "missing", "-p", base, "--replace", "msg.h"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              nl(progress(output, base) + replaceLine("msg.h", "missing" + sep() + "msg.h")));
    EXPECT_EQ(run.err,
              nl("Error: Failed to open file: missing" + sep() + "msg.h\nError: missing" + sep() +
                 "msg.h: the output directory does not exist (it is never created)\n"));
    EXPECT_FALSE(box.exists("missing"));
  }
}

// A failed run puts none of its copies in place, not even those of the files before.
TEST(ReplacePaths, TheFirstFailingFileEndsTheRunAndWritesNoCopy) {
  const struct {
    const char* name;
    const char* bad;  // the second file's bytes; "" for a directory in its place
    const char* err;
  } cases[] = {
      // An unknown condition warns only once the file parsed whole: here it never does.
      {"unknown command", "$IF:FOO$\nok\n$NOPE:x$\n",
       "Error: b.h: 3: Unknown command name: NOPE\n"},
      {"empty output name", "$OUTPUT_NAME:$\n", "Error: b.h: 1: Output name was not specified.\n"},
      {"unreadable", "", "Error: Failed to read file: b.h\nError: b.h: is a directory\n"},
  };
  for (const Output& output : kOutputs) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(output.name) + ", " + c.name);
      Sandbox box;
      box.write("messages.csv", kSheet);
      box.write("a.h", std::string("$OUTPUT_NAME:a.out.h$\n") + kTemplate);
      if (*c.bad == '\0') {
        box.mkdir("b.h");
      } else {
        box.write("b.h", c.bad);
      }
      box.write("c.h", std::string("$OUTPUT_NAME:c.out.h$\n") + kTemplate);
      const auto run =
          box.run(command(output, {"--replace", "a.h", "--replace", "b.h", "--replace", "c.h"}));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, nl(progress(output, "./msg") + replaceLine("a.h", "./a.out.h")));
      EXPECT_EQ(run.err, nl(c.err));
      EXPECT_FALSE(box.exists("a.out.h"));
      EXPECT_FALSE(box.exists("c.out.h"));
      // Nor a temporary file.
      const std::vector<std::string> inputs =
          *c.bad == '\0' ? std::vector<std::string>{"a.h", "c.h", "messages.csv"}
                         : std::vector<std::string>{"a.h", "b.h", "c.h", "messages.csv"};
      EXPECT_EQ(box.files(), inputs);
    }
  }
}

TEST(ReplacePaths, ACopyThatCannotBeWrittenFailsTheRun) {
  if (onWindows()) GTEST_SKIP() << "needs a symbolic link to /dev/full";
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    box.write("msg.h", std::string("$OUTPUT_NAME:full.h$\n") + kTemplate);
    std::filesystem::create_symlink("/dev/full", box.dir() / "full.h");
    const auto run = box.run(command(output, {"--replace", "msg.h"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, nl(progress(output, "./msg") + replaceLine("msg.h", "./full.h")));
    EXPECT_EQ(
        run.err,
        "Error: Failed to write file: ./full.h\nError: ./full.h: no space left on the device\n");
    // A device is written through the link as it stands; the link stays.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(box.dir() / "full.h")));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST(ReplacePaths, ACopyCutShortByTheFileSizeLimitIsRemoved) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    Sandbox box;
    box.write("messages.csv", kSheet);
    // Far more than the limit, written as many lines, so the failure comes mid-copy.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "// a line of the template that fills the copy\n";
    box.write("msg.h", "$OUTPUT_NAME:big.h$\n" + big);
    const auto run = box.run(command(output, {"--replace", "msg.h"}), {}, 64 * 1024);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, nl(progress(output, "./msg") + replaceLine("msg.h", "./big.h")));
    EXPECT_EQ(run.err,
              nl("Error: Failed to write file: ./big.h\nError: ./big.h: " + fileSizeLimitReason() + "\n"));
    EXPECT_FALSE(box.exists("big.h"));
  }
}

}  // namespace
}  // namespace korvane::e2e
