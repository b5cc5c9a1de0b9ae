/*
 * Drives a headless window system with injected input and checks which window receives which
 * event, and in what form. The tests share one layout, a top-level popup with two child panes side
 * by side. Input is queued through the injector or as raw events and takes effect when the queue
 * is pumped, while direct calls such as setting the focus or the capture act at once. Probes
 * record what reaches them in their own mouse and key lists, and write focus and capture changes
 * to a shared log, so the order between windows can be checked. Time passes by advancing the clock
 * by hand.
 */
#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"

namespace platform::window {
namespace {

using testing::HeadlessTest;
using testing::Probe;

// Keeps presses in arrival order and drops moves, releases, wheel turns and leaves. A double click
// counts as one press, so the size tells how many clicks began on the window.
std::vector<MouseAction> Presses(const Probe& w) {
  std::vector<MouseAction> out;
  for (const MouseEvent& e : w.mice) {
    if (e.action == MouseAction::Down || e.action == MouseAction::DoubleClick) out.push_back(e.action);
  }
  return out;
}

// Rectangles are left, top, right, bottom, and a child's are relative to its parent. So left_
// covers x 100 to 200 and right_ x 200 to 300 on the screen, both from y 100 to 200, and together
// they cover top_ completely.
class InputTest : public HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(top_.Make(nullptr, {100, 100, 300, 200}, style::kPopup | style::kVisible, "top"));
    ASSERT_TRUE(left_.Make(&top_, {0, 0, 100, 100}, style::kChild | style::kVisible | style::kDoubleClicks, "left"));
    ASSERT_TRUE(right_.Make(&top_, {100, 0, 200, 100}, style::kChild | style::kVisible | style::kDoubleClicks, "right"));
    // Creating the windows may leave work queued and lines in the log. Both are used up here so
    // that a test's exact log comparisons see its own changes.
    Pump();
    log_.clear();
  }

  std::vector<std::string> log_;
  // The probes hold the log's address, so log_ must stay declared before them: members are
  // destroyed in reverse order and the vector then outlives them.
  Probe top_{&log_}, left_{&log_}, right_{&log_};
};

TEST_F(InputTest, DoubleClicksNeedTheSameWindowTheFlagAndLimitsOfTimeAndDistance) {
  // ms, dx and dy separate the second click from the first, flag says whether left_ has the
  // double-click style, and second is how the second press must arrive.
  struct Case {
    const char* name;
    int ms, dx, dy;
    bool flag;
    bool otherWindow;
    MouseAction second;
  };
  // The cases sit on both sides of each limit: 500 ms still pairs and 501 does not, 2 px still
  // pairs and 3 do not, whatever the axis or sign.
  for (const Case& c : {
           Case{"at once", 0, 0, 0, true, false, MouseAction::DoubleClick},
           Case{"at the time limit", 500, 0, 0, true, false, MouseAction::DoubleClick},
           Case{"too late", 501, 0, 0, true, false, MouseAction::Down},
           Case{"2 px right", 100, 2, 0, true, false, MouseAction::DoubleClick},
           Case{"3 px right", 100, 3, 0, true, false, MouseAction::Down},
           Case{"2 px up", 100, 0, -2, true, false, MouseAction::DoubleClick},
           Case{"3 px down", 100, 0, 3, true, false, MouseAction::Down},
           Case{"window without the flag", 0, 0, 0, false, false, MouseAction::Down},
           Case{"another window", 0, 0, 0, true, true, MouseAction::Down},
       }) {
    SCOPED_TRACE(c.name);
    // The first argument is the style to remove and the second the style to add. Both directions
    // are needed because the case without the flag would otherwise strip it from the cases after
    // it.
    left_.ModifyStyle(c.flag ? 0 : style::kDoubleClicks, c.flag ? style::kDoubleClicks : 0);
    left_.mice.clear();
    right_.mice.clear();
    // Far from the last case's clicks, so that no case pairs with another.
    clock_->Advance(std::chrono::seconds(5));
    // At turns a point inside the window into a screen point: (50, 50) in left_ is (150, 150).
    const Point first = Injector::At(left_, {50, 50});
    input_.Click(first);
    Pump();
    clock_->Advance(std::chrono::milliseconds(c.ms));
    input_.Click(c.otherWindow ? Injector::At(right_, {0, 50}) : first + Point{c.dx, c.dy});
    Pump();
    const Probe& second = c.otherWindow ? right_ : left_;
    // The last press belongs to the second click in either case: left_ holds both clicks when they
    // share it, and right_ holds just its own.
    const std::vector<MouseAction> got = Presses(second);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), c.second);
  }
  // The click after a double click starts over.
  left_.ModifyStyle(0, style::kDoubleClicks);
  left_.mice.clear();
  clock_->Advance(std::chrono::seconds(5));
  // The clock stands still, so the third click is within the time and distance limits of the
  // second. It is still a plain press, because a double click uses up the pair.
  for (int i = 0; i < 3; ++i) input_.Click(Injector::At(left_, {10, 10}));
  Pump();
  EXPECT_EQ(Presses(left_), (std::vector<MouseAction>{MouseAction::Down, MouseAction::DoubleClick, MouseAction::Down}));
}

