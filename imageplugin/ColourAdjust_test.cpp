/*
 * Checks the plug-in's colour arithmetic in growing steps: one colour taken to hue, lightness and
 * saturation, one colour shifted, a surface shifted in place, a free colour key chosen, and a
 * picture saved in its final format. The colour tables use literals because the integer model
 * rounds, so a round trip may miss the input by a few units. The later tests write PNGs into a
 * sandbox and pass their paths through an ImageCache, so loading and saving take part too.
 * ColorRef values hold red in the low byte, while surfaces hold ARGB.
 */
#include "imageplugin/ColourAdjust.h"

#include <gtest/gtest.h>

#include "imageplugin/TestPictures.h"
#include "platform/graphics/ImageFile.h"
#include "platform/testing/Sandbox.h"

namespace imageplugin {
namespace {

using platform::graphics::MakeArgb;

TEST(ColourAdjustTest, RgbToHlsFollowsTheIntegerModel) {
  struct Case {
    unsigned r, g, b;
    std::uint16_t h, l, s;
  };
  // The hue circle has 255 steps: red 0, green 85, blue 170. For (200, 100, 50) the lightness is
  // (200 + 50) / 2 = 125, the saturation 255 * 150 / 250 = 153, and the hue a third of the way
  // through the first sixth, 42.5 / 3, hence 14.
  for (const Case& c : {Case{128, 128, 128, 170, 128, 0},   // grey
                        Case{255, 0, 0, 0, 128, 255},
                        Case{0, 255, 0, 85, 128, 255},
                        Case{0, 0, 255, 170, 128, 255},
                        Case{255, 0, 128, 65260, 128, 255},  // hue -21 kept as 16-bit less 255
                        Case{50, 50, 50, 170, 50, 0},
                        Case{200, 100, 50, 14, 125, 153}}) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    const Hls hls = RgbToHls(MakeColorRef(c.r, c.g, c.b));
    EXPECT_EQ(hls.h, c.h);
    EXPECT_EQ(hls.l, c.l);
    EXPECT_EQ(hls.s, c.s);
  }
}

TEST(ColourAdjustTest, ShiftMovesHueOnTheCircleAndLimitsTheDeltas) {
  struct Case {
    ColorRef in;
    // The braces give hue first and lightness third, not the h, l, s order of Hls.
    ColourShift shift;
    ColorRef want;
  };
  for (const Case& c : {
           // A grey stays grey whatever the hue.
           Case{MakeColorRef(128, 128, 128), {100, 0, 0}, MakeColorRef(128, 128, 128)},
           // Hue -21 wraps to 235; the integer model comes back slightly off.
           Case{MakeColorRef(255, 0, 128), {0, 0, 0}, MakeColorRef(255, 1, 122)},
           Case{MakeColorRef(255, 0, 0), {255, 0, 0}, MakeColorRef(255, 1, 1)},
           // Lightness is limited to 0..255.
           Case{MakeColorRef(50, 50, 50), {0, 0, -100}, MakeColorRef(0, 0, 0)},
           Case{MakeColorRef(200, 200, 200), {0, 0, 100}, MakeColorRef(255, 255, 255)},
           Case{MakeColorRef(255, 0, 0), {85, 0, 0}, MakeColorRef(1, 255, 1)},
       }) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ShiftColour(c.in, c.shift), c.want);
  }
  // -85 and +170 are one place on the circle.
  for (const ColorRef colour : {MakeColorRef(255, 0, 128), MakeColorRef(10, 200, 30), MakeColorRef(90, 60, 250)}) {
    // A full turn is 255, not 256 or 360, so -85 + 255 = 170.
    EXPECT_EQ(ShiftColour(colour, {-85, 0, 0}), ShiftColour(colour, {170, 0, 0})) << colour;
  }
}

TEST(ColourAdjustTest, ImageShiftSkipsTheKeyAndKeepsAlpha) {
  Surface picture(2, 2, MakeArgb(255, 255, 0, 0));
  picture.Set(1, 0, MakeArgb(255, 0x85, 0x5F, 0x0D));  // the key
  picture.Set(0, 1, MakeArgb(100, 255, 0, 0));
  // ShiftImage works in place, so the comparison needs a copy.
  const Surface before = picture;
  // An empty shift must bypass the model altogether, since the round trip alone would turn (255,
  // 0, 128) into (255, 1, 122).
  ShiftImage(picture, {}, 0x0D5F85);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(picture.At(x, y), before.At(x, y));  // no shift: untouched
  }
  // The key pixel is matched by colour: 0x0D5F85 is red 0x85, green 0x5F, blue 0x0D.
  ShiftImage(picture, {85, 0, 0}, 0x0D5F85);
  EXPECT_EQ(picture.At(0, 0), MakeArgb(255, 1, 255, 1));
  EXPECT_EQ(picture.At(1, 0), before.At(1, 0));
  EXPECT_EQ(picture.At(0, 1), MakeArgb(100, 1, 255, 1));
}

