// The default output of whole runs: progress lines in order, exit status, and the binary
// message file and both hash lists byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

// With the default seed: HELLO = 0x5B4B101E, TITLE = 0xBB24BA78, en = 0xCD8AF8FD,
// ja = 0xF679F067; the tags are 0x5A68ACBD and 0x6D9D12FB.
std::string words(const std::vector<uint32_t>& values) {
  // The values follow one another with no count or padding, so an empty vector gives an empty
  // string and image() can describe empty tables.
  std::string bytes;
  for (uint32_t v : values) bytes += le32(v);
  return bytes;
}

// A binary message file laid out field by field.
std::string image(uint32_t seed, uint32_t startTag, const std::vector<uint32_t>& languages,
                  const std::vector<uint32_t>& identifiers, const std::vector<uint32_t>& offsets,
                  const std::string& pool, uint32_t endTag) {
  // Six header words take 24 bytes, with the two table lengths given as element counts. The
  // offsets and the pool are instead each preceded by their size in bytes, hence the factor 4. One
  // language, one identifier and the pool "Hi\0" make 24 + 4 + 4 + 4 + 4 + 4 + 3 + 4 = 51 bytes.
  return le32(seed) + le32(startTag) + le32(0) + le32(static_cast<uint32_t>(languages.size())) +
         le32(static_cast<uint32_t>(identifiers.size())) + le32(0) + words(languages) +
         words(identifiers) + le32(static_cast<uint32_t>(4 * offsets.size())) + words(offsets) +
         le32(static_cast<uint32_t>(pool.size())) + pool + le32(endTag);
}

// Fits only runs with the default seed, because both tags change with the seed; a run with another
// seed has to pass its own tags to image().
std::string defaultImage(const std::vector<uint32_t>& languages,
                         const std::vector<uint32_t>& identifiers,
                         const std::vector<uint32_t>& offsets, const std::string& pool) {
  return image(0xA3F6C23E, 0x5A68ACBD, languages, identifiers, offsets, pool, 0x6D9D12FB);
}

// The base is the path as the tool prints it, such as "./msg", which can differ from the path a
// test reads. The text fits only a successful run with the default seed, and callers pass it
// through nl() before comparing.
std::string progress(const std::string& base) {
  return "Using hash seed value: 0xA3F6C23E\n"
         "Output binary file: " +
         base +
         ".bin\n"
         "Output message identifier list: " +
         base +
         "_id_hash.inc\n"
         "Output language name list: " +
         base +
         "_lang_hash.inc\n"
         "Succeeded.\n";
}

// TITLE stands before HELLO although its hash is larger, so output left in sheet order would not
// match.
const char kSheet[] =
    "id,en,ja\r\n"
    "TITLE,Title,\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB\r\n"
    "HELLO,Hi,\r\n";

// Offsets go identifier by identifier, with the languages inside each: HELLO en 0, HELLO ja 0,
// TITLE en 3, TITLE ja 9. "Hi" takes 3 bytes with its NUL, "Title" 6 and the Japanese text 13,
// which gives the pool length 22. That length is passed explicitly because the literal contains
// NULs.
TEST(BinaryOutput, TypicalRunWritesTheFileAndBothHashLists) {
  Sandbox box;
  box.write("messages.csv", kSheet);
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, nl(progress("./msg")));
  EXPECT_EQ(run.err, "");
  // HELLO sorts first; its empty ja text shares the en text's offset.
  EXPECT_EQ(box.read("msg.bin"),
            defaultImage(
                {0xCD8AF8FD, 0xF679F067}, {0x5B4B101E, 0xBB24BA78}, {0, 0, 3, 9},
                std::string("Hi\0Title\0\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB\0", 22)));
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("HELLO = 0x5B4B101E,\nTITLE = 0xBB24BA78,\n"));
  EXPECT_EQ(box.read("msg_lang_hash.inc"), nl("en = 0xCD8AF8FD,\nja = 0xF679F067,\n"));
  // Comparing the whole listing also catches a stray file, such as a temporary one left behind.
  EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv", "msg.bin", "msg_id_hash.inc",
                                                   "msg_lang_hash.inc"}));
}

