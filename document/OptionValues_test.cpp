/*
 * Runs one table of texts through IsValueOfKind and compares each verdict with the expected one.
 * The rows are grouped by kind, accepted texts before refused ones. The refused rows hold near
 * misses, such as a hex colour with four digits, and texts that begin like a value and run on into
 * a declaration, a tag or an attribute. A new rule needs a row here and no new test code.
 */
#include "document/OptionValues.h"

#include <gtest/gtest.h>

#include <string>

namespace Document {
namespace {

// One row of the table. The text is a bare pointer, so what it points into has to outlive the
// loop: literals do, and `tooLong` is declared ahead of the table.
struct ValueCase {
  ValueKind kind;
  const char* text;
  // The verdict for this pair of kind and text, not for the text alone: a "px" suffix passes as
  // kLength ("640px") and fails as kPixels ("20px").
  bool accepted;
};

TEST(OptionValuesTest, ValuesAreCheckedAgainstTheirKind) {
  using K = ValueKind;
  // Plain letters are allowed in a family name, so length is all that sets this text apart from an
  // accepted one.
  const std::string tooLong(300, 'a');
  // Separators differ by kind, and the rows pin that down: a semicolon parts font faces but is
  // refused in a colour list, where a trailing comma as in "black," still passes.
  for (const ValueCase& c : {
           // colours
           ValueCase{K::kColour, "", true},
           ValueCase{K::kColour, "#FFF", true},
           ValueCase{K::kColour, "#7b68ee", true},
           ValueCase{K::kColour, " Black ", true},
           ValueCase{K::kColour, "LightGoldenrodYellow", true},
           ValueCase{K::kColour, "transparent", true},
           ValueCase{K::kColour, "rgb(10, 20%, 30)", true},
           ValueCase{K::kColour, "RGBA(0,0,0,0.5)", true},
           ValueCase{K::kColour, "#FFFF", false},
           ValueCase{K::kColour, "#GGGGGG", false},
           ValueCase{K::kColour, "notacolour", false},
           ValueCase{K::kColour, "rgb(1,2)", false},
           ValueCase{K::kColour, "rgb(1,2,3,4)", false},
           ValueCase{K::kColour, "rgba(1,2,3)", false},
           ValueCase{K::kColour, "rgb(1,2,3);x", false},
           ValueCase{K::kColour, "red;}body{display:none}", false},
           ValueCase{K::kColour, "x</style><script>alert(1)</script>", false},
           ValueCase{K::kColour, "red\"", false},
           ValueCase{K::kColour, "url(javascript:x)", false},
           // colour lists
           ValueCase{K::kColourList, "red, blue, #ffffcd", true},
           ValueCase{K::kColourList, "black,", true},
           ValueCase{K::kColourList, "red; blue", false},
           ValueCase{K::kColourList, "red, expression(alert(1))", false},
           // font sizes
           ValueCase{K::kFontSize, "11px", true},
           ValueCase{K::kFontSize, "x-small", true},
           ValueCase{K::kFontSize, "12", true},
           ValueCase{K::kFontSize, "0.8em", true},
           ValueCase{K::kFontSize, "120%", true},
           ValueCase{K::kFontSize, "11px;color:red", false},
           ValueCase{K::kFontSize, "px", false},
           ValueCase{K::kFontSize, "-3px", false},
           ValueCase{K::kFontSize, "11furlongs", false},
           // font faces
           ValueCase{K::kFontFaces, "Arial, Helvetica", true},
           ValueCase{K::kFontFaces, "-apple-system,Segoe UI,sans-serif", true},
           ValueCase{K::kFontFaces, "'Times New Roman', \"Trebuchet MS\"", true},
           ValueCase{K::kFontFaces, "Verdana; Arial;\tHelvetica", true},  // split as the settings split them
           ValueCase{K::kFontFaces, "Arial;}body{display:none}", false},
           ValueCase{K::kFontFaces, "Arial</style>", false},
           ValueCase{K::kFontFaces, "'Unclosed", false},
           ValueCase{K::kFontFaces, "'a\"b'", false},
           ValueCase{K::kFontFaces, "Two  Blanks", false},
           ValueCase{K::kFontFaces, tooLong.c_str(), false},
           // widths
           ValueCase{K::kLength, "500", true},
           ValueCase{K::kLength, "100%", true},
           ValueCase{K::kLength, "640px", true},
           ValueCase{K::kLength, "100%\" onmouseover=\"alert(1)", false},
           ValueCase{K::kLength, "10em", false},
           // pixels
           ValueCase{K::kPixels, "20", true},
           ValueCase{K::kPixels, "-5", true},
           ValueCase{K::kPixels, "20px", false},
           ValueCase{K::kPixels, "1;alert(1)", false},
           ValueCase{K::kPixels, "-", false},
           // free text
           ValueCase{K::kFreeText, "anything <at> all;", true},
       }) {
    // The rows share one assertion, so a failure needs the text beside it to show which row it
    // came from.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValueOfKind(c.kind, c.text), c.accepted);
  }
}

}  // namespace
}  // namespace Document
