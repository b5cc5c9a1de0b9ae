/*
 * Checks key names by virtual key, by scan code and inside shortcuts. The table covers both ways a
 * key gets its name, through a scan code or directly, and numbers that name no key; the scan code
 * test then looks at the seams between the extended list and the plain table.
 */
#include "platform/window/dialogs/KeyNames.h"

#include <gtest/gtest.h>

namespace platform::window::desktop {
namespace {

TEST(KeyNamesTest, KeysAreNamedAsTheirCapsRead) {
  // An empty `want` stands for a key without a name.
  struct Case {
    int key;
    const char* want;
  };
  const Case cases[] = {
      {'A', "A"},
      {'1', "1"},
      {vk::kF1 + 4, "F5"},
      {vk::kF1 + 11, "F12"},
      {vk::kF1 + 12, "F13"},
      {vk::kF1 + 23, "F24"},
      {vk::kControl, "Ctrl"},
      {vk::kShift, "Shift"},
      {vk::kAlt, "Alt"},
      {vk::kRightControl, "Right Ctrl"},
      {vk::kRightShift, "Right Shift"},
      {vk::kRightAlt, "Right Alt"},
      {vk::kNumpad0 + 1, "Num 1"},
      {vk::kNumpad0, "Num 0"},
      {vk::kDecimal, "Num Del"},
      {vk::kDelete, "Delete"},
      {vk::kInsert, "Insert"},
      {vk::kUp, "Up"},
      {vk::kPageDown, "Page Down"},
      {vk::kDivide, "Num /"},
      {vk::kMultiply, "Num *"},
      {vk::kSubtract, "Num -"},
      {vk::kNumLock, "Num Lock"},
      {vk::kScrollLock, "Scroll Lock"},
      {vk::kPause, "Pause"},
      {vk::kPrintScreen, "Prnt Scrn"},
      {vk::kLeftWindows, "Left Windows"},
      {vk::kApps, "Application"},
      {vk::kReturn, "Enter"},
      {vk::kBack, "Backspace"},
      {vk::kEscape, "Esc"},
      {vk::kSpace, "Space"},
      {vk::kCapsLock, "Caps Lock"},
      {vk::kSemicolon, ";"},
      {vk::kBackslash, "\\"},
      {vk::kGrave, "`"},
      {0, ""},
      {vk::kPacket, ""},
      {-5, ""},
      {0x1000, ""},
  };
  for (const Case& c : cases) {
    // Shows the key's number when a row fails.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KeyName(c.key), c.want);
  }
}

TEST(KeyNamesTest, ExtendedScanCodesHaveTheirOwnNamesOrTheirPlainKeys) {
  EXPECT_EQ(KeyNameOfScanCode({0x1C, false}), "Enter");
  EXPECT_EQ(KeyNameOfScanCode({0x1C, true}), "Num Enter");
  EXPECT_EQ(KeyNameOfScanCode({0x48, false}), "Num 8");
  EXPECT_EQ(KeyNameOfScanCode({0x48, true}), "Up");
  // 0x2A has no extended name, so the plain one is used.
  EXPECT_EQ(KeyNameOfScanCode({0x2A, true}), "Shift");
  // One past the table's last entry, 0x58.
  EXPECT_EQ(KeyNameOfScanCode({0x59, false}), "");
  // Matches no extended name, then fails the lower bound of the plain table.
  EXPECT_EQ(KeyNameOfScanCode({-1, true}), "");
}

TEST(KeyNamesTest, ShortcutsNameCtrlShiftAltThenTheKey) {
  // The mask names Shift first, yet Ctrl leads: the order is that of the text, not of the caller.
  EXPECT_EQ(ShortcutName(vk::kF1 + 4, modifier::kShift | modifier::kControl), "Ctrl + Shift + F5");
  EXPECT_EQ(ShortcutName('A', modifier::kAlt | modifier::kShift | modifier::kControl), "Ctrl + Shift + Alt + A");
  EXPECT_EQ(ShortcutName(vk::kHome, 0), "Home");
  EXPECT_EQ(ShortcutName(0, modifier::kControl), "");
}

}  // namespace
}  // namespace platform::window::desktop
