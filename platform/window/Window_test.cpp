/*
 * Drives real windows on a headless screen and compares what they draw, log and report with exact
 * expected values. A typical test makes Probe windows, changes something, lets Pump carry out
 * pending painting and posted messages, and then reads counters, log lines or pixels. Where a call
 * must act at once, the check comes before any Pump. Logs are often cleared after the set-up, so
 * that only the step under test is compared. Rectangles are left, top, right, bottom with the last
 * two exclusive, and a child's rectangle counts from its parent's client area.
 */
#include "platform/window/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/graphics/Palette.h"
#include "platform/window/Accessible.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowTestSupport.h"

namespace platform::window {
namespace {

using testing::HeadlessTest;
using testing::Probe;

constexpr Colour kRed = Colour::Rgb(255, 0, 0);
constexpr Colour kBlue = Colour::Rgb(0, 0, 255);
constexpr Colour kGreen = Colour::Rgb(0, 255, 0);

// The point counts from the outer corner of the top-level window, frame included, in window units
// even when the picture has a larger scale.
std::uint32_t PixelOf(const Window& top, Point p) { return SurfacePixel(top.Surface(), p.x, p.y); }

class WindowTest : public HeadlessTest {};

// The order is depth first: `inner` is painted right after its parent `a` and before `b`, which
// was made after `a` and so lies above it.
TEST_F(WindowTest, ParentsPaintBeforeChildrenAndChildrenBottomToTop) {
  std::vector<std::string> log;
  Probe top(&log), a(&log), b(&log), inner(&log);
  ASSERT_TRUE(top.Make(nullptr, {10, 10, 210, 110}, style::kPopup, "top"));
  ASSERT_TRUE(a.Make(&top, {0, 0, 100, 100}, style::kChild | style::kVisible, "a"));
  ASSERT_TRUE(inner.Make(&a, {10, 10, 50, 50}, style::kChild | style::kVisible, "inner"));
  ASSERT_TRUE(b.Make(&top, {50, 0, 150, 100}, style::kChild | style::kVisible, "b"));
  top.Show(ShowCommand::Show);
  // Creating and showing log lines of their own; dropping them leaves only what the pump adds.
  log.clear();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"top paint", "a paint", "inner paint", "b paint"}));
}

// The children overlap from {40, 40} to {60, 60}. Point {50, 50} watches the overlap, {20, 20}
// only the lower child and {5, 5} only the parent.
TEST_F(WindowTest, ClippingFollowsClipChildrenAndClipSiblings) {
  // Two overlapping children; the lower one paints again, then the parent.
  struct Case {
    const char* name;
    std::uint32_t parentStyle;
    std::uint32_t lowerStyle;
    Colour overlapAfterChild;
    Colour overlapAfterParent;
    int lowerPaints;
  };
  // A count of 3 is the first paint, the child's own invalidation and the parent's; a count of 2
  // means the parent's repaint did not reach the child.
  for (const Case& c : {
           // Without clipping the lower child paints over the upper one, and
           // the parent's painting repaints every child in order.
           Case{"no clipping", 0, 0, kBlue, kGreen, 3},
           Case{"clip siblings", style::kClipChildren, style::kClipSiblings, kGreen, kGreen, 2},
           // A parent that clips its children leaves them alone.
           Case{"clip children only", style::kClipChildren, 0, kBlue, kBlue, 2},
       }) {
    SCOPED_TRACE(c.name);
    Probe top, lower, upper;
    ASSERT_TRUE(top.Make(nullptr, {0, 0, 100, 100}, style::kPopup | c.parentStyle, "top"));
    ASSERT_TRUE(lower.Make(&top, {10, 10, 60, 60}, style::kChild | style::kVisible | c.lowerStyle, "lower"));
    ASSERT_TRUE(upper.Make(&top, {40, 40, 90, 90}, style::kChild | style::kVisible, "upper"));
    // The hooks are set before Show so that the first paint uses them. A child fills {0, 0, 50,
    // 50} because it draws in its own client coordinates.
    top.paint = [](Canvas& cv, const Rect&) { cv.FillSolidRect({0, 0, 100, 100}, kRed); };
    lower.paint = [](Canvas& cv, const Rect&) { cv.FillSolidRect({0, 0, 50, 50}, kBlue); };
    upper.paint = [](Canvas& cv, const Rect&) { cv.FillSolidRect({0, 0, 50, 50}, kGreen); };
    top.Show(ShowCommand::Show);
    Pump();
    EXPECT_EQ(PixelOf(top, {50, 50}), kGreen.ToArgb());
    // Only the lower child is marked. With kClipSiblings the overlap is cut out of its drawing and
    // stays green; without it the blue goes over the upper child.
    lower.Invalidate();
    Pump();
    EXPECT_EQ(PixelOf(top, {5, 5}), kRed.ToArgb());
    EXPECT_EQ(PixelOf(top, {20, 20}), kBlue.ToArgb());
    EXPECT_EQ(PixelOf(top, {50, 50}), c.overlapAfterChild.ToArgb());
    // Without kClipChildren the red covers everything and both children paint again, which brings
    // the green back on top. With it the overlap keeps the colour it had.
    top.Invalidate();
    Pump();
    EXPECT_EQ(PixelOf(top, {5, 5}), kRed.ToArgb());
    EXPECT_EQ(PixelOf(top, {20, 20}), kBlue.ToArgb());
    EXPECT_EQ(PixelOf(top, {50, 50}), c.overlapAfterParent.ToArgb());
    EXPECT_EQ(lower.paints, c.lowerPaints);
  }
}

