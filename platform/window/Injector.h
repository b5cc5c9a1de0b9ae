// Input made by the program itself, queued as if it came from the mouse and
// the keyboard: it goes through hit-testing, hooks and pre-translation like
// any other input. Only queues; the loop delivers it.
#pragma once

#include <string_view>

#include "platform/window/Events.h"
#include "platform/window/Geometry.h"

namespace platform::window {

class Window;
class WindowSystem;

class Injector {
 public:
  explicit Injector(WindowSystem& system) : system_(system) {}

  // The screen point of a point in `window`'s client area.
  static Point At(const Window& window, Point client);

  void MoveTo(Point screen);
  void Press(Point screen, MouseButton button = MouseButton::Left);
  void Release(Point screen, MouseButton button = MouseButton::Left);
  void Click(Point screen, MouseButton button = MouseButton::Left);
  void DoubleClick(Point screen);
  // Press at `from`, `steps` moves to `to`, release there.
  void Drag(Point from, Point to, int steps = 4);
  void Wheel(Point screen, int delta);

  void KeyDown(int vk);
  void KeyUp(int vk);
  void Key(int vk);
  // UTF-8 text as key strokes of a US keyboard (Shift where needed);
  // characters it lacks come as character-only key events.
  void Type(std::string_view utf8);

 private:
  void Mouse(InputEvent::Type type, Point screen, MouseButton button, int delta = 0);

  WindowSystem& system_;
};

}  // namespace platform::window
