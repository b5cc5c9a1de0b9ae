// What the window layer needs of a display: a screen, native windows that
// show the layer's top-level surfaces, a cursor, and a way to sleep until
// there is work. Backends feed input into the WindowSystem's queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/window/Clock.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Geometry.h"
#include "platform/window/Window.h"

namespace platform::window {

class Theme;
class Window;
class WindowSystem;

class Backend {
 public:
  virtual ~Backend() = default;

  // Called once by the system the backend is given to.
  virtual void Attach(WindowSystem& system) { (void)system; }
  virtual void Detach() {}

  virtual Rect ScreenRect() const = 0;
  // The screen less the desktop's panels.
  virtual Rect WorkArea() const = 0;
  // Device pixels per pixel of the layer (the desktop's scale factor, 1 on
  // an ordinary screen). Coordinates stay in the layer's pixels; pictures
  // of top-level windows are made at device resolution.
  virtual int ScaleFactor() const { return 1; }

  // Top-level windows (their Surface() is what is shown).
  virtual void TopLevelCreated(Window& window) { (void)window; }
  virtual void TopLevelDestroyed(Window& window) { (void)window; }
  virtual void TopLevelShown(Window& window, bool shown, bool activate) { (void)window, (void)shown, (void)activate; }
  // The rectangle or the size of the surface changed.
  virtual void TopLevelMoved(Window& window) { (void)window; }
  virtual void TopLevelShapeChanged(Window& window) { (void)window; }
  // Its Icon() changed. A new top-level window's icon comes with
  // TopLevelCreated.
  virtual void TopLevelIconChanged(Window& window) { (void)window; }
  // The layer made `window` the active window.
  virtual void TopLevelActivated(Window& window) { (void)window; }
  // Painting changed `area` of the window's surface (window coordinates).
  virtual void SurfaceChanged(Window& window, const Rect& area) { (void)window, (void)area; }

  virtual void SetCursor(CursorShape shape) { (void)shape; }
  // The layer's focus moved to `focus` (null: no window has it).
  virtual void FocusChanged(Window* focus) { (void)focus; }
  // The focus window's text caret moved (Window::TextCaret).
  virtual void TextCaretChanged(Window& window, Window::CaretChange change) { (void)window, (void)change; }
  // The text of a top-level window changed (its title on the desktop).
  virtual void TopLevelTextChanged(Window& window) { (void)window; }
  // Its MinimumSize() changed.
  virtual void TopLevelSizeLimitsChanged(Window& window) { (void)window; }
  // Asks the desktop to maximise the window or give it its place back;
  // false when there is no desktop to do it (the layer then does it
  // itself). A backend that takes it tells of the change with
  // WindowSystem::MaximizedChanged and of the new size as a move.
  virtual bool TopLevelMaximize(Window& window, bool maximize) { (void)window, (void)maximize; return false; }
  // The left button went down on a resizing edge (`edge` is a size hit) at
  // `screen`: the desktop resizes the window as the pointer moves.
  virtual void BeginResize(Window& window, HitArea edge, Point screen) { (void)window, (void)edge, (void)screen; }
  // How long a text caret stays shown, and then hidden, while it blinks;
  // zero: the desktop wants a steady caret.
  virtual std::chrono::milliseconds CaretBlinkTime() const { return std::chrono::milliseconds(530); }
  // Screen readers: the parts `window` draws changed, or the keyboard is
  // now on its part with `key` (0: the window itself).
  virtual void AccessibleChanged(Window& window) { (void)window; }
  virtual void AccessibleFocus(Window& window, std::uintptr_t key) { (void)window, (void)key; }
  // The desktop's look for controls; null: the classic drawing.
  virtual Theme* DesktopTheme() { return nullptr; }

  // Any thread: the system has new work.
  virtual void Wake() = 0;
  // GUI thread: sleeps until Wake, new input, or `deadline` of `clock`.
  virtual void Wait(std::optional<Clock::TimePoint> deadline, const Clock& clock) = 0;
  // After each unit of work the system did.
  virtual void AfterDispatch() {}
};

}  // namespace platform::window
