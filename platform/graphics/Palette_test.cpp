#include "platform/graphics/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace platform::graphics {
namespace {

double Luminance(Argb c) {
  auto linear = [](Argb v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((c >> 16) & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}

double Contrast(Argb a, Argb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The two desktop themes that ask for a palette, with the colours GTK's
// own style sheets give their text views.
Palette Dark() { return Palette(Palette::Kind::Dark, 0xFFFFFFFF, 0xFF2D2D2D); }
Palette HighContrast() { return Palette(Palette::Kind::HighContrast, 0xFF000000, 0xFFFFFFFF); }

TEST(Palette, TextKeepsItsContrastWithWhatItStandsOn) {
  // Pairs of text and background the windows and pages draw in the light
  // look, each readable there.
  struct Case {
    Argb text, background;
  };
  const Case pairs[] = {{0xFF000000, 0xFFFFFFFF}, {0xFF1D2733, 0xFFE9EDF1}, {0xFFFFFFFF, 0xFF2B3A4A},
                        {0xFF000000, 0xFFD4D0C8}, {0xFFFFFFFF, 0xFF0A246A}, {0xFF1D2733, 0xFFD6E6F7},
                        {0xFF4A5D72, 0xFFE9EDF1}, {0xFF000000, 0xFFFFFFE1}, {0xFF1D2733, 0xFFF7F9FB},
                        // the main window's tabs, its close sign and the sign with the focus
                        {0xFFE6ECF2, 0xFF33465A}, {0xFFE6ECF2, 0xFF2B3A4A}, {0xFFFFFFFF, 0xFF3A6D9E}};
  // Adwaita's dark theme, whose text is not quite white.
  const Palette adwaitaDark(Palette::Kind::Dark, 0xFFEEEEEC, 0xFF353535);
  for (const Palette& palette : {Dark(), adwaitaDark, HighContrast()}) {
    for (const Case& c : pairs) {
      SCOPED_TRACE(::testing::Message() << std::hex << c.text << " on " << c.background << " kind "
                                        << static_cast<int>(palette.GetKind()));
      ASSERT_GE(Contrast(c.text, c.background), 4.5);
      EXPECT_GE(Contrast(palette.Map(c.text), palette.Map(c.background)), 4.5);
    }
  }
  // Greyed-out text and borders, faint in the light look, still show in
  // high contrast, against the background and against text alike.
  const Palette high = HighContrast();
  for (const Argb faint : {0xFFA0A0A0u, 0xFF9AA8B6u, 0xFFACA899u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << faint);
    EXPECT_GE(Contrast(high.Map(faint), high.Map(0xFFFFFFFF)), 4.5);
    EXPECT_GE(Contrast(high.Map(faint), high.Map(0xFF000000)), 4.5);
  }
}

TEST(Palette, DarkSwapsLightAndDarkAndTakesTheThemesColours) {
  const Palette dark = Dark();
  EXPECT_EQ(dark.Map(0xFFFFFFFF), 0xFF2D2D2D);  // the light background
  EXPECT_EQ(dark.Map(0xFF000000), 0xFFFFFFFF);  // the text
  EXPECT_GT(Luminance(dark.Map(0xFF0A246A)), 0.4);  // a dark selection turns light
  EXPECT_LT(Luminance(dark.Map(0xFFE9EDF1)), 0.1);
  // A hue stays recognisable: a red stays redder than it is green.
  const Argb red = dark.Map(0xFFC03030);
  EXPECT_GT((red >> 16) & 0xFF, (red >> 8) & 0xFF);
  EXPECT_EQ(dark.Map(0x80FFFFFF) >> 24, 0x80u);  // alpha passes
}

TEST(Palette, WithoutAPaletteOrForLiteralColoursNothingChanges) {
  SetDesktopPalette(nullptr);
  EXPECT_EQ(DesktopColour(0xFF123456), 0xFF123456u);
  SetDesktopPalette(std::make_shared<Palette>(Dark()));
  EXPECT_NE(DesktopColour(0xFFFFFFFF), 0xFFFFFFFFu);
  {
    LiteralColours literal;
    EXPECT_EQ(DesktopColour(0xFFFFFFFF), 0xFFFFFFFFu);
  }
  EXPECT_NE(DesktopColour(0xFFFFFFFF), 0xFFFFFFFFu);
  // The guard belongs to its thread.
  LiteralColours literal;
  Argb other = 0;
  std::thread([&] { other = DesktopColour(0xFFFFFFFF); }).join();
  EXPECT_EQ(other, 0xFF2D2D2Du);
  SetDesktopPalette(nullptr);
}

TEST(Palette, ThemeSwitchedBackAndForthReusesThePaletteSetBefore) {
  SetDesktopPalette(std::make_shared<Palette>(Dark()));
  const Palette* first = DesktopPalette();
  SetDesktopPalette(std::make_shared<Palette>(HighContrast()));
  EXPECT_EQ(DesktopPalette()->GetKind(), Palette::Kind::HighContrast);
  // Equal colours of the theme: the one kept is shown again, not a new one.
  SetDesktopPalette(std::make_shared<Palette>(Dark()));
  EXPECT_EQ(DesktopPalette(), first);
  // Another dark theme's colours are a palette of their own.
  SetDesktopPalette(std::make_shared<Palette>(Palette::Kind::Dark, 0xFFEEEEEE, 0xFF2D2D2D));
  EXPECT_NE(DesktopPalette(), first);
  EXPECT_NE(*DesktopPalette(), *first);
  SetDesktopPalette(nullptr);
}

}  // namespace
}  // namespace platform::graphics
