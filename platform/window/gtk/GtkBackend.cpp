#include "platform/window/gtk/GtkBackend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/text/Utf8.h"
#include "platform/window/Accessible.h"
#include "platform/window/DesktopLook.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/DesktopZoom.h"
#include "platform/window/gtk/GtkAccessibility.h"
#include "platform/window/gtk/GtkInput.h"
#include "platform/window/gtk/GtkKeys.h"
#include "platform/window/gtk/GtkPalette.h"
#include "platform/window/gtk/GtkTheme.h"
#include "platform/window/gtk/NativeChild.h"
#include "platform/window/gtk/WindowManager.h"
#include "platform/window/gtk/WorkAreaWatch.h"

namespace platform::window {
namespace {

// Work done per dispatch of the layer's source before GTK gets its turn.
constexpr int kWorkPerDispatch = 64;

void Report(const char* where, const char* what) { std::fprintf(stderr, "window layer: %s: %s\n", where, what); }

// Runs a callback body; exceptions stop here, at the C boundary.
template <class F>
auto Guarded(const char* where, F&& body, decltype(body()) fallback) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    Report(where, e.what());
  } catch (...) {
    Report(where, "unknown failure");
  }
  return fallback;
}

}  // namespace

struct Native {
  GtkBackend::Impl* impl = nullptr;
  WindowHandle handle;
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* area = nullptr;
  bool popup = false;
  // Places the layer asked the server for, oldest first, until the server
  // tells of them.
  std::deque<Point> requested;
  std::optional<Point> told;  // the last of them the server told of
  // Sizes the layer asked for, oldest first, until the server tells of
  // them; any other size is the desktop's (a maximised window, an edge
  // dragged), and the layer follows it.
  std::deque<Size> requestedSizes;
  std::optional<Size> toldSize;  // the last size the server told of
};

// The most places a window keeps track of; older ones count as told.
constexpr std::size_t kRequestedPlaces = 64;

struct LayerSource {
  GSource base;
  GtkBackend::Impl* impl;
};

struct GtkBackend::Impl : DesktopLook::Host {
  GtkBackend* self = nullptr;
  WindowSystem* system = nullptr;
  GSource* source = nullptr;
  std::unordered_map<WindowHandle, std::unique_ptr<Native>> natives;
  std::vector<NativeChild*> children;
  std::map<CursorShape, GdkCursor*> cursors;
  CursorShape cursor = CursorShape::Arrow;
  guint deactivateCheck = 0;
  std::unique_ptr<GtkTheme> theme;
  std::function<bool(int, unsigned)> nativeKeys;
  std::unique_ptr<GtkInput> input;
  // The desktop's text size: desktop pixels per layer pixel.
  double zoom = 1.0;
  // Following the desktop's theme and text size while attached.
  std::unique_ptr<DesktopLook> look;
  guint lookCheck = 0;
  std::unique_ptr<WorkAreaWatch> workArea;

  void ScheduleCheck() override;
  DesktopLook::Reading Read() override;
  void ApplyZoom(double to) override;
  void ApplyTheme(std::shared_ptr<const graphics::Palette> palette) override;

  Native* Find(const Window& w) {
    auto it = natives.find(w.Handle());
    return it == natives.end() ? nullptr : it->second.get();
  }

  GdkCursor* CursorFor(CursorShape shape) {
    if (auto it = cursors.find(shape); it != cursors.end()) return it->second;
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* c = gdk_cursor_new_from_name(display, CursorName(shape));
    // Themes without the resize shapes of columns and rows get the plain ones.
    if (c == nullptr && shape == CursorShape::ColumnResize) c = gdk_cursor_new_from_name(display, "ew-resize");
    if (c == nullptr && shape == CursorShape::RowResize) c = gdk_cursor_new_from_name(display, "ns-resize");
    if (c == nullptr) c = gdk_cursor_new_from_name(display, "default");
    cursors[shape] = c;
    return c;
  }

  void ApplyCursor(Native& n) {
    GdkWindow* gw = gtk_widget_get_window(n.area);
    if (gw) gdk_window_set_cursor(gw, CursorFor(cursor));
  }

  void Queue(InputEvent e) {
    if (system) system->QueueInput(std::move(e));
  }
};

namespace {

// Where the pointer is on the screen, from the event's root coordinates:
// while a move of the window is on its way to the X server, the event's
// window coordinates are relative to where the window was, not to where
// the layer has put it, and adding the two would make a drag of the window
// run away from the pointer.
Point ScreenPoint(const GtkBackend::Impl& impl, double xRoot, double yRoot) {
  return desktop_zoom::ToLayer(xRoot, yRoot, impl.zoom);
}

// Both keep straight alpha.
GdkPixbuf* PixbufOf(const graphics::Surface& picture) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width(), picture.height());
  if (pixbuf == nullptr) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < picture.height(); ++y) {
    const graphics::Argb* from = picture.Row(y);
    guchar* to = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < picture.width(); ++x, to += 4) {
      to[0] = static_cast<guchar>(graphics::RedOf(from[x]));
      to[1] = static_cast<guchar>(graphics::GreenOf(from[x]));
      to[2] = static_cast<guchar>(graphics::BlueOf(from[x]));
      to[3] = static_cast<guchar>(graphics::AlphaOf(from[x]));
    }
  }
  return pixbuf;
}

