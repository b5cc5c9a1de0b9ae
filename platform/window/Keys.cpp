/*
 * Translates between virtual keys, their US-keyboard scan codes and the characters they type, with
 * no state beyond constant tables. ScanCodeOf and CharacterFor start from a key, while KeyFor goes
 * from a character back to a key. CharacterFor and KeyFor read the same two symbol tables in
 * opposite directions, so an edit to either table changes both. The way back is not an exact
 * inverse: keypad keys and Control combinations give characters that KeyFor answers with a
 * main-block key or with nothing.
 */
#include "platform/window/Keys.h"

#include <array>
#include <utility>

namespace platform::window {
namespace {

// Printable keys other than letters and digits: the key, its character and
// its shifted character.
struct Symbol {
  int vk;
  char plain;
  char shifted;
};
// The array size must equal the number of entries: a spare one would be zero-filled, and KeyFor(0)
// would then match it instead of finding nothing.
constexpr std::array<Symbol, 11> kSymbols = {{
    {vk::kSemicolon, ';', ':'},
    {vk::kPlus, '=', '+'},
    {vk::kComma, ',', '<'},
    {vk::kMinus, '-', '_'},
    {vk::kPeriod, '.', '>'},
    {vk::kSlash, '/', '?'},
    {vk::kGrave, '`', '~'},
    {vk::kOpenBracket, '[', '{'},
    {vk::kBackslash, '\\', '|'},
    {vk::kCloseBracket, ']', '}'},
    {vk::kQuote, '\'', '"'},
}};
// Indexed by the digit's value, so ')' for 0 comes first and '%' sits at index 5.
constexpr const char* kShiftedDigits = ")!@#$%^&*(";

}  // namespace

// Letters must come as their uppercase codes: 'a' is 0x61, which is also kNumpad0 + 1, and would
// get the keypad's scan code.
ScanCode ScanCodeOf(int key) {
  // Letters in keyboard order, row by row.
  static constexpr std::array<int, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // The index is the letter's place in the alphabet: 'A' gives 0x1E and 'Q', at index 16, gives
  // 0x10.
  if (key >= 'A' && key <= 'Z') return {kLetters[static_cast<std::size_t>(key - 'A')], false};
  if (key >= '1' && key <= '9') return {0x02 + (key - '1'), false};
  // Zero follows 9 on the keyboard's digit row, so its code comes after 0x0A rather than before
  // 0x02.
  if (key == '0') return {0x0B, false};
  // Ten function keys run on from 0x3B to 0x44; the next two have codes apart from these and are
  // in the table below.
  if (key >= vk::kF1 && key < vk::kF1 + 10) return {0x3B + (key - vk::kF1), false};
  static constexpr std::array<std::pair<int, ScanCode>, 46> kOthers = {{
      {vk::kEscape, {0x01, false}},     {vk::kMinus, {0x0C, false}},       {vk::kPlus, {0x0D, false}},
      {vk::kBack, {0x0E, false}},       {vk::kTab, {0x0F, false}},         {vk::kOpenBracket, {0x1A, false}},
      {vk::kCloseBracket, {0x1B, false}}, {vk::kReturn, {0x1C, false}},    {vk::kControl, {0x1D, false}},
      {vk::kLeftControl, {0x1D, false}}, {vk::kSemicolon, {0x27, false}},  {vk::kQuote, {0x28, false}},
      {vk::kGrave, {0x29, false}},      {vk::kShift, {0x2A, false}},       {vk::kLeftShift, {0x2A, false}},
      {vk::kBackslash, {0x2B, false}},  {vk::kComma, {0x33, false}},       {vk::kPeriod, {0x34, false}},
      {vk::kSlash, {0x35, false}},      {vk::kRightShift, {0x36, false}},  {vk::kMultiply, {0x37, false}},
      {vk::kAlt, {0x38, false}},        {vk::kLeftAlt, {0x38, false}},     {vk::kSpace, {0x39, false}},
      {vk::kCapsLock, {0x3A, false}},   {vk::kNumLock, {0x45, true}},      {vk::kScrollLock, {0x46, false}},
      {vk::kHome, {0x47, true}},        {vk::kUp, {0x48, true}},           {vk::kPageUp, {0x49, true}},
      {vk::kSubtract, {0x4A, false}},   {vk::kLeft, {0x4B, true}},         {vk::kRight, {0x4D, true}},
      {vk::kAdd, {0x4E, false}},        {vk::kEnd, {0x4F, true}},          {vk::kDown, {0x50, true}},
      {vk::kPageDown, {0x51, true}},    {vk::kInsert, {0x52, true}},       {vk::kDelete, {0x53, true}},
      {vk::kDecimal, {0x53, false}},    {vk::kF1 + 10, {0x57, false}},     {vk::kF1 + 11, {0x58, false}},
      {vk::kDivide, {0x35, true}},      {vk::kRightControl, {0x1D, true}}, {vk::kRightAlt, {0x38, true}},
      {vk::kApps, {0x5D, true}},
  }};
  for (const auto& [k, code] : kOthers) {
    if (k == key) return code;
  }
  // The keypad digits share codes with the navigation keys, and the extended flag tells them
  // apart: keypad 7 is 0x47 plain, Home is 0x47 extended.
  static constexpr std::array<int, 10> kPad = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) return {kPad[static_cast<std::size_t>(key - vk::kNumpad0)], false};
  return {};
}

