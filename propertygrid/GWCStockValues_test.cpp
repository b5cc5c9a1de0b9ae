// Colour, font, date/time and hot-key values.
#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "propertygrid/DateFormat.h"
#include "propertygrid/GWCColorValue.h"
#include "propertygrid/GWCDateTimeValue.h"
#include "propertygrid/GWCFontValue.h"
#include "propertygrid/GWCHotKeyValue.h"
#include "propertygrid/HtmlColorValue.h"

namespace {

namespace vk = platform::window::vk;

// Each test registers the six types afresh and gives them up afterwards. When that drops the last
// use, the basic and web-colour types are deleted, and the next test's instances take new, higher
// kind numbers. Tests therefore read the kind variables while they run and never rely on fixed
// numbers.
class StockValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (GWCValueType* t : Types()) GWCValueTypes::Register(t);
  }
  void TearDown() override {
    for (GWCValueType* t : Types()) GWCValueTypes::Unregister(t);
  }
  // The order here fixes the kind numbers the first test checks. The list is built in full before
  // the loop in TearDown gives up a type, so no Instance() call there can bring back one just
  // deleted.
  static std::vector<GWCValueType*> Types() {
    return {GWCBasicValueType::Instance(),    GWCColorValueType::Instance(),  GWCFontValueType::Instance(),
            GWCDateTimeValueType::Instance(), GWCHotKeyValueType::Instance(), HtmlColorValueType::Instance()};
  }
};

