// An opaque screen colour. The program keeps colours as 0x00BBGGRR numbers
// (red in the low byte); FromBgr and ToBgr convert.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::window {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  static constexpr Colour Rgb(unsigned red, unsigned green, unsigned blue) {
    return {static_cast<std::uint8_t>(red & 0xFF), static_cast<std::uint8_t>(green & 0xFF),
            static_cast<std::uint8_t>(blue & 0xFF)};
  }
  static constexpr Colour FromBgr(std::uint32_t v) { return Rgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
  constexpr std::uint32_t ToBgr() const { return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16); }
  // 0xFFRRGGBB, the layout of pixels read back from a surface.
  constexpr std::uint32_t ToArgb() const {
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
  }

  friend constexpr bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend constexpr bool operator!=(Colour a, Colour b) { return !(a == b); }
};

// The relative luminance of a colour, 0 (black) to 1 (white), as the web's
// accessibility guidelines measure it.
inline double Luminance(Colour c) {
  auto linear = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// From 1 (the same) to 21 (black on white).
inline double ContrastRatio(Colour a, Colour b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text that can be read on `background`: `preferred` when it stands out by
// 4.5:1 or more, otherwise black or white, whichever stands out more.
inline Colour LegibleOn(Colour background, Colour preferred) {
  constexpr double kReadable = 4.5;
  if (ContrastRatio(preferred, background) >= kReadable) return preferred;
  const Colour black = Colour::Rgb(0, 0, 0), white = Colour::Rgb(255, 255, 255);
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

}  // namespace platform::window
