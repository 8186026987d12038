// Reading the tool's hash list include files back into names.
#include "inspect/hash_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "outputs/binary/hash.h"

namespace korvane {
namespace {

// An entry is a name, " = 0x", eight upper-case hex digits, a comma and a line end. Names may hold
// nearly the same characters, so a separator ends the name only if a whole value follows. In "k =
// 0xZ = 0x00000003," the first one is followed by Z, which is no digit, so the name is "k = 0xZ"
// and the value 3.
TEST(ParseHashList, EntriesAsTheToolWritesThem) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, uint32_t>> entries;
  } kCases[] = {
      {"empty", "", {}},
      {"two lines",
       "HELLO = 0x5B4B101E,\nTITLE = 0xBB24BA78,\n",
       {{"HELLO", 0x5B4B101E}, {"TITLE", 0xBB24BA78}}},
      {"CR LF",
       "en = 0xCD8AF8FD,\r\nja = 0xF679F067,\r\n",
       {{"en", 0xCD8AF8FD}, {"ja", 0xF679F067}}},
      {"leading zeros", "x = 0x0000ABCD,\n", {{"x", 0x0000ABCD}}},
      // Names are written byte for byte: spaces, an equals sign, a line break, even the
      // separator itself where no whole value follows it.
      {"odd names",
       "a b = c = 0x00000001,\none\ntwo = 0x00000002,\nk = 0xZ = 0x00000003,\n",
       {{"a b = c", 1}, {"one\ntwo", 2}, {"k = 0xZ", 3}}},
      {"empty name", " = 0x00000004,\n", {{"", 4}}},
  };
  for (const auto& c : kCases) {
    // A fresh list for each case keeps entries of an earlier one out of the count.
    std::vector<NamedHash> entries;
    ASSERT_TRUE(parseHashList(c.text, entries)) << c.name;
    // Fatal, since the loop below reads the expected entries at the same index.
    ASSERT_EQ(entries.size(), c.entries.size()) << c.name;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, c.entries[i].first) << c.name;
      EXPECT_EQ(entries[i].hash, c.entries[i].second) << c.name;
    }
  }
}

// Each text but the last strays from the entry form in one place. One bad part refuses the whole
// text, even after a good entry, as with "rest".
TEST(ParseHashList, RefusesWhatIsNoEntry) {
  const char* const kTexts[] = {
      "HELLO = 0x5B4B101E,",        // no line end
      "HELLO = 0x5B4B101E\n",       // no comma
      "HELLO = 0x5b4b101e,\n",      // lower-case digits
      "HELLO = 0x5B4B101,\n",       // seven digits
      "HELLO = 0x5B4B101E,\nrest",  // text after the last entry
      "HELLO = 0x5B4B101E,\r",      // CR without LF
      "#define X 1\n",
  };
  for (const char* text : kTexts) {
    std::vector<NamedHash> entries;
    EXPECT_FALSE(parseHashList(text, entries)) << text;
  }
}

// The steps share one HashNames object and build on each other: the good load must come first, so
// that the failed one after it can show what becomes of names already held.
TEST(HashNames, KeepsNamesThatGiveTheirHashesWithTheSeed) {
  testing_files::TempDir dir;
  const std::string list = "HELLO = 0x5B4B101E,\nTITLE = 0xBB24BA78,\n";
  const auto path = dir.write("ids.inc", list);
  HashNames names;
  ::testing::internal::CaptureStderr();
  // The capture has to start before the load and be fetched before the next capture starts, as
  // GoogleTest allows only one at a time for stderr.
  ASSERT_TRUE(names.load(path, 0xA3F6C23E));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Fatal, because the next line dereferences the result.
  ASSERT_NE(names.find(0x5B4B101E), nullptr);
  EXPECT_EQ(*names.find(0x5B4B101E), "HELLO");
  EXPECT_EQ(names.find(0x12345678), nullptr);

  // The same list under another seed belongs to another file.
  ::testing::internal::CaptureStderr();
  // Only the seed differs from the load above, so the list still parses and it is the hash check
  // that fails. HELLO is named as the first entry, with the hash from the list and not the one
  // computed.
  EXPECT_FALSE(names.load(path, 0x811C9DC5));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: The name \"HELLO\" in " + path.string() +
                " does not give the hash 0x5B4B101E with the seed 0x811C9DC5.\n");
  // The hash was found after the first load, so a refused load also drops the earlier names.
  EXPECT_EQ(names.find(0x5B4B101E), nullptr);

  ::testing::internal::CaptureStderr();
  // This file can be read but does not parse, which gives a message of its own without a seed or a
  // name.
  EXPECT_FALSE(names.load(dir.write("bad.inc", "enum {\n"), 0xA3F6C23E));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Not a hash list include file: " + (dir.dir() / "bad.inc").string() + "\n");
  ::testing::internal::CaptureStderr();
  // Nothing was written under this name, so reading itself fails and two lines are expected: the
  // failure, then its cause.
  EXPECT_FALSE(names.load(dir.dir() / "missing.inc", 0xA3F6C23E));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Failed to read file: " + (dir.dir() / "missing.inc").string() + "\nError: " +
                (dir.dir() / "missing.inc").string() + ": no such file or directory\n");
}

}  // namespace
}  // namespace korvane
