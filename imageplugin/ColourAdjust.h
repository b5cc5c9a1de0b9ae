// Colour work on a 0..255 hue/lightness/saturation scale, and the choice of a
// colour key that no pixel of a palette picture uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imageplugin/ImageFiles.h"
#include "imageplugin/PlugInParameters.h"

namespace imageplugin {

struct Hls {
  std::uint16_t h = 0;
  std::uint16_t l = 0;
  std::uint16_t s = 0;
};

constexpr ColorRef MakeColorRef(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
// ColorRef and Argb share one integer type: these read a COLORREF.
constexpr unsigned RefRed(ColorRef c) { return c & 0xFF; }
constexpr unsigned RefGreen(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr unsigned RefBlue(ColorRef c) { return (c >> 16) & 0xFF; }
// Alpha dropped, red and blue swapped.
constexpr ColorRef ToColorRef(Argb c) { return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16); }
constexpr Argb ToArgb(ColorRef c, unsigned alpha) {
  return (Argb{alpha} << 24) | (Argb{RefRed(c)} << 16) | (Argb{RefGreen(c)} << 8) | Argb{RefBlue(c)};
}

// A grey has hue 170. A negative hue (red the largest channel, blue above
// green) is kept as its 16-bit form less 255, which the shift then brings
// back onto the circle.
Hls RgbToHls(ColorRef colour);
ColorRef HlsToRgb(Hls hls);
int HueToValue(int low, int high, int hue);

struct ColourShift {
  int hue = 0;
  int saturation = 0;
  int lightness = 0;
  bool IsNone() const { return hue == 0 && saturation == 0 && lightness == 0; }
};

// One colour through RGB -> HLS, shifted, and back.
ColorRef ShiftColour(ColorRef colour, const ColourShift& shift);
// Every pixel whose colour is not exactly `key` (alpha ignored), keeping its
// alpha; nothing at all when the shift is none.
void ShiftImage(Surface& picture, const ColourShift& shift, ColorRef key);

// A colour that no pixel of the pictures (after the shift) and none of
// `extras` has: 0x0D5F85 first, then `preferred`, then black, then the first
// value past the run that starts at 0. Nothing when every colour is used.
// Throws platform::graphics::Error when a name is empty or a picture does not
// load.
std::optional<ColorRef> FindColourKey(ImageCache& images, const std::vector<std::string>& files,
                                      const std::vector<ColorRef>& extras, const ColourShift& shift,
                                      ColorRef preferred);

// `source` on an opaque `colour` background, shifted with `colour` as the key,
// reduced to a palette with `colour` transparent unless `trueColour`, saved
// as PNG. Throws on any failure.
void FormatAndSave(ImageCache& images, const ColourShift& shift, bool trueColour, bool transparent, ColorRef colour,
                   const std::string& source, const std::string& target);

// The whole recolouring of one picture file, with the deltas limited and a
// colour key chosen for transparent palette pictures.
void SaveFormattedImage(ImageCache& images, ColourShift shift, bool trueColour, bool transparent, ColorRef colour,
                        const std::string& source, const std::string& target);

}  // namespace imageplugin
