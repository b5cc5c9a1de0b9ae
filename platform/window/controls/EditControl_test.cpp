#include "platform/window/controls/EditControl.h"

#include <gtest/gtest.h>

#include "platform/window/Injector.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TextCursor.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/dialogs/Clipboard.h"

namespace platform::window::controls {
namespace {

using platform::window::testing::HeadlessTest;
using platform::window::testing::Probe;

// Tells where the caret of an index stands.
class Field : public EditControl {
 public:
  using EditControl::XOfIndex;
  int changes = 0;

 protected:
  void OnChange() override {
    ++changes;
    EditControl::OnChange();
  }
};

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
  Field edit_;
};

TEST_F(EditControlTest, TypedTextKeepsEveryCharacterAndKeysMoveOverWholeCharacters) {
  // Every character is kept, as UTF-8; the caret only stands between characters.
  input_.Type("caf\xc3\xa9 \xe2\x82\xac x\xe4\xb8\xadz\xf0\x9f\x8d\x95");
  Pump();
  EXPECT_EQ(edit_.Text(), "caf\xc3\xa9 \xe2\x82\xac x\xe4\xb8\xadz\xf0\x9f\x8d\x95");
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{19, 19}));
  struct Step {
    int key;
    int caret;
  };
  for (const Step& s : {Step{vk::kLeft, 15}, Step{vk::kLeft, 14}, Step{vk::kLeft, 11}, Step{vk::kRight, 14},
                        Step{vk::kHome, 0}, Step{vk::kRight, 1}, Step{vk::kRight, 2}, Step{vk::kRight, 3},
                        Step{vk::kRight, 5}}) {
    Keys({s.key});
    EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{s.caret, s.caret}));
  }
  Keys({vk::kBack, vk::kDelete});  // the letter before, the blank after
  EXPECT_EQ(edit_.Text(), "caf\xe2\x82\xac x\xe4\xb8\xadz\xf0\x9f\x8d\x95");
  Keys({vk::kDelete});
  EXPECT_EQ(edit_.Text(), "caf x\xe4\xb8\xadz\xf0\x9f\x8d\x95");
  Keys({vk::kEnd, vk::kBack});
  EXPECT_EQ(edit_.Text(), "caf x\xe4\xb8\xadz");
  // A word of another script is one word.
  input_.Type(" \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0");
  input_.KeyDown(vk::kControl);
  Keys({vk::kLeft});
  input_.KeyUp(vk::kControl);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{10, 10}));

  Keys({vk::kHome, vk::kRight, vk::kDelete});
  EXPECT_EQ(edit_.Text(), "cf x\xe4\xb8\xadz \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0");
  Shifted(vk::kEnd);
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{1, 21}));
  input_.Type("o");
  Keys({vk::kBack, vk::kBack});
  EXPECT_EQ(edit_.Text(), "");
  // Up and Down are the owner's in one line.
  EXPECT_FALSE(edit_.HandleKey({KeyAction::Down, vk::kUp}));
}

TEST_F(EditControlTest, EditingKeysTakeWholeCharactersOfEveryKind) {
  struct Case {
    const char* name;
    std::string text;       // "x" + a character + "y"
    int after;              // where the character ends
    std::string backspace;  // the text after Backspace behind the character
  };
  const Case cases[] = {
      {"e with a combining acute", "xe\xcc\x81y", 4, "xy"},
      {"thumb with skin tone", "x\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdy", 9, "xy"},
      {"flag", "x\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5y", 9, "xy"},
      {"family with joiners", "x\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7y", 19, "xy"},
      // Backspace takes the last sign of a conjunct alone, as the desktop's entry does.
      {"Devanagari conjunct", "x\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7y", 10, "x\xe0\xa4\x95\xe0\xa5\x8dy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_.SetText(c.text);
    Keys({vk::kHome, vk::kRight, vk::kRight});
    EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{c.after, c.after}));
    Keys({vk::kLeft});
    EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{1, 1}));
    Shifted(vk::kRight);
    EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{1, c.after}));
    Keys({vk::kLeft, vk::kDelete});
    EXPECT_EQ(edit_.Text(), "xy");
    edit_.SetText(c.text);
    Keys({vk::kEnd, vk::kLeft, vk::kBack});
    EXPECT_EQ(edit_.Text(), c.backspace);
  }
}

