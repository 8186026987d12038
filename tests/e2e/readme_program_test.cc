// The reference's example of an application (docs/reader.md), taken from the file itself, built
// with the project's compiler against include/ alone and run on a converted sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace korvane::e2e {
namespace {

// The first C++ block after the section's heading.
std::string readmeProgram() {
  const std::string readme = fileBytes(KORVANE_SOURCE_DIR "/docs/reader.md");
  const size_t section = readme.find("\n## Using the messages in your application\n");
  if (section == std::string::npos) return "";
  const std::string fence = "\n```cpp\n";
  const size_t start = readme.find(fence, section);
  if (start == std::string::npos) return "";
  const size_t end = readme.find("\n```\n", start + fence.size());
  if (end == std::string::npos) return "";
  return readme.substr(start + fence.size(), end + 1 - (start + fence.size()));
}

TEST(ReadmeProgram, BuildsAgainstTheHeadersAndPrintsTheMessage) {
  const std::string program = readmeProgram();
  ASSERT_NE(program.find("int main("), std::string::npos) << "no program in the README";

  Sandbox box;
  box.write("messages.csv", fileBytes(KORVANE_SOURCE_DIR "/examples/messages.csv"));
  const auto run = box.run({"messages.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  box.write("app.cc", program);

  std::string messages;
  ASSERT_TRUE(compileProgram(box, "app.cc", "app",
                             "-Wpedantic -Wshadow -I " + shellQuoted(KORVANE_SOURCE_DIR "/include"),
                             messages))
      << messages;

  const struct {
    const char* argument;
    const char* out;
    const char* err;
  } kRuns[] = {
      {"", "Hello, Alice!\n", ""},
      {"ja", "こんにちは、Aliceさん！\n", ""},
      {"en", "Hello, Alice!\n", ""},
      {"fr", "Hello, Alice!\n", "no language fr, showing the first\n"},
  };
  for (const auto& r : kRuns) {
    const ProgramRun app = runProgram(box, "app", r.argument);
    EXPECT_EQ(app.status, 0) << r.argument;
    EXPECT_EQ(app.out, nl(r.out)) << r.argument;
    EXPECT_EQ(app.err, nl(r.err)) << r.argument;
  }

  // A file the view refuses ends the program with the reason.
  box.write("msg.bin", "broken");
  const ProgramRun broken = runProgram(box, "app");
  EXPECT_NE(broken.status, 0);
  EXPECT_EQ(broken.err, nl("msg.bin: the file ends too early\n"));
}

}  // namespace
}  // namespace korvane::e2e
