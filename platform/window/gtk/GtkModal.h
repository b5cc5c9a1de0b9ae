// Running GTK dialogs modal to the window layer: the dialog is placed over
// its owner (the innermost of our dialogs still open, else the requested
// layer window, else the active one) and run in GTK's nested loop, where the
// layer's queue keeps running as a source of GLib's loop.
#pragma once

#include <functional>

#include "platform/window/WindowHandle.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace platform::window {
class WindowSystem;
}

namespace platform::window::desktop {

// The GTK window a new dialog should be placed over; null when there is
// none.
GtkWindow* DialogParent(WindowSystem& system, WindowHandle owner);

// A dialog of ours for as long as the object lives: modal over its parent,
// the parent of dialogs opened meanwhile (a question about the name chosen
// in a file dialog is asked over that dialog), and destroyed at the end,
// when the parent takes the activation back.
class ModalDialog {
 public:
  ModalDialog(GtkWidget* dialog, GtkWindow* parent);
  ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  GtkWidget* Widget() const { return dialog_; }
  // Shows the dialog and runs GTK's nested loop until it answers; returns
  // the GTK response. May be run again.
  int Run();

 private:
  GtkWidget* dialog_;
  GtkWindow* parent_;
};

// Runs `work` on the GUI thread of `system`: at once there, else posted to
// it while the caller waits.
void OnGuiThread(WindowSystem& system, const std::function<void()>& work);

}  // namespace platform::window::desktop