TEST_F(WindowTest, InvalidationMergesAndUpdateNowPaintsAtOnce) {
  Probe top;
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 200, 100}, style::kPopup | style::kVisible, "top"));
  Pump();
  const int before = top.paints;
  // The third rectangle lies inside the first, so the bounds come from the other two: {10, 10, 20,
  // 20} and {50, 30, 60, 40} give {10, 10, 60, 40}.
  top.Invalidate(Rect{10, 10, 20, 20});
  top.Invalidate(Rect{50, 30, 60, 40});
  top.Invalidate(Rect{12, 12, 18, 18});
  EXPECT_TRUE(top.HasPendingPaint());
  EXPECT_EQ(top.UpdateRegion().Bounds(), (Rect{10, 10, 60, 40}));
  Pump();
  // Three invalidations end in one paint, whose dirty rectangle is the bounds of them all.
  EXPECT_EQ(top.paints, before + 1);
  EXPECT_EQ(top.lastDirty, (Rect{10, 10, 60, 40}));

  top.Invalidate(Rect{0, 0, 5, 5});
  // Paints within the call: the count has gone up before any Pump.
  top.Redraw(nullptr, redraw::kUpdateNow);
  EXPECT_EQ(top.paints, before + 2);
  EXPECT_FALSE(top.HasPendingPaint());

  top.Invalidate(Rect{0, 0, 5, 5});
  // Validating the same rectangle takes the pending paint back, and the Pump below shows that
  // nothing was left queued.
  top.Validate(Rect{0, 0, 5, 5});
  EXPECT_FALSE(top.HasPendingPaint());
  Pump();
  EXPECT_EQ(top.paints, before + 2);
}

TEST_F(WindowTest, DrawingOutsidePaintingStaysInTheVisibleClientArea) {
  Probe top, child;
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 100, 100}, style::kPopup | style::kVisible, "top"));
  ASSERT_TRUE(child.Make(&top, {10, 10, 50, 50}, style::kChild | style::kVisible | style::kBorder, "child"));
  Pump();
  {
    Canvas c = child.ClientCanvas();
    // The child stands at {10, 10} and its border is one pixel wide, so its client area starts at
    // {11, 11}.
    EXPECT_EQ(c.Origin(), (Point{11, 11}));
    // The fill reaches far beyond the child on all sides. Only the client area, pixels 11 to 48
    // each way, may turn red; the border at 10 and 49 keeps its colour.
    c.FillSolidRect({-20, -20, 200, 200}, kRed);
  }
  const std::uint32_t frame = SysColour(SystemColour::WindowFrame).ToArgb();
  EXPECT_EQ(PixelOf(top, {10, 10}), frame);  // the border is not the client area
  EXPECT_EQ(PixelOf(top, {11, 11}), kRed.ToArgb());
  EXPECT_EQ(PixelOf(top, {48, 48}), kRed.ToArgb());
  EXPECT_EQ(PixelOf(top, {49, 49}), frame);
  child.Show(ShowCommand::Hide);
  // A canvas of a hidden window draws nothing. The pixel is still red from the earlier fill
  // because no Pump has let the parent repaint the place.
  Canvas hidden = child.ClientCanvas();
  hidden.FillSolidRect({0, 0, 10, 10}, kBlue);
  EXPECT_EQ(PixelOf(top, {12, 12}), kRed.ToArgb());
}

TEST_F(WindowTest, HiddenWindowsNeitherPaintNorCollectUpdates) {
  Probe top, child;
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 100, 100}, style::kPopup | style::kVisible, "top"));
  ASSERT_TRUE(child.Make(&top, {0, 0, 50, 50}, style::kChild, "child"));
  // The request is dropped, not saved up: the one paint counted at the end comes from showing the
  // child.
  child.Invalidate();
  EXPECT_FALSE(child.HasPendingPaint());
  Pump();
  EXPECT_EQ(child.paints, 0);
  child.Show(ShowCommand::Show);
  Pump();
  EXPECT_EQ(child.paints, 1);
}

