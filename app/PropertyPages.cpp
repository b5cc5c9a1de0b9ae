/*
 * Carries a cell's colour into the colour dialog and the choice back, and shows an exception's
 * text in a warning box.
 */
#include "app/PropertyPages.h"

#include "platform/ui/UiService.h"
#include "platform/window/Window.h"
#include "propertygrid/HtmlColorValue.h"

namespace property_pages {

bool ChooseColour(HtmlColorValue& value, platform::window::Window& owner,
                  platform::window::desktop::DialogService& dialogs,
                  platform::window::desktop::CustomColours& custom) {
  platform::window::desktop::ColourDialogRequest request;
  // With no top-level window, the request keeps its default owner.
  if (platform::window::Window* top = owner.TopLevel()) request.owner = top->Handle();
  // The cell holds BGR order; unless this and ToBgr below match, red and blue swap.
  request.initial = platform::window::Colour::FromBgr(value.GetColor());
  request.fullOpen = true;
  const auto chosen = dialogs.ChooseColour(request, custom);
  // Cancelling returns before SetColor, so the cell's value stays untouched.
  if (!chosen) return false;
  value.SetColor(chosen->ToBgr());
  return true;
}

void ShowError(const std::exception& e) {
  platform::ui::MessageBox box;
  box.text = e.what();
  box.caption = "Error";
  box.icon = platform::ui::Icon::Warning;
  platform::ui::Show(box);
}

}  // namespace property_pages