void ApplyIcon(GtkWidget* window, const Window& w) {
  GdkPixbuf* icon = w.Icon() ? PixbufOf(*w.Icon()) : nullptr;
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  if (icon) g_object_unref(icon);
}

MouseButton ButtonOf(guint b) {
  switch (b) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return MouseButton::None;
  }
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  return Guarded("draw", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    Window* w = n->handle.Get();
    if (w == nullptr || w->Surface() == nullptr) return TRUE;
    cairo_surface_flush(w->Surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const double zoom = n->impl->zoom;
    if (zoom != 1.0) cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, w->Surface(), 0, 0);
    if (zoom != 1.0) {
      // The picture is denser than the screen: drawn down, its last
      // row and column padding the rounding of the window's size.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_paint(cr);
    return TRUE;
  }, TRUE);
}

gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
  return Guarded("button", [&]() -> gboolean {
    // The layer makes its own double clicks from the plain presses.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    auto* n = static_cast<Native*>(data);
    InputEvent ev;
    ev.type = e->type == GDK_BUTTON_PRESS ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp;
    ev.button = ButtonOf(e->button);
    if (ev.button == MouseButton::None) return TRUE;
    ev.screen = ScreenPoint(*n->impl, e->x_root, e->y_root);
    n->impl->Queue(ev);
    return TRUE;
  }, TRUE);
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  return Guarded("motion", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    InputEvent ev;
    ev.type = InputEvent::Type::MouseMove;
    ev.screen = ScreenPoint(*n->impl, e->x_root, e->y_root);
    n->impl->Queue(ev);
    return TRUE;
  }, TRUE);
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  return Guarded("scroll", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP) delta = 120;
    if (e->direction == GDK_SCROLL_DOWN) delta = -120;
    if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(std::lround(-e->delta_y * 120));
    if (delta == 0) return TRUE;
    InputEvent ev;
    ev.type = InputEvent::Type::Wheel;
    ev.wheelDelta = std::clamp(delta, -1200, 1200);
    ev.screen = ScreenPoint(*n->impl, e->x_root, e->y_root);
    n->impl->Queue(ev);
    return TRUE;
  }, TRUE);
}

bool IsModifierKey(int key) {
  switch (key) {
    case vk::kShift:
    case vk::kControl:
    case vk::kAlt:
    case vk::kLeftShift:
    case vk::kRightShift:
    case vk::kLeftControl:
    case vk::kRightControl:
    case vk::kLeftAlt:
    case vk::kRightAlt:
      return true;
    default:
      return false;
  }
}

unsigned ModifiersOf(guint state) {
  unsigned m = 0;
  if (state & GDK_SHIFT_MASK) m |= modifier::kShift;
  if (state & GDK_CONTROL_MASK) m |= modifier::kControl;
  if (state & GDK_MOD1_MASK) m |= modifier::kAlt;
  return m;
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer data) {
  return Guarded("key", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    int key = VirtualKeyFromKeyval(e->keyval);
    // Keys for a native child (the browser) are left to GTK, but for the
    // modifiers, which the layer keeps track of as well, and the keys the
    // layer asked for.
    bool alsoGtk = false;
    bool native = false;
    if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget))) {
      for (NativeChild* child : n->impl->children) {
        if (focus != child->Widget() && !gtk_widget_is_ancestor(focus, child->Widget())) continue;
        native = true;
        if (IsModifierKey(key)) {
          alsoGtk = true;
        } else if (key == 0 || !n->impl->nativeKeys || !n->impl->nativeKeys(key, ModifiersOf(e->state))) {
          return FALSE;
        }
        break;
      }
    }
    // The input method sees the keys of our own text windows first.
    if (!native && n->impl->input && n->impl->input->FilterKey(widget, e, key)) return TRUE;
    const gunichar c = gdk_keyval_to_unicode(e->keyval);
    if (key == 0 && c == 0) return FALSE;
    InputEvent ev;
    ev.type = e->type == GDK_KEY_PRESS ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    ev.vk = key == 0 ? vk::kPacket : key;
    if (e->type == GDK_KEY_PRESS && c >= 0x20 && c != 0x7F) ev.character = c;
    if (key != vk::kCapsLock) ev.capsLock = (e->state & GDK_LOCK_MASK) != 0;
    n->impl->Queue(ev);
    return alsoGtk ? FALSE : TRUE;
  }, FALSE);
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer data) {
  return Guarded("focus", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    if (n->impl->input) n->impl->input->WindowFocus(widget, true);
    InputEvent ev;
    ev.type = InputEvent::Type::Activate;
    ev.window = n->handle;
    n->impl->Queue(ev);
    return FALSE;
  }, FALSE);
}

