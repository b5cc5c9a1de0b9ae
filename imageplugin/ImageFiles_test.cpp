/*
 * Checks name joining, block scaling and cutting against small hand-computed cases, including the
 * parts that must be refused.
 */
#include "imageplugin/ImageFiles.h"

#include <gtest/gtest.h>

namespace imageplugin {
namespace {

using platform::graphics::MakeArgb;

TEST(ImageFilesTest, JoinWithBackslashPutsExactlyOneAtTheSeam) {
  struct Case {
    const char* folder;
    const char* name;
    const char* want;
  };
  for (const Case& c : {Case{"out\\", "\\m_i0.png", "out\\m_i0.png"}, Case{"out", "m_i0.png", "out\\m_i0.png"},
                        Case{"out\\", "m.png", "out\\m.png"}, Case{"out", "\\m.png", "out\\m.png"},
                        Case{"out/", "m.png", "out/\\m.png"},  // only the backslash separates
                        Case{"out", "", "out"}, Case{"", "m.png", "m.png"}}) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(JoinWithBackslash(c.folder, c.name), c.want);
  }
}

TEST(ImageFilesTest, ScalingReplicatesBlocksAndAveragesEveryChannel) {
  // The second pixel is fully transparent but still has colour values, so the test shows that
  // colour is carried along regardless of alpha.
  Surface small(2, 1);
  small.Set(0, 0, MakeArgb(255, 10, 20, 30));
  small.Set(1, 0, MakeArgb(0, 7, 7, 7));
  Surface big = ScaleUp(small, 2);
  ASSERT_EQ(big.width(), 4);
  ASSERT_EQ(big.height(), 2);
  // The bottom right pixel of the first 2 x 2 block, then the top left pixel of the second one.
  EXPECT_EQ(big.At(1, 1), small.At(0, 0));
  EXPECT_EQ(big.At(2, 0), small.At(1, 0));
  // Changing one of the four pixels makes the block uneven, so the average has to truncate: red is
  // 30 / 4 = 7.
  big.Set(0, 0, MakeArgb(0, 0, 0, 0));
  Surface back(2, 1);
  ScaleDown(big, 2, back);
  // (0 + 3 x 255) / 4 and so on, each channel truncated on its own.
  EXPECT_EQ(back.At(0, 0), MakeArgb(191, 7, 15, 22));
  EXPECT_EQ(back.At(1, 0), small.At(1, 0));
}

TEST(ImageFilesTest, PaletteCutsMustLieInsideTheSource) {
  IndexedImage source(5, 3);
  source.palette = {MakeArgb(255, 1, 1, 1), MakeArgb(0, 2, 2, 2)};
  // Pixel (3, 1) of the source lands at (1, 0) in a part that starts at (2, 1).
  source.Set(3, 1, 1);
  const IndexedImage part = CopyRegion(source, 2, 1, 3, 2);
  EXPECT_EQ(part.width, 3);
  EXPECT_EQ(part.height, 2);
  EXPECT_EQ(part.palette, source.palette);
  EXPECT_EQ(part.At(1, 0), 1);
  EXPECT_EQ(part.At(0, 0), 0);
  // One pixel too wide, too high, or starting outside: refused.
  EXPECT_THROW(CopyRegion(source, 2, 1, 4, 2), platform::graphics::Error);
  EXPECT_THROW(CopyRegion(source, 2, 1, 3, 3), platform::graphics::Error);
  EXPECT_THROW(CopyRegion(source, -1, 0, 2, 2), platform::graphics::Error);
  // An empty part is refused too, even though it would lie inside.
  EXPECT_THROW(CopyRegion(source, 0, 0, 0, 2), platform::graphics::Error);
  // The 32-bit overload obeys the same check: 4 + 2 is past the width of 5.
  EXPECT_THROW(CopyRegion(Surface(5, 3), 4, 0, 2, 1), platform::graphics::Error);
}

}  // namespace
}  // namespace imageplugin
