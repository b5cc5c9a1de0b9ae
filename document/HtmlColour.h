// Colours given as text, turned into 0x00BBGGRR colour values (red in the low
// byte) and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using ColourRef = std::uint32_t;

inline constexpr ColourRef MakeColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<ColourRef>(r) | (static_cast<ColourRef>(g) << 8) | (static_cast<ColourRef>(b) << 16);
}

// The button-face colour that a text no parser accepts turns into.
inline constexpr ColourRef kButtonFaceColour = MakeColour(0xF0, 0xF0, 0xF0);

// The first named colour whose name equals `name` ignoring case (not trimmed).
bool LookupNamedColour(std::string_view name, ColourRef& colour);
// The first named colour with the same red, green and blue; `name` is left as
// it was when none matches.
bool FindColourName(ColourRef colour, std::string& name);
// The sixteen basic names or "#RRGGBB" (first character not checked), trimmed;
// anything else gives kButtonFaceColour.
ColourRef ParseHtmlColour(std::string_view text);