gboolean CheckDeactivated(gpointer data) {
  return Guarded("activation", [&]() -> gboolean {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    impl->deactivateCheck = 0;
    for (const auto& entry : impl->natives) {
      if (gtk_window_is_active(GTK_WINDOW(entry.second->window))) return G_SOURCE_REMOVE;
    }
    InputEvent ev;
    ev.type = InputEvent::Type::Deactivate;
    impl->Queue(ev);
    return G_SOURCE_REMOVE;
  }, G_SOURCE_REMOVE);
}

gboolean OnFocusOut(GtkWidget* widget, GdkEventFocus*, gpointer data) {
  return Guarded("focus", [&]() -> gboolean {
    // Focus moving between our own windows is no deactivation: decide once
    // the pair of events has been handled.
    auto* n = static_cast<Native*>(data);
    if (n->impl->input) n->impl->input->WindowFocus(widget, false);
    if (n->impl->deactivateCheck == 0) n->impl->deactivateCheck = g_idle_add(CheckDeactivated, n->impl);
    return FALSE;
  }, FALSE);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  return Guarded("close", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    WindowSystem::Post(n->handle, message::kClose);
    return TRUE;
  }, TRUE);
}

// Whether the size the server tells of is the desktop's (a maximised
// window, an edge dragged), which the layer takes on, rather than one the
// layer asked for.
bool IsDesktopsSize(Native& n, Window& w, Size told) {
  auto& requested = n.requestedSizes;
  if (auto it = std::find(requested.begin(), requested.end(), told); it != requested.end()) {
    requested.erase(requested.begin(), it + 1);
    n.toldSize = told;
    return false;
  }
  // Told again (a move only) while a newer size is on its way.
  if (!requested.empty() && n.toldSize == told) return false;
  // Sizes the desktop refused or merged are no longer on their way.
  requested.clear();
  n.toldSize = told;
  return told != desktop_zoom::ToDesktop(w.Bounds().GetSize(), n.impl->zoom) && told.width > 0 && told.height > 0;
}

// The place the server tells of, when it is the desktop's and not the
// layer's own.
std::optional<Point> DesktopsPlace(Native& n, Window& w, const GdkEventConfigure& e) {
  // The server tells of a place the layer asked for: news of an older
  // move, which the layer has left behind, or of the latest.
  const Point told{e.x, e.y};
  auto& requested = n.requested;
  if (auto it = std::find(requested.begin(), requested.end(), told); it != requested.end()) {
    requested.erase(requested.begin(), it + 1);
    n.told = told;
    return std::nullopt;
  }
  // Told again (a change of size only) while a newer move is on its way.
  if (!requested.empty() && n.told == told) return std::nullopt;
  // A window manager that frames windows tells their place on the screen
  // in events of its own; the server's tell the place in the frame, or a
  // place on the screen from before the frame was put where it belongs.
  if (!e.send_event && WindowManagerRuns()) return std::nullopt;
  // The window manager placed the window elsewhere.
  requested.clear();
  if (told == desktop_zoom::ToDesktop(w.Bounds().TopLeft(), n.impl->zoom)) return std::nullopt;
  return told;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  return Guarded("configure", [&]() -> gboolean {
    auto* n = static_cast<Native*>(data);
    Window* w = n->handle.Get();
    if (w == nullptr || n->popup || n->impl->system == nullptr) return FALSE;
    const Size size{e->width, e->height};
    const bool sized = IsDesktopsSize(*n, *w, size);
    const std::optional<Point> place = DesktopsPlace(*n, *w, *e);
    if (!sized && !place) return FALSE;
    // The layer follows, place and size in one step: a size taken with the
    // layer's older place would ask the desktop to move the window back.
    const WindowHandle h = n->handle;
    const double zoom = n->impl->zoom;
    n->impl->system->PostTask([h, sized, size, place, zoom] {
      Window* t = h.Get();
      if (t == nullptr) return;
      const Point at = place ? desktop_zoom::ToLayer(place->x, place->y, zoom) : t->Bounds().TopLeft();
      const Rect r = Rect::At(at, sized ? desktop_zoom::ToLayer(size, zoom) : t->Bounds().GetSize());
      t->SetPosition(r, position::kNoZOrder | position::kNoActivate);
    });
    return FALSE;
  }, FALSE);
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  return Guarded("state", [&]() -> gboolean {
    if ((e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) == 0) return FALSE;
    auto* n = static_cast<Native*>(data);
    WindowSystem* sys = n->impl->system;
    if (sys == nullptr) return FALSE;
    const WindowHandle h = n->handle;
    const bool maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    sys->PostTask([sys, h, maximized] {
      if (Window* t = h.Get()) sys->MaximizedChanged(*t, maximized);
    });
    return FALSE;
  }, FALSE);
}

