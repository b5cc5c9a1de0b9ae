/*
 * Names keys by table lookup. A virtual key is first turned into a scan code, which is looked up
 * in the extended list or used as an index into the plain table; a key without a scan code is
 * searched for by its own number, or computed for F13 to F24. Shortcut texts are put together from
 * these same names. What no table knows gives an empty string.
 */
#include "platform/window/dialogs/KeyNames.h"

#include <array>
#include <cstddef>

namespace platform::window::desktop {
namespace {

// By scan code, from 0x00.
constexpr std::array<const char*, 0x59> kPlain = {
    "",       "Esc",     "1",         "2",      "3",       "4",           "5",           "6",
    "7",      "8",       "9",         "0",      "-",       "=",           "Backspace",   "Tab",
    "Q",      "W",       "E",         "R",      "T",       "Y",           "U",           "I",
    "O",      "P",       "[",         "]",      "Enter",   "Ctrl",        "A",           "S",
    "D",      "F",       "G",         "H",      "J",       "K",           "L",           ";",
    "'",      "`",       "Shift",     "\\",     "Z",       "X",           "C",           "V",
    "B",      "N",       "M",         ",",      ".",       "/",           "Right Shift", "Num *",
    "Alt",    "Space",   "Caps Lock", "F1",     "F2",      "F3",          "F4",          "F5",
    "F6",     "F7",      "F8",        "F9",     "F10",     "Pause",       "Scroll Lock", "Num 7",
    "Num 8",  "Num 9",   "Num -",     "Num 4",  "Num 5",   "Num 6",       "Num +",       "Num 1",
    "Num 2",  "Num 3",   "Num 0",     "Num Del", "Sys Req", "",           "",            "F11",
    "F12",
};

// The code is a scan code in kExtended but a virtual key in kByKey, so a search must match the
// list it runs over.
struct Named {
  int code;
  const char* name;
};

// Extended keys with names of their own; the others read as their plain key.
constexpr std::array<Named, 20> kExtended = {{
    {0x1C, "Num Enter"}, {0x1D, "Right Ctrl"}, {0x35, "Num /"},        {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"}, {0x45, "Num Lock"},   {0x46, "Break"},        {0x47, "Home"},
    {0x48, "Up"},        {0x49, "Page Up"},    {0x4B, "Left"},         {0x4D, "Right"},
    {0x4F, "End"},       {0x50, "Down"},       {0x51, "Page Down"},    {0x52, "Insert"},
    {0x53, "Delete"},    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
}};

// Virtual keys the keyboard table gives no scan code.
constexpr std::array<Named, 4> kByKey = {{
    {vk::kPause, "Pause"},
    {vk::kPrintScreen, "Prnt Scrn"},
    {vk::kLeftWindows, "Left Windows"},
    {vk::kRightWindows, "Right Windows"},
}};

}  // namespace

// An extended code that kExtended lacks goes on to the plain table: extended 0x2A reads "Shift".
std::string KeyNameOfScanCode(ScanCode code) {
  if (code.extended) {
    for (const Named& n : kExtended) {
      if (n.code == code.code) return n.name;
    }
  }
  // The last valid index is 0x58, "F12". The range is tested while the code is still signed, since
  // a negative one would become a huge index.
  if (code.code > 0 && code.code < static_cast<int>(kPlain.size())) return kPlain[static_cast<std::size_t>(code.code)];
  return {};
}

std::string KeyName(int key) {
  const ScanCode code = ScanCodeOf(key);
  if (code.code != 0) return KeyNameOfScanCode(code);
  for (const Named& n : kByKey) {
    if (n.code == key) return n.name;
  }
  // F13 is kF1 + 12, so the number is the distance plus 1: 12 + 1 = 13, up to 23 + 1 = 24.
  if (key >= vk::kF1 + 12 && key < vk::kF1 + 24) return "F" + std::to_string(key - vk::kF1 + 1);
  return {};
}

std::string ShortcutName(int key, unsigned modifiers) {
  // Tested before the modifiers, or Ctrl without a key would read "Ctrl + ".
  if (key == 0) return {};
  std::string text;
  // The order of these tests fixes the order in the text, however the mask was put together.
  if (modifiers & modifier::kControl) text += KeyName(vk::kControl) + " + ";
  if (modifiers & modifier::kShift) text += KeyName(vk::kShift) + " + ";
  if (modifiers & modifier::kAlt) text += KeyName(vk::kAlt) + " + ";
  return text + KeyName(key);
}

}  // namespace platform::window::desktop