TEST_F(WindowTest, DestroyTakesChildrenAndOwnedPopupsButLeavesTheObjects) {
  // Declared before the probes, so it is destroyed after them and can still take their lines.
  std::vector<std::string> log;
  Probe top(&log), child(&log), grandchild(&log);
  Probe popup(&log);
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 100, 100}, style::kPopup | style::kVisible, "top"));
  ASSERT_TRUE(child.Make(&top, {0, 0, 50, 50}, style::kChild | style::kVisible, "child"));
  ASSERT_TRUE(grandchild.Make(&child, {0, 0, 20, 20}, style::kChild | style::kVisible, "grandchild"));
  // Filled in by hand because Make has no parameter for an owner.
  CreateParams p;
  p.owner = &top;
  p.rect = {200, 200, 250, 250};
  p.style = style::kPopup | style::kVisible | style::kNoActivate;
  p.text = "popup";
  ASSERT_TRUE(popup.Create(p));
  // The focus sits two levels down, so destroying `child` has to move it past `child` itself to
  // `top`, the nearest window that stays.
  grandchild.SetFocus();
  const WindowHandle h = grandchild.Handle();
  log.clear();

  child.Destroy();
  // The focus leaves before anything is destroyed, and goes to the parent.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "grandchild killfocus to top");
  EXPECT_EQ(log[1], "top setfocus from grandchild");
  // A parent hears of its destruction before its children do.
  EXPECT_EQ(log[2], "child destroy");
  EXPECT_FALSE(child.IsCreated());
  EXPECT_FALSE(grandchild.IsCreated());
  // The handle was taken while the window lived; now it answers with null and not with a dangling
  // pointer, although the Probe object still exists.
  EXPECT_FALSE(h.IsAlive());
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_TRUE(top.Children().empty());

  top.Destroy();
  // The popup is owned by `top` and is not among its children, yet it goes with it.
  EXPECT_FALSE(popup.IsCreated());
  EXPECT_TRUE(system_.TopLevelWindows().empty());
  // The objects can make windows again.
  EXPECT_TRUE(child.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "again"));
}

TEST_F(WindowTest, HandlesOfDestroyedWindowsStayDeadWhenTheSlotIsReused) {
  Probe a;
  ASSERT_TRUE(a.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "a"));
  const WindowHandle old = a.Handle();
  a.Destroy();
  Probe b;
  ASSERT_TRUE(b.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "b"));
  // The equal index proves that the slot was reused. Without that, the checks below would say
  // nothing about telling an old handle from a new one in the same slot.
  EXPECT_EQ(b.Handle().Index(), old.Index());
  EXPECT_FALSE(old.IsAlive());
  EXPECT_EQ(old.Get(), nullptr);
  // A dead handle is no error: Post answers false and Send answers 0.
  EXPECT_FALSE(WindowSystem::Post(old, message::kUser, 1, 2));
  EXPECT_EQ(WindowSystem::Send(old, message::kUser, 1, 2), 0);
}

TEST_F(WindowTest, APostToAWindowDestroyedBeforeDeliveryIsDropped) {
  Probe a;
  int got = 0;
  // Counts every message that reaches the handler, whatever its number.
  a.message = [&](MessageId, std::intptr_t, std::intptr_t) { return ++got; };
  ASSERT_TRUE(a.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "a"));
  ASSERT_TRUE(a.Post(message::kUser));
  a.Destroy();
  // The same object makes a new window while the message is still queued. It must not arrive
  // there, since it was posted to the earlier window.
  ASSERT_TRUE(a.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "a2"));
  Pump();
  EXPECT_EQ(got, 0);
}

TEST_F(WindowTest, FrameGeometryAndScreenMapping) {
  Probe top, child;
  ASSERT_TRUE(top.Make(nullptr, {100, 50, 300, 250}, style::kPopup | style::kBorder, "top"));
  ASSERT_TRUE(child.Make(&top, {10, 20, 110, 120}, style::kChild | style::kBorder | style::kVScroll | style::kHScroll,
                         "child"));
  // 200 pixels less a one-pixel border on both sides leave 198.
  EXPECT_EQ(top.ClientRect(), (Rect{0, 0, 198, 198}));
  // A bar takes 17 pixels: 100 - 2 - 17 leaves 81 each way.
  EXPECT_EQ(child.ClientRect(), (Rect{0, 0, 100 - 2 - 17, 100 - 2 - 17}));
  // The left edge is 100 + 1 + 10 = 111 and the top 50 + 1 + 20 = 71, where the 1 is the parent's
  // border.
  EXPECT_EQ(child.WindowRect(), (Rect{111, 71, 211, 171}));
  EXPECT_EQ(child.ClientToScreen(Point{0, 0}), (Point{112, 72}));
  EXPECT_EQ(child.ScreenToClient(Point{112, 72}), (Point{0, 0}));
  // From client area to client area only the child's own border is added to its position: 10 + 1
  // and 20 + 1.
  EXPECT_EQ(Window::MapPoint(&child, &top, {0, 0}), (Point{11, 21}));
  // Bars are given in coordinates of the whole window, not the client area. The vertical one runs
  // from 99 - 17 = 82 to the border at 99 and stops at 82 below, where the horizontal one begins.
  EXPECT_EQ(child.ScrollBarRect(ScrollBarKind::Vertical), (Rect{82, 1, 99, 82}));
  EXPECT_EQ(child.ScrollBarRect(ScrollBarKind::Horizontal), (Rect{1, 82, 82, 99}));
}

