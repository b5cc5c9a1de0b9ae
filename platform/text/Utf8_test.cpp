/*
 * Pins down the conversions with literal bytes, so that an expected value never comes from the
 * code under test. Inputs cover valid text, stray Windows-1252 bytes, and cut, overlong and
 * out-of-range sequences. The literals are split where a following letter such as "d" would
 * otherwise be read as another hex digit.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(Utf8Test, EveryWindows1252ByteMakesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  // Covers the bytes the code page leaves undefined as well, which must come back with their own
  // number.
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x93S\xFC" "d\x94 \x80"), "Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D \xE2\x82\xAC");
}

TEST(Utf8Test, Utf8ToCp1252RefusesWhatTheCodePageLacks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::optional<std::string> want;
  };
  for (const Case& c : {
           Case{"ascii", "Home", std::string("Home")},
           Case{"quotes and euro", "\xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D \xE2\x82\xAC", std::string("\x93S\xFC" "d\x94 \x80")},
           Case{"cyrillic", "\xD0\x9C\xD0\xBE", std::nullopt},
           Case{"emoji", "a\xF0\x9F\x98\x80", std::nullopt},
           // Bytes that never were UTF-8 stay the bytes they are.
           Case{"stray bytes", "\xE9t\xE9 \x81", std::string("\xE9t\xE9 \x81")},
           Case{"encoded surrogate", "\xED\xA0\x80", std::string("\xED\xA0\x80")},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.want);
  }
}

TEST(Utf8Test, BytesOutsideValidSequencesReadAsWindows1252) {
  struct Case {
    std::string in;
    bool valid;
    std::string repaired;
  };
  // In the cut case E6 lacks its third byte, so both bytes are read alone: E6 as U+00E6 and 97 as
  // U+2014, two and three bytes of UTF-8.
  for (const Case& c : {
           Case{"\xD0\x9C\xF0\x9F\x98\x80", true, "\xD0\x9C\xF0\x9F\x98\x80"},
           Case{"caf\xE9", false, "caf\xC3\xA9"},
           Case{"cut \xE6\x97", false, "cut \xC3\xA6\xE2\x80\x94"},
           Case{"overlong \xC0\xAF", false, "overlong \xC3\x80\xC2\xAF"},
           Case{"beyond \xF4\x90\x80\x80", false, "beyond \xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
       }) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(IsValidUtf8(c.in), c.valid);
    EXPECT_EQ(RepairUtf8(c.in), c.repaired);
    EXPECT_TRUE(IsValidUtf8(RepairUtf8(c.in)));
  }
}

TEST(Utf8Test, UnmarkedTextIsUtf8WhenValidElseWindows1252) {
  EXPECT_EQ(DecodeUnmarkedText("\xEF\xBB\xBF\xD0\x9C"), "\xD0\x9C");
  // FC can lead no sequence, so the text as a whole is taken for Windows-1252.
  EXPECT_EQ(DecodeUnmarkedText("M\xFCnchen"), "M\xC3\xBCnchen");
  EXPECT_EQ(DecodeUnmarkedText("M\xC3\xBCnchen"), "M\xC3\xBCnchen");
}

TEST(Utf8Test, Utf16BothWays) {
  const std::string text = "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8ToUtf16(text), u"A\u00E9\u65E5\U0001F600");
  // The length is given because the units contain zero bytes. The ten bytes are the units 0041,
  // 00E9, 65E5 and the pair D83D DE00.
  EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\xE9\0\xE5\x65\x3D\xD8\x00\xDE", 10)), text);
  // A lone surrogate and a last odd byte each become U+FFFD.
  EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xD8x\0\x41", 5)), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Utf8Test, PrefixNeverSplitsACharacter) {
  const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // 1 + 2 + 3 + 4 bytes
  struct Case {
    std::size_t max;
    std::size_t want;
  };
  // Characters end at 1, 3, 6 and 10, so a limit of 5 falls back to 3 and a limit of 9 to 6.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{5, 3}, Case{6, 6}, Case{9, 6},
                        Case{10, 10}, Case{50, 10}}) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(Utf8Prefix(text, c.max), c.want);
  }
  // Continuation bytes without a lead count as characters of their own, so the cut stays at 3 and
  // does not slide back to 0.
  EXPECT_EQ(Utf8Prefix("\x80\x80\x80\x80\x80", 3), 3u);
}

}  // namespace
}  // namespace platform::text
