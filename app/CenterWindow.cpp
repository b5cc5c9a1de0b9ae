/*
 * Works out a centred position from the owner's or the work area's rectangle, then clamps it and
 * moves the window without resizing it.
 */
#include "app/CenterWindow.h"

#include <algorithm>

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;

void CenterWindow(win::Window& window) {
  win::WindowSystem* system = window.System();
  // A maximised window keeps the whole work area.
  if (system == nullptr || !window.IsTopLevel() || window.IsMaximized()) return;
  const win::Rect work = system->WorkArea();
  win::Window* owner = window.Owner();
  const win::Rect over = owner != nullptr && owner->IsVisible() ? owner->WindowRect() : work;
  const win::Size size = window.Bounds().GetSize();
  win::Point at{over.left + (over.Width() - size.width) / 2, over.top + (over.Height() - size.height) / 2};
  // The outer max wins when the window is too wide: on a work area from 0 to 800, a width of 1000
  // gives -100, then -200, then 0, so the left edge stays in view.
  at.x = std::max(work.left, std::min(at.x, work.right - size.width));
  at.y = std::max(work.top, std::min(at.y, work.bottom - size.height));
  window.Move(win::Rect::At(at, size));
}
