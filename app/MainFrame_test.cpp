/*
 * Checks the frame's geometry on a headless window system: the size taken from the work area, the
 * rounded shape, centring, and the main window's place through moves and maximising. The tests
 * that make a frame set up the window system first, since MainFrame::Create asks for the current
 * one and fails without it; the frame is then also destroyed first, while the system still stands.
 * Rectangles are written left, top, right, bottom.
 */
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include "app/UserInterface.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;

namespace {

TEST(MainFrameTest, SizesFollowTheWorkAreaWithSinglePrecisionFactors) {
  struct Case {
    win::Size work;
    win::Size frame;
  };
  // The widened factor lies slightly above 0.8, so 1280 truncates to 1024 and not to 1023. Each
  // side is held to its minimum by itself: 2560 x 700 keeps its width of 2048, while its height of
  // 560 is raised to 576.
  for (const Case& c : {Case{{1024, 738}, {819, 590}}, Case{{800, 570}, {768, 576}}, Case{{1280, 1024}, {1024, 819}},
                        Case{{960, 720}, {768, 576}}, Case{{2560, 700}, {2048, 576}}}) {
    SCOPED_TRACE(std::to_string(c.work.width) + "x" + std::to_string(c.work.height));
    EXPECT_EQ(MainFrame::SizeFor(win::Rect::OfSize(c.work)), c.frame);
  }
  // 590 times the single-precision 0.9 lies just below 531.
  EXPECT_EQ(UserInterface::SkinBrowserSize({819, 590}), (win::Size{737, 530}));
  EXPECT_EQ(UserInterface::SkinBrowserSize({768, 576}), (win::Size{691, 518}));
}

TEST(MainFrameTest, AFramelessRoundedPopUpAtTheWorkAreaHoldsTheMainWindow) {
  win::WindowSystem system(std::make_unique<win::HeadlessBackend>(win::Size{1100, 800}, win::Rect{0, 30, 1024, 768}));
  MainFrame frame;
  ASSERT_TRUE(frame.Create(win::style::kPopup, win::Rect{}, nullptr, 0));
  EXPECT_EQ(frame.Text(), "Tarnwick");
  EXPECT_TRUE(frame.IsTopLevel());
  EXPECT_FALSE(frame.IsVisible());
  // The work area is 1024 x 738 from (0, 30), so a frame of 819 x 590 ends at 30 + 590 = 620.
  EXPECT_EQ(frame.Bounds(), (win::Rect{0, 30, 819, 620}));

  // The main window covers the frame from the frame's own corner.
  MainWindow& main = frame.GetMainWindow();
  EXPECT_EQ(main.Parent(), &frame);
  EXPECT_EQ(main.Bounds(), (win::Rect{0, 0, 819, 590}));
  EXPECT_TRUE(main.HasStyle(win::style::kChild | win::style::kVisible | win::style::kClipChildren));

  // Corners are cut away, the edges are whole.
  ASSERT_TRUE(frame.Shape().has_value());
  const win::Region& shape = *frame.Shape();
  EXPECT_EQ(shape.Bounds(), (win::Rect{0, 0, 819, 590}));
  // Right and bottom are exclusive: the last pixel of an 819 x 590 shape is (818, 589).
  for (const win::Point p : {win::Point{0, 0}, win::Point{818, 0}, win::Point{0, 589}, win::Point{818, 589}}) {
    EXPECT_FALSE(shape.Contains(p)) << p.x << "," << p.y;
  }
  for (const win::Point p : {win::Point{409, 0}, win::Point{0, 295}, win::Point{818, 295}, win::Point{409, 589},
                             win::Point{12, 12}}) {
    EXPECT_TRUE(shape.Contains(p)) << p.x << "," << p.y;
  }

  frame.CenterWindow();
  // Half of the room left over, rounded down: (1024 - 819) / 2 = 102 across and 30 + (738 - 590) /
  // 2 = 104 down.
  EXPECT_EQ(frame.Bounds(), (win::Rect{102, 104, 921, 694}));
}

TEST(MainFrameTest, TheFrameResizesAndMaximisesWithTheMainWindowInIt) {
  win::WindowSystem system(std::make_unique<win::HeadlessBackend>(win::Size{1100, 800}, win::Rect{0, 30, 1024, 768}));
  MainFrame frame;
  ASSERT_TRUE(frame.Create(win::style::kPopup, win::Rect{}, nullptr, 0));
  EXPECT_TRUE(frame.HasStyle(win::style::kSizeBox));
  EXPECT_EQ(frame.MinimumSize(), (win::Size{MainFrame::kMinWidth, MainFrame::kMinHeight}));
  MainWindow& main = frame.GetMainWindow();

  frame.Move(win::Rect{10, 40, 1010, 740});
  EXPECT_EQ(main.Bounds(), (win::Rect{0, 0, 1000, 700}));
  EXPECT_EQ(frame.Shape()->Bounds(), (win::Rect{0, 0, 1000, 700}));

  // Maximised: the work area, square corners; back: round again.
  frame.ToggleMaximize();
  EXPECT_EQ(frame.Bounds(), (win::Rect{0, 30, 1024, 768}));
  EXPECT_EQ(main.Bounds(), (win::Rect{0, 0, 1024, 738}));
  EXPECT_FALSE(frame.Shape().has_value());
  frame.CenterWindow();  // stays where it is
  EXPECT_EQ(frame.Bounds(), (win::Rect{0, 30, 1024, 768}));
  frame.ToggleMaximize();
  // The place from before maximising comes back, untouched by the CenterWindow call in between.
  EXPECT_EQ(frame.Bounds(), (win::Rect{10, 40, 1010, 740}));
  ASSERT_TRUE(frame.Shape().has_value());
  EXPECT_FALSE(frame.Shape()->Contains({0, 0}));
}

}  // namespace
