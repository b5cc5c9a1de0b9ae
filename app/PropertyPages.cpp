#include "app/PropertyPages.h"

#include "propertygrid/PropertiesCtrl.h"

namespace property_pages {

std::unique_ptr<CustomColorPainter> MakePainter() {
  auto painter = std::make_unique<CustomColorPainter>();
  for (std::size_t i = 0; i < kPainterColours.size(); ++i) painter->colours[i + 1] = kPainterColours[i];
  return painter;
}

bool Create(PropertiesCtrl& page, std::uint32_t style, const platform::window::Rect& rect,
            platform::window::Window* parent, int id) {
  if (!page.PropertiesCtrl::Create(style, rect, parent, id)) return false;
  page.ShowToolbar(false);
  page.ShowMargin(true);
  page.ShowDescription(true);
  page.SetDescriptionHeight(kDescriptionHeight);
  return true;
}

}  // namespace property_pages
