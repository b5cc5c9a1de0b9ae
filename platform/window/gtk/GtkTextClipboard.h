// The desktop's clipboard through GTK, for text, which is UTF-8 on both
// sides. GUI thread only. Reading text another program put
// there runs GTK's loop until it arrives, and the layer with it.
#pragma once

#include "platform/window/dialogs/Clipboard.h"

namespace platform::window::desktop {

class GtkTextClipboard : public Clipboard {
 public:
  // GTK must be initialised (GtkBackend::DisplayAvailable()). The board is
  // the desktop's clipboard or its PRIMARY selection.
  explicit GtkTextClipboard(Board board = Board::Clipboard) : board_(board) {}

  bool HasText() override;
  std::optional<std::string> Text() override;
  bool SetText(const std::string& text) override;

 private:
  Board board_;
};

}  // namespace platform::window::desktop
