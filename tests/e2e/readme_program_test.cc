// The README's example of an application, taken from the README itself, built with the
// project's compiler against include/ alone and run on a converted sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace korvane::e2e {
namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first C++ block after the section's heading.
std::string readmeProgram() {
  const std::string readme = fileBytes(KORVANE_SOURCE_DIR "/README.md");
  const size_t section = readme.find("\n## Using the messages in your application\n");
  if (section == std::string::npos) return "";
  const std::string fence = "\n```cpp\n";
  const size_t start = readme.find(fence, section);
  if (start == std::string::npos) return "";
  const size_t end = readme.find("\n```\n", start + fence.size());
  if (end == std::string::npos) return "";
  return readme.substr(start + fence.size(), end + 1 - (start + fence.size()));
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

TEST(ReadmeProgram, BuildsAgainstTheHeadersAndPrintsTheMessage) {
  if (onWindows()) GTEST_SKIP() << "the program is built with the host compiler";
  const std::string program = readmeProgram();
  ASSERT_NE(program.find("int main("), std::string::npos) << "no program in the README";

  Sandbox box;
  box.write("messages.csv", fileBytes(KORVANE_SOURCE_DIR "/examples/messages.csv"));
  const auto run = box.run({"messages.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  box.write("app.cc", program);

  const std::string dir = quoted(box.dir().string());
  const std::string build = "cd " + dir + " && " + quoted(KORVANE_CXX_COMPILER) +
                            " -std=c++17 -Wall -Wextra -Wpedantic -Wshadow -Werror -I " +
                            quoted(KORVANE_SOURCE_DIR "/include") + " -o app app.cc 2> compile.log";
  ASSERT_EQ(std::system(build.c_str()), 0) << box.read("compile.log");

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
    const std::string start = "cd " + dir + " && ./app " + r.argument + " > app.out 2> app.err";
    EXPECT_EQ(std::system(start.c_str()), 0) << r.argument;
    EXPECT_EQ(box.read("app.out"), r.out) << r.argument;
    EXPECT_EQ(box.read("app.err"), r.err) << r.argument;
  }

  // A file the view refuses ends the program with the reason.
  box.write("msg.bin", "broken");
  const std::string broken = "cd " + dir + " && ./app > app.out 2> app.err";
  EXPECT_NE(std::system(broken.c_str()), 0);
  EXPECT_EQ(box.read("app.err"), "msg.bin: the file ends too early\n");
}

}  // namespace
}  // namespace korvane::e2e
