/*
 * Asks GDK for the window manager's name; GDK answers "unknown" when it finds none, so that counts
 * as no manager.
 */
#include "platform/window/gtk/WindowManager.h"

#include <gdk/gdkx.h>

#include <cstring>

namespace platform::window {

bool WindowManagerRuns() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return false;
  const char* name = gdk_x11_screen_get_window_manager_name(screen);
  return name != nullptr && std::strcmp(name, "unknown") != 0;
}

}  // namespace platform::window