TEST_F(EditControlTest, LeftAndRightMoveOnScreenInRightToLeftText) {
  edit_.SetText("\xd7\x90\xd7\x91\xd7\x92");  // three Hebrew letters
  Keys({vk::kHome, vk::kLeft});
  EXPECT_EQ(edit_.GetSel().first, 2);
  Keys({vk::kLeft, vk::kRight});
  EXPECT_EQ(edit_.GetSel().first, 2);
  // The caret stands on screen where the letters are: the text's start at
  // the right, and a click at the left end puts it at the text's end.
  EXPECT_GT(edit_.XOfIndex(0), edit_.XOfIndex(2));
  EXPECT_GT(edit_.XOfIndex(2), edit_.XOfIndex(6));
  input_.Click(Injector::At(edit_, {edit_.XOfIndex(6), 5}));
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{6, 6}));
  input_.Click(Injector::At(edit_, {edit_.XOfIndex(0), 5}));
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{0, 0}));
}

// The caret stands where the text before it ends, or in a line with
// right-to-left letters where the shaper puts it, whatever was asked before:
// after typing, a new font, a password character.
TEST_F(EditControlTest, CaretPlacesFollowTheTextAndFontAsTheyChange) {
  const Font font = edit_.GetFont();
  const auto expected = [&](const std::string& shown, int index) {
    if (TextCursor::HasRightToLeft(shown)) return TextCursor::CaretX(edit_.GetFont(), shown, index);
    Canvas measure(Size{1, 1});
    measure.SetFont(edit_.GetFont());
    return index == 0 ? 0 : measure.TextExtent(std::string_view(shown).substr(0, static_cast<std::size_t>(index))).width;
  };
  const auto check = [&](const std::string& shown) {
    const TextCursor cursor(shown);
    for (int i = 0;; i = cursor.Next(i)) {
      SCOPED_TRACE(i);
      EXPECT_EQ(edit_.XOfIndex(i) - edit_.LeftMargin(), expected(shown, i));
      if (i >= static_cast<int>(shown.size())) break;
    }
  };
  const char* const texts[] = {
      "Plain ASCII, and more",
      "e\xcc\x81te\xcc\x81 a\xcc\x8a",                       // combining marks
      "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",  // Hebrew and Arabic
      "\xe4\xb8\xad\xe6\x96\x87 and \xe6\x97\xa5\xe6\x9c\xac",                       // CJK
      "tab\there\tand there",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    edit_.SetText(text);
    edit_.SetSel(0, 0);
    Pump();
    check(text);
    // A character typed at the start moves every place after it.
    input_.Type("W");
    Pump();
    check(edit_.Text());
    LogicalFont big = font.Logical();
    big.height = -2 * static_cast<int>(font.EmPixels());
    edit_.SetFont(Font(big));
    check(edit_.Text());
    edit_.SetFont(font);
  }
  edit_.SetText("wide WWW");
  edit_.SetPasswordChar('*');
  check("********");
  edit_.SetPasswordChar(0);
  check("wide WWW");
}

// Typing into a line with right-to-left letters lays it out once per key,
// however often the caret is placed, scrolled to, told and drawn.
TEST_F(EditControlTest, AKeyInARightToLeftLineLaysItOutOnce) {
  edit_.SetText("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
  Keys({vk::kEnd});
  for (const char* typed : {"\xd7\x90", "\xd7\x91", "x"}) {
    const unsigned before = TextCursor::LayoutsMade();
    input_.Type(typed);
    Pump();
    ASSERT_TRUE(edit_.TextCaret().has_value());
    EXPECT_LE(TextCursor::LayoutsMade() - before, 1u);
  }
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

TEST_F(EditControlTest, WhatTheUserSelectsBecomesTheSelectionWhichAMiddleClickPastes) {
  desktop::MemoryClipboard clipboard, selection;
  desktop::ScopedClipboard useClipboard(clipboard);
  desktop::ScopedClipboard useSelection(selection, desktop::Board::Primary);
  edit_.SetText("alpha beta");
  // Selected by the program (an editor that opens selected): not offered.
  edit_.SetSel(0, 5);
  EXPECT_FALSE(selection.HasText());
  // By keys, by a double click: offered, never to the clipboard.
  edit_.SetSel(10, 10);
  Shifted(vk::kLeft);
  EXPECT_EQ(selection.Text(), "a");
  input_.DoubleClick(Injector::At(edit_, {edit_.XOfIndex(2), 10}));
  Pump();
  EXPECT_EQ(selection.Text(), "alpha");
  EXPECT_FALSE(clipboard.HasText());

  // A middle click puts the selection where it points, one line of it.
  selection.SetText("new \nline");
  input_.Click(Injector::At(edit_, {edit_.XOfIndex(6), 10}), MouseButton::Middle);
  Pump();
  EXPECT_EQ(edit_.Text(), "alpha new beta");
  // A password field offers nothing.
  edit_.SetPasswordChar('*');
  edit_.SetSel(0, 0);
  Shifted(vk::kEnd);
  EXPECT_EQ(selection.Text(), "new \nline");
}

TEST_F(EditControlTest, ControlArrowsMoveByWordsAndSelectWithShift) {
  edit_.SetText("alpha, beta  gamma");
  input_.KeyDown(vk::kControl);
  struct Step {
    int key;
    int want;
  };
  for (const Step& s : {Step{vk::kRight, 5}, Step{vk::kRight, 7}, Step{vk::kRight, 13}, Step{vk::kRight, 18},
                        Step{vk::kRight, 18}, Step{vk::kLeft, 13}, Step{vk::kLeft, 7}, Step{vk::kLeft, 5},
                        Step{vk::kLeft, 0}}) {
    input_.Key(s.key);
    Pump();
    EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{s.want, s.want}));
  }
  input_.KeyDown(vk::kShift);
  input_.Key(vk::kRight);
  input_.Key(vk::kRight);
  input_.KeyUp(vk::kShift);
  input_.KeyUp(vk::kControl);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{0, 7}));
}