class Resizable : public Probe {
 public:
  using Probe::Probe;
  // May rewrite the position in place before it takes effect; when empty the position passes
  // unchanged.
  std::function<void(WindowPosition&)> changing;

 protected:
  void OnPositionChanging(WindowPosition& p) override {
    if (changing) changing(p);
  }
};

TEST_F(WindowTest, PositionChangesCanBeRewrittenAndSizesNeverGoNegative) {
  std::vector<std::string> log;
  Resizable w(&log);
  ASSERT_TRUE(w.Make(nullptr, {0, 0, 100, 100}, style::kPopup, "w"));
  // Forces a width of 40 whatever is asked for: a move to {5, 5, 300, 60} ends at right = 45, and
  // the one size line says 40x55.
  w.changing = [](WindowPosition& p) { p.rect.right = p.rect.left + 40; };
  log.clear();
  w.Move({5, 5, 300, 60});
  EXPECT_EQ(w.Bounds(), (Rect{5, 5, 45, 60}));
  EXPECT_EQ(log, (std::vector<std::string>{"w size 40x55"}));
  // With the hook gone, the next rectangle reaches the window as it was asked for.
  w.changing = nullptr;
  // Right and bottom lie before left and top, so both are pulled up to 10 and the window becomes
  // empty at its corner.
  w.Move({10, 10, 0, -5});
  EXPECT_EQ(w.Bounds(), (Rect{10, 10, 10, 10}));
  EXPECT_EQ(w.ClientRect(), (Rect{0, 0, 0, 0}));
}

TEST_F(WindowTest, ShowingAScrollBarResizesTheClientAreaBeforeReturning) {
  std::vector<std::string> log;
  Probe w(&log);
  ASSERT_TRUE(w.Make(nullptr, {0, 0, 100, 80}, style::kPopup | style::kVisible, "w"));
  log.clear();
  // The log is read without a Pump in between, so the size line must have come from inside this
  // call: 100 - 17 = 83.
  w.ShowScrollBar(ScrollBarKind::Vertical, true);
  EXPECT_EQ(log, (std::vector<std::string>{"w size 83x80"}));
  EXPECT_TRUE(w.HasStyle(style::kVScroll));
  log.clear();
  w.ShowScrollBar(ScrollBarKind::Vertical, false);
  EXPECT_EQ(log, (std::vector<std::string>{"w size 100x80"}));
}

// A bar that comes or goes repaints the whole client area, unless the
// window keeps its pixels: then only the frame and what the client area
// gains, children included.
TEST_F(WindowTest, AScrollBarOfAWindowThatKeepsItsPixelsRepaintsTheFrameAndWhatTheClientGains) {
  struct Case {
    const char* name;
    std::uint32_t keeps;
    bool show;
    Rect client;  // what of the client area is to paint, in its coordinates
  };
  // The bar is 17 high, so the client area ends at 63 with it and at 80 without. A window that
  // keeps its pixels has nothing new to paint when the bar comes, and only the strip from 63 to 80
  // when it goes.
  for (const Case& c : {Case{"plain, bar shown", 0, true, {0, 0, 100, 63}},
                        Case{"plain, bar gone", 0, false, {0, 0, 100, 80}},
                        Case{"keeps, bar shown", style::kKeepsPixels, true, {}},
                        Case{"keeps, bar gone", style::kKeepsPixels, false, {0, 63, 100, 80}}}) {
    SCOPED_TRACE(c.name);
    Probe w;
    ASSERT_TRUE(w.Make(nullptr, {0, 0, 100, 80}, style::kPopup | style::kVisible | c.keeps, "w"));
    Probe child;
    ASSERT_TRUE(child.Make(&w, {0, 50, 100, 80}, style::kChild | style::kVisible, "child"));
    // To test a bar that goes, one must be there first. The Pump then empties the update regions,
    // so only the call below fills them.
    if (!c.show) w.ShowScrollBar(ScrollBarKind::Horizontal, true);
    Pump();
    w.ShowScrollBar(ScrollBarKind::Horizontal, c.show);
    EXPECT_EQ(w.UpdateRegion().Rects(), Region(c.client).Rects());
    // The child sees its share in its own coordinates: {0, 63, 100, 80} moved up by 50 is {0, 13,
    // 100, 30}.
    EXPECT_EQ(child.UpdateRegion().Rects(), Region(c.client.Intersect(Rect{0, 50, 100, 80}).Offset(0, -50)).Rects());
  }
}

