/*
 * Supplies the basic and initial custom colours and keeps the custom table as a most-recent-first
 * list without duplicates. RememberCustomColour changes only the table the caller passes in.
 */
#include "platform/window/dialogs/ColourTable.h"

#include <algorithm>

namespace platform::window::desktop {
namespace {

constexpr Colour Hex(unsigned rgb) { return Colour::Rgb(rgb >> 16, rgb >> 8, rgb); }

}  // namespace

CustomColours DefaultCustomColours() {
  CustomColours table;
  table.fill(Colour::Rgb(255, 255, 255));
  return table;
}

const std::array<Colour, 48>& BasicColours() {
  // Static storage keeps the returned reference valid for every caller.
  static constexpr std::array<Colour, 48> kBasic = {
      Hex(0x800000), Hex(0x804000), Hex(0x808000), Hex(0x008000), Hex(0x008080), Hex(0x000080), Hex(0x400080), Hex(0x800080),
      Hex(0xC00000), Hex(0xC06000), Hex(0xC0C000), Hex(0x00C000), Hex(0x00C0C0), Hex(0x0000C0), Hex(0x6000C0), Hex(0xC000C0),
      Hex(0xFF0000), Hex(0xFF8000), Hex(0xFFFF00), Hex(0x00FF00), Hex(0x00FFFF), Hex(0x0000FF), Hex(0x8000FF), Hex(0xFF00FF),
      Hex(0xFF8080), Hex(0xFFC080), Hex(0xFFFF80), Hex(0x80FF80), Hex(0x80FFFF), Hex(0x8080FF), Hex(0xC080FF), Hex(0xFF80FF),
      Hex(0xFFC0C0), Hex(0xFFE0C0), Hex(0xFFFFC0), Hex(0xC0FFC0), Hex(0xC0FFFF), Hex(0xC0C0FF), Hex(0xE0C0FF), Hex(0xFFC0FF),
      Hex(0x000000), Hex(0x202020), Hex(0x404040), Hex(0x606060), Hex(0x808080), Hex(0xA0A0A0), Hex(0xC0C0C0), Hex(0xFFFFFF),
  };
  return kBasic;
}

bool RememberCustomColour(CustomColours& custom, Colour chosen) {
  const auto& basic = BasicColours();
  if (std::find(basic.begin(), basic.end(), chosen) != basic.end()) return false;
  // A colour kept already stays in its slot and does not move to the front.
  if (std::find(custom.begin(), custom.end(), chosen) != custom.end()) return false;
  // Copying starts at the back so that no slot is overwritten before it has moved: 14 goes to 15,
  // then 13 to 14, down to 0 to 1.
  std::move_backward(custom.begin(), custom.end() - 1, custom.end());
  custom.front() = chosen;
  return true;
}

}  // namespace platform::window::desktop
