#include "platform/graphics/Text.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

// Fontconfig keeps a little of its configuration parse for the life of the
// process; that is the library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace platform::graphics {
namespace {

Font Sans(double size, bool bold = false) {
  Font f;
  f.family = "DejaVu Sans";
  f.pixelSize = size;
  f.bold = bold;
  return f;
}

TEST(TextTest, FamiliesArePresentByNameOrBySubstituteOnly) {
  struct Case {
    const char* family;
    double size;
    bool bold, italic;
    FontStatus want;
  };
  for (const Case& c : {Case{"DejaVu Sans", 12, false, false, FontStatus::Ok},
                        Case{"dejavu sans", 12, true, true, FontStatus::Ok},
                        Case{"DejaVuSans", 12, false, false, FontStatus::Ok},
                        Case{"Arial", 12, false, false, FontStatus::Ok},
                        Case{"Times New Roman", 12, true, false, FontStatus::Ok},  // metric-compatible substitute
                        Case{"Courier New", 12, false, true, FontStatus::Ok},
                        Case{"Quxbaz Grotesque", 12, false, false, FontStatus::FamilyNotFound},
                        Case{"", 12, false, false, FontStatus::FamilyNotFound},
                        Case{"DejaVu Sans", 0, false, false, FontStatus::InvalidSize},
                        Case{"DejaVu Sans", -3, false, false, FontStatus::InvalidSize},
                        Case{"DejaVu Sans", 1e7, false, false, FontStatus::InvalidSize}}) {
    SCOPED_TRACE(c.family);
    Font f;
    f.family = c.family;
    f.pixelSize = c.size;
    f.bold = c.bold;
    f.italic = c.italic;
    EXPECT_EQ(CheckFont(f), c.want);
  }
}

// The system's configuration plus one rule of a user's own, current until
// the end of the scope.
class UserFontRule {
 public:
  explicit UserFontRule(const std::string& rule)
      : saved_(FcConfigReference(nullptr)), config_(FcConfigCreate()) {
    const std::string conf =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
        "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>" + rule + "</fontconfig>";
    loaded_ = FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) &&
              FcConfigBuildFonts(config_) && FcConfigSetCurrent(config_);
  }
  ~UserFontRule() {
    FcConfigSetCurrent(saved_);
    FcConfigDestroy(saved_);
    FcConfigDestroy(config_);
  }
  UserFontRule(const UserFontRule&) = delete;
  UserFontRule& operator=(const UserFontRule&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  FcConfig* saved_;
  FcConfig* config_;
  bool loaded_ = false;
};

// A default font set with a strong binding reaches every name's strong
// families; it must not make an unknown name present.
TEST(TextTest, UsersStrongDefaultFontDoesNotMakeEveryFamilyPresent) {
  for (const char* rule :
       {"<match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
        "<string>DejaVu Serif</string></edit></match>",
        "<alias binding=\"strong\"><family>sans-serif</family><prefer><family>DejaVu Serif</family></prefer></alias>"}) {
    SCOPED_TRACE(rule);
    const UserFontRule user(rule);
    ASSERT_TRUE(user.Loaded());
    struct Case {
      const char* family;
      FontStatus want;
    };
    for (const Case& c : {Case{"Quxbaz Grotesque", FontStatus::FamilyNotFound}, Case{"", FontStatus::FamilyNotFound},
                          Case{"DejaVu Sans", FontStatus::Ok}, Case{"DejaVu Serif", FontStatus::Ok},
                          Case{"Times New Roman", FontStatus::Ok}, Case{"Arial", FontStatus::Ok}}) {
      SCOPED_TRACE(c.family);
      Font f = Sans(12);
      f.family = c.family;
      EXPECT_EQ(CheckFont(f), c.want);
    }
  }
}

TEST(TextTest, MeasuringWrapsWithinTheWidthOnly) {
  TextRenderer text;
  const char* phrase = "Products and Services";
  const TextSize line = text.Measure(phrase, Sans(12), 0);
  ASSERT_GT(line.width, 50);
  ASSERT_GT(line.height, 10);
  EXPECT_LT(line.height, 20);
  // Unbounded for 0 and less, and trailing spaces not counted.
  for (const float width : {-10.0f, 20000.0f}) {
    const TextSize same = text.Measure(phrase, Sans(12), width);
    EXPECT_FLOAT_EQ(same.width, line.width);
    EXPECT_FLOAT_EQ(same.height, line.height);
  }
  EXPECT_FLOAT_EQ(text.Measure("Products and Services   ", Sans(12), 0).width, line.width);
  const TextSize wrapped = text.Measure(phrase, Sans(12), line.width * 0.7f);
  EXPECT_FLOAT_EQ(wrapped.height, 2 * line.height);
  EXPECT_LE(wrapped.width, line.width * 0.7f);
  // Twice the size, twice the box.
  const TextSize big = text.Measure(phrase, Sans(24), 0);
  EXPECT_NEAR(big.width / line.width, 2.0, 0.02);
  EXPECT_NEAR(big.height / line.height, 2.0, 0.02);
  EXPECT_GT(text.Measure(phrase, Sans(12, true), 0).width, line.width);
  const TextSize empty = text.Measure("", Sans(12), 0);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
}

// The rows and columns that received ink.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink InkOf(const Surface& s, Argb background) {
  Ink ink;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (s.At(x, y) != background) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
    }
  }
  return ink;
}

