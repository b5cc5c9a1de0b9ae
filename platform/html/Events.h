// What the page engine tells element handlers: event groups, their commands
// and parameter blocks, key codes and modifier bits, and the handler
// interface itself.
#pragma once

#include <memory>
#include <string>

namespace platform::html {

class Element;
using ElementPtr = std::shared_ptr<Element>;

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Event groups; a handler's subscription is an OR of them (initialisation is
// always delivered).
enum EventGroup : unsigned {
  kInitialization = 0,
  kMouseEvents = 0x1,
  kKeyEvents = 0x2,
  kFocusEvents = 0x4,
  kScrollEvents = 0x8,
  kTimerEvents = 0x10,
  kSizeEvents = 0x20,
  kDrawEvents = 0x40,
  kDataArrivedEvents = 0x80,
  kBehaviorEvents = 0x100,
  kMethodCalls = 0x200,
};

// Set on the command while an event travels from the root down to its
// target; clear while it bubbles back up.
constexpr unsigned kSinking = 0x8000;

// Element state bits.
enum ElementState : unsigned {
  kStateHover = 0x02,
  kStateFocus = 0x08,
  kStateCurrent = 0x20,
};

// Modifier bits of mouse and key events.
enum Modifiers : unsigned {
  kCtrl = 0x1,
  kShift = 0x2,
  kAlt = 0x4,
};

// Mouse buttons.
enum MouseButton : unsigned {
  kMainButton = 0x1,
  kPropButton = 0x2,
  kMiddleButton = 0x4,
};

// Virtual-key codes of the keys the program names.
enum VirtualKey : unsigned {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSelect = 0x29,
  kVkPrint = 0x2A,
  kVkExecute = 0x2B,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkHelp = 0x2F,
  kVk0 = 0x30,  // '0' to '9'
  kVkA = 0x41,  // 'A' to 'Z'
  kVkLWin = 0x5B,
  kVkRWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,  // to 0x69
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSeparator = 0x6C,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,  // to F24, 0x87
};

// Commands of the groups.
enum InitializationCommand : unsigned { kDetached = 0, kAttached = 1 };
enum MouseCommand : unsigned {
  kMouseEnter = 0,
  kMouseLeave = 1,
  kMouseMove = 2,
  kMouseUp = 3,
  kMouseDown = 4,
  kMouseDoubleClick = 5,
};
enum KeyCommand : unsigned { kKeyDown = 0, kKeyUp = 1, kKeyChar = 2 };
enum FocusCommand : unsigned { kFocusLost = 0, kFocusGot = 1 };
enum BehaviorEventCommand : unsigned {
  kHyperlinkClick = 0x80,
  kActivateChild = 0x92,
};
enum MethodId : unsigned { kMethodClick = 1 };

struct EventParams {
  unsigned cmd = 0;
  // The element the event is about (the deepest one under the pointer, the
  // focus element, the element posted to).
  ElementPtr target;
};

struct InitializationParams : EventParams {};

struct MouseParams : EventParams {
  // Relative to the element whose handler is called; the engine sets it
  // afresh for each element on the way.
  Point pos;
  Point pagePos;
  unsigned buttons = 0;
  unsigned modifiers = 0;
};

struct KeyParams : EventParams {
  unsigned keyCode = 0;  // a virtual key, or the character's code point
  unsigned modifiers = 0;
};

struct FocusParams : EventParams {};

struct ScrollParams : EventParams {
  int pos = 0;
};

struct TimerParams : EventParams {
  unsigned timerId = 0;
};

struct SizeParams : EventParams {};

struct DrawParams : EventParams {
  Rect area;
};

struct DataArrivedParams : EventParams {
  std::string uri;
  std::string data;
};

struct BehaviorEventParams : EventParams {
  ElementPtr source;
};

struct MethodParams : EventParams {
  unsigned method = 0;
};

// Something attached to elements that reacts to their events. The engine
// calls it with the parameter block of `group` (MouseParams for the mouse
// group, and so on) and stops an event's travel at the first handler that
// answers true.
class ElementHandler {
 public:
  virtual ~ElementHandler() = default;
  virtual bool HandleElementEvent(const ElementPtr& element, unsigned group, EventParams& params) = 0;
};

}  // namespace platform::html