TEST_F(EditControlTest, ControlAClicksAndDoubleAndTripleClicksSelect) {
  edit_.SetMultiLine(true);
  edit_.SetText("one two\r\nthree");
  input_.KeyDown(vk::kControl);
  input_.Key('A');
  input_.KeyUp(vk::kControl);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{0, 14}));

  // A point inside "two", away from its edges.
  const Point onTwo = Injector::At(edit_, {edit_.XOfIndex(5) + 2, 2});
  input_.Click(onTwo);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{5, 5}));
  Advance(600);
  input_.DoubleClick(onTwo);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{4, 7}));
  input_.Click(onTwo);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{0, 7}));
  // Too late for a third click: a plain click places the caret.
  Advance(600);
  input_.DoubleClick(onTwo);
  Pump();
  Advance(600);
  input_.Click(onTwo);
  Pump();
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{5, 5}));

  // The pointer over the field is an I-beam.
  input_.MoveTo(Injector::At(edit_, {50, 30}));
  Pump();
  EXPECT_EQ(system_.Cursor(), CursorShape::IBeam);
}

TEST_F(EditControlTest, UndoAndRedoStepThroughTheUsersChanges) {
  edit_.SetText("start");
  edit_.SetSel(5, 5);
  input_.Type(" typed");
  Pump();
  edit_.SetSel(0, 5);
  Keys({vk::kDelete});
  EXPECT_EQ(edit_.Text(), " typed");
  auto chord = [&](std::initializer_list<int> held, int key) {
    for (int k : held) input_.KeyDown(k);
    input_.Key(key);
    for (int k : held) input_.KeyUp(k);
    Pump();
  };
  chord({vk::kControl}, 'Z');
  EXPECT_EQ(edit_.Text(), "start typed");
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{0, 5}));
  // Characters typed in a row go back as one.
  chord({vk::kControl}, 'Z');
  EXPECT_EQ(edit_.Text(), "start");
  chord({vk::kControl}, 'Z');
  EXPECT_EQ(edit_.Text(), "start");
  chord({vk::kControl}, 'Y');
  EXPECT_EQ(edit_.Text(), "start typed");
  chord({vk::kControl, vk::kShift}, 'Z');
  EXPECT_EQ(edit_.Text(), " typed");
  // A new change forgets what could be redone; a new text forgets it all.
  chord({vk::kControl}, 'Z');
  input_.Type("x");
  Pump();
  chord({vk::kControl}, 'Y');
  EXPECT_EQ(edit_.Text(), "x typed");
  edit_.SetText("fresh");
  chord({vk::kControl}, 'Z');
  EXPECT_EQ(edit_.Text(), "fresh");
}

TEST_F(EditControlTest, TheCaretBlinksWhileTheFieldHasTheFocus) {
  const std::chrono::milliseconds blink = system_.GetBackend().CaretBlinkTime();
  ASSERT_GT(blink.count(), 0);
  // The field lies at (10, 10) of its owner.
  auto caretInk = [&] {
    owner_.Update();
    const int x = 10 + edit_.XOfIndex(edit_.GetSel().second);
    return SurfacePixel(owner_.Surface(), x, 12) == SysColour(SystemColour::WindowText).ToArgb();
  };
  EXPECT_TRUE(caretInk());
  Advance(static_cast<int>(blink.count()));
  EXPECT_FALSE(caretInk());
  Advance(static_cast<int>(blink.count()));
  EXPECT_TRUE(caretInk());
  // Typing shows it at once.
  Advance(static_cast<int>(blink.count()));
  input_.Type("a");
  Pump();
  EXPECT_TRUE(caretInk());
  owner_.SetFocus();
  Pump();
  EXPECT_FALSE(caretInk());
  Advance(static_cast<int>(blink.count()));
  EXPECT_FALSE(caretInk());
}

}  // namespace
}  // namespace platform::window::controls