TEST(TextTest, DrawnTextKeepsTheMeasuredLinesAndAlignment) {
  TextRenderer text;
  const Argb white = MakeArgb(255, 255, 255, 255);
  const char* phrase = "Products and Services";
  const float width = text.Measure(phrase, Sans(20), 0).width * 0.7f;
  const TextSize box = text.Measure(phrase, Sans(20), width);
  Surface picture(400, 200, white);
  text.Draw(picture, phrase, Sans(20), 30.5f, 40, box.width, TextAlign::Near, MakeArgb(255, 0, 0, 0));
  const Ink ink = InkOf(picture, white);
  EXPECT_GE(ink.top, 40 - 1);
  EXPECT_LE(ink.bottom, 40 + static_cast<int>(box.height) + 1);
  EXPECT_GT(ink.bottom - ink.top, static_cast<int>(box.height / 2));  // both lines drawn
  EXPECT_GE(ink.left, 30 - 1);
  EXPECT_LE(ink.right, 30 + static_cast<int>(box.width) + 2);

  // A short word centred in a wide box has equal room on both sides; pushed
  // past the picture's edge it is clipped, not refused.
  Surface centred(300, 60, white);
  text.Draw(centred, "Home", Sans(20), 0, 10, 300, TextAlign::Centre, MakeArgb(255, 0, 0, 0));
  const Ink c = InkOf(centred, white);
  EXPECT_NEAR(c.left, 299 - c.right, 3);
  text.Draw(centred, "Home", Sans(20), 280, 50, 100, TextAlign::Near, MakeArgb(255, 0, 0, 0));
  text.Draw(centred, "Home", Sans(20), -1e9f, 1e9f, 100, TextAlign::Far, MakeArgb(255, 0, 0, 0));
}

TEST(TextTest, PlainTextKeepsItsColourAndEmojiTheirOwn) {
  TextRenderer text;
  const Argb white = MakeArgb(255, 255, 255, 255);
  auto hues = [](const Surface& s) {
    int coloured = 0, tinted = 0;  // pixels off grey; pixels off the red text's hue
    for (int y = 0; y < s.height(); ++y) {
      for (int x = 0; x < s.width(); ++x) {
        const Argb p = s.Row(y)[x];
        const int r = static_cast<int>(RedOf(p)), g = static_cast<int>(GreenOf(p)), b = static_cast<int>(BlueOf(p));
        if (std::max({r, g, b}) - std::min({r, g, b}) > 24) ++coloured;
        if (std::abs(g - b) > 2 || r < g) ++tinted;
      }
    }
    return std::pair<int, int>{coloured, tinted};
  };
  // Red text blends from white to red only: the same green and blue.
  Surface red(120, 40, white);
  text.Draw(red, "Home", Sans(20), 2, 2, 0, TextAlign::Near, MakeArgb(255, 255, 0, 0));
  EXPECT_GT(hues(red).first, 0);
  EXPECT_EQ(hues(red).second, 0);
  // A thumb drawn "black" shows the colours of the colour font.
  Surface thumb(60, 60, white);
  text.Draw(thumb, "\xf0\x9f\x91\x8d", Sans(32), 2, 2, 0, TextAlign::Near, MakeArgb(255, 0, 0, 0));
  EXPECT_GT(hues(thumb).first, 50);
}

}  // namespace
}  // namespace platform::graphics