TEST(BinaryOutput, FiftyOneByteExample) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 0);
  // These bytes do not go through image() or le32(), so an error in those helpers cannot hide
  // here. After the 24 header bytes come the hashes of en and HELLO, the offset table size 4, the
  // offset 0, the pool size 3, "Hi" with its NUL, and the end tag.
  const unsigned char expected[] = {
      0x3E, 0xC2, 0xF6, 0xA3, 0xBD, 0xAC, 0x68, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x01,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD, 0xF8,
      0x8A, 0xCD, 0x1E, 0x10, 0x4B, 0x5B, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x03, 0x00, 0x00, 0x00, 0x48, 0x69, 0x00, 0xFB, 0x12, 0x9D, 0x6D};
  // The size must be given: a string built from the pointer alone would end at the first zero
  // byte, after only 8 bytes.
  EXPECT_EQ(box.read("msg.bin"),
            std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

// Outputs are written over the files of an earlier run; none keeps any of an old, longer
// file's bytes.
TEST(BinaryOutput, LongerOldOutputsAreCutToTheNewContent) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  // Far longer than any of the three new outputs, so a file overwritten without being cut would
  // keep a tail of j's.
  const std::string junk(300000, 'j');
  for (const char* name : {"msg.bin", "msg_id_hash.inc", "msg_lang_hash.inc"})
    box.write(name, junk);
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(box.read("msg.bin").size(), 51u);
  // The pool starts at byte 44, after eleven words: six of header, one language, one identifier,
  // the offset table size, one offset and the pool size.
  EXPECT_EQ(box.read("msg.bin").substr(44, 3), std::string("Hi\0", 3));
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("HELLO = 0x5B4B101E,\n"));
  EXPECT_EQ(box.read("msg_lang_hash.inc"), nl("en = 0xCD8AF8FD,\n"));
}

TEST(BinaryOutput, EmptyTablesStillMakeWholeFiles) {
  struct Case {
    const char* what;
    const char* sheet;
    std::string binary;
    std::string identifiers;
    std::string languages;
  };
  // The number of offsets is identifiers times languages, so it is zero in each case. The size
  // words and the end tag remain, giving files of 44, 40 and 36 bytes. The first sheet also ends
  // without a line end.
  const Case cases[] = {
      {"header only", "id,en,ja", defaultImage({0xCD8AF8FD, 0xF679F067}, {}, {}, ""), "",
       "en = 0xCD8AF8FD,\nja = 0xF679F067,\n"},
      {"no languages", "id\r\nHELLO\r\n", defaultImage({}, {0x5B4B101E}, {}, ""),
       "HELLO = 0x5B4B101E,\n", ""},
      {"empty sheet", "", defaultImage({}, {}, {}, ""), "", ""},
  };
  for (const Case& c : cases) {
    // A new sandbox for each case keeps the outputs of one case from satisfying the checks of the
    // next.
    Sandbox box;
    box.write("messages.csv", c.sheet);
    const auto run = box.run({"messages.csv"});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, nl(progress("./msg"))) << c.what;
    EXPECT_EQ(box.read("msg.bin"), c.binary) << c.what;
    EXPECT_EQ(box.read("msg_id_hash.inc"), nl(c.identifiers)) << c.what;
    EXPECT_EQ(box.read("msg_lang_hash.inc"), nl(c.languages)) << c.what;
    // Some expected lists are empty, so existence is checked apart from content: a list without
    // entries must still be created.
    EXPECT_TRUE(box.exists("msg_id_hash.inc") && box.exists("msg_lang_hash.inc")) << c.what;
  }
}