// The loser is told before the gainer, and each line names the other side. Nothing is pumped, so
// the notices must be sent within the calls themselves. Releasing the capture has no successor,
// hence the null.
TEST_F(InputTest, FocusAndCaptureChangesNameTheOtherWindow) {
  left_.SetFocus();
  log_.clear();
  right_.SetFocus();
  EXPECT_EQ(log_, (std::vector<std::string>{"left killfocus to right", "right setfocus from left"}));
  log_.clear();
  left_.SetCapture();
  right_.SetCapture();
  right_.ReleaseCapture();
  EXPECT_EQ(log_, (std::vector<std::string>{"left capturechanged to right", "right capturechanged to null"}));
}

TEST_F(InputTest, FocusHooksHearEveryChangeAfterTheWindowsDid) {
  std::vector<std::string> heard;
  // The hook receives the window that now has the focus, or null when none has. Writing to the
  // shared log as well shows its place among the windows' own notices.
  const int hook = system_.AddFocusHook([&](Window* focus) {
    heard.push_back(focus != nullptr ? focus->Text() : "null");
    log_.push_back("hook");
  });
  left_.SetFocus();
  right_.SetFocus();
  log_.clear();
  right_.Show(ShowCommand::Hide);  // its parent takes the focus
  system_.SetFocus(nullptr);
  system_.RemoveFocusHook(hook);
  // The hook is gone by now, so this change must not add a fifth entry to heard.
  left_.SetFocus();
  EXPECT_EQ(heard, (std::vector<std::string>{"left", "right", "top", "null"}));
  // The log was cleared just before the hide. Had the hook run ahead of the windows, the first
  // line would be "hook".
  EXPECT_EQ(log_.front(), "right killfocus to top");
}

TEST_F(InputTest, WhileInputIsHeldItWaitsAndTheRestOfTheQueueGoesOn) {
  left_.SetFocus();
  Pump();
  std::vector<std::string> order;
  {
    // The hold lasts as long as this object, so the block's closing brace is what lets the keys
    // through to the Pump after it.
    const WindowSystem::InputHold hold(system_);
    input_.Type("ab");
    system_.PostTask([&] { order.push_back("task"); });
    Pump();
    EXPECT_TRUE(left_.keys.empty());
    EXPECT_EQ(order, std::vector<std::string>{"task"});
    // The held keys are still queued but must not count as ready work, or a loop that runs until
    // nothing is ready would spin for as long as the hold lasts.
    EXPECT_FALSE(system_.HasReadyWork());
  }
  Pump();
  std::string typed;
  for (const KeyEvent& k : left_.keys) {
    if (k.action == KeyAction::Char) typed += static_cast<char>(k.character);
  }
  EXPECT_EQ(typed, "ab");
}

// The point (5, 5) is outside all the windows. Client coordinates may therefore be negative: left_
// starts at (100, 100), and 5 - 100 gives -95.
TEST_F(InputTest, TheCaptureGetsTheMouseWhereverItIs) {
  left_.SetCapture();
  input_.Click({5, 5});
  Pump();
  ASSERT_EQ(Presses(left_).size(), 1u);
  EXPECT_EQ(left_.mice.back().point, (Point{-95, -95}));
  EXPECT_EQ(left_.mice.back().screen, (Point{5, 5}));
}

