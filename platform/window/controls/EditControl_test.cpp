#include "platform/window/controls/EditControl.h"

#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/dialogs/Clipboard.h"

namespace platform::window::controls {
namespace {

using platform::window::testing::HeadlessTest;
using platform::window::testing::Probe;

class EditControlTest : public HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.Make(nullptr, {0, 0, 400, 200}, style::kPopup | style::kVisible, "owner"));
    CreateParams p;
    p.parent = &owner_;
    p.rect = {10, 10, 210, 70};
    p.style = style::kChild | style::kVisible;
    ASSERT_TRUE(edit_.Create(p));
    edit_.SetFocus();
    Pump();
  }
  void Keys(std::initializer_list<int> keys) {
    for (int key : keys) input_.Key(key);
    Pump();
  }
  void Shifted(int key) {
    input_.KeyDown(vk::kShift);
    input_.Key(key);
    input_.KeyUp(vk::kShift);
    Pump();
  }

  Probe owner_;
  EditControl edit_;
};

TEST_F(EditControlTest, TypedTextIsTheCodePagesBytesAndKeysMoveAndSelect) {
  // A character the code page lacks is refused; the others become its bytes.
  input_.Type("caf\xc3\xa9 \xe2\x82\xac x\xe4\xb8\xadz");
  Pump();
  EXPECT_EQ(edit_.Text(), "caf\xe9 \x80 xz");
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{9, 9}));

  Keys({vk::kHome, vk::kRight, vk::kDelete});
  EXPECT_EQ(edit_.Text(), "cf\xe9 \x80 xz");
  Shifted(vk::kEnd);
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{1, 8}));
  input_.Type("o");
  Keys({vk::kBack, vk::kBack});
  EXPECT_EQ(edit_.Text(), "");
  // Up and Down are the owner's in one line.
  EXPECT_FALSE(edit_.HandleKey({KeyAction::Down, vk::kUp}));
}

TEST_F(EditControlTest, SeveralLinesBreakWithCrLfWhichMovesAndGoesAsOne) {
  edit_.SetMultiLine(true);
  input_.Type("ab");
  Keys({vk::kReturn});
  input_.Type("cd");
  Pump();
  EXPECT_EQ(edit_.Text(), "ab\r\ncd");
  Keys({vk::kHome});
  EXPECT_EQ(edit_.GetSel().first, 4);
  Keys({vk::kLeft});
  EXPECT_EQ(edit_.GetSel().first, 2);
  Keys({vk::kDown, vk::kEnd});
  EXPECT_EQ(edit_.GetSel().first, 6);
  Keys({vk::kUp});
  EXPECT_EQ(edit_.GetSel().first, 2);
  Keys({vk::kRight, vk::kBack});
  EXPECT_EQ(edit_.Text(), "abcd");
}

TEST_F(EditControlTest, ClipboardCommandsTakeTheSelectionAndOneLinePastes) {
  desktop::MemoryClipboard clipboard;
  desktop::ScopedClipboard use(clipboard);
  edit_.SetText("one two");
  edit_.SetSel(0, 3);
  WindowSystem::Send(edit_.Handle(), message::kCut);
  EXPECT_EQ(edit_.Text(), " two");
  EXPECT_EQ(clipboard.Text(), "one");

  clipboard.SetText("x\r\ny");
  edit_.SetSel(0, 0);
  WindowSystem::Send(edit_.Handle(), message::kPaste);
  EXPECT_EQ(edit_.Text(), "x two");

  // What a password field shows is not copied.
  edit_.SetPasswordChar('*');
  edit_.SetSel(0, -1);
  WindowSystem::Send(edit_.Handle(), message::kCopy);
  EXPECT_EQ(clipboard.Text(), "x\r\ny");
  WindowSystem::Send(edit_.Handle(), message::kClear);
  EXPECT_EQ(edit_.Text(), "");
}

}  // namespace
}  // namespace platform::window::controls