TEST(BinaryOutput, CommentRowsEmptyIdentifiersAndNamelessColumns) {
  Sandbox box;
  // Column 2 has no name and is left out; "#" rows and rows without identifier give
  // nothing; a column headed "#x" is the team's own, no language; the short last record
  // reads its missing texts as empty.
  box.write("messages.csv",
            "id,en,,#x\r\n"
            "# note,a,b,c\r\n"
            "#,a,b,c\r\n"
            ",orphan,b,c\r\n"
            "TITLE,T,skipped,X\r\n"
            "HELLO,H\r\n");
  // Two identifiers with one language leave two offsets, 0 for "H" and 2 for "T". The texts
  // "orphan", "skipped" and "X" must not reach the pool.
  const auto run = box.run({"messages.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box.read("msg.bin"), defaultImage({0xCD8AF8FD}, {0x5B4B101E, 0xBB24BA78}, {0, 2},
                                              std::string("H\0T\0", 4)));
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("HELLO = 0x5B4B101E,\nTITLE = 0xBB24BA78,\n"));
  EXPECT_EQ(box.read("msg_lang_hash.inc"), nl("en = 0xCD8AF8FD,\n"));
}

TEST(BinaryOutput, HashSeedChangesTagsHashesAndOrder) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nTITLE,Title\r\nHELLO,Hi\r\n");
  const auto run = box.run({"--hash-seed", "0x811C9DC5", "messages.csv"});
  EXPECT_EQ(run.status, 0);
  // Spelled out because progress() has the default seed in its first line.
  EXPECT_EQ(run.out, nl("Using hash seed value: 0x811C9DC5\n"
                        "Output binary file: ./msg.bin\n"
                        "Output message identifier list: ./msg_id_hash.inc\n"
                        "Output language name list: ./msg_lang_hash.inc\n"
                        "Succeeded.\n"));
  // With this seed TITLE (0x222641E9) sorts before HELLO (0x32543B0B), so its text comes
  // first in the pool too.
  EXPECT_EQ(box.read("msg.bin"),
            image(0x811C9DC5, 0x5B97F0EC, {0x411A658A}, {0x222641E9, 0x32543B0B}, {0, 6},
                  std::string("Title\0Hi\0", 9), 0x2A64A59A));
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("TITLE = 0x222641E9,\nHELLO = 0x32543B0B,\n"));
  EXPECT_EQ(box.read("msg_lang_hash.inc"), nl("en = 0x411A658A,\n"));
}

// The code points of UTF-8 text (the tests' own sheets are well formed).
std::vector<uint32_t> codePoints(const std::string& utf8) {
  std::vector<uint32_t> result;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length. A stray continuation byte would count as a two-byte
    // lead, and a cut sequence would be read past its end, so the input must be well formed.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask drops the length bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
    uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    result.push_back(c);
    i += static_cast<size_t>(length);
  }
  return result;
}

