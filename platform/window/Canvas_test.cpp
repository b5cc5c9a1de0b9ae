/*
 * Draws on small canvases and reads single pixels back, to pin down exactly which pixels lines,
 * shapes, blits, clips and text touch. A new canvas reads as 0 everywhere, so InkIn can count what
 * a call painted and show that nothing spilled outside. The text tests mostly compare one measured
 * size with another, or with loose bounds, because exact widths depend on the font. They also
 * check that DrawText and TextExtent agree with each other.
 */
#include "platform/window/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/SystemMetrics.h"

namespace platform::window {
namespace {

// Red and blue trade places if a pixel's channels are read in the wrong order, so such a mix-up
// fails the comparisons.
constexpr Colour kCanvasRed = Colour::Rgb(255, 0, 0);
constexpr Colour kCanvasBlue = Colour::Rgb(0, 0, 255);
constexpr Colour kMagenta = Colour::Rgb(255, 0, 255);

// The pixels of a canvas that are not transparent.
int InkIn(const Canvas& c, const Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // Painted black is 0xFF000000 and still counts as ink. Right and bottom are left out, as in
    // the rectangles the canvas draws.
    for (int x = r.left; x < r.right; ++x) n += c.PixelAt({x, y}) != 0 ? 1 : 0;
  }
  return n;
}

TEST(CanvasLines, OnePixelLinesLeaveOutTheirEndPoint) {
  struct Case {
    Point from, to;
  };
  for (const Case& c : {Case{{2, 5}, {12, 5}}, Case{{12, 5}, {2, 5}}, Case{{4, 1}, {4, 15}}, Case{{1, 1}, {11, 6}},
                        Case{{10, 10}, {3, 17}}}) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
    Canvas canvas(Size{20, 20});
    canvas.SetPen({PenStyle::Solid, 1, kCanvasRed});
    canvas.DrawLine(c.from, c.to);
    EXPECT_EQ(canvas.PixelAt(c.from), kCanvasRed.ToArgb());
    EXPECT_EQ(canvas.PixelAt(c.to), 0u);
    // One pixel for each step along the longer axis, without the end point: {1, 1} to {11, 6} has
    // 10, and {10, 10} to {3, 17} has 7.
    EXPECT_EQ(InkIn(canvas, {0, 0, 20, 20}), std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
    // The position moves to the end point although its pixel stays blank.
    EXPECT_EQ(canvas.CurrentPosition(), c.to);
  }
}

TEST(CanvasLines, DottedPensLeaveGapsFilledOnlyWhenOpaque) {
  for (const BackgroundMode mode : {BackgroundMode::Transparent, BackgroundMode::Opaque}) {
    Canvas canvas(Size{20, 3});
    canvas.SetPen({PenStyle::Dot, 1, kCanvasRed});
    canvas.SetBackgroundMode(mode);
    canvas.SetBackgroundColour(kCanvasBlue);
    canvas.DrawLine({0, 1}, {12, 1});
    EXPECT_EQ(canvas.PixelAt({0, 1}), kCanvasRed.ToArgb());
    // Pixel 0 lies on the first dot and pixel 3 in a gap, which takes the background colour only
    // in opaque mode.
    EXPECT_EQ(canvas.PixelAt({3, 1}), mode == BackgroundMode::Opaque ? kCanvasBlue.ToArgb() : 0u);
  }
}

TEST(CanvasShapes, RectanglesKeepInsideTheirRightAndBottomEdges) {
  Canvas canvas(Size{12, 10});
  canvas.SetPen({PenStyle::Solid, 1, kCanvasRed});
  canvas.SetBrush(Brush::Solid(kCanvasBlue));
  canvas.DrawRectangle({2, 2, 8, 6});
  EXPECT_EQ(canvas.PixelAt({2, 2}), kCanvasRed.ToArgb());
  EXPECT_EQ(canvas.PixelAt({7, 5}), kCanvasRed.ToArgb());
  EXPECT_EQ(canvas.PixelAt({3, 3}), kCanvasBlue.ToArgb());
  EXPECT_EQ(canvas.PixelAt({6, 4}), kCanvasBlue.ToArgb());
  // {2, 2, 8, 6} is 6 wide and 4 high, with its last pixel at (7, 5). The full count shows that
  // outline and fill leave no hole between them.
  EXPECT_EQ(InkIn(canvas, {0, 0, 12, 10}), 6 * 4);

  Canvas frame(Size{12, 10});
  frame.FrameRect({1, 1, 5, 5}, Brush::Solid(kCanvasRed));
  // A 4 by 4 square less its 2 by 2 inside, which stays unpainted.
  EXPECT_EQ(InkIn(frame, {0, 0, 12, 10}), 12);
  EXPECT_EQ(frame.PixelAt({2, 2}), 0u);

  // 3-D frames: top and left in one colour, right and bottom in the other,
  // which owns both corners it touches.
  Canvas bevel(Size{12, 10});
  bevel.Draw3dRect({1, 1, 6, 5}, kCanvasRed, kCanvasBlue);
  EXPECT_EQ(bevel.PixelAt({1, 1}), kCanvasRed.ToArgb());
  EXPECT_EQ(bevel.PixelAt({5, 1}), kCanvasBlue.ToArgb());
  EXPECT_EQ(bevel.PixelAt({1, 4}), kCanvasBlue.ToArgb());
  EXPECT_EQ(bevel.PixelAt({1, 3}), kCanvasRed.ToArgb());
  // The rectangle is 5 by 4, so its ring has 2 * (5 + 4) - 4 = 14 pixels.
  EXPECT_EQ(InkIn(bevel, {0, 0, 12, 10}), 14);
}

TEST(CanvasShapes, EdgesAdjustTheRectangleByWhatTheyDraw) {
  Canvas canvas(Size{20, 20});
  Rect r{0, 0, 20, 20};
  canvas.DrawEdge(r, edge::kSunken, edge::kRect | edge::kAdjust);
  // A sunken edge has an outer and an inner ring, each taking one pixel from every side.
  EXPECT_EQ(r, (Rect{2, 2, 18, 18}));
  EXPECT_EQ(canvas.PixelAt({0, 0}), SysColour(SystemColour::ButtonShadow).ToArgb());
  EXPECT_EQ(canvas.PixelAt({19, 19}), SysColour(SystemColour::ButtonHighlight).ToArgb());
  Rect top{0, 0, 20, 20};
  canvas.DrawEdge(top, edge::kRaisedInner, edge::kTop | edge::kAdjust);
  // With the inner ring alone and only its top side asked for, just the top moves, by one pixel.
  EXPECT_EQ(top, (Rect{0, 1, 20, 20}));
}

TEST(CanvasShapes, AFocusRectangleDrawnTwiceIsGone) {
  Canvas canvas(Size{20, 20});
  canvas.FillSolidRect({0, 0, 20, 20}, Colour::Rgb(10, 20, 30));
  canvas.DrawFocusRect({2, 2, 15, 11});
  // Without this check a call that draws nothing would pass the loop below.
  EXPECT_NE(canvas.PixelAt({2, 2}), Colour::Rgb(10, 20, 30).ToArgb());
  canvas.DrawFocusRect({2, 2, 15, 11});
  for (int y = 0; y < 20; ++y) {
    // ASSERT stops at the first wrong pixel instead of reporting up to 400 of them.
    for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.PixelAt({x, y}), Colour::Rgb(10, 20, 30).ToArgb()) << x << "," << y;
  }
}

