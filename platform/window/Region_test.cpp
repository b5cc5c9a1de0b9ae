/*
 * Checks the shape of rounded rectangles and the exactness of the set operations by probing single
 * pixels, bounds and rectangle counts.
 */
#include "platform/window/Region.h"

#include <gtest/gtest.h>

namespace platform::window {
namespace {

TEST(Region, RoundedRectanglesCutTheirCornersOnly) {
  const Region r = Region::RoundRect({0, 0, 101, 81}, {24, 24});
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 101, 81}));
  for (const Point corner : {Point{0, 0}, Point{100, 0}, Point{0, 80}, Point{100, 80}, Point{2, 2}}) {
    EXPECT_FALSE(r.Contains(corner)) << corner.x << "," << corner.y;
  }
  for (const Point inside : {Point{50, 0}, Point{0, 40}, Point{100, 40}, Point{50, 80}, Point{12, 12}, Point{50, 40}}) {
    EXPECT_TRUE(r.Contains(inside)) << inside.x << "," << inside.y;
  }
  // One rectangle per run of equal scanlines: the corners' rows and the
  // straight middle.
  EXPECT_LE(r.Rects().size(), 25u);
  // Without an ellipse the radii are 0 and the whole rectangle comes back; the next case has no
  // width and so gives an empty region.
  EXPECT_EQ(Region::RoundRect({0, 0, 10, 10}, {0, 0}), Region(Rect{0, 0, 10, 10}));
  EXPECT_TRUE(Region::RoundRect({5, 5, 5, 9}, {24, 24}).IsEmpty());
}

TEST(Region, UnionsAndDifferencesAreExact) {
  Region r(Rect{0, 0, 10, 10});
  r.Add(Rect{20, 0, 30, 10});
  EXPECT_FALSE(r.Contains({15, 5}));
  EXPECT_TRUE(r.Intersects({5, 5, 25, 6}));
  EXPECT_FALSE(r.Intersects({11, 0, 19, 10}));
  // Cuts both squares in half, leaving x 0 to 5 and 25 to 30: two rectangles with unchanged outer
  // bounds.
  r.Subtract(Rect{5, 0, 25, 10});
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 30, 10}));
  EXPECT_EQ(r.Rects().size(), 2u);
  r.Intersect(Rect{0, 0, 3, 3});
  EXPECT_EQ(r, Region(Rect{0, 0, 3, 3}));
  r.Offset(10, 1);
  EXPECT_EQ(r.Bounds(), (Rect{10, 1, 13, 4}));
  // Reversed or huge rectangles are taken apart safely.
  r.Add(Rect{5, 5, -5, -5});
  // The width, 4000000000, would not fit an int without clamping.
  r.Add(Rect{-2000000000, 0, 2000000000, 1});
  EXPECT_TRUE(r.Contains({0, 0}));
}

}  // namespace
}  // namespace platform::window
