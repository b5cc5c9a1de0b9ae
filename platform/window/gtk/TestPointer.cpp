#include "platform/window/gtk/TestPointer.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/window/gtk/DesktopZoom.h"
// After GDK: the X headers define names (None, Bool, Status) that nothing
// below may meet.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace platform::window::testing {
namespace {

Display* XDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// The pointer's own connection to the server, like a mouse's: its events
// are not ordered after the program's requests, so they can come while a
// move the program asked for is still on its way.
class PointerConnection {
 public:
  ~PointerConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* Get() {
    if (display_ == nullptr && !tried_) {
      tried_ = true;
      GdkDisplay* gdk = gdk_display_get_default();
      if (gdk != nullptr && GDK_IS_X11_DISPLAY(gdk)) display_ = XOpenDisplay(gdk_display_get_name(gdk));
    }
    return display_;
  }

 private:
  Display* display_ = nullptr;
  bool tried_ = false;
};

Display* PointerDisplay() {
  static PointerConnection connection;
  return connection.Get();
}

void FakeButton(unsigned button, bool down) {
  if (Display* x = PointerDisplay()) {
    XTestFakeButtonEvent(x, button, down ? True : False, CurrentTime);
    XFlush(x);
  }
}

// A key the server's keyboard lacks (Compose, a dead key) goes on a key
// code that has no symbol, as a keyboard layout with it would have it.
KeyCode BindSpareKey(Display* x, KeySym keysym) {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(x, &low, &high);
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (map == nullptr) return 0;
  KeyCode spare = 0;
  for (int code = high; code >= low && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  if (spare == 0) return 0;
  XChangeKeyboardMapping(x, spare, 1, &keysym, 1);
  XSync(x, False);
  return spare;
}

void FakeKey(unsigned long keysym, bool down) {
  if (Display* x = PointerDisplay()) {
    const KeyCode code = XKeysymToKeycode(x, static_cast<KeySym>(keysym));
    if (code == 0) return;
    XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
    XFlush(x);
  }
}

}  // namespace

bool PointerAvailable() {
  Display* x = PointerDisplay();
  int event = 0, error = 0, major = 0, minor = 0;
  return x != nullptr && XTestQueryExtension(x, &event, &error, &major, &minor);
}

void MovePointer(Point screen) {
  if (Display* x = PointerDisplay()) {
    const Point at = desktop_zoom::ToDesktop(screen, desktop_zoom::Current());
    XTestFakeMotionEvent(x, -1, at.x, at.y, CurrentTime);
    XFlush(x);
  }
}

void PressLeftButton() { FakeButton(1, true); }

void ReleaseLeftButton() { FakeButton(1, false); }

void ClickMiddleButton() {
  FakeButton(2, true);
  FakeButton(2, false);
}

bool MapKey(unsigned long keysym) {
  Display* x = PointerDisplay();
  if (x == nullptr) return false;
  if (XKeysymToKeycode(x, static_cast<KeySym>(keysym)) != 0) return true;
  return BindSpareKey(x, static_cast<KeySym>(keysym)) != 0;
}

void TapKey(unsigned long keysym) {
  FakeKey(keysym, true);
  FakeKey(keysym, false);
}

void PressKey(unsigned long keysym) { FakeKey(keysym, true); }

void ReleaseKey(unsigned long keysym) { FakeKey(keysym, false); }

Point ServerOrigin(GtkWidget* gtkWindow) {
  Display* x = XDisplay();
  GdkWindow* w = gtkWindow ? gtk_widget_get_window(gtkWindow) : nullptr;
  if (x == nullptr || w == nullptr) return {};
  ::Window child = 0;
  int left = 0, top = 0;
  XTranslateCoordinates(x, GDK_WINDOW_XID(w), DefaultRootWindow(x), 0, 0, &left, &top, &child);
  return {left, top};
}

Size ServerMinimumSize(GtkWidget* gtkWindow) {
  Display* x = XDisplay();
  GdkWindow* w = gtkWindow ? gtk_widget_get_window(gtkWindow) : nullptr;
  if (x == nullptr || w == nullptr) return {};
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(x, GDK_WINDOW_XID(w), &hints, &supplied) || (hints.flags & PMinSize) == 0) return {};
  return {hints.min_width, hints.min_height};
}

}  // namespace platform::window::testing
