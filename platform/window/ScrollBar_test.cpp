/*
 * Tests the scroll bar on three levels: its geometry alone, its themed drawing through a recording
 * theme, and mouse tracking in a headless window. The tracking tests feed input and advance the
 * clock by hand, then compare the scroll notices that the window wrote to its log.
 */
#include "platform/window/ScrollBar.h"

#include <gtest/gtest.h>

#include "platform/window/Canvas.h"
#include "platform/window/Theme.h"
#include "platform/window/WindowTestSupport.h"

namespace platform::window {
namespace {

using testing::HeadlessTest;
using testing::Probe;

TEST(ScrollBarLayout, ThumbSizeAndPlaceFollowPageAndPosition) {
  struct Case {
    int max, page, position;
    Rect thumb;
  };
  const Rect bar{0, 0, 17, 200};  // arrows 17 high, a track of 166
  // Position 90 is the last one, so the thumb ends at 183, where the lower arrow begins. In the
  // fourth case the page's share of the track rounds down to 0 and the minimum of 8 applies.
  for (const Case& c : {Case{99, 10, 0, {0, 17, 17, 33}}, Case{99, 10, 90, {0, 167, 17, 183}},
                        Case{99, 10, 45, {0, 92, 17, 108}},
                        Case{9999, 10, 0, {0, 17, 17, 25}},  // never thinner than 8
                        Case{99, 0, 0, {0, 17, 17, 34}},     // no page: a square thumb
                        Case{9, 10, 0, {}}}) {               // nothing to scroll: no thumb
    SCOPED_TRACE(c.position);
    ScrollBar sb(ScrollBarKind::Vertical);
    ScrollInfo info;
    info.mask = scroll_info::kRange | scroll_info::kPage | scroll_info::kPosition;
    info.max = c.max;
    info.page = c.page;
    info.position = c.position;
    sb.Set(info);
    EXPECT_EQ(sb.LayoutIn(bar).thumb, c.thumb);
  }
}

// A theme that tells what it was asked to draw.
class RecordingTheme : public Theme {
 public:
  struct Call {
    Rect rect;
    ThemePart part;
    unsigned state;
  };
  void Draw(Canvas&, const Rect& r, ThemePart part, unsigned state) override { drawn.push_back({r, part, state}); }
  std::vector<Call> drawn;
};

TEST(ScrollBarLook, WithTheDesktopsThemeEveryPartIsThemedWithItsState) {
  auto backend = std::make_unique<HeadlessBackend>();
  // Declared before the system, so it is destroyed after it and the pointer given to the backend
  // stays valid for the system's life.
  RecordingTheme theme;
  backend->SetTheme(&theme);
  WindowSystem system(std::move(backend));
  ScrollBar sb(ScrollBarKind::Vertical);
  ScrollInfo info;
  info.mask = scroll_info::kRange | scroll_info::kPage | scroll_info::kPosition;
  info.max = 99;
  info.page = 10;
  sb.Set(info);
  // Disables one arrow only, so the states can show that the thumb and the other arrow are
  // unaffected.
  sb.SetDisabledArrows(scroll_arrows::kDisableBack);
  Canvas canvas(Size{17, 200});
  const Rect bar{0, 0, 17, 200};
  sb.Draw(canvas, bar, ScrollBarPart::Thumb, true, std::nullopt);
  const ScrollBar::Layout l = sb.LayoutIn(bar);
  // Draw's order is fixed as track, thumb, back arrow, forward arrow, and the indices below rely
  // on it.
  ASSERT_EQ(theme.drawn.size(), 4u);
  EXPECT_EQ(theme.drawn[0].part, ThemePart::ScrollTrackVertical);
  EXPECT_EQ(theme.drawn[0].rect, l.track);
  EXPECT_EQ(theme.drawn[1].part, ThemePart::ScrollThumbVertical);
  EXPECT_EQ(theme.drawn[1].rect, l.thumb);
  EXPECT_EQ(theme.drawn[1].state, theme_state::kPressed);
  EXPECT_EQ(theme.drawn[2].part, ThemePart::ScrollArrowUp);
  EXPECT_EQ(theme.drawn[2].state, theme_state::kDisabled);
  EXPECT_EQ(theme.drawn[3].part, ThemePart::ScrollArrowDown);
  EXPECT_EQ(theme.drawn[3].state, 0u);
  EXPECT_EQ(canvas.PixelAt({8, 100}), 0u);  // nothing classic beneath

  // A disabled bar: every part says so.
  theme.drawn.clear();
  // Here the bar is disabled by the argument alone; its range still needs scrolling, so the thumb
  // is laid out and drawn too.
  sb.Draw(canvas, bar, ScrollBarPart::None, false, std::nullopt);
  for (const RecordingTheme::Call& c : theme.drawn) EXPECT_TRUE(c.state & theme_state::kDisabled);
}

class ScrollTrackingTest : public HeadlessTest {
 protected:
  // Gives the window a vertical bar with the same numbers as the layout test: thumb from 17 to 33,
  // lower arrow from 183. The log is cleared last, so the tests see only what they cause.
  void SetUp() override {
    ASSERT_TRUE(w_.Make(nullptr, {0, 0, 100, 200}, style::kPopup | style::kVisible | style::kVScroll, "w"));
    ScrollInfo info;
    info.mask = scroll_info::kRange | scroll_info::kPage | scroll_info::kPosition;
    info.max = 99;
    info.page = 10;
    w_.SetScrollInfo(ScrollBarKind::Vertical, info);
    Pump();
    log_.clear();
  }
  // What the window was told about its scroll bar.
  std::vector<std::string> Scrolls() const {
    std::vector<std::string> out;
    for (const std::string& line : log_) {
      // Keeps the lines that begin with the prefix and cuts off its 9 characters, the space
      // included: "w scroll linedown" becomes "linedown".
      if (line.rfind("w scroll", 0) == 0) out.push_back(line.substr(9));
    }
    return out;
  }
  // Declared before the probe, which holds its address and must be destroyed first.
  std::vector<std::string> log_;
  Probe w_{&log_};
};

TEST_F(ScrollTrackingTest, AnArrowHeldDownRepeatsByTimerUntilReleased) {
  input_.Press({90, 190});
  Pump();
  EXPECT_EQ(Scrolls(), (std::vector<std::string>{"linedown"}));
  Advance(199);
  EXPECT_EQ(Scrolls().size(), 1u);
  // The first repeat comes at 200 and later ones every 50, so the press and three repeats make
  // four.
  Advance(1);
  Advance(50);
  Advance(50);
  EXPECT_EQ(Scrolls().size(), 4u);
  // Off the arrow the repeat pauses; back on it, it goes on.
  input_.MoveTo({10, 10});
  Advance(50);
  EXPECT_EQ(Scrolls().size(), 4u);
  input_.MoveTo({90, 190});
  Advance(50);
  EXPECT_EQ(Scrolls().size(), 5u);
  input_.Release({90, 190});
  // A long wait after the release shows that the timer has stopped: five steps and the closing
  // notice make six.
  Advance(500);
  EXPECT_EQ(Scrolls().back(), "endscroll");
  EXPECT_EQ(Scrolls().size(), 6u);
  EXPECT_FALSE(w_.HasCapture());
  // The window saw none of these presses and moves as mouse events of its own.
  EXPECT_TRUE(w_.mice.empty());
}

TEST_F(ScrollTrackingTest, TrackClicksPageTowardsThePointer) {
  // Below the thumb, which ends at 33, so this pages down. Each click closes with its own
  // "endscroll".
  input_.Click({90, 100});
  input_.Click({90, 10});  // the up arrow
  Pump();
  EXPECT_EQ(Scrolls(), (std::vector<std::string>{"pagedown", "endscroll", "lineup", "endscroll"}));
}

TEST_F(ScrollTrackingTest, DraggingTheThumbTracksThenSetsThePosition) {
  input_.Press({90, 20});  // 3 px into the thumb
  Pump();
  EXPECT_TRUE(Scrolls().empty());
  // The grab point is kept: 95 less the 3 pixels into the thumb and the 17 of the arrow is 75,
  // which stands for position 45. The repeated move adds no second notice.
  input_.MoveTo({90, 95});  // the thumb's top 75 px into the track
  input_.MoveTo({90, 95});
  Pump();
  EXPECT_EQ(Scrolls(), (std::vector<std::string>{"thumbtrack 45"}));
  EXPECT_EQ(w_.GetScrollInfo(ScrollBarKind::Vertical).trackPosition, 45);
  // Far beyond the bar the offset is limited to the 150 free pixels, which gives the last
  // position, 90.
  input_.MoveTo({90, 2000});
  input_.Release({90, 2000});
  Pump();
  EXPECT_EQ(Scrolls(),
            (std::vector<std::string>{"thumbtrack 45", "thumbtrack 90", "thumbposition 90", "endscroll"}));
  // The window moves the bar itself.
  EXPECT_EQ(w_.ScrollPosition(ScrollBarKind::Vertical), 0);
}

TEST_F(ScrollTrackingTest, DisabledArrowsAndHiddenBarsTakeNoClicks) {
  w_.EnableScrollArrows(ScrollBarKind::Vertical, scroll_arrows::kDisableForward);
  input_.Click({90, 190});
  Pump();
  EXPECT_TRUE(Scrolls().empty());
  w_.ShowScrollBar(ScrollBarKind::Vertical, false);
  // The same spot as before, now without a bar there. The count of one below also shows that the
  // click on the disabled arrow was not passed on to the window.
  input_.Click({90, 190});
  Pump();
  EXPECT_TRUE(Scrolls().empty());
  // Now the client area's.
  EXPECT_EQ(std::count_if(w_.mice.begin(), w_.mice.end(),
                          [](const MouseEvent& e) { return e.action == MouseAction::Down; }),
            1);
}

}  // namespace
}  // namespace platform::window