void OnScaleFactor(GObject*, GParamSpec*, gpointer data) {
  Guarded("scale", [&]() -> int {
    // The layer makes its pictures again once the change is told.
    auto* n = static_cast<Native*>(data);
    if (WindowSystem* sys = n->impl->system) sys->PostTask([sys] { sys->ScaleFactorChanged(); });
    return 0;
  }, 0);
}

gboolean OnChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  return Guarded("placement", [&]() -> gboolean {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    for (NativeChild* c : impl->children) {
      if (c->Widget() == widget) {
        const Rect r = desktop_zoom::ToDesktop(c->Placement(), impl->zoom);
        *allocation = {r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height())};
        return TRUE;
      }
    }
    return FALSE;
  }, FALSE);
}

// A setting of the desktop's look changed (GtkSettings, whichever way it
// heard: XSETTINGS, the settings portal, a program of its own setting it).
void OnDesktopSetting(GObject*, GParamSpec*, gpointer data) {
  Guarded("desktop settings", [&]() -> int {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    if (impl->look) impl->look->SettingChanged();
    return 0;
  }, 0);
}

void OnMonitorsChanged(GdkScreen*, gpointer data) { OnDesktopSetting(nullptr, nullptr, data); }

gboolean CheckDesktopLook(gpointer data) {
  return Guarded("desktop settings", [&]() -> gboolean {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    impl->lookCheck = 0;
    if (impl->look) impl->look->Check();
    return G_SOURCE_REMOVE;
  }, G_SOURCE_REMOVE);
}

gboolean SourcePrepare(GSource* source, gint* timeout) {
  return Guarded("queue", [&]() -> gboolean {
    WindowSystem* sys = reinterpret_cast<LayerSource*>(source)->impl->system;
    *timeout = -1;
    if (sys == nullptr) return FALSE;
    if (sys->HasReadyWork()) {
      *timeout = 0;
      return TRUE;
    }
    if (const auto due = sys->NextTimerDue()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - sys->GetClock().Now()).count();
      *timeout = static_cast<gint>(std::clamp<long long>(left, 0, INT_MAX));
    }
    return FALSE;
  }, FALSE);
}

gboolean SourceCheck(GSource* source) {
  return Guarded("queue", [&]() -> gboolean {
    WindowSystem* sys = reinterpret_cast<LayerSource*>(source)->impl->system;
    return sys != nullptr && sys->HasReadyWork();
  }, FALSE);
}

gboolean SourceDispatch(GSource* source, GSourceFunc, gpointer) {
  return Guarded("queue", [&]() -> gboolean {
    WindowSystem* sys = reinterpret_cast<LayerSource*>(source)->impl->system;
    for (int i = 0; sys && i < kWorkPerDispatch && sys->PumpOne(); ++i) {
    }
    return G_SOURCE_CONTINUE;
  }, G_SOURCE_CONTINUE);
}

GSourceFuncs kSourceFuncs = {SourcePrepare, SourceCheck, SourceDispatch, nullptr, nullptr, nullptr};

}  // namespace

bool GtkBackend::DisplayAvailable() {
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] {
    // Pop-ups are placed in screen coordinates, which only X11 gives.
    gdk_set_allowed_backends("x11");
    available = gtk_init_check(nullptr, nullptr);
  });
  return available;
}

GtkBackend::GtkBackend() : impl_(std::make_unique<Impl>()) {
  if (!DisplayAvailable()) {
    throw NoDisplay("no display: the windows cannot be shown (is DISPLAY set to an X server?)");
  }
  Impl* impl = impl_.get();
  impl->self = this;
  impl_->zoom = desktop_zoom::Current();
  impl_->input = std::make_unique<GtkInput>([impl](InputEvent e) { impl->Queue(std::move(e)); },
                                            [impl](const Window& top) -> GtkWidget* {
                                              Native* n = impl->Find(top);
                                              return n != nullptr ? n->window : nullptr;
                                            });
}

GtkBackend::~GtkBackend() {
  Detach();
  impl_->input.reset();
  if (impl_->deactivateCheck) g_source_remove(impl_->deactivateCheck);
  for (auto& entry : impl_->natives) gtk_widget_destroy(entry.second->window);
  for (auto& entry : impl_->cursors) {
    if (entry.second) g_object_unref(entry.second);
  }
}

namespace {

GdkMonitor* Monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (m == nullptr && display) m = gdk_display_get_monitor(display, 0);
  return m;
}

}  // namespace

Rect GtkBackend::ScreenRect() const {
  GdkMonitor* m = Monitor();
  if (m == nullptr) return {};
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  return desktop_zoom::ToLayer(Rect{r.x, r.y, r.x + r.width, r.y + r.height}, impl_->zoom);
}

int GtkBackend::ScaleFactor() const {
  GdkMonitor* m = Monitor();
  return desktop_zoom::PictureScale(impl_->zoom, m != nullptr ? gdk_monitor_get_scale_factor(m) : 1);
}