TEST(ColourAdjustTest, ColourKeyTakesTheFirstFreeCandidate) {
  platform::testing::Sandbox sandbox;
  const ColorRef first = 0x0D5F85;
  const ColorRef preferred = MakeColorRef(1, 2, 3);
  // Pixels of the listed COLORREF values.
  auto picture = [&](const std::string& name, std::vector<ColorRef> colours, bool clearPixel = false) {
    // One pixel more than there are colours, filled with the first of them, so the spare pixel
    // adds no colour unless it is made clear.
    Surface s(static_cast<int>(colours.size()) + 1, 1, ToArgb(colours.front(), 255));
    for (std::size_t i = 0; i < colours.size(); ++i) s.Set(static_cast<int>(i), 0, ToArgb(colours[i], 255));
    if (clearPixel) s.Set(static_cast<int>(colours.size()), 0, MakeArgb(0, 9, 9, 9));
    const std::string path = (sandbox.path() / name).string();
    platform::graphics::SavePng(s, path);
    return path;
  };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<ColorRef> extras;
    ColourShift shift;
    ColorRef want;
  };
  // Candidates are tried in the order 0x0D5F85, the preferred colour, then 0, 1, 2 and upwards. In
  // "clear pixel is black" the files use both favourites and 1, and the clear pixel takes 0
  // despite its stored 9, 9, 9, which leaves 2.
  const std::vector<Case> cases = {
      {"free", {picture("a.png", {preferred})}, {}, {}, first},
      {"first used", {picture("b.png", {first})}, {}, {}, preferred},
      {"extra colour counts", {picture("c.png", {5})}, {first}, {}, preferred},
      {"then black", {picture("d.png", {first, preferred})}, {}, {}, 0},
      {"then past the run from 0", {picture("e.png", {first, preferred, 0, 1, 2})}, {}, {}, 3},
      // A fully transparent pixel counts as black.
      {"clear pixel is black", {picture("f.png", {first, preferred, 1}, true)}, {}, {}, 2},
      // The set is taken after the shift: the key colour moves away.
      {"after the shift", {picture("g.png", {first})}, {}, {40, 0, 0}, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageCache images;
    EXPECT_EQ(FindColourKey(images, c.files, c.extras, c.shift, preferred), std::optional<ColorRef>(c.want));
  }
  ImageCache images;
  // An unnamed file is an error, not a picture to skip.
  EXPECT_THROW(FindColourKey(images, {""}, {}, {}, preferred), platform::graphics::Error);
  EXPECT_THROW(FindColourKey(images, {(sandbox.path() / "none.png").string()}, {}, {}, preferred), platform::graphics::Error);
}

TEST(ColourAdjustTest, FormattedPaletteImageIsTransparentExactlyWhereTheSourceWas) {
  platform::testing::Sandbox sandbox;
  Surface source(4, 4, MakeArgb(255, 200, 30, 30));
  source.FillRect(0, 0, 2, 2, MakeArgb(0, 0, 0, 0));
  source.Set(3, 3, MakeArgb(128, 0, 0, 255));  // half over the background
  const std::string src = (sandbox.path() / "src.png").string();
  platform::graphics::SavePng(source, src);

  ImageCache images;
  const std::string palette = (sandbox.path() / "palette.png").string();
  // After the shift come the true colour flag, the transparency flag and the background.
  SaveFormattedImage(images, {}, false, true, MakeColorRef(1, 2, 3), src, palette);
  const testing::PngInfo info = testing::ReadPngInfo(palette);
  EXPECT_EQ(info.colourType, 3);
  EXPECT_LE(info.paletteEntries, 256);
  EXPECT_EQ(info.TransparentEntries(), 1);
  const Surface out = platform::graphics::LoadImage(palette);
  for (int y = 0; y < 4; ++y) {
    // The half-clear pixel at (3, 3) is blended first and so ends up opaque; only the fully clear
    // 2 x 2 corner may take the transparent entry.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(platform::graphics::AlphaOf(out.At(x, y)), x < 2 && y < 2 ? 0u : 255u) << x << "," << y;
  }
  EXPECT_EQ(out.At(2, 2), MakeArgb(255, 200, 30, 30));

  // True colour: the background is opaque even when transparency is asked.
  const std::string rgba = (sandbox.path() / "rgba.png").string();
  SaveFormattedImage(images, {}, true, true, MakeColorRef(1, 2, 3), src, rgba);
  EXPECT_EQ(testing::ReadPngInfo(rgba).colourType, 6);
  const Surface full = platform::graphics::LoadImage(rgba);
  EXPECT_EQ(full.At(0, 0), MakeArgb(255, 1, 2, 3));
  // Blue at alpha 128 over (1, 2, 3): red 1 * 127 / 255 rounds to 0, green 2 * 127 / 255 to 1,
  // blue 128 + 3 * 127 / 255 to 129.
  EXPECT_EQ(full.At(3, 3), MakeArgb(255, 0, 1, 129));

  // Shifted, with the background colour kept as the key.
  const std::string shifted = (sandbox.path() / "shifted.png").string();
  SaveFormattedImage(images, {85, 0, 0}, true, false, MakeColorRef(1, 2, 3), src, shifted);
  const Surface moved = platform::graphics::LoadImage(shifted);
  EXPECT_EQ(moved.At(0, 0), MakeArgb(255, 1, 2, 3));
  // The source colour is shifted while the background above is not, so a caller can still find the
  // background by its exact value.
  EXPECT_EQ(ToColorRef(moved.At(2, 2)), ShiftColour(MakeColorRef(200, 30, 30), {85, 0, 0}));
  EXPECT_THROW(SaveFormattedImage(images, {}, true, false, 0, "", shifted), platform::graphics::Error);
}

}  // namespace
}  // namespace imageplugin