TEST_F(InputTest, PreTranslateCanRetargetAKeyAndItsCharacter) {
  // The parent sends typing meant for the right child to the left one.
  top_.preTranslate = [&](InputMessage& m) {
    // The message is changed in place, and returning false lets it go on to its new target. Just
    // the key's press is redirected; the character follows because it is made for the window that
    // got the press, while the release still goes to the focus.
    if (m.kind == InputMessage::Kind::Key && m.key.action == KeyAction::Down && m.key.vk == 'A') m.target = &left_;
    return false;
  };
  right_.SetFocus();
  input_.Type("a");
  Pump();
  ASSERT_EQ(left_.keys.size(), 2u);
  EXPECT_EQ(left_.keys[0].action, KeyAction::Down);
  EXPECT_EQ(left_.keys[1].action, KeyAction::Char);
  EXPECT_EQ(left_.keys[1].character, U'a');
  ASSERT_EQ(right_.keys.size(), 1u);
  EXPECT_EQ(right_.keys[0].action, KeyAction::Up);
}

TEST_F(InputTest, PreTranslateCanStopAMessage) {
  // Returning true drops the message before the window sees it. Here that is the tab's character
  // alone, so its press and release still arrive as a pair.
  top_.preTranslate = [](InputMessage& m) {
    return m.kind == InputMessage::Kind::Key && m.key.action == KeyAction::Char && m.key.character == U'\t';
  };
  right_.SetFocus();
  input_.Key(vk::kTab);
  Pump();
  ASSERT_EQ(right_.keys.size(), 2u);
  EXPECT_EQ(right_.keys[0].action, KeyAction::Down);
  EXPECT_EQ(right_.keys[1].action, KeyAction::Up);
}

TEST_F(InputTest, AMouseHookSeesTheScreenPointAndTargetAndMayEatTheEvent) {
  std::vector<MouseHookInfo> seen;
  const int hook = system_.AddMouseHook([&](const MouseHookInfo& info) {
    seen.push_back(info);
    // True eats the event. The press is withheld from right_, but the move before it and the
    // release after it still get through.
    return info.action == MouseAction::Down;
  });
  const Point p = Injector::At(right_, {10, 20});
  input_.Click(p);
  Pump();
  ASSERT_EQ(seen.size(), 3u);  // move, press, release
  EXPECT_EQ(seen[1].screen, p);
  EXPECT_EQ(seen[1].target, &right_);
  EXPECT_TRUE(Presses(right_).empty());
  ASSERT_FALSE(right_.mice.empty());
  EXPECT_EQ(right_.mice.back().action, MouseAction::Up);
  system_.RemoveMouseHook(hook);
  input_.Click(p);
  Pump();
  // With the hook removed, the same click arrives. This is the first press right_ has recorded,
  // since the earlier one was eaten.
  EXPECT_EQ(Presses(right_).size(), 1u);
}

TEST_F(InputTest, HitTestingSkipsHiddenWindowsAndLeavesDisabledOnesToTheirParent) {
  const Point p = Injector::At(left_, {10, 10});
  struct Case {
    const char* name;
    bool hidden, disabled, topDisabled;
    const Probe* expected;
  };
  for (const Case& c : {Case{"plain", false, false, false, &left_}, Case{"hidden", true, false, false, &top_},
                        Case{"disabled", false, true, false, &top_},
                        Case{"disabled top-level", false, false, true, nullptr}}) {
    SCOPED_TRACE(c.name);
    // Each state is set in both directions in each round, so a case doesn't inherit a hidden or
    // disabled window from the one before.
    left_.Show(c.hidden ? ShowCommand::Hide : ShowCommand::ShowNoActivate);
    left_.Enable(!c.disabled);
    top_.Enable(!c.topDisabled);
    left_.mice.clear();
    top_.mice.clear();
    input_.Click(p);
    Pump();
    EXPECT_EQ(Presses(left_).size(), c.expected == &left_ ? 1u : 0u);
    EXPECT_EQ(Presses(top_).size(), c.expected == &top_ ? 1u : 0u);
    // Looking up a window and delivering a click differ for a disabled top-level: the lookup still
    // answers top_, though left_ itself is enabled, while the press reaches neither window.
    EXPECT_EQ(system_.WindowFromPoint(p), c.hidden || c.disabled || c.topDisabled ? &top_ : &left_);
  }
}