std::string encode(const std::string& utf8, int unitBytes, bool bigEndian) {
  std::string out;
  // Writes one code unit in the chosen byte order; the cast keeps the low 8 bits of each shift. In
  // two bytes, 0xE9 becomes E9 00 little-endian and 00 E9 big-endian.
  auto unit = [&](uint32_t u) {
    for (int k = 0; k < unitBytes; ++k) {
      const int shift = 8 * (bigEndian ? unitBytes - 1 - k : k);
      out.push_back(static_cast<char>(u >> shift));
    }
  };
  // The byte order mark goes through the same lambda, so it comes out in the order of the text it
  // announces.
  unit(0xFEFF);
  for (uint32_t c : codePoints(utf8)) {
    // UTF-16 needs a surrogate pair above U+FFFF. For U+1F600 the remainder is 0xF600, which gives
    // 0xD83D and 0xDE00. Four-byte units hold the code point whole.
    if (unitBytes == 2 && c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

TEST(BinaryOutput, EverySheetEncodingGivesTheSameFiles) {
  // Covers a quoted comma, doubled quotes, a line break inside quotes, and characters of two,
  // three and four UTF-8 bytes.
  const std::string sheet =
      "id,en,ja\r\n"
      "TITLE,\"Star, \"\"Harbor\"\"\",\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\r\n"
      "HELLO,\"Two\r\nlines\",\xF0\x9F\x98\x80 \xC3\xA9\r\n"
      "\xC3\xA9t\xC3\xA9,summer,\xE5\xA4\x8F\r\n";
  Sandbox reference;
  reference.write("messages.csv", sheet);
  ASSERT_EQ(reference.run({"messages.csv"}).status, 0);
  const std::string binary = reference.read("msg.bin");
  // The cases below only compare with this run, so an empty reference could match equally empty
  // results.
  ASSERT_FALSE(binary.empty());

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + sheet}, {"UTF-16LE", encode(sheet, 2, false)},
      {"UTF-16BE", encode(sheet, 2, true)},          {"UTF-32LE", encode(sheet, 4, false)},
      {"UTF-32BE", encode(sheet, 4, true)},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("messages.csv", c.bytes);
    const auto run = box.run({"messages.csv"});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err,
              nl("Warning: messages.csv:5:1: the identifier \xC3\xA9t\xC3\xA9 is not a valid C "
                 "and C++ identifier: ./msg_id_hash.inc would not compile (cell A4)\n"))
        << c.what;
    EXPECT_EQ(box.read("msg.bin"), binary) << c.what;
    EXPECT_EQ(box.read("msg_id_hash.inc"), reference.read("msg_id_hash.inc")) << c.what;
    EXPECT_EQ(box.read("msg_lang_hash.inc"), reference.read("msg_lang_hash.inc")) << c.what;
  }
  // The non-ASCII identifier is hashed over its UTF-8 bytes, sign-extended.
  EXPECT_NE(reference.read("msg_id_hash.inc").find("\xC3\xA9t\xC3\xA9 = 0x"), std::string::npos);
}

TEST(BinaryOutput, OutputDirectoryAndPrefixMakeTheBaseName) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string dir;     // where the files land, relative to the sandbox
    std::string prefix;  // their names' start
    std::string shown;   // the base name the messages show
  };
  // A separator is added only when the directory lacks one, and without -o the base starts with
  // "./". Suffixes are appended to the prefix as it stands, so "m." gives "m..bin".
  const Case cases[] = {
      {"directory without separator",
       {"-o", "out", "-p", "game"},
       "out",
       "game",
       "out" + sep() + "game"},
      {"directory with separator", {"-o", "out/", "-p", "game"}, "out", "game", "out/game"},
      {"prefix with a subdirectory", {"-p", "sub/msg"}, "sub", "msg", "./sub/msg"},
      {"prefix ending in a dot", {"--prefix", "m."}, ".", "m.", "./m."},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
    // Both directories are made beforehand because the tool does not create a missing output
    // directory.
    box.mkdir("out");
    box.mkdir("sub");
    std::vector<std::string> args = c.args;
    args.push_back("messages.csv");
    const auto run = box.run(args);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, nl(progress(c.shown))) << c.what;
    EXPECT_EQ(box.read(c.dir + "/" + c.prefix + ".bin").size(), 51u) << c.what;
    EXPECT_EQ(box.read(c.dir + "/" + c.prefix + "_id_hash.inc"), nl("HELLO = 0x5B4B101E,\n"))
        << c.what;
    EXPECT_EQ(box.read(c.dir + "/" + c.prefix + "_lang_hash.inc"), nl("en = 0xCD8AF8FD,\n"))
        << c.what;
  }
}

TEST(BinaryOutput, ExistingOutputsAreReplaced) {
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  // The language list gets no old file, so this run replaces two outputs and creates the third.
  box.write("msg.bin", std::string(1000, 'x'));
  box.write("msg_id_hash.inc", std::string(1000, 'x'));
  ASSERT_EQ(box.run({"messages.csv"}).status, 0);
  EXPECT_EQ(box.read("msg.bin").size(), 51u);
  EXPECT_EQ(box.read("msg_id_hash.inc"), nl("HELLO = 0x5B4B101E,\n"));
}

}  // namespace
}  // namespace korvane::e2e
