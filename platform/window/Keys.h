// Virtual-key codes, the numbers the program's keyboard code is written
// against, with their scan codes and characters on a US keyboard.
#pragma once

#include <optional>

namespace platform::window {

namespace vk {
constexpr int kLeftButton = 0x01;
constexpr int kRightButton = 0x02;
constexpr int kMiddleButton = 0x04;
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kClear = 0x0C;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kAlt = 0x12;
constexpr int kPause = 0x13;
constexpr int kCapsLock = 0x14;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPageUp = 0x21;
constexpr int kPageDown = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kPrintScreen = 0x2C;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int kLeftWindows = 0x5B;
constexpr int kRightWindows = 0x5C;
constexpr int kApps = 0x5D;
constexpr int kNumpad0 = 0x60;  // to kNumpad0 + 9
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSeparator = 0x6C;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;  // to kF1 + 23
constexpr int kNumLock = 0x90;
constexpr int kScrollLock = 0x91;
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
constexpr int kLeftAlt = 0xA4;
constexpr int kRightAlt = 0xA5;
constexpr int kSemicolon = 0xBA;  // ; and :
constexpr int kPlus = 0xBB;       // = and +
constexpr int kComma = 0xBC;
constexpr int kMinus = 0xBD;
constexpr int kPeriod = 0xBE;
constexpr int kSlash = 0xBF;
constexpr int kGrave = 0xC0;
constexpr int kOpenBracket = 0xDB;
constexpr int kBackslash = 0xDC;
constexpr int kCloseBracket = 0xDD;
constexpr int kQuote = 0xDE;
// A key event that only carries a character (text from an input method).
constexpr int kPacket = 0xE7;
}  // namespace vk

// Modifier and button state carried by input events.
namespace modifier {
constexpr unsigned kShift = 0x1;
constexpr unsigned kControl = 0x2;
constexpr unsigned kAlt = 0x4;
constexpr unsigned kLeftButton = 0x8;
constexpr unsigned kRightButton = 0x10;
constexpr unsigned kMiddleButton = 0x20;
}  // namespace modifier

struct ScanCode {
  int code = 0;
  bool extended = false;  // one of the keys added beside the original keyboard
};

// The US-keyboard scan code of a virtual key; code 0 when it has none.
ScanCode ScanCodeOf(int vk);

// The character a key gives on a US keyboard (0 for none). Control with a
// letter or one of [ \ ] gives the control character; Enter, Backspace,
// Tab and Escape give theirs.
char32_t CharacterFor(int vk, bool shift, bool control, bool capsLock);

// The key (and whether Shift is needed) that types `c` on a US keyboard.
struct KeyStroke {
  int vk = 0;
  bool shift = false;
};
std::optional<KeyStroke> KeyFor(char32_t c);

}  // namespace platform::window