TEST_F(WindowTest, SettingScrollInformationClampsAndShowsOrHidesTheBar) {
  struct Case {
    int min, max, page, position;
    unsigned mask;
    bool shown;
    int keptPage, keptPosition;
    unsigned disabled;
  };
  using namespace scroll_info;
  // The last position is max - page + 1, so 95 in 0 to 99 with page 10 becomes 90. A page is cut
  // to the range, 500 to 10 for 0 to 9. When all fits, the bar goes away, unless kDisableNoScroll
  // keeps it with both arrows disabled.
  for (const Case& c : {
           Case{0, 99, 10, 95, kRange | kPage | kPosition, true, 10, 90, 0},
           Case{0, 99, 10, -4, kRange | kPage | kPosition, true, 10, 0, 0},
           Case{0, 9, 10, 3, kRange | kPage | kPosition, false, 10, 0, 0},
           Case{0, 9, 500, 0, kRange | kPage, false, 10, 0, 0},
           Case{0, 9, 10, 0, kRange | kPage | kDisableNoScroll, true, 10, 0, scroll_arrows::kDisableBoth},
           Case{5, 5, 0, 0, kRange | kPosition, false, 0, 5, 0},
       }) {
    SCOPED_TRACE(c.max);
    Probe w;
    ASSERT_TRUE(w.Make(nullptr, {0, 0, 100, 100}, style::kPopup | style::kVScroll, "w"));
    ScrollInfo in;
    in.mask = c.mask;
    in.min = c.min;
    in.max = c.max;
    in.page = c.page;
    in.position = c.position;
    w.SetScrollInfo(ScrollBarKind::Vertical, in);
    const ScrollInfo out = w.GetScrollInfo(ScrollBarKind::Vertical);
    EXPECT_EQ(w.HasStyle(style::kVScroll), c.shown);
    EXPECT_EQ(out.page, c.keptPage);
    EXPECT_EQ(out.position, c.keptPosition);
    EXPECT_EQ(w.ScrollBarOf(ScrollBarKind::Vertical).DisabledArrows(), c.disabled);
  }
}

