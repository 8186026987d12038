// The reference's examples of replace commands (docs/replace.md), taken from the file itself: each
// command it shows is run on the file it shows, and the copy must be the one it shows after it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// An indented block of the README (four spaces) as the file it stands for.
std::string unindent(const std::string& block) {
  std::string text;
  std::istringstream lines(block);
  for (std::string line; std::getline(lines, line);) {
    text += line.size() > 4 ? line.substr(4) : "";
    text += '\n';
  }
  return text;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::string section(const std::string& readme, const std::string& heading) {
  const size_t start = readme.find("\n## " + heading + "\n");
  if (start == std::string::npos) return "";
  return readme.substr(start, readme.find("\n## ", start + 1) - start);
}

TEST(ReadmeReplace, EveryExampleGivesTheCopyShown) {
  const std::string text =
      section(fileBytes(KORVANE_SOURCE_DIR "/docs/replace.md"), "Replace commands");
  // The sheet, then "`qel-korvane ...` turns `FILE`", its block, "into `COPY`", its block.
  static const std::regex kSheet("this sheet, `sheet.csv`[^\n]*\n\n((?:    [^\n]*\n)+)");
  static const std::regex kExample(
      "`qel-korvane ([^`]*)`[^`]*turns `([^`]*)`\n\n((?:    [^\n]*\n)+)\ninto `([^`]*)`[^\n]*"
      "\n\n((?:    [^\n]*\n)+)");
  std::smatch sheet;
  ASSERT_TRUE(std::regex_search(text, sheet, kSheet)) << "no sheet in the README's section";
  std::string csv;
  for (const char c : unindent(sheet[1])) {
    if (c == '\n') csv += '\r';
    csv += c;
  }

  int examples = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kExample);
       it != std::sregex_iterator(); ++it, ++examples) {
    const std::smatch& m = *it;
    Sandbox box;
    box.write("sheet.csv", csv);
    box.mkdir("out");
    box.write(m[2], unindent(m[3]));
    const auto run = box.run(words(m[1]));
    EXPECT_EQ(run.status, 0) << m[1] << "\n" << run.err;
    EXPECT_EQ(run.err, "") << m[1];
    EXPECT_EQ(box.read(m[4]), nl(unindent(m[5]))) << m[1];
  }
  EXPECT_EQ(examples, 3);
}

}  // namespace
}  // namespace korvane::e2e