Rect GtkBackend::WorkArea() const {
  GdkMonitor* m = Monitor();
  if (m == nullptr) return {};
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  return desktop_zoom::ToLayer(Rect{r.x, r.y, r.x + r.width, r.y + r.height}, impl_->zoom);
}

void GtkBackend::Attach(WindowSystem& system) {
  impl_->system = &system;
  // A dark or high-contrast theme gives the program's colours its own.
  std::shared_ptr<const graphics::Palette> palette = gtk_palette::FromTheme();
  graphics::SetDesktopPalette(palette);
  impl_->look = std::make_unique<DesktopLook>(
      *impl_, DesktopLook::Reading{impl_->zoom, std::move(palette), gtk_palette::ThemeName()});
  gpointer data = impl_.get();
  GtkSettings* settings = gtk_settings_get_default();
  for (const char* name : {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme",
                           "notify::gtk-xft-dpi"}) {
    g_signal_connect(settings, name, G_CALLBACK(OnDesktopSetting), data);
  }
  GdkScreen* screen = gdk_screen_get_default();
  // The resolution also changes without the setting (GDK_DPI_SCALE).
  g_signal_connect(screen, "notify::resolution", G_CALLBACK(OnDesktopSetting), data);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), data);
  g_signal_connect(screen, "size-changed", G_CALLBACK(OnMonitorsChanged), data);
  Impl* impl = impl_.get();
  impl_->workArea = std::make_unique<WorkAreaWatch>([impl] {
    if (impl->look) impl->look->SettingChanged();
  });
  impl_->source = g_source_new(&kSourceFuncs, sizeof(LayerSource));
  reinterpret_cast<LayerSource*>(impl_->source)->impl = impl_.get();
  // Nested loops (GTK dialogs, waits that pump) keep the layer going.
  g_source_set_can_recurse(impl_->source, TRUE);
  g_source_attach(impl_->source, nullptr);
}

void GtkBackend::Detach() {
  if (impl_->look) {
    gpointer data = impl_.get();
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), data);
    GdkScreen* screen = gdk_screen_get_default();
    g_signal_handlers_disconnect_by_data(screen, data);
    impl_->workArea.reset();
    if (impl_->lookCheck) g_source_remove(impl_->lookCheck);
    impl_->lookCheck = 0;
    impl_->look.reset();
  }
  if (impl_->source) {
    g_source_destroy(impl_->source);
    g_source_unref(impl_->source);
    impl_->source = nullptr;
  }
  impl_->system = nullptr;
}

