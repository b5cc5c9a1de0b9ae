/*
 * Maps a GDK key value to one virtual key by trying cases in turn: letters, digits, function keys
 * and keypad digits by their offset in a range, then a table of single keys, then the shifted
 * digits. The first match returns and 0 means none. Nothing is kept between calls, so the answer
 * depends on the key value alone.
 */
#include "platform/window/gtk/GtkKeys.h"

#include <gdk/gdk.h>

#include <array>
#include <utility>

#include "platform/window/Keys.h"

namespace platform::window {

// Works from the symbol a key gave, not from its place on the keyboard. An exclamation mark
// therefore yields '1', the US key that types it, even on a layout where another key does.
int VirtualKeyFromKeyval(unsigned keyval) {
  // Folding the case first lets 'q' and 'Q' both give 'Q'. Letters outside A to Z, such as é, fall
  // through to the later tests.
  const guint upper = gdk_keyval_to_upper(keyval);
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<int>('A' + (upper - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
  // Counts from the first key of the range, so F5 gives vk::kF1 + 4. This needs the virtual keys
  // to run in the same order without gaps.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return vk::kF1 + static_cast<int>(keyval - GDK_KEY_F1);
  // Keypad digits arrive as these values while Num Lock is on; otherwise the same keys send
  // KP_Home, KP_Left and the like, which the table maps to navigation keys.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return vk::kNumpad0 + static_cast<int>(keyval - GDK_KEY_KP_0);
  // The length is written by hand: too many entries fail to compile, while unfilled slots become
  // zero pairs, which match just key value 0 and return 0, the same as no match.
  static constexpr std::array<std::pair<guint, int>, 74> kKeys = {{
      {GDK_KEY_BackSpace, vk::kBack},      {GDK_KEY_Tab, vk::kTab},
      {GDK_KEY_ISO_Left_Tab, vk::kTab},    {GDK_KEY_Clear, vk::kClear},
      {GDK_KEY_Return, vk::kReturn},       {GDK_KEY_KP_Enter, vk::kReturn},
      {GDK_KEY_Shift_L, vk::kLeftShift},   {GDK_KEY_Shift_R, vk::kRightShift},
      {GDK_KEY_Control_L, vk::kLeftControl}, {GDK_KEY_Control_R, vk::kRightControl},
      {GDK_KEY_Alt_L, vk::kLeftAlt},       {GDK_KEY_Alt_R, vk::kRightAlt},
      {GDK_KEY_ISO_Level3_Shift, vk::kRightAlt}, {GDK_KEY_Pause, vk::kPause},
      {GDK_KEY_Caps_Lock, vk::kCapsLock},  {GDK_KEY_Escape, vk::kEscape},
      {GDK_KEY_space, vk::kSpace},         {GDK_KEY_KP_Space, vk::kSpace},
      {GDK_KEY_Page_Up, vk::kPageUp},      {GDK_KEY_KP_Page_Up, vk::kPageUp},
      {GDK_KEY_Page_Down, vk::kPageDown},  {GDK_KEY_KP_Page_Down, vk::kPageDown},
      {GDK_KEY_End, vk::kEnd},             {GDK_KEY_KP_End, vk::kEnd},
      {GDK_KEY_Home, vk::kHome},           {GDK_KEY_KP_Home, vk::kHome},
      {GDK_KEY_Left, vk::kLeft},           {GDK_KEY_KP_Left, vk::kLeft},
      {GDK_KEY_Up, vk::kUp},               {GDK_KEY_KP_Up, vk::kUp},
      {GDK_KEY_Right, vk::kRight},         {GDK_KEY_KP_Right, vk::kRight},
      {GDK_KEY_Down, vk::kDown},           {GDK_KEY_KP_Down, vk::kDown},
      {GDK_KEY_Print, vk::kPrintScreen},   {GDK_KEY_Insert, vk::kInsert},
      {GDK_KEY_KP_Insert, vk::kInsert},    {GDK_KEY_Delete, vk::kDelete},
      {GDK_KEY_KP_Delete, vk::kDelete},    {GDK_KEY_Super_L, vk::kLeftWindows},
      {GDK_KEY_Super_R, vk::kRightWindows}, {GDK_KEY_Menu, vk::kApps},
      {GDK_KEY_KP_Multiply, vk::kMultiply}, {GDK_KEY_KP_Add, vk::kAdd},
      {GDK_KEY_KP_Separator, vk::kSeparator}, {GDK_KEY_KP_Subtract, vk::kSubtract},
      {GDK_KEY_KP_Decimal, vk::kDecimal},  {GDK_KEY_KP_Divide, vk::kDivide},
      {GDK_KEY_Num_Lock, vk::kNumLock},    {GDK_KEY_Scroll_Lock, vk::kScrollLock},
      // Punctuation, shifted or not, by the key that types it.
      {GDK_KEY_semicolon, vk::kSemicolon}, {GDK_KEY_colon, vk::kSemicolon},
      {GDK_KEY_equal, vk::kPlus},          {GDK_KEY_plus, vk::kPlus},
      {GDK_KEY_comma, vk::kComma},         {GDK_KEY_less, vk::kComma},
      {GDK_KEY_minus, vk::kMinus},         {GDK_KEY_underscore, vk::kMinus},
      {GDK_KEY_period, vk::kPeriod},       {GDK_KEY_greater, vk::kPeriod},
      {GDK_KEY_slash, vk::kSlash},         {GDK_KEY_question, vk::kSlash},
      {GDK_KEY_grave, vk::kGrave},         {GDK_KEY_asciitilde, vk::kGrave},
      {GDK_KEY_bracketleft, vk::kOpenBracket}, {GDK_KEY_braceleft, vk::kOpenBracket},
      {GDK_KEY_backslash, vk::kBackslash}, {GDK_KEY_bar, vk::kBackslash},
      {GDK_KEY_bracketright, vk::kCloseBracket}, {GDK_KEY_braceright, vk::kCloseBracket},
      {GDK_KEY_apostrophe, vk::kQuote},    {GDK_KEY_quotedbl, vk::kQuote},
  }};
  for (const auto& [k, v] : kKeys) {
    if (k == keyval) return v;
  }
  // Shifted digits.
  static constexpr std::array<guint, 10> kShiftedDigits = {GDK_KEY_parenright, GDK_KEY_exclam, GDK_KEY_at,
                                                           GDK_KEY_numbersign, GDK_KEY_dollar, GDK_KEY_percent,
                                                           GDK_KEY_asciicircum, GDK_KEY_ampersand, GDK_KEY_asterisk,
                                                           GDK_KEY_parenleft};
  // The index is the digit: the left parenthesis sits at 9 and gives '9', the right one at 0 and
  // gives '0'.
  for (std::size_t d = 0; d < kShiftedDigits.size(); ++d) {
    if (kShiftedDigits[d] == keyval) return static_cast<int>('0' + d);
  }
  return 0;
}

}  // namespace platform::window
