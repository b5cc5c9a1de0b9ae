#include "imageplugin/OctreeQuantizer.h"

#include <gtest/gtest.h>

#include <set>

#include "imageplugin/ColourAdjust.h"

namespace imageplugin {
namespace {

using platform::graphics::MakeArgb;

// One pixel per colour, in order, on one row.
Surface Row(const std::vector<Argb>& colours) {
  Surface s(static_cast<int>(colours.size()), 1);
  for (std::size_t i = 0; i < colours.size(); ++i) s.Set(static_cast<int>(i), 0, colours[i]);
  return s;
}

// 255 colours that differ in their top six bits, so no two share a node
// below level 6.
std::vector<Argb> Spread() {
  std::vector<Argb> out;
  for (unsigned i = 0; i < 255; ++i) out.push_back(MakeArgb(255, (i % 64) * 4, (i / 64) * 4, 0));
  return out;
}

Argb ColourOf(const IndexedImage& image, int x) { return image.palette[image.At(x, 0)]; }

TEST(OctreeQuantizerTest, AtMost256ColoursStayExact) {
  std::vector<Argb> colours;
  for (unsigned i = 0; i < 256; ++i) colours.push_back(MakeArgb(255, i, 255 - i, (i * 7) % 256));
  const Surface picture = Row(colours);
  IndexedImage out(picture.width(), 1);
  OctreeQuantizer q(false, 0);
  ASSERT_TRUE(q.Quantize(picture, out));
  EXPECT_EQ(q.depth(), 8);
  EXPECT_EQ(out.palette.size(), 256u);
  for (int x = 0; x < picture.width(); ++x) EXPECT_EQ(ColourOf(out, x), picture.At(x, 0)) << x;
}

TEST(OctreeQuantizerTest, The257thColourMergesTheDeepestLeastUsedNode) {
  {
    // Two colours differing only in bit 0 share a level-7 node: merged there,
    // the depth stays 8.
    std::vector<Argb> colours = Spread();
    colours.push_back(MakeArgb(255, 0, 0, 252));
    colours.push_back(MakeArgb(255, 0, 0, 253));
    IndexedImage out(257, 1);
    OctreeQuantizer q(false, 0);
    ASSERT_TRUE(q.Quantize(Row(colours), out));
    EXPECT_EQ(q.depth(), 8);
    EXPECT_EQ(q.leafCount(), 256);
    EXPECT_EQ(out.palette.size(), 256u);
    EXPECT_EQ(ColourOf(out, 255), MakeArgb(255, 0, 0, 252));  // (252 + 253) / 2
    EXPECT_EQ(ColourOf(out, 256), MakeArgb(255, 0, 0, 252));
    EXPECT_EQ(ColourOf(out, 7), MakeArgb(255, 28, 0, 0));
  }
  {
    // Differing in bit 1: they part at level 6, which is merged; the depth
    // becomes 7.
    std::vector<Argb> colours = Spread();
    colours.push_back(MakeArgb(255, 0, 0, 252));
    colours.push_back(MakeArgb(255, 0, 0, 254));
    IndexedImage out(257, 1);
    OctreeQuantizer q(false, 0);
    ASSERT_TRUE(q.Quantize(Row(colours), out));
    EXPECT_EQ(q.depth(), 7);
    EXPECT_EQ(out.palette.size(), 256u);
    EXPECT_EQ(ColourOf(out, 255), MakeArgb(255, 0, 0, 253));
    EXPECT_EQ(ColourOf(out, 256), MakeArgb(255, 0, 0, 253));
    EXPECT_EQ(ColourOf(out, 100), colours[100]);
  }
  // Among nodes of the deepest level the one with fewest pixels is merged;
  // on a tie, the one that joined the list last.
  const Argb a0 = MakeArgb(255, 0, 0, 252), a1 = MakeArgb(255, 0, 0, 253);
  const Argb b0 = MakeArgb(255, 0, 248, 252), b1 = MakeArgb(255, 0, 248, 253);
  struct Case {
    const char* name;
    std::vector<Argb> tail;
    Argb merged;  // the colour that disappears
  };
  for (const Case& c : {Case{"fewer pixels, though older", {b0, b1, a0, a0, a1}, b1},
                        Case{"tie goes to the newer", {b0, b1, a0, a1}, a1}}) {
    SCOPED_TRACE(c.name);
    std::vector<Argb> colours = Spread();
    colours.resize(253);
    colours.insert(colours.end(), c.tail.begin(), c.tail.end());
    IndexedImage out(static_cast<int>(colours.size()), 1);
    OctreeQuantizer q(false, 0);
    ASSERT_TRUE(q.Quantize(Row(colours), out));
    const std::set<Argb> palette(out.palette.begin(), out.palette.end());
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette.count(c.merged), 0u);
    for (const Argb kept : {a0, a1, b0, b1}) {
      if (kept != c.merged) {
        EXPECT_EQ(palette.count(kept), 1u);
      }
    }
  }
}

TEST(OctreeQuantizerTest, TransparentEntryHoldsOnlyTheKeyColour) {
  {
    // A key no pixel reaches makes no entry transparent.
    const Surface picture = Row({MakeArgb(255, 255, 0, 0), MakeArgb(255, 0, 255, 0)});
    const IndexedImage out = ReducePicture(picture, true, MakeColorRef(0, 0, 255));
    for (const Argb c : out.palette) EXPECT_EQ(platform::graphics::AlphaOf(c), 255u);
  }
  {
    const Surface picture = Row({MakeArgb(255, 255, 0, 0), MakeArgb(255, 1, 2, 3), MakeArgb(255, 0, 255, 0)});
    const IndexedImage out = ReducePicture(picture, true, MakeColorRef(1, 2, 3));
    EXPECT_EQ(ColourOf(out, 1), MakeArgb(0, 1, 2, 3));
    EXPECT_EQ(platform::graphics::AlphaOf(ColourOf(out, 0)), 255u);
  }
  {
    // Black is the key; (0, 0, 1) falls into its entry after the merge and is
    // moved to the nearest other entry (ties: the lower index).
    std::vector<Argb> colours;
    for (unsigned v = 2; v <= 254; v += 2) colours.push_back(MakeArgb(255, v, 0, 0));
    for (unsigned v = 2; v <= 254; v += 2) colours.push_back(MakeArgb(255, 0, v, 0));
    colours.push_back(MakeArgb(255, 0, 0, 2));
    colours.push_back(MakeArgb(255, 0, 0, 0));
    colours.push_back(MakeArgb(255, 0, 0, 1));
    ASSERT_EQ(colours.size(), 257u);
    const IndexedImage out = ReducePicture(Row(colours), true, 0);
    int clear = 0;
    for (const Argb c : out.palette) clear += platform::graphics::AlphaOf(c) == 0 ? 1 : 0;
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(ColourOf(out, 255), MakeArgb(0, 0, 0, 0));
    EXPECT_EQ(ColourOf(out, 256), MakeArgb(255, 0, 0, 2));
  }
}

}  // namespace
}  // namespace imageplugin
