// What windows are told about the mouse and the keyboard, and the raw input
// that backends and injection put into the input queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window/Clock.h"
#include "platform/window/Geometry.h"
#include "platform/window/InputMethodText.h"
#include "platform/window/WindowHandle.h"

namespace platform::window {

class Window;

enum class MouseButton { None, Left, Right, Middle };

enum class MouseAction { Move, Down, Up, DoubleClick, Wheel, Leave };

// Where a point lies on a window.
enum class HitArea {
  Nowhere,      // outside, or on no part that reacts
  Client,
  Border,
  VScroll,
  HScroll,
  Transparent,  // let the window below have the point
  // The edges and corners by which a resizable top-level window is resized.
  SizeLeft,
  SizeRight,
  SizeTop,
  SizeBottom,
  SizeTopLeft,
  SizeTopRight,
  SizeBottomLeft,
  SizeBottomRight,
};

inline bool IsSizeEdge(HitArea hit) { return hit >= HitArea::SizeLeft && hit <= HitArea::SizeBottomRight; }

struct MouseEvent {
  MouseAction action = MouseAction::Move;
  MouseButton button = MouseButton::None;
  Point point;   // in the receiver's client coordinates
  Point screen;  // the same point on the screen
  unsigned modifiers = 0;  // namespace modifier
  int wheelDelta = 0;      // 120 per notch, away from the user positive
  HitArea hit = HitArea::Client;
};

enum class KeyAction { Down, Up, Char, SysDown, SysUp };

struct KeyEvent {
  KeyAction action = KeyAction::Down;
  int vk = 0;               // namespace vk; for Char the key that gave it
  char32_t character = 0;   // Char: the character
  int repeat = 1;
  int scanCode = 0;
  bool extended = false;
  bool alt = false;         // Alt was held
  bool wasDown = false;     // the key was already down before this event
  unsigned modifiers = 0;   // namespace modifier
};

// An input message on its way to a window. Pre-translation may change the
// target (the event's point follows it) or stop the message.
struct InputMessage {
  enum class Kind { Mouse, Key };
  Kind kind = Kind::Mouse;
  Window* target = nullptr;
  MouseEvent mouse;
  KeyEvent key;
};

// Raw input, in screen coordinates.
struct InputEvent {
  enum class Type {
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,
    KeyDown,
    KeyUp,
    Activate,    // the backend activated `window` (a top-level window)
    Deactivate,  // the program lost the activation
    Composition, // an input method's text being composed, for the focus
    DeleteSurrounding,  // an input method deletes text around the caret of `window`, still the focus
  };
  Type type = Type::MouseMove;
  Point screen;
  MouseButton button = MouseButton::None;
  int wheelDelta = 0;
  int vk = 0;
  // The character the key gives, when the backend knows it better than the
  // US keyboard table (0: take it from the table).
  char32_t character = 0;
  std::optional<bool> capsLock;  // the lock state, when the backend knows it
  std::string text;  // Composition: the text composed so far (empty: none)
  int cursor = 0;    // Composition: byte offset of its cursor
  std::vector<CompositionRun> runs;  // Composition: the method's styles
  // DeleteSurrounding: where the deletion starts, in characters from the
  // caret, and how many characters it takes.
  int offset = 0;
  int count = 0;
  WindowHandle window;
  std::optional<Clock::TimePoint> time;  // when it happened; queueing time if unset
};

// What a mouse hook sees before the event is delivered.
struct MouseHookInfo {
  MouseAction action = MouseAction::Move;
  MouseButton button = MouseButton::None;
  Point screen;
  Window* target = nullptr;
  HitArea hit = HitArea::Client;
};

}  // namespace platform::window
