/*
 * Compares short inputs with the exact text expected from ToUtf16 and Utf16ToUtf8, covering both
 * the hand-written decoders and the iconv path.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(CodePageTest, ToUtf16ConvertsAsWindowsDoes) {
  struct Case {
    const char* name;
    std::string in;
    unsigned codePage;
    std::u16string want;
  };
  // In the bad UTF-8 case C3 lacks its continuation byte and gives one U+FFFD; ED A0 80 would
  // decode to the surrogate D800, so each of its three bytes gives one.
  for (const Case& c : {Case{"1252 letters", "Caf\xE9", 1252, u"Caf\u00E9"},
                        Case{"1252 by default", "\x80\x9F", 0, u"\u20AC\u0178"},
                        Case{"1252 undefined bytes", "\x81\x8D\x8F\x90\x9D", 1252, u"\u0081\u008D\u008F\u0090\u009D"},
                        Case{"1251 through iconv", "\xC0\xFF", 1251, u"\u0410\u044F"},
                        Case{"ISO 8859-5 by its own name", "\xB0", 28595, u"\u0410"},
                        Case{"Shift JIS", "\x82\xA0", 932, u"\u3042"},
                        Case{"UTF-8", "\xE2\x82\xAC\xF0\x9F\x98\x80", 65001, u"\u20AC\U0001F600"},
                        Case{"bad UTF-8", "a\xC3(\xED\xA0\x80", 65001, u"a\uFFFD(\uFFFD\uFFFD\uFFFD"},
                        Case{"empty", "", 1252, u""}}) {
    SCOPED_TRACE(c.name);
    const std::optional<std::u16string> got = ToUtf16(c.in, c.codePage);
    // Asserted, because the next line dereferences the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
  }
  EXPECT_FALSE(ToUtf16("a", 99999).has_value());
}

TEST(CodePageTest, Utf16ToUtf8PairsSurrogatesAndReplacesLoneOnes) {
  EXPECT_EQ(Utf16ToUtf8(u"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform::text