TEST(CanvasImages, AKeyedBlitLeavesTheKeyColourOut) {
  Canvas picture(Size{4, 1});
  picture.FillSolidRect({0, 0, 2, 1}, kMagenta);
  picture.FillSolidRect({2, 0, 4, 1}, kCanvasRed);
  Canvas target(Size{6, 1});
  target.FillSolidRect({0, 0, 6, 1}, kCanvasBlue);
  // The picture's two key pixels fall on columns 1 and 2, which stay blue; its two red ones land
  // on columns 3 and 4.
  target.BlitKeyed({1, 0, 5, 1}, picture, {0, 0}, kMagenta);
  EXPECT_EQ(target.PixelAt({1, 0}), kCanvasBlue.ToArgb());
  EXPECT_EQ(target.PixelAt({3, 0}), kCanvasRed.ToArgb());
  // A plain blit has no key, so the magenta is copied like any other colour.
  target.Blit({0, 0, 2, 1}, picture, {0, 0});
  EXPECT_EQ(target.PixelAt({0, 0}), kMagenta.ToArgb());
}

TEST(CanvasClip, ClipsNestAndRestore) {
  Canvas canvas(Size{20, 20});
  canvas.Save();
  canvas.IntersectClip({5, 5, 15, 15});
  canvas.ExcludeClip({8, 8, 12, 12});
  // The hole lies wholly inside the clip, so the bounds do not change; only the count below, 100
  // less 4 by 4, shows it.
  EXPECT_EQ(canvas.ClipBounds(), (Rect{5, 5, 15, 15}));
  canvas.FillSolidRect({0, 0, 20, 20}, kCanvasRed);
  EXPECT_EQ(InkIn(canvas, {0, 0, 20, 20}), 100 - 16);
  canvas.Restore();
  // This pixel was outside the clip, so it takes paint only if Restore brought the earlier clip
  // back.
  canvas.FillSolidRect({0, 0, 1, 1}, kCanvasRed);
  EXPECT_EQ(canvas.PixelAt({0, 0}), kCanvasRed.ToArgb());
}

