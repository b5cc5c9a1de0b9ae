/*
 * Checks the colour conversions against fixed values: first parsing, with its fallback colour,
 * then the name table in both directions, including which twin wins and that a miss leaves the
 * output alone.
 */
#include "document/HtmlColour.h"

#include <gtest/gtest.h>

namespace {

// Expected values are in BBGGRR order, so "#0000FF" must give 0xFF0000. "xff8000" passes because
// the first character isn't checked, while "x#ff8000" has eight characters and falls back.
TEST(HtmlColourTest, ParseHtmlColour) {
  struct Case {
    const char* text;
    ColourRef want;
  };
  for (const Case& c : {
           Case{"  navy\t", 0x800000}, Case{"Silver", 0xC0C0C0}, Case{"#ff8000", 0x0080FF},
           Case{"x#ff8000", kButtonFaceColour}, Case{"xff8000", 0x0080FF}, Case{"#12345G", kButtonFaceColour},
           Case{"#FFF", kButtonFaceColour}, Case{"grey", kButtonFaceColour}, Case{"Orange", kButtonFaceColour},
           Case{"rgb(1,2,3)", kButtonFaceColour}, Case{"", kButtonFaceColour}, Case{"#0000FF", 0xFF0000},
           Case{"#aBcDeF", 0xEFCDAB},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHtmlColour(c.text), c.want);
  }
}

TEST(HtmlColourTest, NamedTableBothWays) {
  // Starts from a value that the expected colour differs from, so the check below proves the
  // lookup wrote it.
  ColourRef value = 1;
  EXPECT_TRUE(LookupNamedColour("darkslategrey", value));
  EXPECT_EQ(value, MakeColour(0x2F, 0x4F, 0x4F));
  EXPECT_FALSE(LookupNamedColour("Dark Slate Grey", value));
  EXPECT_FALSE(LookupNamedColour(" Navy", value));
  // Still the colour of the earlier hit, as neither miss wrote to it.
  EXPECT_EQ(value, MakeColour(0x2F, 0x4F, 0x4F));

  struct Case {
    ColourRef colour;
    const char* want;
  };
  for (const Case& c : {Case{MakeColour(0x7B, 0x68, 0xEE), "MediumSlateBlue"}, Case{MakeColour(0, 255, 255), "Aqua"},
                        Case{MakeColour(255, 0, 255), "Fuchsia"}, Case{MakeColour(128, 128, 128), "Gray"},
                        Case{MakeColour(154, 205, 50), "YellowGreen"}, Case{MakeColour(240, 248, 255), "AliceBlue"}}) {
    SCOPED_TRACE(c.want);
    std::string name;
    EXPECT_TRUE(FindColourName(c.colour, name));
    EXPECT_EQ(name, c.want);
  }
  std::string unchanged = "before";
  // One step of blue away from MediumSlateBlue: only an exact match counts, not the nearest
  // colour.
  EXPECT_FALSE(FindColourName(MakeColour(0x7B, 0x68, 0xEF), unchanged));
  EXPECT_EQ(unchanged, "before");

  // Every name maps back to a colour whose first name is a case-insensitive
  // twin of itself or an earlier entry with the same value.
  for (const char* name : {"Cyan", "Magenta", "Grey", "DarkGrey", "LightSlateGrey"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LookupNamedColour(name, value));
    std::string first;
    ASSERT_TRUE(FindColourName(value, first));
    // Each name listed is the later of two twins, so the way back gives the earlier one, such as
    // Aqua for Cyan.
    EXPECT_NE(first, name);
  }
}

}  // namespace
