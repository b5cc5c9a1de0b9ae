/*
 * Drives the menu with simulated input in a headless window system. Track blocks until the menu
 * closes, so input is queued before the call, or a task is posted that runs inside its loop. The
 * cases of a test share one menu, so they also show that it can be opened again after closing.
 */
#include "platform/window/controls/PopupMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowTestSupport.h"

namespace platform::window::controls {
namespace {

using platform::window::testing::HeadlessTest;
using platform::window::testing::Probe;

// Entry indexes and commands differ: index 0 is command 1, index 1 the separator, index 2 the
// disabled command 2 and index 3 command 3.
class PopupMenuTest : public HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.Make(nullptr, {0, 0, 600, 400}, style::kPopup | style::kVisible, "owner"));
    owner_.SetFocus();
    Pump();
    menu_.Append(1, "One");
    menu_.AppendSeparator();
    menu_.Append(2, "Two");
    menu_.Append(3, "Three");
    menu_.Enable(2, false);
  }

  // The screen centre of an entry of a menu opened at `at`.
  Point EntryCentre(Point at, std::size_t index) const {
    // Entry rectangles count from the client area, which begins inside the border. This holds only
    // where the menu opens right and down from the point, not where it is moved to fit.
    const Point client{at.x + Metric(SystemMetric::BorderWidth), at.y + Metric(SystemMetric::BorderHeight)};
    return menu_.EntryRect(index).Offset(client).Centre();
  }

  Probe owner_;
  PopupMenu menu_;
};

TEST_F(PopupMenuTest, KeysMoveOverEnabledEntriesAndPickOrDismiss) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int want;
  };
  for (const Case& c : {
           Case{"first entry", {vk::kDown, vk::kReturn}, 1},
           Case{"separator and disabled entry skipped", {vk::kDown, vk::kDown, vk::kReturn}, 3},
           Case{"down wraps around", {vk::kDown, vk::kDown, vk::kDown, vk::kReturn}, 1},
           Case{"up from nothing takes the last", {vk::kUp, vk::kReturn}, 3},
           Case{"home and end", {vk::kEnd, vk::kHome, vk::kReturn}, 1},
           Case{"enter without a highlight picks nothing", {vk::kReturn, vk::kEscape}, 0},
           Case{"escape", {vk::kDown, vk::kEscape}, 0},
       }) {
    SCOPED_TRACE(c.name);
    // The keys wait in the queue until the loop in Track delivers them to the focused menu. For
    // Down, Down, Enter the highlight goes from none to index 0, then past 1 and 2 to index 3,
    // which returns command 3.
    for (int key : c.keys) input_.Key(key);
    EXPECT_EQ(menu_.Track(owner_, {50, 50}), c.want);
    EXPECT_EQ(menu_.MenuWindow(), nullptr);
    EXPECT_TRUE(owner_.HasFocus());
    // The keys that ended the menu never reach the owner; only the key's
    // release may.
    Pump();
    for (const KeyEvent& k : owner_.keys) EXPECT_EQ(k.action, KeyAction::Up);
    owner_.keys.clear();
  }
}

TEST_F(PopupMenuTest, MouseReleasePicksAnEnabledEntryAndAPressOutsideDismisses) {
  const Point at{50, 50};
  struct Case {
    const char* name;
    std::function<void()> input;
    int want;
  };
  for (const Case& c : {
           Case{"left click", [&] { input_.Click(EntryCentre(at, 3)); }, 3},
           Case{"right button", [&] { input_.Click(EntryCentre(at, 0), MouseButton::Right); }, 1},
           Case{"disabled entry and separator pick nothing",
                [&] {
                  // Neither click closes the menu, so the Escape after them is what lets Track
                  // return.
                  input_.Click(EntryCentre(at, 2));
                  input_.Click(EntryCentre(at, 1));
                  input_.Key(vk::kEscape);
                },
                0},
           Case{"press outside", [&] { input_.Click({400, 300}); }, 0},
       }) {
    SCOPED_TRACE(c.name);
    // Drops the events of the case before, so that the check below sees only this one's. The
    // outside press at (400, 300) lies within the owner, which would receive it if the menu did
    // not hold the capture.
    owner_.mice.clear();
    c.input();
    EXPECT_EQ(menu_.Track(owner_, at), c.want);
    Pump();
    // The menu had the mouse to itself, the dismissing press included.
    for (const MouseEvent& e : owner_.mice) EXPECT_NE(e.action, MouseAction::Down);
  }
}

TEST_F(PopupMenuTest, OpensOnTheOtherSideOfAPointNearTheWorkAreaEdge) {
  struct Case {
    Point at;
    bool left, up;
  };
  for (const Case& c : {Case{{100, 100}, false, false}, Case{{1270, 100}, true, false}, Case{{100, 765}, false, true},
                        Case{{1270, 765}, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    Rect shown;
    // Runs while Track is looping, the only time MenuWindow is not null. The rectangle is copied
    // out for the checks after the menu has closed, and the Escape ends the loop.
    system_.PostTask([&] {
      ASSERT_NE(menu_.MenuWindow(), nullptr);
      shown = menu_.MenuWindow()->WindowRect();
      EXPECT_FALSE(menu_.MenuWindow()->IsEnabled() && system_.ActiveWindow() == menu_.MenuWindow());
      input_.Key(vk::kEscape);
    });
    EXPECT_EQ(menu_.Track(owner_, c.at), 0);
    // A menu moved to the other side touches the point with its right or bottom edge instead of
    // its left or top one.
    EXPECT_EQ(c.left ? shown.right : shown.left, c.at.x);
    EXPECT_EQ(c.up ? shown.bottom : shown.top, c.at.y);
    EXPECT_TRUE(system_.WorkArea().Encloses(shown));
  }
}

TEST_F(PopupMenuTest, LosingTheFocusDismisses) {
  Probe other;
  ASSERT_TRUE(other.Make(&owner_, {0, 0, 10, 10}, style::kChild | style::kVisible, "other"));
  // Moves the focus from inside the loop, so the menu closes through OnKillFocus. Close then finds
  // that the menu no longer has the focus and does not hand it back to the owner, which is why the
  // other window still has it at the end.
  system_.PostTask([&] { other.SetFocus(); });
  EXPECT_EQ(menu_.Track(owner_, {50, 50}), 0);
  EXPECT_TRUE(other.HasFocus());
}

}  // namespace
}  // namespace platform::window::controls
