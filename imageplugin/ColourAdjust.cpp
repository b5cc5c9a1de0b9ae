/*
 * Recolours pictures by taking each pixel from RGB to hue, lightness and saturation, shifting it
 * and converting it back, and finds a colour that can stand for transparency in a palette PNG.
 * SaveFormattedImage limits the deltas, lets FindColourKey replace the background colour where a
 * palette picture needs a key, then hands over to FormatAndSave. That draws the source on the
 * background, shifts the result and saves it. ShiftColour serves both the key search and the pixel
 * pass, so both compute the same shifted colours.
 */
#include "imageplugin/ColourAdjust.h"

#include <algorithm>

#include "imageplugin/OctreeQuantizer.h"
#include "platform/graphics/Png.h"

namespace imageplugin {
namespace {

constexpr int kScale = 255;
constexpr int kSixth = 42;
constexpr int kThird = 85;
constexpr int kTwoThirds = 170;
constexpr int kTwelfth = 21;
constexpr int kHalf = 127;
constexpr int kGreyHue = 170;

constexpr ColorRef kFirstKey = 876421;  // 0x0D5F85

// Takes off one turn at most, and 255 itself stays 255. A hue of -10 arrives as 65526 and leaves
// as 65271, which the modulo in ShiftColour turns into 246.
std::uint16_t Wrap(std::uint16_t h) { return h > kScale ? static_cast<std::uint16_t>(h - kScale) : h; }

int Limit(int v) { return std::clamp(v, 0, kScale); }

}  // namespace

Hls RgbToHls(ColorRef colour) {
  const int r = static_cast<int>(RefRed(colour));
  const int g = static_cast<int>(RefGreen(colour));
  const int b = static_cast<int>(RefBlue(colour));
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  Hls out;
  out.l = static_cast<std::uint16_t>(((max + min) * kScale + kScale) / (2 * kScale));
  if (max == min) {
    out.s = 0;
    // HlsToRgb ignores the hue while the saturation is 0, but a grey given a positive saturation
    // delta turns blue, the colour at 170.
    out.h = kGreyHue;
    return out;
  }
  const int diff = max - min;
  const int sum = max + min;
  // Neither divisor can be 0: max and min differ here, so their sum lies between 1 and 509.
  if (out.l <= kHalf) {
    out.s = static_cast<std::uint16_t>((diff * kScale + sum / 2) / sum);
  } else {
    out.s = static_cast<std::uint16_t>((diff * kScale + (2 * kScale - sum) / 2) / (2 * kScale - sum));
  }
  // How far each channel lies below the largest, scaled to 0..42 and rounded. For (255, 128, 0)
  // these are 0, 21 and 42, giving hue 42 - 21 = 21.
  const int rd = ((max - r) * kSixth + diff / 2) / diff;
  const int gd = ((max - g) * kSixth + diff / 2) / diff;
  const int bd = ((max - b) * kSixth + diff / 2) / diff;
  int h = 0;
  if (r == max) {
    h = bd - gd;
  } else if (g == max) {
    h = kThird + rd - bd;
  } else {
    h = kTwoThirds + gd - rd;
  }
  out.h = Wrap(static_cast<std::uint16_t>(h));
  return out;
}

int HueToValue(int low, int high, int hue) {
  // The red and blue channels ask for a hue a third away. 339 wraps to 84; -85 becomes a large
  // unsigned value that still ends in the low range, where its true place, 170, lies too.
  const std::uint16_t h = Wrap(static_cast<std::uint16_t>(hue));
  if (h < kSixth) return low + ((high - low) * h + kTwelfth) / kSixth;
  if (h < kHalf) return high;
  if (h > kTwoThirds - 1) return low;
  // The falling ramp is 43 steps long but divided by 42, so hue 127 overshoots: 0..255 gives 261.
  // HlsToRgb limits the result.
  return low + ((high - low) * (kTwoThirds - h) + kTwelfth) / kSixth;
}

ColorRef HlsToRgb(Hls hls) {
  const int l = hls.l;
  const int s = hls.s;
  if (s == 0) {
    const unsigned v = static_cast<unsigned>(Limit(l));
    return MakeColorRef(v, v, v);
  }
  const int m2 = l <= kHalf ? (l * (s + kScale) + kHalf) / kScale : l + s - (l * s + kHalf) / kScale;
  const int m1 = 2 * l - m2;
  auto channel = [&](int h) { return static_cast<unsigned>(Limit((HueToValue(m1, m2, h) * kScale + kHalf) / kScale)); };
  return MakeColorRef(channel(hls.h + kThird), channel(hls.h), channel(hls.h - kThird));
}

ColorRef ShiftColour(ColorRef colour, const ColourShift& shift) {
  Hls hls = RgbToHls(colour);
  // Reducing the shift first keeps the sum small, and adding 255 keeps it from going negative:
  // -300 becomes -45, and with hue 21 the result is 231.
  hls.h = static_cast<std::uint16_t>((shift.hue % kScale + hls.h + kScale) % kScale);
  // 64-bit sums: a delta comes straight from the caller.
  if (shift.saturation != 0) hls.s = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{hls.s} + shift.saturation, 0, kScale));
  if (shift.lightness != 0) hls.l = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{hls.l} + shift.lightness, 0, kScale));
  return HlsToRgb(hls);
}

