// What the two option pages of the main window have in common: the window
// they make (no toolbar, a margin, a description pane 96 pixels high), the
// painter that gives both grids the same colours, and how their list-box
// requests are answered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/window/Geometry.h"
#include "propertygrid/CustomColorPainter.h"

class GWCListBox;
class PropertiesCtrl;
namespace platform::window {
class Window;
}

namespace property_pages {

constexpr int kDescriptionHeight = 96;

// Slots 1 to 9 of the painter (0x00BBGGRR); slot 0 stays white.
constexpr std::array<GWCColorRef, 9> kPainterColours = {0xC2F2E3, 0xD3FFF2, 0x81E7D3, 0xD3FFF2, 0x81E7D3,
                                                        0xD3FFF2, 0x81E7D3, 0xECFFF9, 0x81E7D3};

std::unique_ptr<CustomColorPainter> MakePainter();

// The combiner of the pages' list-box requests: the result of the last
// connected slot, null without one.
struct LastListBox {
  using result_type = GWCListBox*;
  template <class Iterator>
  GWCListBox* operator()(Iterator first, Iterator last) const {
    GWCListBox* result = nullptr;
    for (; first != last; ++first) result = *first;
    return result;
  }
};

// Makes the page's window; false when it could not be made.
bool Create(PropertiesCtrl& page, std::uint32_t style, const platform::window::Rect& rect,
            platform::window::Window* parent, int id);

}  // namespace property_pages
