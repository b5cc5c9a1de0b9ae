// An opaque screen colour. The program keeps colours as 0x00BBGGRR numbers
// (red in the low byte); FromBgr and ToBgr convert.
#pragma once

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

}  // namespace platform::window