TEST_F(InputTest, ThePointerLeavingIsReportedOnce) {
  input_.MoveTo(Injector::At(left_, {10, 10}));
  Pump();
  // One request buys one report. Moving on within left_ does not use it up.
  left_.TrackMouseLeave();
  input_.MoveTo(Injector::At(left_, {20, 10}));
  Pump();
  auto leaves = [](const Probe& w) {
    return std::count_if(w.mice.begin(), w.mice.end(), [](const MouseEvent& e) { return e.action == MouseAction::Leave; });
  };
  EXPECT_EQ(leaves(left_), 0);
  input_.MoveTo(Injector::At(right_, {20, 10}));
  input_.MoveTo(Injector::At(left_, {20, 10}));
  input_.MoveTo(Injector::At(right_, {20, 10}));
  Pump();
  // The pointer left twice, right, back and right again, but the first leaving spent the request
  // and coming back did not renew it.
  EXPECT_EQ(leaves(left_), 1);
  // Asking while the pointer is elsewhere reports the leaving at once.
  left_.TrackMouseLeave();
  // No further move is injected; the pointer already being over right_ is enough for the report.
  Pump();
  EXPECT_EQ(leaves(left_), 2);
}

TEST_F(InputTest, KeysGiveCharactersByShiftCapsLockAndControl) {
  struct Case {
    const char* name;
    std::vector<int> held;
    int key;
    char32_t expected;  // 0: no character
  };
  right_.SetFocus();
  // Caps lock inverts the effect of shift on letters, so both together give 'a' again. Control
  // turns a letter into its place in the alphabet, C being 3, and gives no character with a digit.
  for (const Case& c : {Case{"plain", {}, 'A', U'a'}, Case{"shift", {vk::kShift}, 'A', U'A'},
                        Case{"caps lock", {vk::kCapsLock}, 'A', U'A'},
                        Case{"caps lock and shift", {vk::kCapsLock, vk::kShift}, 'A', U'a'},
                        Case{"control", {vk::kControl}, 'C', 3}, Case{"control digit", {vk::kControl}, '1', 0},
                        Case{"shift digit", {vk::kShift}, '1', U'!'}, Case{"enter", {}, vk::kReturn, 13},
                        Case{"pad minus", {}, vk::kSubtract, U'-'}}) {
    SCOPED_TRACE(c.name);
    right_.keys.clear();
    for (int k : c.held) {
      input_.KeyDown(k);
      // Caps lock works by its toggle, not by being held, so it is released at once and pressed
      // again after the key to switch it off.
      if (k == vk::kCapsLock) input_.KeyUp(k);
    }
    input_.Key(c.key);
    for (int k : c.held) {
      if (k == vk::kCapsLock) {
        input_.Key(k);  // off again
      } else {
        input_.KeyUp(k);
      }
    }
    // The held keys have been released again before anything is delivered. The character must
    // therefore follow the modifiers as they stood at the key's own place in the queue.
    Pump();
    char32_t got = 0;
    for (const KeyEvent& e : right_.keys) {
      if (e.action == KeyAction::Char) got = e.character;
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_FALSE(system_.IsKeyToggled(vk::kCapsLock));
  }
  input_.Key(vk::kCapsLock);
  Pump();
  EXPECT_TRUE(system_.IsKeyToggled(vk::kCapsLock));
  // A full press and release leaves the toggle on but the key up: the two states are separate.
  EXPECT_FALSE(system_.IsKeyDown(vk::kCapsLock));
}

TEST_F(InputTest, InputMethodTextAndCompositionsReachTheFocusInOrder) {
  // A window that keeps what an input method composes.
  class Composing : public Probe {
   public:
    using Probe::Probe;
    std::vector<std::pair<std::string, int>> compositions;

   protected:
    void OnComposition(const Composition& c) override { compositions.emplace_back(c.text, c.cursor); }
  };
  Composing field;
  ASSERT_TRUE(field.Make(&top_, {0, 100, 200, 150}, style::kChild | style::kVisible, "field"));
  field.SetFocus();
  InputEvent composing;
  composing.type = InputEvent::Type::Composition;
  composing.text = "\xe3\x81\xab";
  // The cursor counts bytes, not characters: the text is one character of three UTF-8 bytes, and
  // 99 is brought down to 3.
  composing.cursor = 99;  // past the end: held at the end
  system_.QueueInput(composing);
  // Committed text comes as characters of their own, whatever is held.
  input_.KeyDown(vk::kControl);
  for (const char32_t c : {U'\u65e5', U'!'}) {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    // A packet key carries its character in the event itself, so control, which is down here,
    // neither changes nor suppresses it. Contrast control with a digit, which gives none.
    down.vk = vk::kPacket;
    down.character = c;
    system_.QueueInput(down);
    InputEvent up;
    up.type = InputEvent::Type::KeyUp;
    up.vk = vk::kPacket;
    system_.QueueInput(up);
  }
  input_.KeyUp(vk::kControl);
  // An empty text reports that nothing is being composed any more. The event is reused before the
  // queue is pumped, yet the first text must still arrive, so the queue has to keep its own copy.
  composing.text.clear();
  composing.cursor = 0;
  system_.QueueInput(composing);
  Pump();
  std::u32string typed;
  for (const KeyEvent& e : field.keys) {
    if (e.action == KeyAction::Char) typed += e.character;
  }
  EXPECT_EQ(typed, U"\u65e5!");
  EXPECT_EQ(field.compositions, (std::vector<std::pair<std::string, int>>{{"\xe3\x81\xab", 3}, {"", 0}}));
  EXPECT_TRUE(right_.keys.empty());
}

TEST_F(InputTest, KeyEventsCarryRepeatStateAndScanCodes) {
  right_.SetFocus();
  input_.KeyDown(vk::kDown);
  // A second press without a release between is a repeat, which the window can tell by wasDown.
  input_.KeyDown(vk::kDown);
  input_.KeyUp(vk::kDown);
  Pump();
  ASSERT_EQ(right_.keys.size(), 3u);
  EXPECT_FALSE(right_.keys[0].wasDown);
  EXPECT_TRUE(right_.keys[1].wasDown);
  // On PC keyboards the arrow shares this scan code with the 2 on the number pad; the extended
  // flag tells them apart.
  EXPECT_EQ(right_.keys[0].scanCode, 0x50);
  EXPECT_TRUE(right_.keys[0].extended);
  // Alt held makes system keys.
  right_.keys.clear();
  input_.KeyDown(vk::kAlt);
  input_.Key(vk::kDown);
  input_.KeyUp(vk::kAlt);
  Pump();
  ASSERT_GE(right_.keys.size(), 2u);
  // The entry before this one is the press of Alt itself.
  EXPECT_EQ(right_.keys[1].action, KeyAction::SysDown);
  EXPECT_TRUE(right_.keys[1].alt);
}

TEST_F(InputTest, TheWheelGoesToTheFocusAndUnhandledTurnsGoToTheParent) {
  right_.SetFocus();
  // The pointer is over left_, but the turn belongs to the focus. right_ does not handle it, so
  // top_ gets the same turn as well.
  input_.Wheel(Injector::At(left_, {5, 5}), -120);
  Pump();
  ASSERT_EQ(right_.mice.size(), 1u);
  EXPECT_EQ(right_.mice[0].action, MouseAction::Wheel);
  EXPECT_EQ(right_.mice[0].wheelDelta, -120);
  ASSERT_EQ(top_.mice.size(), 1u);
  EXPECT_EQ(top_.mice[0].action, MouseAction::Wheel);
  right_.mouse = [](const MouseEvent&) { return true; };
  input_.Wheel(Injector::At(left_, {5, 5}), 120);
  Pump();
  // The count stays at the one from the first turn, because a handler that returns true ends the
  // climb to the parent.
  EXPECT_EQ(top_.mice.size(), 1u);
}

TEST_F(InputTest, HidingOrLosingTheActivationTakesTheFocus) {
  right_.SetFocus();
  log_.clear();
  right_.Show(ShowCommand::Hide);
  EXPECT_EQ(log_, (std::vector<std::string>{"right killfocus to top", "top setfocus from right"}));
  // Showing the window again does not by itself bring the focus back, so the test sets it afresh.
  right_.Show(ShowCommand::ShowNoActivate);
  left_.SetFocus();
  Pump();
  log_.clear();
  InputEvent e;
  e.type = InputEvent::Type::Deactivate;
  system_.QueueInput(e);
  Pump();
  EXPECT_EQ(log_, (std::vector<std::string>{"left killfocus to null"}));
  EXPECT_EQ(system_.ActiveWindow(), nullptr);
  // Coming back, the focus returns where it was.
  e.type = InputEvent::Type::Activate;
  // The event names the top-level window alone; which child had the focus must have been
  // remembered when the activation was lost.
  e.window = top_.Handle();
  system_.QueueInput(e);
  Pump();
  EXPECT_EQ(system_.Focus(), &left_);
}

TEST_F(InputTest, AWindowInsideADisabledOneTakesNeitherTheFocusNorTheActivation) {
  Probe dialog{&log_};
  CreateParams p;
  p.owner = &top_;
  p.rect = {120, 120, 220, 180};
  p.style = style::kPopup | style::kVisible;
  p.text = "dialog";
  ASSERT_TRUE(dialog.Create(p));
  left_.SetFocus();
  // The dialog disables its owner, as a modal one does, and takes over.
  top_.Enable(false);
  dialog.SetFocus();
  ASSERT_EQ(system_.ActiveWindow(), &dialog);
  // Both children are enabled themselves. The refusal comes from their disabled parent, and it
  // must leave the focus and the activation with the dialog instead of clearing them.
  right_.SetFocus();
  left_.SetFocus();
  EXPECT_EQ(system_.Focus(), &dialog);
  EXPECT_EQ(system_.ActiveWindow(), &dialog);
  top_.Enable(true);
  // Once the parent is enabled, focusing a child also activates the top-level window around it,
  // taking the activation from the dialog.
  right_.SetFocus();
  EXPECT_EQ(system_.Focus(), &right_);
  EXPECT_EQ(system_.ActiveWindow(), &top_);
}

TEST_F(InputTest, PopUpsThatTakeNoActivationStayInactiveWhenClicked) {
  Probe popup;
  CreateParams p;
  p.owner = &top_;
  p.rect = {400, 400, 450, 450};
  p.style = style::kPopup | style::kVisible | style::kNoActivate;
  p.text = "popup";
  ASSERT_TRUE(popup.Create(p));
  top_.SetFocus();
  ASSERT_EQ(system_.ActiveWindow(), &top_);
  input_.Click({410, 410});
  Pump();
  // The style holds back the activation, not the input: the popup gets the press while the focus
  // stays with top_.
  EXPECT_EQ(Presses(popup).size(), 1u);
  EXPECT_EQ(system_.ActiveWindow(), &top_);
  EXPECT_EQ(system_.Focus(), &top_);
}

TEST_F(InputTest, InputMadeDuringAClickReachesTheWindowShownUnderThePointer) {
  // A click on a row shows an editor there and hands the click on to it:
  // the injected press is hit-tested when it is taken, after the editor
  // exists.
  Probe editor(&log_);
  left_.mouse = [&](const MouseEvent& e) {
    // The check for an existing editor keeps the handler from making it twice and from injecting
    // press after press.
    if (e.action != MouseAction::Down || editor.IsCreated()) return false;
    editor.Make(&left_, {0, 0, 100, 20}, style::kChild | style::kVisible, "editor");
    input_.Press(system_.CursorPosition());
    return true;
  };
  input_.Click(Injector::At(left_, {30, 10}));
  Pump();
  ASSERT_EQ(Presses(editor).size(), 1u);
  // The editor starts at the corner of left_, so the point has the same coordinates in both
  // windows.
  EXPECT_EQ(editor.mice.front().point, (Point{30, 10}));
  EXPECT_EQ(Presses(left_).size(), 1u);
}

TEST_F(InputTest, AChildFloatedOutOfItsParentIsATopLevelWindowOnTheScreen) {
  Probe list(&log_);
  ASSERT_TRUE(list.Make(&left_, {500, 400, 560, 450}, style::kChild | style::kVisible, "list", Colour::Rgb(9, 9, 9)));
  // A child has no surface of its own. It gains one on becoming top-level and gives it up when it
  // is put back under a parent.
  EXPECT_EQ(list.Surface(), nullptr);
  list.SetParent(nullptr);
  EXPECT_TRUE(list.IsTopLevel());
  // The numbers of the rectangle are kept and now read as screen coordinates. Converting from
  // left_, which starts at (100, 100), would have given (600, 500) for the corner.
  EXPECT_EQ(list.WindowRect(), (Rect{500, 400, 560, 450}));
  ASSERT_NE(list.Surface(), nullptr);
  Pump();
  EXPECT_EQ(SurfacePixel(list.Surface(), 5, 5), Colour::Rgb(9, 9, 9).ToArgb());
  EXPECT_EQ(system_.WindowFromPoint({510, 410}), &list);
  list.SetParent(&left_);
  EXPECT_EQ(list.Surface(), nullptr);
  EXPECT_EQ(list.Parent(), &left_);
}

}  // namespace
}  // namespace platform::window
