// Centring a top-level window: over the window that owns it while that one
// shows, otherwise on the work area; kept on the work area either way.
#pragma once

namespace platform::window {
class Window;
}

void CenterWindow(platform::window::Window& window);