// Each test gets a fresh fixture, so a font or background mode set in one does not reach the next.
class CanvasText : public ::testing::Test {
 protected:
  Canvas canvas_{Size{200, 60}};
};

TEST_F(CanvasText, FontsHonourEmAndCellHeightsAndMapInterfaceFaces) {
  LogicalFont em;
  // A negative height asks for the em size, here 11 pixels; the positive one further down asks for
  // the height of the whole cell, which leaves a smaller em.
  em.height = -11;
  em.face = "Tahoma";
  const Font f(em);
  EXPECT_EQ(f.EmPixels(), 11);
  EXPECT_EQ(f.Family(), "DejaVu Sans");
  EXPECT_GE(f.Metrics().height, 11);
  EXPECT_LE(f.Metrics().height, 16);
  EXPECT_EQ(f.Metrics().height, f.Metrics().ascent + f.Metrics().descent);

  LogicalFont cell = em;
  cell.height = 20;
  const Font g(cell);
  EXPECT_GE(g.Metrics().height, 18);
  EXPECT_LE(g.Metrics().height, 21);
  EXPECT_LT(g.EmPixels(), 20);
}

TEST_F(CanvasText, ExtentsAreWholePixelsThatGrowWithTheText) {
  const Size a = canvas_.TextExtent("A0j");
  EXPECT_EQ(a.height, canvas_.TextMetrics().height);
  EXPECT_GT(a.width, 10);
  EXPECT_LT(a.width, 40);
  EXPECT_GT(canvas_.TextExtent("A0jA0j").width, a.width);
  EXPECT_EQ(canvas_.TextExtent("").width, 0);
  LogicalFont bold;
  bold.height = -11;
  bold.weight = 700;
  canvas_.SetFont(Font(bold));
  EXPECT_GE(canvas_.TextExtent("A0j").width, a.width);
}

TEST_F(CanvasText, TheAmpersandMarksACharacterUnlessPrefixesAreOff) {
  // With kCalcRect DrawText paints nothing and writes the measured size into r. The empty
  // rectangle does no harm, since a single line is not wrapped to its width.
  auto measure = [&](const char* text, unsigned flags) {
    Rect r{0, 0, 0, 0};
    canvas_.DrawText(text, r, flags | text_format::kCalcRect | text_format::kSingleLine);
    return r.Width();
  };
  EXPECT_EQ(measure("&File", 0), canvas_.TextExtent("File").width);
  EXPECT_EQ(measure("A&&B", 0), canvas_.TextExtent("A&B").width);
  EXPECT_EQ(measure("&File", text_format::kNoPrefix), canvas_.TextExtent("&File").width);
  // Hiding prefixes still removes the '&'; it only leaves out the underline, which adds no width.
  EXPECT_EQ(measure("&File", text_format::kHidePrefix), canvas_.TextExtent("File").width);
}