// The device pixel (x, y) of a surface, 0xAARRGGBB premultiplied.
std::uint32_t DevicePixel(cairo_surface_t* s, int x, int y) {
  // Works on device pixels, unlike PixelOf, and checks no range, so the point must lie within the
  // picture.
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

TEST_F(WindowTest, NewDesktopColoursRepaintEveryShownWindowOnceInThem) {
  Probe first, child, second, hidden;
  ASSERT_TRUE(first.Make(nullptr, {0, 0, 100, 100}, style::kPopup | style::kBorder | style::kVisible, "first", kRed));
  ASSERT_TRUE(child.Make(&first, {10, 10, 60, 60}, style::kChild | style::kVisible, "child", kBlue));
  ASSERT_TRUE(second.Make(nullptr, {200, 0, 300, 100}, style::kPopup | style::kVisible, "second", kGreen));
  ASSERT_TRUE(hidden.Make(nullptr, {400, 0, 500, 100}, style::kPopup, "hidden", kGreen));
  Pump();
  ASSERT_EQ(PixelOf(first, {5, 5}), kRed.ToArgb());
  // Taken after the first painting, so the checks below look only at what the new colours cause.
  const int before[] = {first.paints, child.paints, second.paints, hidden.paints};

  // The desktop gets a copy; this one stays here to work out the expected colours.
  const graphics::Palette dark(graphics::Palette::Kind::Dark, 0xFFFFFFFF, 0xFF2D2D2D);
  graphics::SetDesktopPalette(std::make_shared<graphics::Palette>(dark));
  system_.ColoursChanged();
  Pump();
  EXPECT_EQ(first.paints, before[0] + 1);
  EXPECT_EQ(child.paints, before[1] + 1);
  EXPECT_EQ(second.paints, before[2] + 1);
  EXPECT_EQ(hidden.paints, before[3]);
  // The window still asks for red; the palette changes it on the way to the picture.
  EXPECT_EQ(PixelOf(first, {5, 5}), dark.Map(kRed.ToArgb()));
  EXPECT_EQ(PixelOf(first, {0, 0}), dark.Map(SysColour(SystemColour::WindowFrame).ToArgb()));
  EXPECT_EQ(PixelOf(first, {30, 30}), dark.Map(kBlue.ToArgb()));
  EXPECT_EQ(PixelOf(second, {50, 50}), dark.Map(kGreen.ToArgb()));
  // The palette is set outside the fixture and would outlast it, so it is taken away for later
  // tests. Only EXPECT checks stand in this body since it was set, so a failed one still gets
  // here.
  graphics::SetDesktopPalette(nullptr);
}

TEST_F(WindowTest, ADenseScreenGetsPicturesAtItsScaleWithTextAtFullDetail) {
  Probe top;
  top.paint = [](Canvas& c, const Rect&) {
    c.FillSolidRect({0, 0, 120, 60}, Colour::Rgb(255, 255, 255));
    c.SetTextColour(Colour::Rgb(0, 0, 0));
    c.SetBackgroundMode(BackgroundMode::Transparent);
    Rect text{4, 4, 90, 56};
    c.DrawText("Hgw&", text, text_format::kSingleLine | text_format::kNoPrefix);
    c.FillSolidRect({100, 10, 101, 50}, Colour::Rgb(0, 0, 0));
  };
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 120, 60}, style::kPopup | style::kVisible, "top"));
  Pump();
  EXPECT_EQ(cairo_image_surface_get_width(top.Surface()), 120);

  // The fixture built the system with a HeadlessBackend, which is what makes this cast valid.
  static_cast<HeadlessBackend&>(system_.GetBackend()).SetScaleFactor(2);
  system_.ScaleFactorChanged();
  Pump();
  cairo_surface_t* s = top.Surface();
  ASSERT_EQ(cairo_image_surface_get_width(s), 240);
  ASSERT_EQ(cairo_image_surface_get_height(s), 120);
  // A one-pixel line is two device pixels wide, nothing smeared beside it.
  EXPECT_EQ(DevicePixel(s, 199, 40), 0xFFFFFFFFu);
  // The line covers x = 100 in window units, which is 200 and 201 at a factor of 2; row 40 is y =
  // 20, within its height.
  EXPECT_EQ(DevicePixel(s, 200, 40), 0xFF000000u);
  EXPECT_EQ(DevicePixel(s, 201, 40), 0xFF000000u);
  EXPECT_EQ(DevicePixel(s, 202, 40), 0xFFFFFFFFu);
  EXPECT_EQ(PixelOf(top, {100, 20}), 0xFF000000u);
  // The glyphs are drawn for the device, not enlarged: somewhere in the
  // text a block of 2 x 2 device pixels is not one colour.
  bool finer = false;
  for (int y = 4; y < 56 && !finer; ++y) {
    for (int x = 4; x < 90 && !finer; ++x) {
      const std::uint32_t p = DevicePixel(s, 2 * x, 2 * y);
      // Plain enlargement would make all four pixels of each block equal, so a single uneven block
      // is proof enough.
      finer = p != DevicePixel(s, 2 * x + 1, 2 * y) || p != DevicePixel(s, 2 * x, 2 * y + 1) ||
              p != DevicePixel(s, 2 * x + 1, 2 * y + 1);
    }
  }
  EXPECT_TRUE(finer);
}

TEST_F(WindowTest, AResizableWindowsEdgesResizeItAndItMaximisesToTheWorkArea) {
  Probe top, child;
  ASSERT_TRUE(top.Make(nullptr, {100, 100, 500, 400}, style::kPopup | style::kVisible | style::kSizeBox, "top"));
  // A child over the whole window: the edges are still the window's.
  ASSERT_TRUE(child.Make(&top, {0, 0, 400, 300}, style::kChild | style::kVisible, "child"));
  auto& screen = static_cast<HeadlessBackend&>(system_.GetBackend());
  struct Case {
    Point at;
    const Window* target;
    CursorShape cursor;
  };
  // The window spans 100 to 500 by 100 to 400. Point {499, 110} is ten pixels below the top and
  // still counts as a corner, so corners reach further along an edge than the edge is thick. Six
  // pixels in, at x = 106, the child takes over.
  for (const Case& c : {Case{{101, 250}, &top, CursorShape::SizeWE}, Case{{498, 250}, &top, CursorShape::SizeWE},
                        Case{{300, 100}, &top, CursorShape::SizeNS}, Case{{300, 399}, &top, CursorShape::SizeNS},
                        Case{{102, 103}, &top, CursorShape::SizeNWSE}, Case{{497, 398}, &top, CursorShape::SizeNWSE},
                        Case{{499, 110}, &top, CursorShape::SizeNESW}, Case{{106, 250}, &child, CursorShape::Arrow},
                        Case{{300, 250}, &child, CursorShape::Arrow}}) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(system_.WindowFromPoint(c.at), c.target);
    input_.MoveTo(c.at);
    Pump();
    EXPECT_EQ(screen.ShownCursor(), c.cursor);
  }

  // Without a desktop to ask, maximising is done at once, and undone.
  top.Maximize(true);
  Pump();
  EXPECT_TRUE(top.IsMaximized());
  EXPECT_EQ(top.Bounds(), system_.WorkArea());
  // A maximised window has no edges to drag.
  EXPECT_EQ(system_.WindowFromPoint({1, 150}), &child);
  top.Maximize(false);
  Pump();
  EXPECT_FALSE(top.IsMaximized());
  // The bounds from before maximising come back exactly.
  EXPECT_EQ(top.Bounds(), (Rect{100, 100, 500, 400}));
  // Only a top-level window with the style has edges.
  top.ModifyStyle(style::kSizeBox, 0);
  EXPECT_EQ(system_.WindowFromPoint({101, 250}), &child);
}