namespace platform::window::controls {
namespace {

TEST_F(EditControlTest, ReadersGetTheTextButNeverAPasswordAndWriteAsTyping) {
  edit_.SetText("caf\xc3\xa9");
  AccessibleSource& source = *edit_.Accessibility();
  AccessibleNode self = source.AccessibleSelf();
  EXPECT_EQ(self.role, AccessibleRole::Entry);
  EXPECT_EQ(self.value, "caf\xc3\xa9");
  EXPECT_TRUE(self.states & accessible_state::kEditable);
  // The caret, where the keys put it.
  edit_.SetSel(3, 3);
  EXPECT_EQ(source.AccessibleSelf().caret, 3);
  edit_.SetSel(0, 5);
  EXPECT_EQ(source.AccessibleSelf().caret, 5);
  // Written as if typed over the whole text: the user can undo it.
  EXPECT_TRUE(source.AccessibleSetValue(0, "tea"));
  EXPECT_EQ(edit_.Text(), "tea");
  EXPECT_TRUE(edit_.CanUndo());
  EXPECT_FALSE(source.AccessibleSetValue(1, "parts have none"));
  edit_.SetPasswordChar('*');
  EXPECT_EQ(source.AccessibleSelf().value, "");
  EXPECT_EQ(source.AccessibleSelf().caret, -1);
  edit_.Enable(false);
  EXPECT_FALSE(source.AccessibleSetValue(0, "x"));
  EXPECT_EQ(edit_.Text(), "tea");
}

}  // namespace
}  // namespace platform::window::controls

namespace platform::window::controls {
namespace {

TEST_F(EditControlTest, InputMethodsReadAroundTheCaretAndDeleteInItAsTyping) {
  edit_.SetText("caf");
  edit_.SetSel(3, 3);
  auto deleteAround = [&](int offset, int count) {
    InputEvent e;
    e.type = InputEvent::Type::DeleteSurrounding;
    e.offset = offset;
    e.count = count;
    system_.QueueInput(e);
  };
  // A method that makes an accented letter of the one before the caret:
  // its deletion waits behind the key that typed that letter.
  input_.Type("e");
  deleteAround(-1, 1);
  input_.Type("\xc3\xa9");
  Pump();
  EXPECT_EQ(edit_.Text(), "caf\xc3\xa9");
  const std::optional<CaretText> around = edit_.TextAtCaret();
  ASSERT_TRUE(around);
  EXPECT_EQ(around->text, "caf\xc3\xa9");
  EXPECT_EQ(around->caret, 5);
  // The owner heard of each change; one undo takes the typing and the
  // method's deletion together.
  EXPECT_EQ(edit_.changes, 3);
  edit_.Undo();
  EXPECT_EQ(edit_.Text(), "caf");
  edit_.Redo();
  EXPECT_EQ(edit_.Text(), "caf\xc3\xa9");
  // Deletions in characters, after the caret too, which stays where it
  // was; one reaching outside the text takes nothing.
  edit_.SetSel(1, 1);
  deleteAround(1, 2);
  deleteAround(-2, 1);
  Pump();
  EXPECT_EQ(edit_.Text(), "ca");
  EXPECT_EQ(edit_.GetSel(), (std::pair<int, int>{1, 1}));
  deleteAround(-1, 2);
  Pump();
  EXPECT_EQ(edit_.Text(), "");
  // A deletion meant for a window that no longer has the focus is dropped.
  Field other;
  CreateParams p;
  p.parent = &owner_;
  p.rect = {10, 80, 210, 110};
  p.style = style::kChild | style::kVisible;
  ASSERT_TRUE(other.Create(p));
  other.SetText("other");
  other.SetSel(5, 5);
  InputEvent stale;
  stale.type = InputEvent::Type::DeleteSurrounding;
  stale.window = edit_.Handle();
  stale.offset = -1;
  stale.count = 1;
  other.SetFocus();
  system_.QueueInput(stale);
  Pump();
  EXPECT_EQ(other.Text(), "other");
  EXPECT_EQ(edit_.Text(), "");
  edit_.SetFocus();
  Pump();
  // A password is neither read nor changed by a method.
  edit_.SetPasswordChar('*');
  EXPECT_FALSE(edit_.TextAtCaret());
  const int changes = edit_.changes;
  edit_.SetText("secret");
  edit_.SetSel(6, 6);
  deleteAround(-1, 1);
  Pump();
  EXPECT_EQ(edit_.Text(), "secret");
  EXPECT_EQ(edit_.changes, changes);
}

}  // namespace
}  // namespace platform::window::controls
