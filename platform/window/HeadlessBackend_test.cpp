/*
 * Draws small window trees without a display and checks the pixels, the saved files and the
 * hit-testing that come of them. Each test makes its windows, pumps where it needs the painting
 * done, and then reads the top-level surface. The picture test compares that surface twice: with
 * the file just written, then with a stored picture.
 */
#include "platform/window/HeadlessBackend.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowTestSupport.h"

namespace platform::window {
namespace {

using testing::HeadlessTest;
using testing::Probe;

class HeadlessBackendTest : public HeadlessTest {};

// The first pixel where two ARGB32 surfaces differ, or nothing.
std::optional<Point> FirstDifference(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  // Surfaces of different size are reported as a point that no pixel can have.
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return Point{-1, -1};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (SurfacePixel(a, x, y) != SurfacePixel(b, x, y)) return Point{x, y};
    }
  }
  return std::nullopt;
}

TEST_F(HeadlessBackendTest, AWindowTreeIsWrittenAsAPicture) {
  // A bordered pop-up with a scrolling child and a framed button face; no
  // text, so the picture is the same on every machine.
  Probe top, list, button;
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 120, 80}, style::kPopup | style::kBorder | style::kClipChildren, "top",
                       SysColour(SystemColour::ButtonFace)));
  ASSERT_TRUE(list.Make(&top, {8, 8, 78, 70}, style::kChild | style::kVisible | style::kBorder | style::kVScroll,
                        "list", SysColour(SystemColour::Window)));
  ASSERT_TRUE(button.Make(&top, {84, 8, 112, 30}, style::kChild | style::kVisible, "button"));
  list.paint = [](Canvas& c, const Rect&) {
    c.FillSolidRect({0, 0, 51, 12}, SysColour(SystemColour::Highlight));
    c.DrawFocusRect({0, 0, 51, 12});
  };
  button.paint = [](Canvas& c, const Rect&) {
    c.DrawFrameControl({0, 0, 28, 22}, FrameControl::PushButton, 0);
    c.DrawFrameControl({6, 4, 20, 18}, FrameControl::CheckBox, frame_state::kChecked);
  };
  ScrollInfo info;
  // The mask names the fields being set, here the range and the page. A page of 10 in a range up
  // to 30 leaves the list something to scroll.
  info.mask = scroll_info::kRange | scroll_info::kPage;
  info.max = 30;
  info.page = 10;
  list.SetScrollInfo(ScrollBarKind::Vertical, info);
  // The children were made with kVisible but the top was not, so it has to be shown before the
  // picture is taken.
  top.Show(ShowCommand::Show);
  Pump();

  const std::string path = (std::filesystem::temp_directory_path() / "velliard-window-tree.png").string();
  SavePng(top, path);
  cairo_surface_t* written = cairo_image_surface_create_from_png(path.c_str());
  // Cairo returns an error surface rather than null when the file cannot be read, so the status is
  // what tells.
  ASSERT_EQ(cairo_surface_status(written), CAIRO_STATUS_SUCCESS);
  // Tests the writing alone, since both sides come from the same drawing; the stored picture below
  // tests the drawing.
  EXPECT_FALSE(FirstDifference(top.Surface(), written).has_value());
  cairo_surface_destroy(written);

  const std::string golden = std::string(VELLIARD_SOURCE_DIR) + "/testdata/window/window-tree.png";
  cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << golden;
  const auto diff = FirstDifference(top.Surface(), expected);
  // The message is evaluated only when the expectation fails, which is when diff holds a point to
  // read.
  EXPECT_FALSE(diff.has_value()) << "first difference at " << diff->x << "," << diff->y << "; see " << path;
  cairo_surface_destroy(expected);
  // On a mismatch the written picture stays, to be looked at beside the expected one.
  if (!diff) std::filesystem::remove(path);
}

TEST_F(HeadlessBackendTest, SavingAChildWindowOrToABadPathFails) {
  Probe top, child;
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "top"));
  ASSERT_TRUE(child.Make(&top, {0, 0, 5, 5}, style::kChild, "child"));
  // Fails because a child has no surface of its own, before the path is used.
  EXPECT_THROW(SavePng(child, "/tmp/x.png"), std::runtime_error);
  // Here the surface exists and it is the write that fails.
  EXPECT_THROW(SavePng(top, "/nonexistent-folder/x.png"), std::runtime_error);
}

TEST_F(HeadlessBackendTest, TheScreenHasAWorkAreaAndWindowsCanBeShaped) {
  EXPECT_EQ(system_.ScreenRect(), (Rect{0, 0, 1280, 800}));
  EXPECT_EQ(system_.WorkArea(), (Rect{0, 0, 1280, 770}));
  Probe top;
  // 101 by 81 pixels, the same size as the shape set next, so only the rounded corners are cut
  // off.
  ASSERT_TRUE(top.Make(nullptr, {100, 100, 201, 181}, style::kPopup | style::kVisible, "top", Colour::Rgb(1, 2, 3)));
  top.SetShape(Region::RoundRect({0, 0, 101, 81}, {24, 24}));
  Pump();
  // The corner pixel lies outside the rounding and stays wholly transparent, while the middle at
  // (50, 40) has the window's colour.
  EXPECT_EQ(SurfacePixel(top.Surface(), 0, 0), 0u);
  EXPECT_EQ(SurfacePixel(top.Surface(), 50, 40), Colour::Rgb(1, 2, 3).ToArgb());
  // Outside the shape the window takes no clicks.
  EXPECT_EQ(system_.WindowFromPoint({100, 100}), nullptr);
  // Screen point (150, 140) is (50, 40) within the window, inside the shape.
  EXPECT_EQ(system_.WindowFromPoint({150, 140}), &top);
}

}  // namespace
}  // namespace platform::window