TEST(RegisteredMessages, NamesGiveOneNumberInAnyLetterCase) {
  const MessageId a = RegisterMessage("WM_TEST_ONE");
  EXPECT_GE(a, message::kFirstRegistered);
  EXPECT_EQ(RegisterMessage("wm_test_one"), a);
  EXPECT_NE(RegisterMessage("WM_TEST_TWO"), a);
  // An empty name is refused with 0, which is no registered number.
  EXPECT_EQ(RegisterMessage(""), 0u);
}

TEST_F(WindowTest, SendIsReentrantAndReturnsTheAnswer) {
  const MessageId ask = RegisterMessage("WindowTest.Ask");
  Probe a, b;
  ASSERT_TRUE(a.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "a"));
  ASSERT_TRUE(b.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "b"));
  // a asks b, b asks a back within its handler.
  a.message = [&](MessageId id, std::intptr_t x, std::intptr_t) -> std::intptr_t {
    if (id != ask) return 0;
    // Send(ask, 2) unwinds from the inside: a(0) = 100, b(0) = 110, a(1) = 111, b(1) = 121, a(2) =
    // 122.
    return x <= 0 ? 100 : b.Send(ask, x - 1) + 1;
  };
  b.message = [&](MessageId id, std::intptr_t x, std::intptr_t) -> std::intptr_t {
    return id == ask ? a.Send(ask, x) + 10 : 0;
  };
  EXPECT_EQ(a.Send(ask, 2), 100 + 10 + 1 + 10 + 1);
}

TEST_F(WindowTest, OtherThreadsSendAndPostThroughTheLoop) {
  const MessageId ask = RegisterMessage("WindowTest.Threads");
  Probe w;
  std::vector<std::thread::id> threads;
  w.message = [&](MessageId id, std::intptr_t x, std::intptr_t) -> std::intptr_t {
    // The vector has no lock because the handler is expected to run on the loop's thread alone,
    // which the last two checks confirm.
    threads.push_back(std::this_thread::get_id());
    if (id == message::kUser) system_.Quit(static_cast<int>(x));
    return id == ask ? x * 2 : 0;
  };
  ASSERT_TRUE(w.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "w"));
  const WindowHandle h = w.Handle();
  std::intptr_t answer = 0;
  std::thread worker([&] {
    // Send waits until the loop has answered, so the request is handled before the message that
    // ends the loop is even posted.
    answer = WindowSystem::Send(h, ask, 21);
    WindowSystem::Post(h, message::kUser, 7);
  });
  const int code = system_.Run();
  // Joining first makes the worker's write to `answer` visible here.
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(code, 7);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], std::this_thread::get_id());
}

TEST_F(WindowTest, TimersFireByTheClockAndStopWithTheWindow) {
  std::vector<std::string> log;
  Probe w(&log);
  ASSERT_TRUE(w.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "w"));
  w.SetTimer(1124, std::chrono::milliseconds(50));
  w.SetTimer(7, std::chrono::milliseconds(120));
  log.clear();
  Advance(49);
  EXPECT_TRUE(log.empty());
  Advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"w timer 1124"}));
  // The clock reaches 120: the first timer was due again at 100 and the second at 120, and they
  // fire in that order.
  Advance(70);
  EXPECT_EQ(log, (std::vector<std::string>{"w timer 1124", "w timer 1124", "w timer 7"}));
  // A late timer fires once, not once for every interval it missed.
  w.KillTimer(1124);
  // The second timer repeats every 120 ms and has missed several turns by 620, yet only one line
  // is added.
  Advance(500);
  EXPECT_EQ(log.size(), 4u);
  w.Destroy();
  // Cleared after Destroy, which logs a line itself.
  log.clear();
  Advance(500);
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_FALSE(system_.NextTimerDue().has_value());
}


}  // namespace
}  // namespace platform::window

