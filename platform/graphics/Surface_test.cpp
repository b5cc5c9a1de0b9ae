#include "platform/graphics/Surface.h"

#include <gtest/gtest.h>

#include "platform/fs/Files.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/Png.h"
#include "platform/testing/Sandbox.h"

namespace platform::graphics {
namespace {

TEST(SurfaceTest, BlendOverKeepsStraightColours) {
  struct Case {
    Argb dst, src, want;
  };
  for (const Case& c : {Case{MakeArgb(255, 1, 2, 3), MakeArgb(255, 9, 8, 7), MakeArgb(255, 9, 8, 7)},
                        Case{MakeArgb(255, 1, 2, 3), MakeArgb(0, 9, 8, 7), MakeArgb(255, 1, 2, 3)},
                        Case{MakeArgb(255, 255, 255, 255), MakeArgb(128, 255, 0, 0), MakeArgb(255, 255, 127, 127)},
                        // Over nothing, a colour keeps its own value and alpha.
                        Case{MakeArgb(0, 50, 60, 70), MakeArgb(77, 200, 100, 10), MakeArgb(77, 200, 100, 10)}}) {
    EXPECT_EQ(BlendOver(c.dst, c.src), c.want) << std::hex << c.dst << " " << c.src;
  }
}

TEST(SurfaceTest, DrawingIsClippedToThePicture) {
  Surface target(4, 3, MakeArgb(255, 0, 0, 0));
  const Surface spot(3, 3, MakeArgb(255, 9, 9, 9));
  target.Draw(spot, -2, -2);
  target.Draw(spot, 3, 2);
  target.Draw(spot, 1000000000, -1000000000);
  EXPECT_EQ(target.At(0, 0), MakeArgb(255, 9, 9, 9));
  EXPECT_EQ(target.At(1, 0), MakeArgb(255, 0, 0, 0));
  EXPECT_EQ(target.At(3, 2), MakeArgb(255, 9, 9, 9));
  target.FillRect(2, -5, 100, 6, MakeArgb(255, 1, 1, 1));
  EXPECT_EQ(target.At(3, 0), MakeArgb(255, 1, 1, 1));
  EXPECT_EQ(target.At(3, 1), MakeArgb(255, 0, 0, 0));
  for (const auto& size : {std::pair{0, 5}, std::pair{5, -1}, std::pair{70000, 1}, std::pair{16384, 16384}}) {
    EXPECT_THROW(Surface(size.first, size.second), Error) << size.first << "x" << size.second;
  }
}

TEST(SurfaceTest, PngFilesKeepColoursAlphaAndPalette) {
  testing::Sandbox sandbox;
  Surface rgba(3, 2, MakeArgb(255, 10, 20, 30));
  rgba.Set(1, 0, MakeArgb(100, 200, 150, 50));
  rgba.Set(2, 1, MakeArgb(0, 0, 0, 0));
  const std::string rgbaFile = (sandbox.path() / "rgba.png").string();
  SavePng(rgba, rgbaFile);
  const Surface back = LoadImage(rgbaFile);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.At(x, y), rgba.At(x, y)) << x << "," << y;
  }

  IndexedImage indexed(2, 2);
  indexed.palette = {MakeArgb(255, 1, 2, 3), MakeArgb(0, 4, 5, 6), MakeArgb(255, 7, 8, 9)};
  indexed.Set(1, 0, 1);
  indexed.Set(1, 1, 2);
  const std::string indexedFile = (sandbox.path() / "sub\\indexed.png").string();
  std::filesystem::create_directories(sandbox.path() / "sub");
  SavePng(indexed, indexedFile);  // backslashes are separators
  const Surface shown = LoadImage((sandbox.path() / "SUB" / "Indexed.PNG").string());
  EXPECT_EQ(shown.At(0, 0), MakeArgb(255, 1, 2, 3));
  EXPECT_EQ(AlphaOf(shown.At(1, 0)), 0u);
  EXPECT_EQ(shown.At(1, 1), MakeArgb(255, 7, 8, 9));

