#include "platform/window/gtk/DesktopZoom.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/window/WindowSystem.h"

namespace platform::window::desktop_zoom {

double FromResolution(double dpi, Size screen) {
  if (!(dpi > 0) || !std::isfinite(dpi)) return 1.0;
  // Quarter steps keep the layer's pixel edges on whole device pixels
  // every fourth pixel and spare a blur for a resolution a dot off 96.
  double zoom = std::min(std::round(dpi / 96.0 * 4.0) / 4.0, kMaxZoom);
  if (screen.width > 0 && screen.height > 0) {
    const double fits = std::min(static_cast<double>(screen.width) / kLeastScreen.width,
                                 static_cast<double>(screen.height) / kLeastScreen.height);
    zoom = std::min(zoom, std::floor(fits * 4.0) / 4.0);
  }
  return std::max(zoom, 1.0);
}

double Read() {
  // GtkSettings puts the desktop's resolution on the screen when made.
  gtk_settings_get_default();
  GdkScreen* screen = gdk_screen_get_default();
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
  if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle work{};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &work);
  return FromResolution(screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0, {work.width, work.height});
}

namespace {
// 0: not read yet. Screen readers may ask from the accessibility bridge's
// thread.
std::atomic<double> current{0.0};
}  // namespace

double Current() {
  double zoom = current.load(std::memory_order_acquire);
  if (zoom == 0.0) {
    zoom = Read();
    double unread = 0.0;
    if (!current.compare_exchange_strong(unread, zoom)) zoom = unread;
  }
  return zoom;
}

void SetCurrent(double zoom) { current.store(zoom, std::memory_order_release); }

Rect Reachable(const Rect& bounds, const Rect& work, Size least) {
  if (work.IsEmpty() || work.Encloses(bounds)) return bounds;
  const int width = std::max({std::min(bounds.Width(), work.Width()), least.width, 1});
  const int height = std::max({std::min(bounds.Height(), work.Height()), least.height, 1});
  // Larger than the work area even so: its top-left corner stays on it.
  const int left = std::max(work.left, std::min(bounds.left, work.right - width));
  const int top = std::max(work.top, std::min(bounds.top, work.bottom - height));
  return Rect::At({left, top}, {width, height});
}

int PictureScale(double zoom, int deviceScale) {
  const int scale = static_cast<int>(std::ceil(zoom * std::max(1, deviceScale) - 1e-9));
  return std::clamp(scale, 1, WindowSystem::kMaxScaleFactor);
}

int ToDesktop(int v, double zoom) { return static_cast<int>(std::lround(v * zoom)); }

Point ToDesktop(Point p, double zoom) { return {ToDesktop(p.x, zoom), ToDesktop(p.y, zoom)}; }

Size ToDesktop(Size s, double zoom) { return {ToDesktop(s.width, zoom), ToDesktop(s.height, zoom)}; }

Rect ToDesktop(const Rect& r, double zoom) {
  return {static_cast<int>(std::floor(r.left * zoom)), static_cast<int>(std::floor(r.top * zoom)),
          static_cast<int>(std::ceil(r.right * zoom)), static_cast<int>(std::ceil(r.bottom * zoom))};
}

Point ToLayer(double x, double y, double zoom) {
  return {static_cast<int>(std::floor(x / zoom)), static_cast<int>(std::floor(y / zoom))};
}

Size ToLayer(Size s, double zoom) {
  return {static_cast<int>(std::lround(s.width / zoom)), static_cast<int>(std::lround(s.height / zoom))};
}

Rect ToLayer(const Rect& r, double zoom) {
  // Inwards: what the layer places inside it stays inside once zoomed.
  return {static_cast<int>(std::ceil(r.left / zoom)), static_cast<int>(std::ceil(r.top / zoom)),
          static_cast<int>(std::floor(r.right / zoom)), static_cast<int>(std::floor(r.bottom / zoom))};
}

}  // namespace platform::window::desktop_zoom