namespace platform::window {
namespace {

// A screen that notes the icon of every top-level window it is told about.
class IconScreen : public HeadlessBackend {
 public:
  // The log is kept by reference, so it has to be declared before the window system that owns this
  // screen.
  explicit IconScreen(std::vector<std::string>& log) : log_(log) {}
  void TopLevelCreated(Window& w) override { Note("created", w); }
  void TopLevelIconChanged(Window& w) override { Note("icon", w); }

 private:
  void Note(const char* what, const Window& w) {
    const auto& icon = w.Icon();
    log_.push_back(std::string(what) + " " + w.Text() + " " +
                   (icon ? std::to_string(icon->width()) + "x" + std::to_string(icon->height()) : "none"));
  }
  std::vector<std::string>& log_;
};

TEST(WindowIcon, TopLevelWindowsHandTheirIconToTheScreen) {
  std::vector<std::string> log;
  // Built here and not by the fixture, because the test needs its own backend.
  WindowSystem system(std::make_unique<IconScreen>(log));
  Probe top, child;
  // An icon set before the window exists comes with it.
  top.SetIcon(graphics::Surface(16, 16));
  // The 16x16 icon is reported by the creation itself, with no separate icon line.
  ASSERT_TRUE(top.Make(nullptr, {0, 0, 100, 100}, style::kPopup, "top"));
  top.SetIcon(graphics::Surface(32, 24));
  // A child keeps its icon for the day it floats.
  ASSERT_TRUE(child.Make(&top, {0, 0, 10, 10}, style::kChild, "child"));
  child.SetIcon(graphics::Surface(8, 8));
  // Losing its parent makes the child a top-level window, so the screen hears of it as created,
  // with the icon set while it was a child. Setting that icon told the screen nothing.
  child.SetParent(nullptr);
  // No picture, or an empty one: the desktop's own.
  top.SetIcon(std::nullopt);
  top.SetIcon(graphics::Surface());
  EXPECT_EQ(log, (std::vector<std::string>{"created top 16x16", "icon top 32x24", "created child 8x8",
                                           "icon top none", "icon top none"}));
}

// A window whose parts are a named field holding a nameless one.
class Form : public Probe, public AccessibleSource {
 public:
  AccessibleSource* Accessibility() override { return this; }
  AccessibleNode AccessibleSelf() override { return {}; }
  std::vector<AccessibleNode> AccessibleNodes() override {
    AccessibleNode row, cell, inner;
    row.name = "Caption";
    row.bounds = {0, 0, 200, 20};
    // A parent is an index into the returned list: `cell` belongs to entry 0 and `inner` to entry
    // 1. `inner` gets no name on purpose.
    cell.parent = 0;
    cell.name = "Caption value";
    cell.bounds = {100, 0, 200, 20};
    inner.parent = 1;
    inner.bounds = {100, 0, 150, 20};
    return {row, cell, inner};
  }
};

// A child window with no name of its own (an editor opened over a grid's
// cell) is read by the name of the deepest named part that holds it
// whole; one of its own, or none around it, stays as it is.
TEST_F(WindowTest, ANamelessChildIsNamedByThePartItLiesIn) {
  Form form;
  ASSERT_TRUE(form.Make(nullptr, {50, 50, 350, 250}, style::kPopup | style::kVisible, "form"));
  struct Case {
    Rect at;
    const char* text;
    const char* name;
  };
  // The field from 110 to 190 lies within the cell, which starts at 100. The one from 90 crosses
  // that edge, so only the row holds it whole, and the one at y = 40 lies below every part.
  for (const Case& c : {Case{{110, 2, 190, 18}, "", "Caption value"}, Case{{10, 2, 90, 18}, "", "Caption"},
                        Case{{90, 2, 190, 18}, "", "Caption"}, Case{{110, 2, 190, 18}, "own", "own"},
                        Case{{10, 40, 90, 60}, "", ""}}) {
    SCOPED_TRACE(c.name);
    Probe editor;
    ASSERT_TRUE(editor.Make(&form, c.at, style::kChild | style::kVisible, c.text));
    EXPECT_EQ(AccessibleNameOf(editor), c.name);
  }
  // A nameless window that only holds others over the part (an edit and a
  // button over a cell) leaves the name to the window inside, once.
  Probe holder, edit;
  ASSERT_TRUE(holder.Make(&form, {110, 2, 190, 18}, style::kChild | style::kVisible, ""));
  // The rectangle counts from `holder`, so on the form it is {110, 2, 170, 18}, still within the
  // cell.
  ASSERT_TRUE(edit.Make(&holder, {0, 0, 60, 16}, style::kChild | style::kVisible, ""));
  EXPECT_EQ(AccessibleNameOf(holder), "");
  EXPECT_EQ(AccessibleNameOf(edit), "Caption value");
}

}  // namespace
}  // namespace platform::window
