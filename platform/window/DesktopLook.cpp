/*
 * Folds repeated notices into one pending check, which compares a fresh reading with the shown one
 * and applies the differences.
 */
#include "platform/window/DesktopLook.h"

namespace platform::window {
namespace {

bool SamePalette(const graphics::Palette* a, const graphics::Palette* b) {
  return a == b || (a != nullptr && b != nullptr && *a == *b);
}

}  // namespace

void DesktopLook::SettingChanged() {
  if (due_) return;
  due_ = true;
  host_.ScheduleCheck();
}

void DesktopLook::Check() {
  // Cleared before the read, so that a change told while the look is being applied schedules
  // another check.
  due_ = false;
  Reading now = host_.Read();
  if (now.zoom != shown_.zoom) {
    shown_.zoom = now.zoom;
    host_.ApplyZoom(now.zoom);
  }
  if (now.theme != shown_.theme || !SamePalette(now.palette.get(), shown_.palette.get())) {
    // Copied before the move below empties now.palette.
    shown_.palette = now.palette;
    shown_.theme = now.theme;
    host_.ApplyTheme(std::move(now.palette));
  }
}

}  // namespace platform::window
