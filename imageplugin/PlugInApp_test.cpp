/*
 * Checks the parameter validation, the font fallback, the text conversion and the item list, and
 * makes one full composition run. The first tests call the free functions with a fake font checker
 * or none, so their results do not depend on installed fonts. The fixture's tests go through
 * PlugInApp with its default checker and real text measurement; they compare sizes with each other
 * or with wide margins instead of expecting exact glyph widths.
 */
#include "imageplugin/PlugInApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "imageplugin/TestPictures.h"
#include "platform/testing/Sandbox.h"

namespace imageplugin {
namespace {

using testing::SetField;

// Starts from all zeros, so a test sets only the fields it is about. Zero is not valid for each of
// them: validation turns supersampling 0 into 2 and item height 0 into 20.
PlugInParameters ZeroBlock() {
  PlugInParameters b;
  std::memset(&b, 0, sizeof b);
  return b;
}

// Accepts every font, so validation gets past the font check and reaches the limits that follow
// it.
FontStatus AnyFont(const Font&) { return FontStatus::Ok; }

TEST(PlugInAppTest, ValidationAppliesLimitsAndDefaults) {
  struct Case {
    const char* name;
    void (*set)(PlugInParameters&);
    bool (*check)(const PlugInParameters&);
  };
  // Each case changes a few fields and checks what validation made of them. Values on the edge
  // count as valid: lightness -255 stays, while saturation 256 is one too far and becomes 0. The
  // hue shift has no limit, so 1000 comes through unchanged. No case sets minMargins, so no marker
  // picture is loaded.
  const Case cases[] = {
      {"supersampling 0", [](PlugInParameters& b) { b.supersampling = 0; }, [](const PlugInParameters& b) { return b.supersampling == 2; }},
      {"supersampling 3", [](PlugInParameters& b) { b.supersampling = 3; }, [](const PlugInParameters& b) { return b.supersampling == 2; }},
      {"supersampling 1", [](PlugInParameters& b) { b.supersampling = 1; }, [](const PlugInParameters& b) { return b.supersampling == 1; }},
      {"font size -1", [](PlugInParameters& b) { b.fontSize = -1; }, [](const PlugInParameters& b) { return b.fontSize == 12; }},
      {"layout kind 5", [](PlugInParameters& b) { b.layoutKind = 5; }, [](const PlugInParameters& b) { return b.layoutKind == 0; }},
      {"saturation 256, lightness -255",
       [](PlugInParameters& b) { b.saturationDelta = 256, b.lightnessDelta = -255, b.hueShift = 1000; },
       [](const PlugInParameters& b) { return b.saturationDelta == 0 && b.lightnessDelta == -255 && b.hueShift == 1000; }},
      {"negative paddings and spacing",
       [](PlugInParameters& b) { b.paddingTop = -1, b.paddingLeft = -5, b.imageSpacing = -2, b.unused = -7; },
       [](const PlugInParameters& b) { return b.paddingTop == 0 && b.paddingLeft == 0 && b.imageSpacing == 0 && b.unused == 2; }},
      {"alignments out of range", [](PlugInParameters& b) { b.verticalAlign = 3, b.horizontalAlign = -1; },
       [](const PlugInParameters& b) { return b.verticalAlign == 1 && b.horizontalAlign == 1; }},
      {"item height 0", [](PlugInParameters& b) { b.itemHeight = 0; }, [](const PlugInParameters& b) { return b.itemHeight == 20; }},
      {"empty face", [](PlugInParameters& b) { b.fontFace[0] = '\0'; }, [](const PlugInParameters& b) { return Field(b.fontFace) == "Arial"; }},
      {"horizontal, middle: no top and bottom padding",
       [](PlugInParameters& b) { b.horizontal = 1, b.verticalAlign = 1, b.paddingTop = 4, b.paddingBottom = 5; },
       [](const PlugInParameters& b) { return b.paddingTop == 0 && b.paddingBottom == 0; }},
      {"horizontal, left: padding moves right",
       [](PlugInParameters& b) { b.horizontal = 1, b.horizontalAlign = 0, b.paddingLeft = 4, b.paddingRight = 5; },
       [](const PlugInParameters& b) { return b.paddingLeft == 0 && b.paddingRight == 9; }},
      {"horizontal, right: padding moves left",
       [](PlugInParameters& b) { b.horizontal = 1, b.horizontalAlign = 2, b.paddingLeft = 4, b.paddingRight = 5; },
       [](const PlugInParameters& b) { return b.paddingLeft == 9 && b.paddingRight == 0; }},
      {"vertical with fixed height", [](PlugInParameters& b) { b.fixedItemHeight = 1, b.paddingTop = 4, b.paddingBottom = 5; },
       [](const PlugInParameters& b) { return b.paddingTop == 0 && b.paddingBottom == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlugInParameters b = ZeroBlock();
    // A usable size and face are set before the case's own change, so that the case alone decides
    // the outcome.
    b.fontSize = 12;
    SetField(b.fontFace, "DejaVu Sans");
    c.set(b);
    EXPECT_TRUE(ValidateParameters(b, AnyFont));
    EXPECT_TRUE(c.check(b));
  }
}

TEST(PlugInAppTest, FontFallsBackToArialAndStepsThroughStyles) {
  // `families` and `styles` describe a made-up font system, and the want fields give the face and
  // style left in the block afterwards, on failure too.
  struct Case {
    const char* name;
    const char* face;
    int bold, italic;
    std::set<std::string> families;        // present
    std::set<std::pair<int, int>> styles;  // available (bold, italic)
    bool ok;
    const char* wantFace;
    int wantBold, wantItalic;
  };
  const std::set<std::pair<int, int>> all = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // In the case without any style, the first check fails, then regular, bold, italic and bold
  // italic are tried in turn. The fifth failure finds no style left, so the result is false and
  // the block is left bold and italic.
  const Case cases[] = {
      {"present", "Verdana", 1, 0, {"Verdana", "Arial"}, all, true, "Verdana", 1, 0},
      {"unknown family", "Nowhere", 0, 0, {"Arial"}, all, true, "Arial", 0, 0},
      {"only bold exists", "Boldy", 0, 0, {"Boldy"}, {{1, 0}}, true, "Boldy", 1, 0},
      {"only italic exists", "Slanty", 1, 1, {"Slanty"}, {{0, 1}}, true, "Slanty", 0, 1},
      {"unknown family, Arial only italic", "Nowhere", 0, 0, {"Arial"}, {{0, 1}}, true, "Arial", 0, 1},
      {"no style at all", "Empty", 0, 0, {"Empty"}, {}, false, "Empty", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    // Looks at the family before the style, so an unknown face is replaced by Arial before any
    // style is stepped through.
    const FontChecker check = [&](const Font& f) {
      ++calls;
      if (!c.families.count(f.family)) return FontStatus::FamilyNotFound;
      return c.styles.count({f.bold, f.italic}) ? FontStatus::Ok : FontStatus::StyleNotFound;
    };
    PlugInParameters b = ZeroBlock();
    SetField(b.fontFace, c.face);
    b.fontSize = 12;
    b.supersampling = 2;
    b.bold = c.bold;
    b.italic = c.italic;
    EXPECT_EQ(CreateBlockFont(b, check), c.ok);
    EXPECT_EQ(Field(b.fontFace), c.wantFace);
    EXPECT_EQ(b.bold, c.wantBold);
    EXPECT_EQ(b.italic, c.wantItalic);
    // One first check and at most 11 repeats make 12. The cases here need five at most; the bound
    // guards against a loop that does not end.
    EXPECT_LE(calls, 12);
  }
  // A size no font has ends the attempts at once.
  PlugInParameters b = ZeroBlock();
  // Size and supersampling are both zero in this block, so the font's pixel size is 0. Neither
  // another face nor another style could cure that, hence the single call.
  SetField(b.fontFace, "Arial");
  int calls = 0;
  EXPECT_FALSE(CreateBlockFont(b, [&](const Font& f) {
    ++calls;
    return f.pixelSize > 0 ? FontStatus::Ok : FontStatus::InvalidSize;
  }));
  EXPECT_EQ(calls, 1);
}

TEST(PlugInAppTest, ItemTextsConvertFromTheirCodePageWithinTheLimit) {
  std::string utf8;
  // With the terminating NUL, 1,023 letters make exactly 1,024 units and pass; one more letter
  // makes 1,025 and is refused.
  EXPECT_TRUE(ConvertItemText(std::string(1023, 'a'), 0, utf8));
  EXPECT_FALSE(ConvertItemText(std::string(1024, 'a'), 0, utf8));
  // In code page 1252 the byte E9 is U+00E9 and 80 is the euro sign, U+20AC. The byte 81 has no
  // character there and passes through as U+0081, which is C2 81 in UTF-8.
  EXPECT_TRUE(ConvertItemText("Caf\xE9 \x80\x81", 1252, utf8));
  EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81");
  // The same byte gives another letter in another code page: C0 in 1251 is the Cyrillic capital A,
  // U+0410.
  EXPECT_TRUE(ConvertItemText("\xC0", 1251, utf8));
  EXPECT_EQ(utf8, "\xD0\x90");
  EXPECT_TRUE(ConvertItemText("", 0, utf8));
  EXPECT_FALSE(ConvertItemText("a", 99999, utf8));
  // A negative number is turned away before it is cast to unsigned for the conversion.
  EXPECT_FALSE(ConvertItemText("a", -5, utf8));
}

// Each test gets its own PlugInApp, so items and cached font answers do not carry over. The tests
// need DejaVu Sans or a face accepted in its place.
class PlugInAppWithFonts : public ::testing::Test {
 protected:
  PlugInParameters Block() {
    PlugInParameters b = ZeroBlock();
    SetField(b.fontFace, "DejaVu Sans");
    b.fontSize = 12;
    b.supersampling = 2;
    b.horizontal = 1;
    return b;
  }
  platform::testing::Sandbox sandbox_;
  PlugInApp app_;
};

TEST_F(PlugInAppWithFonts, UnknownFaceBecomesArial) {
  PlugInParameters b = Block();
  SetField(b.fontFace, "No Such Family Anywhere");
  // No rectangle array is needed, as this test does not call Run.
  ASSERT_TRUE(app_.Init(b, nullptr, 0));
  EXPECT_EQ(Field(app_.parameters().fontFace), "Arial");
  // A metric-compatible face counts as present.
  SetField(b.fontFace, "Times New Roman");
  ASSERT_TRUE(app_.Init(b, nullptr, 0));
  EXPECT_EQ(Field(app_.parameters().fontFace), "Times New Roman");
}

TEST_F(PlugInAppWithFonts, FixedWidthWidensButNeverNarrowsTheText) {
  ASSERT_TRUE(app_.Init(Block(), nullptr, 0));
  ASSERT_TRUE(app_.AddString("Products", 0, 0, 0, 0, 0, 0, 0, 0));
  const float natural = app_.items()[0].textBounds.width;
  // Makes sure that the fixed width of 20 used below is really narrower than the text, so that
  // wrapping has something to do.
  ASSERT_GT(natural, 20.0f);
  ASSERT_TRUE(app_.AddString("Products", 1, 0, 120, 0, 0, 0, 0, 0));
  ASSERT_TRUE(app_.AddString("Products", 2, 0, 20, 0, 0, 0, 0, 0));
  EXPECT_EQ(app_.items()[1].textBounds.width, 120.0f);
  // Narrower than the text: it wraps within the width, and keeps the width it measures.
  EXPECT_GT(app_.items()[2].textBounds.height, app_.items()[0].textBounds.height);
  // An empty text is a valid item; without a fixed width nothing widens it, so both sizes stay
  // zero.
  ASSERT_TRUE(app_.AddString("", 3, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(app_.items()[3].textBounds.width, 0.0f);
  EXPECT_EQ(app_.items()[3].textBounds.height, 0.0f);
}

TEST_F(PlugInAppWithFonts, ItemOfItsOwnStyleIsMeasuredWithItsOwnFont) {
  ASSERT_TRUE(app_.Init(Block(), nullptr, 0));
  ASSERT_TRUE(app_.AddString("Products and services", 0, 0, 0, 0, 0, 0, 0, 0));
  ASSERT_TRUE(app_.AddString("Products and services", 1, 0, 0, 1, 0, 0, 0, 0));
  // The second item differs only in its bold flag. Had it been measured with the block font, both
  // widths would be equal; the margin of 5 output pixels rules out a rounding difference.
  EXPECT_GT(app_.items()[1].textBounds.width, app_.items()[0].textBounds.width + 5);
}

TEST_F(PlugInAppWithFonts, ImagesGoToTheFirstItemWithTheId) {
  ASSERT_TRUE(app_.Init(Block(), nullptr, 0));
  ASSERT_TRUE(app_.AddString("a", 7, 0, 0, 0, 0, 0, 0, 0));
  // Two items with the same id are allowed; the images below must reach the one added first and
  // leave this one empty.
  ASSERT_TRUE(app_.AddString("b", 7, 0, 0, 0, 0, 0, 0, 0));
  // A nonzero kind adds to the leading images, zero to the trailing ones. The files need not
  // exist, since AddImage only keeps their names.
  EXPECT_TRUE(app_.AddImage(1, "lead.png", 7));
  EXPECT_TRUE(app_.AddImage(0, "trail.png", 7));
  EXPECT_FALSE(app_.AddImage(0, "x.png", 8));
  EXPECT_FALSE(app_.AddImage(0, nullptr, 7));
  EXPECT_EQ(app_.items()[0].leadingImages, std::vector<std::string>{"lead.png"});
  EXPECT_EQ(app_.items()[0].trailingImages, std::vector<std::string>{"trail.png"});
  EXPECT_TRUE(app_.items()[1].leadingImages.empty());
}

TEST_F(PlugInAppWithFonts, NarrowVerticalBarLeavesTextsUnwrapped) {
  const std::string begin = testing::SolidPng(sandbox_.path(), "b.png", 10, 4, 0xFF102030);
  const std::string end = testing::SolidPng(sandbox_.path(), "e.png", 10, 4, 0xFF102030);
  PlugInParameters b = Block();
  // In a vertical bar validation leaves the left padding where it is, so the 40 reaches the
  // composer.
  b.horizontal = 0;
  b.horizontalAlign = 0;
  b.paddingLeft = 40;  // more than the bar is wide: no room at all
  b.trueColour = 1;
  SetField(b.beginImage, begin);
  SetField(b.endImage, end);
  SetField(b.barImagePath, (sandbox_.path() / "bar.png").string());
  int rects[4] = {};
  ASSERT_TRUE(app_.Init(b, rects, 4));
  ASSERT_TRUE(app_.AddString("Products and services", 0, 0, 0, 0, 0, 0, 0, 0));
  // Taken as a copy, because Run updates the bounds inside the item and a reference would compare
  // them with themselves.
  const TextBounds oneLine = app_.items()[0].textBounds;
  app_.Run();
  // A width of zero or less means no wrapping to MeasureText, so the text must keep its one-line
  // size after the run. Wrapping at a tiny width instead would make it taller.
  EXPECT_FLOAT_EQ(app_.items()[0].textBounds.height, oneLine.height);
  EXPECT_FLOAT_EQ(app_.items()[0].textBounds.width, oneLine.width);
}

}  // namespace
}  // namespace imageplugin
