#include "document/OptionValues.h"

#include <gtest/gtest.h>

#include <string>

namespace Document {
namespace {

struct Case {
  ValueKind kind;
  const char* text;
  bool accepted;
};

TEST(OptionValuesTest, ValuesAreCheckedAgainstTheirKind) {
  using K = ValueKind;
  const std::string tooLong(300, 'a');
  for (const Case& c : {
           // colours
           Case{K::kColour, "", true},
           Case{K::kColour, "#FFF", true},
           Case{K::kColour, "#7b68ee", true},
           Case{K::kColour, " Black ", true},
           Case{K::kColour, "LightGoldenrodYellow", true},
           Case{K::kColour, "transparent", true},
           Case{K::kColour, "rgb(10, 20%, 30)", true},
           Case{K::kColour, "RGBA(0,0,0,0.5)", true},
           Case{K::kColour, "#FFFF", false},
           Case{K::kColour, "#GGGGGG", false},
           Case{K::kColour, "notacolour", false},
           Case{K::kColour, "rgb(1,2)", false},
           Case{K::kColour, "rgb(1,2,3,4)", false},
           Case{K::kColour, "rgba(1,2,3)", false},
           Case{K::kColour, "rgb(1,2,3);x", false},
           Case{K::kColour, "red;}body{display:none}", false},
           Case{K::kColour, "x</style><script>alert(1)</script>", false},
           Case{K::kColour, "red\"", false},
           Case{K::kColour, "url(javascript:x)", false},
           // colour lists
           Case{K::kColourList, "red, blue, #ffffcd", true},
           Case{K::kColourList, "black,", true},
           Case{K::kColourList, "red; blue", false},
           Case{K::kColourList, "red, expression(alert(1))", false},
           // font sizes
           Case{K::kFontSize, "11px", true},
           Case{K::kFontSize, "x-small", true},
           Case{K::kFontSize, "12", true},
           Case{K::kFontSize, "0.8em", true},
           Case{K::kFontSize, "120%", true},
           Case{K::kFontSize, "11px;color:red", false},
           Case{K::kFontSize, "px", false},
           Case{K::kFontSize, "-3px", false},
           Case{K::kFontSize, "11furlongs", false},
           // font faces
           Case{K::kFontFaces, "Arial, Helvetica", true},
           Case{K::kFontFaces, "-apple-system,Segoe UI,sans-serif", true},
           Case{K::kFontFaces, "'Times New Roman', \"Trebuchet MS\"", true},
           Case{K::kFontFaces, "Verdana; Arial;\tHelvetica", true},  // split as the settings split them
           Case{K::kFontFaces, "Arial;}body{display:none}", false},
           Case{K::kFontFaces, "Arial</style>", false},
           Case{K::kFontFaces, "'Unclosed", false},
           Case{K::kFontFaces, "'a\"b'", false},
           Case{K::kFontFaces, "Two  Blanks", false},
           Case{K::kFontFaces, tooLong.c_str(), false},
           // widths
           Case{K::kLength, "500", true},
           Case{K::kLength, "100%", true},
           Case{K::kLength, "640px", true},
           Case{K::kLength, "100%\" onmouseover=\"alert(1)", false},
           Case{K::kLength, "10em", false},
           // pixels
           Case{K::kPixels, "20", true},
           Case{K::kPixels, "-5", true},
           Case{K::kPixels, "20px", false},
           Case{K::kPixels, "1;alert(1)", false},
           Case{K::kPixels, "-", false},
           // free text
           Case{K::kFreeText, "anything <at> all;", true},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValueOfKind(c.kind, c.text), c.accepted);
  }
}

}  // namespace
}  // namespace Document
