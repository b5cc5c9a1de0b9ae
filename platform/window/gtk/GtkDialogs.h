// The common dialogs on the screen, as GTK's own dialogs: file chooser,
// colour chooser, and the font chooser with a colour button and boxes for
// underline and strike-out. Each is modal to its owner layer window (the
// active one when none is named) and keeps the layer running while open.
// A file name the rules refuse is explained and the dialog stays open.
// Call on the GUI thread of `system`, whose backend is a GtkBackend.
#pragma once

#include "platform/window/dialogs/DialogService.h"

namespace platform::window {
class WindowSystem;
}

namespace platform::window::desktop {

class GtkDialogs : public DialogService {
 public:
  explicit GtkDialogs(WindowSystem& system) : system_(system) {}

  std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
  std::optional<Colour> ChooseColour(const ColourDialogRequest& request, CustomColours& custom) override;
  std::optional<FontChoice> ChooseFont(const FontDialogRequest& request) override;

 private:
  WindowSystem& system_;
};

}  // namespace platform::window::desktop
