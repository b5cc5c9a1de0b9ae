// Message boxes on the screen, for interactive runs: a GtkMessageDialog with
// the box's buttons, icon and default answer, modal over the active layer
// window (or over the innermost dialog of ours still open), run in GTK's
// nested loop while the layer's queue keeps running. Closing the box
// without a button answers Cancel where the box has it, else Ok or No.
// Batch runs and tests keep the headless or scripted service.
#pragma once

#include <atomic>
#include <thread>

#include "platform/ui/UiService.h"
#include "platform/window/WindowHandle.h"

namespace platform::window {
class WindowSystem;
}

namespace platform::window::desktop {

class GtkUi : public ui::UiService {
 public:
  // `system` has a GtkBackend; made on its GUI thread.
  explicit GtkUi(WindowSystem& system);

  // Any thread: a box asked for elsewhere is shown by the GUI thread.
  ui::Answer Show(const ui::MessageBox& box) override;
  // Any thread: posts a close request to the main window (the one set, else
  // the first visible top-level window that has no owner).
  void PostCloseMainWindow() override;
  // GUI thread: dispatches what GTK and the layer have ready; false once the
  // layer was asked to quit. Elsewhere it only reports that.
  bool PumpEvents(bool idle) override;

  void SetMainWindow(WindowHandle window) { main_ = window; }

 private:
  WindowSystem& system_;
  std::thread::id thread_;
  std::atomic<WindowHandle> main_{WindowHandle()};
};

}  // namespace platform::window::desktop
