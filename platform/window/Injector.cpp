/*
 * Turns calls for mouse and keyboard actions into raw input events and puts them in the system's
 * queue, in the order a device would give them. The larger actions are built from the smaller: a
 * click is a press and a release, a drag is a press, moves and a release. Text is decoded from
 * UTF-8 one code point at a time and becomes key strokes.
 */
#include "platform/window/Injector.h"

#include "platform/window/Keys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {
namespace {

// The next code point of UTF-8 text; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  // Refuses a continuation byte in the lead place and lead bytes above 0xF4.
  if (extra < 0 || b > 0xF4) return 0xFFFD;
  // Keeps the payload bits of the lead byte. For 0xC3 0xA9 extra is 1 and the mask 0x1F, giving 3;
  // the loop then makes (3 << 6) | 0x29 = 0xE9.
  char32_t c = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The byte that breaks the sequence is not consumed, so it is read next as a start of its own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

Point Injector::At(const Window& window, Point client) { return window.ClientToScreen(client); }

void Injector::Mouse(InputEvent::Type type, Point screen, MouseButton button, int delta) {
  InputEvent e;
  e.type = type;
  e.screen = screen;
  e.button = button;
  e.wheelDelta = delta;
  system_.QueueInput(e);
}

void Injector::MoveTo(Point screen) { Mouse(InputEvent::Type::MouseMove, screen, MouseButton::None); }

void Injector::Press(Point screen, MouseButton button) {
  // A move goes first when the cursor is elsewhere, as a real mouse has to arrive before it
  // presses.
  if (system_.CursorPosition() != screen) MoveTo(screen);
  Mouse(InputEvent::Type::ButtonDown, screen, button);
}

void Injector::Release(Point screen, MouseButton button) {
  if (system_.CursorPosition() != screen) MoveTo(screen);
  Mouse(InputEvent::Type::ButtonUp, screen, button);
}

void Injector::Click(Point screen, MouseButton button) {
  Press(screen, button);
  Release(screen, button);
}

// Queues two plain clicks; raw input has no double-click type, so telling the pair is left to
// whoever takes the events.
void Injector::DoubleClick(Point screen) {
  Click(screen);
  Click(screen);
}

void Injector::Drag(Point from, Point to, int steps) {
  Press(from);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on `to`: from 0 to 10 in 4
    // steps gives 2, 5, 7 and 10.
    MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  Release(to);
}

void Injector::Wheel(Point screen, int delta) {
  if (system_.CursorPosition() != screen) MoveTo(screen);
  Mouse(InputEvent::Type::Wheel, screen, MouseButton::None, delta);
}

void Injector::KeyDown(int vk) {
  InputEvent e;
  e.type = InputEvent::Type::KeyDown;
  e.vk = vk;
  system_.QueueInput(e);
}

void Injector::KeyUp(int vk) {
  InputEvent e;
  e.type = InputEvent::Type::KeyUp;
  e.vk = vk;
  system_.QueueInput(e);
}

void Injector::Key(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void Injector::Type(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    // Moves i on by at least one byte even for malformed text, so the loop ends.
    const char32_t c = NextCodePoint(utf8, i);
    if (const auto stroke = KeyFor(c)) {
      // Shift is pressed and released around each stroke that needs it, so "AB" gives two Shift
      // pairs.
      if (stroke->shift) KeyDown(vk::kShift);
      Key(stroke->vk);
      if (stroke->shift) KeyUp(vk::kShift);
      continue;
    }
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.vk = vk::kPacket;
    // Only the down event carries the character; the key-up after it just ends the stroke.
    down.character = c;
    system_.QueueInput(down);
    KeyUp(vk::kPacket);
  }
}

}  // namespace platform::window