void ShiftImage(Surface& picture, const ColourShift& shift, ColorRef key) {
  // The round trip through HLS is not exact, pure red comes back as (255, 1, 1), so an empty shift
  // must leave the pixels alone.
  if (shift.IsNone()) return;
  key &= 0xFFFFFF;  // the high byte of a COLORREF is no part of the colour
  // Pictures repeat their colours; each slot remembers one recent result.
  constexpr std::size_t kSlots = 4096;
  // No 24-bit colour equals 0xFFFFFFFF, so an unused slot never matches. Colours that share a slot
  // overwrite each other, which costs only a new calculation.
  std::vector<ColorRef> from(kSlots, 0xFFFFFFFF);
  std::vector<ColorRef> to(kSlots);
  for (int y = 0; y < picture.height(); ++y) {
    Argb* row = picture.Row(y);
    for (int x = 0; x < picture.width(); ++x) {
      const ColorRef c = ToColorRef(row[x]);
      if (c == key) continue;
      const std::size_t slot = (c ^ (c >> 12)) & (kSlots - 1);
      if (from[slot] != c) {
        from[slot] = c;
        to[slot] = ShiftColour(c, shift);
      }
      row[x] = ToArgb(to[slot], platform::graphics::AlphaOf(row[x]));
    }
  }
}

std::optional<ColorRef> FindColourKey(ImageCache& images, const std::vector<std::string>& files,
                                      const std::vector<ColorRef>& extras, const ColourShift& shift,
                                      ColorRef preferred) {
  // One bit per colour: membership tests and the walk for a gap stay linear.
  std::vector<bool> used(std::size_t{1} << 24);
  std::vector<ColorRef> found;
  auto add = [&](ColorRef c) {
    if (!used[c]) {
      used[c] = true;
      found.push_back(c);
    }
  };
  for (const std::string& file : files) {
    if (file.empty()) throw platform::graphics::Error("unnamed picture");
    const Surface& picture = images.Get(file);
    for (int y = 0; y < picture.height(); ++y) {
      const Argb* row = picture.Row(y);
      // A fully transparent pixel drawn onto the transparent black of a new
      // picture leaves black.
      for (int x = 0; x < picture.width(); ++x) add(platform::graphics::AlphaOf(row[x]) == 0 ? 0 : ToColorRef(row[x]));
    }
  }
  for (const ColorRef c : extras) add(c & 0xFFFFFF);
  if (!shift.IsNone()) {
    // The bits so far stand for unshifted colours; the key must be absent from the shifted ones,
    // so they are rebuilt from the list.
    used.assign(used.size(), false);
    for (const ColorRef c : found) used[ShiftColour(c, shift)] = true;
  }
  if (!used[kFirstKey]) return kFirstKey;
  preferred &= 0xFFFFFF;
  if (!used[preferred]) return preferred;
  if (!used[0]) return ColorRef{0};
  for (ColorRef c = 0; c < 0xFFFFFF; ++c) {
    if (!used[c + 1]) return c + 1;
  }
  return std::nullopt;
}

void FormatAndSave(ImageCache& images, const ColourShift& shift, bool trueColour, bool transparent, ColorRef colour,
                   const std::string& source, const std::string& target) {
  if (source.empty()) throw platform::graphics::Error("no picture to format");
  const Surface& picture = images.Get(source);
  Surface out(picture.width(), picture.height(), ToArgb(colour, 255));
  out.Draw(picture, 0, 0);
  // Shifting after drawing, with the background as key, leaves the background at exactly the value
  // that ReducePicture is given.
  ShiftImage(out, shift, colour);
  if (trueColour) {
    platform::graphics::SavePng(out, target);
  } else {
    platform::graphics::SavePng(ReducePicture(out, transparent, colour), target);
  }
}

void SaveFormattedImage(ImageCache& images, ColourShift shift, bool trueColour, bool transparent, ColorRef colour,
                        const std::string& source, const std::string& target) {
  // A delta out of range is dropped, not clamped: 300 means no change. This comes before the key
  // search so that it sees the shift used for saving.
  if (shift.saturation < -255 || shift.saturation > 255) shift.saturation = 0;
  if (shift.lightness < -255 || shift.lightness > 255) shift.lightness = 0;
  if (transparent && !trueColour) {
    const std::optional<ColorRef> key = FindColourKey(images, {source}, {}, shift, colour);
    if (!key) throw platform::graphics::Error("no free colour for the transparent background");
    colour = *key;
  }
  FormatAndSave(images, shift, trueColour, transparent, colour, source, target);
}

}  // namespace imageplugin