  indexed.Set(0, 1, 3);  // outside the palette
  EXPECT_THROW(SavePng(indexed, indexedFile), Error);
  EXPECT_THROW(SavePng(rgba, (sandbox.path() / "none" / "x.png").string()), Error);
  EXPECT_EQ(LoadImage(indexedFile).At(1, 1), MakeArgb(255, 7, 8, 9));  // the failed save left the file
}

TEST(SurfaceTest, LoadingRefusesWhatIsNoPicture) {
  testing::Sandbox sandbox;
  const fs::Path text = sandbox.path() / "note.png";
  fs::WriteFileAtomic(text, "not a picture at all");
  const std::string good = (sandbox.path() / "good.png").string();
  SavePng(Surface(40, 30, MakeArgb(255, 1, 2, 3)), good);
  std::string bytes;
  ASSERT_TRUE(fs::ReadFile(good, bytes));
  const fs::Path cut = sandbox.path() / "cut.png";
  fs::WriteFileAtomic(cut, bytes.substr(0, bytes.size() / 2));
  std::string jpeg;
  ASSERT_TRUE(fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/imageplugin/blue-7x5.jpg", jpeg));
  const fs::Path cutJpeg = sandbox.path() / "cut.jpg";
  fs::WriteFileAtomic(cutJpeg, jpeg.substr(0, jpeg.size() * 3 / 4));
  const fs::Path svg = sandbox.path() / "x.svg";
  fs::WriteFileAtomic(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
  for (const fs::Path& p : {text, cut, cutJpeg, svg, sandbox.path() / "missing.png"}) {
    EXPECT_THROW(LoadImage(p.string()), Error) << p;
  }
}

TEST(SurfaceTest, GifFrameSmallerThanItsScreenLoadsWhole) {
  testing::Sandbox sandbox;
  // A 3 x 3 screen whose only frame is one white pixel at (1, 1).
  static const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                       0x21, 0xF9, 0x04, 0x00, 0, 0, 0, 0, 0x2C, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x4C,
                                       0x01, 0x00, 0x3B};
  const fs::Path gif = sandbox.path() / "frame.gif";
  fs::WriteFileAtomic(gif, std::string(reinterpret_cast<const char*>(kGif), sizeof kGif));
  const Surface picture = LoadImage(gif.string());
  EXPECT_EQ(picture.width(), 3);
  EXPECT_EQ(picture.height(), 3);
  EXPECT_EQ(picture.At(1, 1), MakeArgb(255, 255, 255, 255));
}

TEST(SurfaceTest, PngInMemoryKeepsStraightAlphaAndScalingKeepsNearestColours) {
  Surface picture(3, 2);
  picture.Set(0, 0, MakeArgb(0, 10, 20, 30));  // invisible, its colour kept all the same
  picture.Set(1, 0, MakeArgb(1, 255, 0, 0));
  picture.Set(2, 1, MakeArgb(200, 1, 2, 3));
  const std::string bytes = EncodePng(picture);
  ASSERT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Surface back = DecodeImage(bytes, "memory");
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.At(x, y), picture.At(x, y)) << x << "," << y;
  }
  EXPECT_THROW(DecodeImage(bytes.substr(0, 20), "memory"), Error);

  const Surface doubled = ScaleImage(picture, 6, 4, ScaleQuality::Nearest);
  EXPECT_EQ(doubled.At(5, 3), picture.At(2, 1));
  EXPECT_EQ(doubled.At(2, 0), picture.At(1, 0));
  const Surface smooth = ScaleImage(Surface(4, 4, MakeArgb(255, 9, 99, 199)), 2, 3, ScaleQuality::Smooth);
  EXPECT_EQ(smooth.At(1, 2), MakeArgb(255, 9, 99, 199));
  EXPECT_THROW(ScaleImage(picture, 0, 4, ScaleQuality::Nearest), Error);
}

}  // namespace
}  // namespace platform::graphics
