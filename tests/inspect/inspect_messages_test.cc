// The inspector's catalog: both languages for every message, through the tool's machinery.
#include "inspect/inspect_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "console/shift_jis_console.h"

namespace korvane {
namespace {

// Walks the message numbers from 0 to kInspectStandardOutputFailed in both languages, then
// compares the reason and part names with the library's. The count holds only while that
// enumerator is the last one.
constexpr int kMessageCount = kInspectStandardOutputFailed + 1;

TEST(InspectCatalog, EveryJapaneseTextConvertsToShiftJis) {
  for (int number = 0; number < kMessageCount; ++number) {
    const std::string english = getInspectMessage(number, {}, false, 0);
    // Code page 65001 is UTF-8, so this text can serve as the source for the conversion that the
    // 932 result must equal.
    const std::string japanese = getInspectMessage(number, {}, true, 65001);
    EXPECT_NE(japanese, english) << number;
    std::string expected;
    ASSERT_TRUE(convertToShiftJis(japanese.data(), japanese.size(), expected)) << number;
    EXPECT_EQ(expected.find("??"), std::string::npos)
        << "a character outside Shift_JIS: " << number;
    EXPECT_EQ(getInspectMessage(number, {}, true, 932), expected) << number;
  }
  // The first number past the end must be invalid, so a message added after the last one fails
  // here until kMessageCount covers it.
  EXPECT_EQ(getInspectMessage(kMessageCount, {}, false, 0), "** INVALID MESSAGE **");
  EXPECT_EQ(getInspectMessage(-1, {}, true, 0), "** INVALID MESSAGE **");
}

TEST(InspectCatalog, ReasonsAndPartsAreTheLibrarysInEnglish) {
  // The language flag is shared state, so it is put back at the end; the EXPECTs between don't
  // return early and skip that.
  const int saved = japaneseMessages;
  japaneseMessages = 0;
  for (int e = 0; e <= static_cast<int>(MessageFileError::UnterminatedText); ++e) {
    EXPECT_EQ(reasonText(static_cast<MessageFileError>(e)),
              describe(static_cast<MessageFileError>(e)));
  }
  for (int p = 0; p <= static_cast<int>(MessageFilePart::EndTag); ++p) {
    EXPECT_EQ(partText(static_cast<MessageFilePart>(p)), describe(static_cast<MessageFilePart>(p)));
  }
  // In Japanese they stay UTF-8: the line they go into is converted once, as a whole.
  japaneseMessages = 1;
  EXPECT_EQ(reasonText(MessageFileError::Truncated), "ファイルが途中で終わっています");
  japaneseMessages = saved;
}

}  // namespace
}  // namespace korvane
