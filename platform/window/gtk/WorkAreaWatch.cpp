/*
 * Puts a GDK filter on the X11 root window and calls the given function when the _NET_WORKAREA
 * property changes. The filter holds a bare pointer to the Impl, so the destructor removes it
 * before deleting that. On other displays the root stays null, no filter is added and the function
 * is not called.
 */
#include "platform/window/gtk/WorkAreaWatch.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// Last: its macros (None, Status, ...) would clash with our own names.
#include <X11/Xlib.h>

#include <cstdio>

namespace platform::window {

struct WorkAreaWatch::Impl {
  std::function<void()> changed;
  Atom workArea = 0;
  GdkWindow* root = nullptr;
};

namespace {

GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  const auto* e = static_cast<const XEvent*>(native);
  auto* impl = static_cast<WorkAreaWatch::Impl*>(data);
  if (e->type != PropertyNotify || e->xproperty.atom != impl->workArea) return GDK_FILTER_CONTINUE;
  // Exceptions stop here, at the C boundary.
  try {
    impl->changed();
  } catch (const std::exception& x) {
    std::fprintf(stderr, "window layer: work area: %s\n", x.what());
  } catch (...) {
    std::fprintf(stderr, "window layer: work area: unknown failure\n");
  }
  // The filter only looks on: GDK goes on handling the event, even after a failure in the
  // callback.
  return GDK_FILTER_CONTINUE;
}

}  // namespace

WorkAreaWatch::WorkAreaWatch(std::function<void()> changed) : impl_(new Impl{std::move(changed)}) {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return;
  impl_->root = gdk_screen_get_root_window(screen);
  impl_->workArea = gdk_x11_get_xatom_by_name_for_display(gdk_screen_get_display(screen), "_NET_WORKAREA");
  // Added to the events already selected, since setting the new bit alone would drop the others.
  gdk_window_set_events(impl_->root,
                        static_cast<GdkEventMask>(gdk_window_get_events(impl_->root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(impl_->root, OnRootEvent, impl_);
}

WorkAreaWatch::~WorkAreaWatch() {
  if (impl_->root != nullptr) gdk_window_remove_filter(impl_->root, OnRootEvent, impl_);
  delete impl_;
}

}  // namespace platform::window
