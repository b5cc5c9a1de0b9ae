// A GTK widget shown over a window of the layer (the preview browser): it
// covers the host's client area, follows it when it moves, and is hidden
// while the host is. The widget stays the caller's; it is taken out of the
// screen window when this object goes. A widget that sits in a container
// (a browser made off screen) is borrowed from it and put back then.
#pragma once

#include "platform/window/Geometry.h"
#include "platform/window/WindowHandle.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::window {

class GtkBackend;
class Window;

class NativeChild {
 public:
  NativeChild(GtkBackend& backend, Window& host, GtkWidget* widget);
  ~NativeChild();
  NativeChild(const NativeChild&) = delete;
  NativeChild& operator=(const NativeChild&) = delete;

  GtkWidget* Widget() const { return widget_; }
  // Brings the widget's place and visibility up to date with the host; the
  // backend does this after every unit of work.
  void Sync();
  // Where the widget is, in its screen window's coordinates.
  Rect Placement() const { return placed_; }

 private:
  friend class GtkBackend;
  void Detach();
  static void OnHomeDestroyed(GtkWidget* home, void* self);
  static int OnWidgetFocusIn(GtkWidget* widget, void* event, void* self);
  void NameForReaders(Window& host);

  GtkBackend& backend_;
  WindowHandle host_;
  GtkWidget* widget_;
  GtkWidget* home_ = nullptr;  // the container it was borrowed from
  bool homeDestroyed_ = false;
  bool homeHidden_ = false;  // a window of its own, hidden while the widget is away
  GtkWidget* overlay_ = nullptr;  // the screen window's overlay it sits in
  Rect placed_;
  bool shown_ = false;
};

}  // namespace platform::window