void GtkBackend::TopLevelCreated(Window& w) {
  auto n = std::make_unique<Native>();
  n->impl = impl_.get();
  n->handle = w.Handle();
  n->popup = w.HasStyle(style::kNoActivate) || w.HasStyle(style::kToolWindow) || w.HasStyle(style::kChild);
  n->window = gtk_window_new(n->popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(n->window);
  gtk_window_set_decorated(win, FALSE);
  gtk_window_set_title(win, text::RepairUtf8(w.Text()).c_str());
  if (w.Owner()) {
    if (Native* owner = impl_->Find(*w.Owner())) gtk_window_set_transient_for(win, GTK_WINDOW(owner->window));
  }
  if (w.HasStyle(style::kTopmost)) gtk_window_set_keep_above(win, TRUE);
  ApplyIcon(n->window, w);
  n->overlay = gtk_overlay_new();
  n->area = gtk_accessibility::NewSurfaceArea(w.Handle());
  gtk_container_add(GTK_CONTAINER(n->overlay), n->area);
  gtk_container_add(GTK_CONTAINER(n->window), n->overlay);
  gtk_widget_add_events(n->area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  gtk_widget_add_events(n->window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
  Native* raw = n.get();
  g_signal_connect(n->area, "draw", G_CALLBACK(OnDraw), raw);
  g_signal_connect(n->area, "button-press-event", G_CALLBACK(OnButton), raw);
  g_signal_connect(n->area, "button-release-event", G_CALLBACK(OnButton), raw);
  g_signal_connect(n->area, "motion-notify-event", G_CALLBACK(OnMotion), raw);
  g_signal_connect(n->area, "scroll-event", G_CALLBACK(OnScroll), raw);
  g_signal_connect(n->window, "key-press-event", G_CALLBACK(OnKey), raw);
  g_signal_connect(n->window, "key-release-event", G_CALLBACK(OnKey), raw);
  g_signal_connect(n->window, "focus-in-event", G_CALLBACK(OnFocusIn), raw);
  g_signal_connect(n->window, "focus-out-event", G_CALLBACK(OnFocusOut), raw);
  g_signal_connect(n->window, "delete-event", G_CALLBACK(OnDelete), raw);
  g_signal_connect(n->window, "configure-event", G_CALLBACK(OnConfigure), raw);
  g_signal_connect(n->window, "notify::scale-factor", G_CALLBACK(OnScaleFactor), raw);
  g_signal_connect(n->window, "window-state-event", G_CALLBACK(OnWindowState), raw);
  g_signal_connect(n->overlay, "get-child-position", G_CALLBACK(OnChildPosition), impl_.get());
  gtk_widget_show_all(n->overlay);
  impl_->natives[w.Handle()] = std::move(n);
  TopLevelMoved(w);
  TopLevelShapeChanged(w);
  TopLevelSizeLimitsChanged(w);
}

void GtkBackend::TopLevelDestroyed(Window& w) {
  auto it = impl_->natives.find(w.Handle());
  if (it == impl_->natives.end()) return;
  std::unique_ptr<Native> n = std::move(it->second);
  impl_->natives.erase(it);
  for (NativeChild* c : impl_->children) {
    if (c->overlay_ == n->overlay) c->Detach();
  }
  if (impl_->input) impl_->input->WindowDestroyed(n->window);
  g_signal_handlers_disconnect_by_data(n->window, n.get());
  g_signal_handlers_disconnect_by_data(n->area, n.get());
  g_signal_handlers_disconnect_by_data(n->overlay, impl_.get());
  gtk_widget_destroy(n->window);
  gtk_accessibility::ForgetDeadWindows();
}

void GtkBackend::TopLevelShown(Window& w, bool shown, bool activate) {
  Native* n = impl_->Find(w);
  if (n == nullptr) return;
  if (!shown) {
    gtk_widget_hide(n->window);
    return;
  }
  // Its page may only now have its title.
  TopLevelTextChanged(w);
  gtk_window_set_focus_on_map(GTK_WINDOW(n->window), activate);
  gtk_widget_show(n->window);
  impl_->ApplyCursor(*n);
  if (activate) gtk_window_present(GTK_WINDOW(n->window));
}

void GtkBackend::TopLevelMoved(Window& w) {
  Native* n = impl_->Find(w);
  if (n == nullptr) return;
  const Rect r = Rect::At(desktop_zoom::ToDesktop(w.Bounds().TopLeft(), impl_->zoom),
                          desktop_zoom::ToDesktop(w.Bounds().GetSize(), impl_->zoom));
  // A maximised window's place and size are the desktop's: asking for them
  // would make it forget where the window goes back to.
  if (!n->popup && gtk_window_is_maximized(GTK_WINDOW(n->window)) && WindowManagerRuns()) {
    gtk_widget_queue_draw(n->area);
    return;
  }
  const int width = std::max(1, r.Width()), height = std::max(1, r.Height());
  // The window's size is asked for, not forced on its contents: a size
  // request would keep the desktop from making the window smaller.
  if (n->popup) {
    gtk_widget_set_size_request(n->area, width, height);
  } else {
    gtk_widget_set_size_request(n->area, 1, 1);
    GtkWindow* window = GTK_WINDOW(n->window);
    int current = 0, currentHeight = 0;
    gtk_window_get_size(window, &current, &currentHeight);
    if (current != width || currentHeight != height) {
      if (n->requestedSizes.size() == kRequestedPlaces) n->requestedSizes.pop_front();
      n->requestedSizes.push_back({width, height});
    }
  }
  gtk_window_resize(GTK_WINDOW(n->window), width, height);
  if (!n->popup && (n->requested.empty() || n->requested.back() != r.TopLeft())) {
    if (n->requested.size() == kRequestedPlaces) n->requested.pop_front();
    n->requested.push_back(r.TopLeft());
  }
  gtk_window_move(GTK_WINDOW(n->window), r.left, r.top);
  gtk_widget_queue_draw(n->area);
}

void GtkBackend::TopLevelShapeChanged(Window& w) {
  Native* n = impl_->Find(w);
  if (n == nullptr) return;
  if (!w.Shape()) {
    gtk_widget_shape_combine_region(n->window, nullptr);
    gtk_widget_input_shape_combine_region(n->window, nullptr);
    return;
  }
  cairo_region_t* region = nullptr;
  if (impl_->zoom == 1.0) {
    region = cairo_region_copy(w.Shape()->Native());
  } else {
    region = cairo_region_create();
    const cairo_region_t* shape = w.Shape()->Native();
    for (int i = 0, count = cairo_region_num_rectangles(shape); i < count; ++i) {
      cairo_rectangle_int_t part;
      cairo_region_get_rectangle(shape, i, &part);
      const Rect d = desktop_zoom::ToDesktop(Rect::At({part.x, part.y}, {part.width, part.height}), impl_->zoom);
      const cairo_rectangle_int_t grown{d.left, d.top, d.Width(), d.Height()};
      cairo_region_union_rectangle(region, &grown);
    }
  }
  gtk_widget_shape_combine_region(n->window, region);
  gtk_widget_input_shape_combine_region(n->window, region);
  cairo_region_destroy(region);
}

void GtkBackend::TopLevelIconChanged(Window& w) {
  if (Native* n = impl_->Find(w)) ApplyIcon(n->window, w);
}

void GtkBackend::TopLevelActivated(Window& w) {
  Native* n = impl_->Find(w);
  if (n && gtk_widget_get_visible(n->window)) gtk_window_present(GTK_WINDOW(n->window));
}

void GtkBackend::SurfaceChanged(Window& w, const Rect& area) {
  Native* n = impl_->Find(w);
  if (n == nullptr || area.IsEmpty()) return;
  // Drawn down, a changed pixel also tints the desktop pixel beside it.
  const Rect d = impl_->zoom == 1.0 ? area : desktop_zoom::ToDesktop(area, impl_->zoom).Inflate(1, 1);
  gtk_widget_queue_draw_area(n->area, d.left, d.top, d.Width(), d.Height());
}

void GtkBackend::FocusChanged(Window* focus) {
  // The native child whose host took the focus gets GTK's; any other
  // focus of the layer takes it from a native child that held it.
  NativeChild* taking = nullptr;
  for (NativeChild* c : impl_->children) {
    if (focus != nullptr && c->host_ == focus->Handle()) taking = c;
  }
  for (auto& entry : impl_->natives) {
    GtkWindow* window = GTK_WINDOW(entry.second->window);
    GtkWidget* held = gtk_window_get_focus(window);
    if (held == nullptr) continue;
    for (NativeChild* c : impl_->children) {
      if (c != taking && (held == c->Widget() || gtk_widget_is_ancestor(held, c->Widget()))) {
        gtk_window_set_focus(window, nullptr);
      }
    }
  }
  if (taking != nullptr && gtk_widget_get_visible(taking->Widget())) gtk_widget_grab_focus(taking->Widget());
  if (impl_->input) impl_->input->FocusChanged(focus);
  gtk_accessibility::FocusMoved(focus);
}

void GtkBackend::TextCaretChanged(Window& window, Window::CaretChange change) {
  if (impl_->input) impl_->input->CaretChanged(window, change);
  gtk_accessibility::TextCaretMoved(window);
}

void GtkBackend::AccessibleChanged(Window& w) { gtk_accessibility::PartsChanged(w); }

void GtkBackend::AccessibleFocus(Window& w, std::uintptr_t key) { gtk_accessibility::PartFocused(w, key); }

void GtkBackend::TopLevelTextChanged(Window& w) {
  Native* n = impl_->Find(w);
  if (n == nullptr) return;
  // A window without a text of its own (a dialog that draws its caption in
  // its page) is titled by what it shows, so that the desktop's window list
  // and a screen reader started at any time read its name.
  const std::string title = w.Text().empty() ? AccessibleSelfOf(w).name : w.Text();
  gtk_window_set_title(GTK_WINDOW(n->window), text::RepairUtf8(title).c_str());
}

void GtkBackend::TopLevelSizeLimitsChanged(Window& w) {
  Native* n = impl_->Find(w);
  if (n == nullptr || n->popup) return;
  GdkGeometry limits{};
  const Size least = desktop_zoom::ToDesktop(w.MinimumSize(), impl_->zoom);
  limits.min_width = least.width;
  limits.min_height = least.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &limits, GDK_HINT_MIN_SIZE);
}

bool GtkBackend::TopLevelMaximize(Window& w, bool maximize) {
  Native* n = impl_->Find(w);
  // Without a window manager nobody would do it.
  if (n == nullptr || n->popup || !WindowManagerRuns() || !gtk_widget_get_visible(n->window)) return false;
  if (maximize) {
    gtk_window_maximize(GTK_WINDOW(n->window));
  } else {
    gtk_window_unmaximize(GTK_WINDOW(n->window));
  }
  return true;
}

void GtkBackend::BeginResize(Window& w, HitArea edge, Point screen) {
  Native* n = impl_->Find(w);
  if (n == nullptr || n->popup || !WindowManagerRuns()) return;
  GdkWindowEdge e = GDK_WINDOW_EDGE_SOUTH_EAST;
  switch (edge) {
    case HitArea::SizeLeft: e = GDK_WINDOW_EDGE_WEST; break;
    case HitArea::SizeRight: e = GDK_WINDOW_EDGE_EAST; break;
    case HitArea::SizeTop: e = GDK_WINDOW_EDGE_NORTH; break;
    case HitArea::SizeBottom: e = GDK_WINDOW_EDGE_SOUTH; break;
    case HitArea::SizeTopLeft: e = GDK_WINDOW_EDGE_NORTH_WEST; break;
    case HitArea::SizeTopRight: e = GDK_WINDOW_EDGE_NORTH_EAST; break;
    case HitArea::SizeBottomLeft: e = GDK_WINDOW_EDGE_SOUTH_WEST; break;
    default: break;
  }
  const Point at = desktop_zoom::ToDesktop(screen, impl_->zoom);
  gtk_window_begin_resize_drag(GTK_WINDOW(n->window), e, 1, at.x, at.y, gtk_get_current_event_time());
}

void GtkBackend::SetNativeKeyFilter(std::function<bool(int vk, unsigned modifiers)> takes) {
  impl_->nativeKeys = std::move(takes);
}

void GtkBackend::SetCursor(CursorShape shape) {
  impl_->cursor = shape;
  for (auto& entry : impl_->natives) impl_->ApplyCursor(*entry.second);
}

Theme* GtkBackend::DesktopTheme() {
  if (!impl_->theme) impl_->theme = std::make_unique<GtkTheme>();
  return impl_->theme.get();
}

std::chrono::milliseconds GtkBackend::CaretBlinkTime() const {
  // The desktop's setting is the whole cycle, shown and hidden.
  gboolean blink = TRUE;
  gint cycle = 1200;
  g_object_get(gtk_settings_get_default(), "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &cycle, nullptr);
  if (!blink || cycle <= 0) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(std::max(50, cycle / 2));
}

void GtkBackend::Wake() { g_main_context_wakeup(nullptr); }

void GtkBackend::Wait(std::optional<Clock::TimePoint>, const Clock&) {
  // The layer's source tells GLib how long it may sleep.
  g_main_context_iteration(nullptr, TRUE);
}

void GtkBackend::AfterDispatch() {
  for (NativeChild* c : std::vector<NativeChild*>(impl_->children)) c->Sync();
  gtk_accessibility::LayerWorked();
}

void GtkBackend::AddNativeChild(NativeChild* child) { impl_->children.push_back(child); }

void GtkBackend::RemoveNativeChild(NativeChild* child) {
  auto& list = impl_->children;
  list.erase(std::remove(list.begin(), list.end(), child), list.end());
}

void GtkBackend::Impl::ScheduleCheck() {
  // Idle: the rest of a burst of settings (XSETTINGS sends them together)
  // is in before the desktop is read.
  if (lookCheck == 0) lookCheck = g_idle_add(CheckDesktopLook, this);
}

DesktopLook::Reading GtkBackend::Impl::Read() {
  return {desktop_zoom::Read(), gtk_palette::FromTheme(), gtk_palette::ThemeName()};
}

void GtkBackend::Impl::ApplyZoom(double to) {
  const double from = zoom;
  zoom = to;
  desktop_zoom::SetCurrent(to);
  // The layer's coordinates stay; every native window is shown at the new
  // zoom: its size, place, shape, size limits and native children.
  for (auto& entry : natives) {
    Native& n = *entry.second;
    Window* w = n.handle.Get();
    if (w == nullptr) continue;
    if (!n.popup && gtk_window_is_maximized(GTK_WINDOW(n.window)) && WindowManagerRuns()) {
      // The desktop keeps its place and size: the layer takes them anew,
      // as no configure event will tell of them.
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(n.window), &width, &height);
      const Point desktop = desktop_zoom::ToDesktop(w->Bounds().TopLeft(), from);
      const Rect r = Rect::At(desktop_zoom::ToLayer(desktop.x, desktop.y, to),
                              desktop_zoom::ToLayer(Size{width, height}, to));
      const WindowHandle h = n.handle;
      if (system) {
        system->PostTask([h, r] {
          if (Window* t = h.Get()) t->SetPosition(r, position::kNoZOrder | position::kNoActivate);
        });
      }
      gtk_widget_queue_draw(n.area);
    } else {
      self->TopLevelMoved(*w);
      // Grown past the screen: the layer brings it back whole, so that
      // none of it is out of reach.
      const Rect kept = desktop_zoom::Reachable(w->Bounds(), self->WorkArea(), w->MinimumSize());
      if (!n.popup && w->IsVisible() && kept != w->Bounds() && system != nullptr) {
        const WindowHandle h = n.handle;
        system->PostTask([h, kept] {
          if (Window* t = h.Get()) t->SetPosition(kept, position::kNoZOrder | position::kNoActivate);
        });
      }
    }
    self->TopLevelShapeChanged(*w);
    self->TopLevelSizeLimitsChanged(*w);
    gtk_widget_queue_resize(n.overlay);
  }
  if (input) input->ZoomChanged();
  // Pictures at the density the new zoom needs.
  if (WindowSystem* sys = system) sys->PostTask([sys] { sys->ScaleFactorChanged(); });
}

void GtkBackend::Impl::ApplyTheme(std::shared_ptr<const graphics::Palette> palette) {
  graphics::SetDesktopPalette(std::move(palette));
  // Its style contexts hold the old theme's parts.
  theme.reset();
  if (WindowSystem* sys = system) sys->PostTask([sys] { sys->ColoursChanged(); });
}

GtkWidget* GtkBackend::NativeWindow(const Window& topLevel) const {
  Native* n = impl_->Find(topLevel);
  return n ? n->window : nullptr;
}

GtkIMContext* GtkBackend::InputMethodContext() const { return impl_->input->Context(); }

}  // namespace platform::window
