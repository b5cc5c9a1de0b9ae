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

// The name of the deepest named part of the parent that holds all of
// `window`: an editor opened in a grid's cell is that cell's field.
std::string NameOfPartAround(Window& window) {
  Window* parent = window.Parent();
  AccessibleSource* source = parent != nullptr ? parent->Accessibility() : nullptr;
  if (source == nullptr) return {};
  const Rect at = parent->ScreenToClient(window.WindowRect());
  std::string name;
  // Parts come parents first: a later part that holds it lies deeper.
  for (const AccessibleNode& n : source->AccessibleNodes()) {
    if (!n.name.empty() && n.bounds.Encloses(at)) name = n.name;
  }
  return name;
}

}  // namespace

AccessibleNode AccessibleSelfOf(Window& window) {
  if (AccessibleSource* source = window.Accessibility()) return source->AccessibleSelf();
  return PlainWindow(window).AccessibleSelf();
}

std::string AccessibleNameOf(Window& window) {
  std::string name = AccessibleSelfOf(window).name;
  if (!name.empty()) return name;
  // A window that only holds others over a part (an edit and a button over
  // a grid's cell) stays unnamed, so that the part's name is said once, by
  // the window with the keyboard.
  for (const Window* child : window.Children()) {
    if (child->IsCreated() && !child->IsTopLevel()) return name;
  }
  // Up through such holders to the window that knows its parts.
  for (Window* w = &window; name.empty() && w->Parent() != nullptr; w = w->Parent()) {
    name = NameOfPartAround(*w);
    if (w->Parent()->Accessibility() != nullptr) break;
  }
  return name;
}

void AnnounceAccessibleChange(Window& window) {
  if (WindowSystem* system = window.System()) system->GetBackend().AccessibleChanged(window);
}

void AnnounceAccessibleFocus(Window& window, std::uintptr_t key) {
  if (WindowSystem* system = window.System()) system->GetBackend().AccessibleFocus(window, key);
}

}  // namespace platform::window
