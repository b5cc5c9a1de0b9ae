// The screen through GTK 3 on X11: one GtkWindow per top-level window of the
// layer, showing its surface in a drawing area, with the layer's queue as a
// source of GLib's main context, so that nested GTK loops (dialogs) keep it
// running. Owned pop-ups that take no activation are override-redirect
// windows placed exactly; the others are undecorated top-level windows.
// Input is put into the layer's queue at the pointer's place on the screen
// (the root window's coordinates, which are the layer's); the keys of a
// window that takes text go through the desktop's input method first
// (GtkInput), which follows the layer's focus. A size or place
// the desktop gives a top-level window (maximising it, an edge dragged) is
// taken on by the layer; the layer's pictures are made at the monitor's
// scale factor, which GTK scales nothing of. A desktop text size above the
// default zooms the whole layer (DesktopZoom.h). The theme, its palette and
// the text size are followed while the program runs (DesktopLook.h).
//
// GTK is initialised on first use, on the X11 backend only; without a
// display the constructor throws.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/window/Backend.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;

namespace platform::window {

class NativeChild;

class GtkBackend : public Backend {
 public:
  class NoDisplay : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Initialises GTK once; false (for good) when no display can be opened.
  static bool DisplayAvailable();

  // Throws NoDisplay with the reason when there is no display.
  GtkBackend();
  ~GtkBackend() override;

  Rect ScreenRect() const override;
  Rect WorkArea() const override;
  // The picture scale: the monitor's scale factor (GDK_SCALE, or the
  // desktop's setting) times the desktop's text size, rounded up.
  int ScaleFactor() const override;
  void Attach(WindowSystem& system) override;
  void Detach() override;
  void TopLevelCreated(Window& window) override;
  void TopLevelDestroyed(Window& window) override;
  void TopLevelShown(Window& window, bool shown, bool activate) override;
  void TopLevelMoved(Window& window) override;
  void TopLevelShapeChanged(Window& window) override;
  void TopLevelIconChanged(Window& window) override;
  void TopLevelActivated(Window& window) override;
  void SurfaceChanged(Window& window, const Rect& area) override;
  void SetCursor(CursorShape shape) override;
  void FocusChanged(Window* focus) override;
  void TextCaretChanged(Window& window, Window::CaretChange change) override;
  void AccessibleChanged(Window& window) override;
  void AccessibleFocus(Window& window, std::uintptr_t key) override;
  void TopLevelTextChanged(Window& window) override;
  void TopLevelSizeLimitsChanged(Window& window) override;
  bool TopLevelMaximize(Window& window, bool maximize) override;
  void BeginResize(Window& window, HitArea edge, Point screen) override;
  std::chrono::milliseconds CaretBlinkTime() const override;
  Theme* DesktopTheme() override;
  void Wake() override;
  void Wait(std::optional<Clock::TimePoint> deadline, const Clock& clock) override;
  void AfterDispatch() override;

  // The GtkWindow that shows a top-level window; null for others.
  GtkWidget* NativeWindow(const Window& topLevel) const;
  // The input method context the layer's text windows share.
  GtkIMContext* InputMethodContext() const;

  // While a native child (the browser) has the keyboard, the keys for
  // which `takes` answers true (a virtual key and the modifiers held,
  // namespace modifier) go to the layer instead, so that the keys that
  // move the focus on still do. The modifiers themselves always reach the
  // layer too.
  void SetNativeKeyFilter(std::function<bool(int vk, unsigned modifiers)> takes);

 private:
  friend class NativeChild;
  void AddNativeChild(NativeChild* child);
  void RemoveNativeChild(NativeChild* child);

 public:
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::window
