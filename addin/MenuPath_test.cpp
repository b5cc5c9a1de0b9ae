#include "addin/MenuPath.h"

#include <gtest/gtest.h>

#include <functional>

#include "addin/AddinErrors.h"

namespace addin {
namespace {

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const AddinException& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST(MenuPathTest, EncodesEscapedBytesAsBase64Lines) {
  struct Case {
    std::string path;
    std::string want;
  };
  const std::string x57(57, 'x');
  const std::string x76(76, 'e');
  for (const Case& c : {
           // "C:%5cMy%20Menus%5ca.tws"
           Case{"C:\\My Menus\\a.tws", "QzolNWNNeSUyME1lbnVzJTVjYS50d3M="},
           // '%' is escaped too: "a%2541.tws"
           Case{"a%41.tws", "YSUyNTQxLnR3cw=="},
           // kept as they are: ! ' ( ) * - . / : _ ~
           Case{"!'()*-./:_~", "IScoKSotLi86X34="},
           // bytes above 127 and the other marks, in lower-case hex: "%e9%22%23%26%3f"
           Case{"\xE9\"#&?", "JWU5JTIyJTIzJTI2JTNm"},
           Case{"", ""},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(EncodeMenuPath(c.path), c.want);
    EXPECT_EQ(DecodeMenuPath(c.want), c.path);
  }
  // 57 escaped bytes fill one line of 76 characters exactly; the 58th starts
  // a second line after CR LF.
  const std::string one = EncodeMenuPath(x57);
  EXPECT_EQ(one.size(), 76u);
  EXPECT_EQ(one.find('\r'), std::string::npos);
  const std::string two = EncodeMenuPath(x57 + "y");
  ASSERT_EQ(two.size(), 76u + 2 + 4);
  EXPECT_EQ(two.substr(0, 76), one);
  EXPECT_EQ(two.substr(76), "\r\neQ==");
  EXPECT_EQ(DecodeMenuPath(two), x57 + "y");
  // No line break after a last line that is full.
  EXPECT_EQ(EncodeMenuPath(std::string(114, 'x')).size(), 76u + 2 + 76);
}

TEST(MenuPathTest, DecodingSkipsForeignCharactersAndTakesEitherCaseOfHex) {
  // "a%5Cb%5cc%zz" with line breaks, blanks and fill inside.
  EXPECT_EQ(DecodeMenuPath("YSU1\r\nQ2IlN WNj\nJXp6=="), "a\\b\\c%zz");
  // Ids written by older versions kept '%' as it was: "%" not followed by
  // two hex digits stays.
  EXPECT_EQ(DecodeMenuPath("MTAwJQ=="), "100%");
}

TEST(MenuPathTest, OverlongPathsAreRefused) {
  EXPECT_EQ(Message([] { EncodeMenuPath(std::string(5199, 'a')); }), "Unable to encode path.");
  EXPECT_EQ(Message([] { EncodeMenuPath(std::string(1800, ' ')); }), "Unable to escape path.");
  EXPECT_EQ(Message([] { DecodeMenuPath(std::string(7000, 'A')); }), "Unable to decode path.");
  EXPECT_EQ(DecodeMenuPath(EncodeMenuPath(std::string(3000, 'a'))), std::string(3000, 'a'));
}

}  // namespace
}  // namespace addin