TEST_F(StockValueTest, KindsFollowTheBasicOnesInRegistrationOrder) {
  // kindBitSet is the last of the twelve basic kinds, so the next type to register starts right
  // after it. A type with two kinds, such as font and font colour, moves the following one on by
  // two.
  EXPECT_EQ(kindColor, kindBitSet + 1);
  EXPECT_EQ(kindFont, kindColor + 1);
  EXPECT_EQ(kindFontColor, kindFont + 1);
  EXPECT_EQ(kindDate, kindFontColor + 1);
  EXPECT_EQ(kindTime, kindDate + 1);
  EXPECT_EQ(kindHotKey, kindTime + 1);
  EXPECT_EQ(kindHtmlColor, kindHotKey + 1);
  EXPECT_NE(dynamic_cast<GWCFontValue*>(GWCValueTypes::Create(0, kindFontColor, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<HtmlColorValue*>(GWCValueTypes::Create(0, kindHtmlColor, nullptr).get()), nullptr);
}

TEST_F(StockValueTest, ColourIsSixHexDigitsRedFirst) {
  // Red sits in the low byte of the stored number but comes first in the text, so 0x0000FF reads
  // "FF0000".
  GWCColorRef colour = 0x0000FF;
  auto v = GWCValueTypes::Create(0, kindColor, &colour);
  EXPECT_EQ(v->GetText(), "FF0000");
  v->ParseText("00FF00");
  EXPECT_EQ(colour, 0x00FF00u);
  // The single field is taken as red, the low byte, which gives 0x000012 and not 0x120000.
  v->ParseText("12");  // missing fields count 0
  EXPECT_EQ(colour, 0x000012u);
  // With null data the value owns its storage, which starts out white.
  auto owned = GWCValueTypes::Create(0, kindColor, nullptr);
  EXPECT_EQ(owned->GetText(), "FFFFFF");
}

TEST_F(StockValueTest, FontShowsFaceAndPoints) {
  // The expected sizes follow from 72 points to 96 pixels: 12 * 72 / 96 = 9. The sign of the
  // height does not matter, as the later 14 shows.
  GWCFontData font = platform::window::LogicalFont{-12, 400, false, false, false, "Tahoma"};
  auto v = GWCValueTypes::Create(0, kindFont, &font);
  EXPECT_EQ(v->GetText(), "Tahoma (9 pts)");
  // The value is bound to this variable, so a changed height shows in the next GetText without
  // another call.
  font->height = -15;  // 11.25 points
  EXPECT_EQ(v->GetText(), "Tahoma (11 pts)");
  font->height = 14;  // 10.5: halves away from zero
  EXPECT_EQ(v->GetText(), "Tahoma (11 pts)");
  auto none = GWCValueTypes::Create(0, kindFont, nullptr);
  EXPECT_EQ(none->GetText(), "");
}

TEST_F(StockValueTest, DatesAndTimesUseTheDerivedPictures) {
  EXPECT_EQ(gwc::ProcessTimeFormat(), "hh:mm:ss tt");
  EXPECT_EQ(gwc::ProcessDateFormat(), "MM/dd/yyy");
  EXPECT_EQ(gwc::DeriveTimeFormat("H:m:s"), "HH:mm:ss");
  // Field lengths are normalised whatever the source has: days become "dd", months "MM" and years
  // "yyy", which prints four digits as in 12/31/2023 below.
  EXPECT_EQ(gwc::DeriveDateFormat("dddd, MMMM d, yy"), "dd, MM dd, yyy");

  // The whole part counts days from 1899-12-30 and the fraction is the part of the day gone by, so
  // .75 is 18:00.
  GWCDateTime when{45291.75, 0};  // 2023-12-31 18:00
  auto date = GWCValueTypes::Create(0, kindDate, &when);
  auto time = GWCValueTypes::Create(0, kindTime, &when);
  EXPECT_EQ(date->GetText(), "12/31/2023");
  EXPECT_EQ(time->GetText(), "06:00:00 PM");
  // Below zero the fraction still counts forward from midnight: -1 is the day before 1899-12-30,
  // and .25 is 06:00 on that day.
  when.date = -1.25;  // 1899-12-29 06:00
  EXPECT_EQ(date->GetText(), "12/29/1899");
  EXPECT_EQ(time->GetText(), "06:00:00 AM");
  when.status = 1;
  EXPECT_EQ(date->GetText(), "");
  // Here the status is 0 again and the number itself lies outside the range of dates, which also
  // gives the empty text.
  when = {1e12, 0};
  EXPECT_EQ(date->GetText(), "");

}

TEST_F(StockValueTest, HotKeyNamesModifiersInOrder) {
  // The flags are given Shift first, yet the text puts Ctrl first: the order comes from the value,
  // not from the caller.
  GWCHotKey key{static_cast<std::uint16_t>(vk::kF1 + 4), GWCHotKey::kShift | GWCHotKey::kControl};
  auto v = GWCValueTypes::Create(0, kindHotKey, &key);
  EXPECT_EQ(v->GetText(), "Ctrl + Shift + F5");
  key = {'A', 0};
  EXPECT_EQ(v->GetText(), "A");
  // The extended flag tells the Home key from the keypad's 7, which shares its key code. Without
  // the flag, the same code reads "Num 7" below.
  key = {static_cast<std::uint16_t>(vk::kHome), GWCHotKey::kAlt | GWCHotKey::kExtended};
  EXPECT_EQ(v->GetText(), "Alt + Home");
  key = {static_cast<std::uint16_t>(vk::kHome), 0};
  EXPECT_EQ(v->GetText(), "Num 7");
  // Modifiers without a key give no text at all.
  key = {0, GWCHotKey::kControl};
  EXPECT_EQ(v->GetText(), "");
}

TEST_F(StockValueTest, WebColourTexts) {
  GWCColorRef colour = 0x123456;
  auto v = GWCValueTypes::Create(0, kindHtmlColor, &colour);
  auto* html = dynamic_cast<HtmlColorValue*>(v.get());
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(v->GetText(), "");  // no colour until one is given
  struct Case {
    const char* in;
    const char* out;
    GWCColorRef stored;
  };
  // The cases share one value and run in order, so a refused text shows the colour left by the
  // case before it: the last three keep 0x000312 from "#123 0 0". That text splits into fields of
  // at most two digits, 12, 3 and 0, while "#F0F" yields only F0 and F and is refused.
  for (const Case& c :
       {Case{"#FF8000", "#FF8000", 0x0080FF}, Case{"FF8000", "#FF8000", 0x0080FF}, Case{"# 1 2 3", "#010203", 0x030201},
        Case{"red", "Red", 0x0000FF}, Case{"RED", "Red", 0x0000FF}, Case{"#123 0 0", "#120300", 0x000312},
        Case{"#12", "", 0x000312}, Case{"#F0F", "", 0x000312}, Case{"", "", 0x000312}}) {
    SCOPED_TRACE(c.in);
    v->ParseText(c.in);
    EXPECT_EQ(v->GetText(), c.out);
    EXPECT_EQ(colour, c.stored);
  }
  // SetColor drops the name flag, so the text is hexadecimal even for a colour that has a name.
  html->SetColor(0x00FF00);
  EXPECT_FALSE(html->IsNamed());
  EXPECT_EQ(v->GetText(), "#00FF00");
}

}  // namespace
