#include "platform/window/Accessible.h"

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

namespace {

// Windows that give no source of their own: a panel named by their text.
class PlainWindow : public AccessibleSource {
 public:
  explicit PlainWindow(Window& window) : window_(window) {}
  AccessibleNode AccessibleSelf() override {
    AccessibleNode self;
    self.name = window_.Text();
    return self;
  }

 private:
  Window& window_;
};

}  // namespace

AccessibleNode AccessibleSelfOf(Window& window) {
  if (AccessibleSource* source = window.Accessibility()) return source->AccessibleSelf();
  return PlainWindow(window).AccessibleSelf();
}

void AnnounceAccessibleChange(Window& window) {
  if (WindowSystem* system = window.System()) system->GetBackend().AccessibleChanged(window);
}

void AnnounceAccessibleFocus(Window& window, std::uintptr_t key) {
  if (WindowSystem* system = window.System()) system->GetBackend().AccessibleFocus(window, key);
}

}  // namespace platform::window