TEST_F(CanvasText, AnEndEllipsisKeepsTheTextInsideItsBox) {
  // An opaque background would paint its own pixels and be counted as ink.
  canvas_.SetBackgroundMode(BackgroundMode::Transparent);
  Rect box{0, 0, 60, 20};
  canvas_.DrawText("A rather long name that cannot fit", box,
                   text_format::kSingleLine | text_format::kVCentre | text_format::kEndEllipsis | text_format::kNoClip);
  EXPECT_GT(InkIn(canvas_, {0, 0, 60, 20}), 20);
  // kNoClip is set above, so the ellipsis alone, not a clip, has to keep the text left of column
  // 60.
  EXPECT_EQ(InkIn(canvas_, {60, 0, 200, 60}), 0);
}

TEST_F(CanvasText, WordBreaksAddLinesAndCentringPlacesOneLine) {
  Rect wide{0, 0, 500, 0};
  // Measuring wrapped text takes only the width from the rectangle; the bottom is written back as
  // top plus height.
  const int one = canvas_.DrawText("alpha beta gamma delta", wide, text_format::kWordBreak | text_format::kCalcRect);
  Rect narrow{0, 0, 50, 0};
  const int several = canvas_.DrawText("alpha beta gamma delta", narrow, text_format::kWordBreak | text_format::kCalcRect);
  EXPECT_EQ(one, canvas_.TextMetrics().height);
  // The narrow box needs at least three lines. The 3 allows a pixel a line, as the wrapped height
  // comes from the layout and not from the font height.
  EXPECT_GE(several, 3 * one - 3);
  EXPECT_EQ(narrow.bottom, several);

  canvas_.SetBackgroundMode(BackgroundMode::Opaque);
  canvas_.SetBackgroundColour(kCanvasBlue);
  Rect box{0, 0, 200, 60};
  canvas_.DrawText("Hi", box, text_format::kSingleLine | text_format::kVCentre | text_format::kCentre);
  const Size s = canvas_.TextExtent("Hi");
  // The same integer halving as in DrawText, so the corners match exactly even when the spare
  // space is odd.
  const int top = (60 - s.height) / 2;
  const int left = (200 - s.width) / 2;
  EXPECT_EQ(canvas_.PixelAt({left, top}), kCanvasBlue.ToArgb());
  EXPECT_EQ(canvas_.PixelAt({left - 1, top}), 0u);
  EXPECT_EQ(canvas_.PixelAt({left, top - 1}), 0u);
  EXPECT_EQ(canvas_.PixelAt({left + s.width - 1, top + s.height - 1}), kCanvasBlue.ToArgb());
  EXPECT_EQ(canvas_.PixelAt({left + s.width, top + s.height}), 0u);
}

TEST_F(CanvasText, AShapeAfterTextStartsItsOwnPath) {
  // A label, then the next option's circle: nothing may join the two.
  for (const bool drawText : {false, true}) {
    SCOPED_TRACE(drawText ? "DrawText" : "TextOut");
    Canvas canvas(Size{80, 40});
    canvas.SetBackgroundMode(BackgroundMode::Transparent);
    if (drawText) {
      Rect label{0, 24, 30, 40};
      canvas.DrawText("x", label, text_format::kSingleLine);
    } else {
      canvas.TextOut({0, 24}, "x");
    }
    canvas.DrawFrameControl({60, 0, 72, 12}, FrameControl::RadioButton, frame_state::kChecked);
    EXPECT_GT(InkIn(canvas, {60, 0, 72, 12}), 20);
    // The strip between the label and the circle. A line from the point where the text left off to
    // the start of the arc would cross it.
    EXPECT_EQ(InkIn(canvas, {14, 0, 59, 40}), 0);
  }
}

TEST_F(CanvasText, TextIsUtf8AndAStrayByteShowsAsItsWindows1252Letter) {
  // 0xE9 alone is no UTF-8: it is "e acute" of Windows-1252, not a
  // replacement mark.
  EXPECT_EQ(canvas_.TextExtent("caf\xE9").width, canvas_.TextExtent("caf\xC3\xA9").width);
  // U+FFFD has another width than the accented letter, so the equal widths above do tell a
  // repaired byte from a replaced one.
  EXPECT_NE(canvas_.TextExtent("caf\xC3\xA9").width, canvas_.TextExtent("caf\xEF\xBF\xBD").width);
}

}  // namespace
}  // namespace platform::window
