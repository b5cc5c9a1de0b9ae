/*
 * Prepares a property grid for an option page and passes its notifications on as signals. The
 * constructor registers the colour cell type and hands over the painter before there is a window;
 * Create then shows or hides the parts of the grid.
 */
#include "app/PropertyPageView.h"

#include <memory>

#include "propertygrid/CustomColorPainter.h"
#include "propertygrid/HtmlColorValue.h"

PropertyPageView::PropertyPageView() {
  RegisterValueType(HtmlColorValueType::Instance());
  auto painter = std::make_unique<CustomColorPainter>();
  // Shifted by one: the first colour goes to slot 1 and the ninth to slot 9, leaving slot 0 alone.
  for (std::size_t i = 0; i < kPainterColours.size(); ++i) painter->colours[i + 1] = kPainterColours[i];
  SetPainter(std::move(painter));
}

PropertyPageView::~PropertyPageView() {
  // The window first: an editor that still has the focus commits through
  // the page's notifications.
  Destroy();
  UnregisterValueType(HtmlColorValueType::Instance());
}

bool PropertyPageView::Create(std::uint32_t style, const Rect& rect, platform::window::Window* parent, int id) {
  if (!PropertiesCtrl::Create(style, rect, parent, id)) return false;
  ShowToolbar(false);
  ShowMargin(true);
  ShowDescription(true);
  SetDescriptionHeight(kDescriptionHeight);
  return true;
}

void PropertyPageView::OnPropertyChanged(GWCDeepIterator it) { PropertyChanged(it); }

bool PropertyPageView::OnPropertyButtonClicked(GWCDeepIterator it) {
  ButtonClicked(it);
  return true;
}

GWCListBox* PropertyPageView::OnRequestListBox(GWCDeepIterator it) { return ListBoxRequested(it); }
