#include "platform/window/Theme.h"

#include "platform/window/Backend.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

Theme* DesktopTheme() {
  WindowSystem* system = WindowSystem::Current();
  return system != nullptr ? system->GetBackend().DesktopTheme() : nullptr;
}

}  // namespace platform::window