// The keys in the first switch are settled before Control is looked at in general, which is why
// Control with Space still gives a space.
char32_t CharacterFor(int key, bool shift, bool control, bool capsLock) {
  switch (key) {
    case vk::kReturn:
      return control ? 10 : 13;
    case vk::kBack:
      return control ? 127 : 8;
    case vk::kTab:
      return control ? 0 : 9;
    case vk::kEscape:
      return 27;
    case vk::kSpace:
      return ' ';
    default:
      break;
  }
  if (key >= 'A' && key <= 'Z') {
    // Control with C gives 3, whatever Shift and Caps Lock say.
    if (control) return static_cast<char32_t>(key - 'A' + 1);
    // Shift and Caps Lock cancel out: both together give a lowercase letter.
    const bool upper = shift != capsLock;
    return static_cast<char32_t>(upper ? key : key - 'A' + 'a');
  }
  // Returning here keeps digits, symbols and keypad keys from typing their usual character while
  // Control is held.
  if (control) {
    if (key == vk::kOpenBracket) return 27;
    if (key == vk::kBackslash) return 28;
    if (key == vk::kCloseBracket) return 29;
    return 0;
  }
  if (key >= '0' && key <= '9') return static_cast<char32_t>(shift ? kShiftedDigits[key - '0'] : key);
  for (const Symbol& s : kSymbols) {
    if (s.vk == key) return static_cast<char32_t>(shift ? s.shifted : s.plain);
  }
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) return static_cast<char32_t>('0' + (key - vk::kNumpad0));
  switch (key) {
    case vk::kMultiply:
      return '*';
    case vk::kAdd:
      return '+';
    case vk::kSubtract:
      return '-';
    case vk::kDecimal:
      return '.';
    case vk::kDivide:
      return '/';
    default:
      return 0;
  }
}

// KeyStroke has no place for Control, so a control character without a key of its own, such as 3,
// gives nothing.
std::optional<KeyStroke> KeyFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return KeyStroke{static_cast<int>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return KeyStroke{static_cast<int>(c), true};
  if (c >= '0' && c <= '9') return KeyStroke{static_cast<int>(c), false};
  switch (c) {
    case ' ':
      return KeyStroke{vk::kSpace, false};
    case '\r':
    case '\n':
      return KeyStroke{vk::kReturn, false};
    case '\t':
      return KeyStroke{vk::kTab, false};
    case '\b':
      return KeyStroke{vk::kBack, false};
    case 27:
      return KeyStroke{vk::kEscape, false};
    default:
      break;
  }
  // Stops at ten so that the string's terminating zero is never compared. '*' is found here as
  // Shift with 8, not as the keypad's multiply key.
  for (int d = 0; d < 10; ++d) {
    if (static_cast<char32_t>(kShiftedDigits[d]) == c) return KeyStroke{'0' + d, true};
  }
  for (const Symbol& s : kSymbols) {
    if (static_cast<char32_t>(s.plain) == c) return KeyStroke{s.vk, false};
    if (static_cast<char32_t>(s.shifted) == c) return KeyStroke{s.vk, true};
  }
  return std::nullopt;
}

}  // namespace platform::window
