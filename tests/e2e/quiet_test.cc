// --quiet: a run prints no information lines, yet its warnings, its errors, its exit status
// and its files are those of the same run without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

const char kSheet[] = "id,en,ja\r\nHELLO,Hi,\r\n";
// A generator command the binary output does not answer and an unknown condition: two
// warnings from the replacement pass.
const char kReplaced[] = "$MESSAGE_LIST:en$\n$IF:FOO$\n$ENDIF$\n";

void prepare(const Sandbox& box) {
  box.write("messages.csv", kSheet);
  box.write("r.h", kReplaced);
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;  // --quiet is added in front
  int status;
  const char* err;
};

const Case kCases[] = {
    {"binary", {"messages.csv"}, 0, ""},
    {"source", {"-s", "messages.csv"}, 0, ""},
    {"source with metrics",
     {"-s", "-m", "font.bin", "messages.csv"},
     0,
     "Warning: The source code output does not support indexed strings.\n"},
    {"replace",
     {"--replace", "r.h", "messages.csv"},
     0,
     "Warning: r.h: 2: An unknown condition was specified. This value sets 0: FOO\n"
     "Warning: r.h: 1: The replace command MESSAGE_LIST does not support binary output.\n"},
    {"missing sheet", {"missing.csv"}, 1,
     "Error: Failed to read CSV file: missing.csv\nError: missing.csv: no such file or directory\n"},
};

TEST(Quiet, OnlyWarningsAndErrorsAreShownAndTheFilesAreTheSame) {
  for (const Case& c : kCases) {
    Sandbox quiet;
    Sandbox loud;
    prepare(quiet);
    prepare(loud);
    std::vector<std::string> arguments = {"--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = quiet.run(arguments);
    const auto reference = loud.run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, nl(c.err)) << c.name;
    EXPECT_NE(reference.out, "") << c.name;
    EXPECT_EQ(reference.err, run.err) << c.name;
    const std::vector<std::string> files = quiet.files();
    EXPECT_EQ(files, loud.files()) << c.name;
    for (const std::string& file : files) {
      EXPECT_EQ(quiet.read(file), loud.read(file)) << c.name << ": " << file;
    }
  }
}

// What was asked for is shown: the version line and the usage text are no progress lines.
TEST(Quiet, VersionAndHelpAreStillShown) {
  Sandbox box;
  for (const char* option : {"-v", "--help"}) {
    const auto reference = box.run({option});
    const auto run = box.run({"--quiet", option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_NE(run.out, "") << option;
    // The version line holds the build time: equal runs of one build.
    EXPECT_EQ(run.out, reference.out) << option;
  }
}

}  // namespace
}  // namespace korvane::e2e
