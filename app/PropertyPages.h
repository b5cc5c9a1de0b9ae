// What the handlers of the two option pages do alike: the colour dialog of a
// colour cell's button, and the message box for an edit that failed.
#pragma once

#include <exception>

#include "platform/window/dialogs/DialogService.h"

class HtmlColorValue;
namespace platform::window {
class Window;
}

namespace property_pages {

// Opens the colour dialog on the cell's colour with the editor shown, over
// `owner`'s top-level window; a chosen colour becomes the cell's (and is
// kept among the custom colours). False when the dialog was cancelled.
bool ChooseColour(HtmlColorValue& value, platform::window::Window& owner,
                  platform::window::desktop::DialogService& dialogs,
                  platform::window::desktop::CustomColours& custom);

// The failure's text in a box with the caption "Error".
void ShowError(const std::exception& e);

}  // namespace property_pages
