// Whether a window manager looks after the display's top-level windows.
// Apart from the backend, because the X headers define names that the rest
// of the window layer uses.
#pragma once

namespace platform::window {

// False without one, and on displays other than X11.
bool WindowManagerRuns();

}  // namespace platform::window
