#include "platform/text/Utf8Conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8ConversionTest, ConvertsToTheCodePageMarkingWhatItCannot) {
  struct Case {
    const char* utf8;
    unsigned codePage;
    const char* want;
  };
  for (const Case& c : {
           Case{"caf\xC3\xA9 \xE2\x82\xAC", 1252, "caf\xE9 \x80"},
           Case{"\xCE\xA9mega", 1252, "?mega"},            // not in the code page
           Case{"a\xE2" "A", 1252, "a?A"},                  // a cut sequence keeps what follows
           Case{"end\xC3", 0, "end?"},                      // 0 is the default code page
           Case{"\xD0\x96", 1251, "\xC6"},                  // Cyrillic
           Case{"keep \xC3\xA9", 65001, "keep \xC3\xA9"},   // UTF-8 stays
           Case{"caf\xC3\xA9", 99999, "caf?"},              // unknown code page: ASCII only
       }) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(platform::text::FromUtf8(c.utf8, c.codePage), c.want);
  }
}

}  // namespace
