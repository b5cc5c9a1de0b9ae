/*
 * Draws small pictures through GetDC, changes or stores them, and checks size, single pixels or
 * equality afterwards. Expected failures are compared as whole texts through ErrorOf, so the
 * wording of the messages is fixed here too. The last test covers the start and release of
 * GdiPlusManager.
 */
#include "skins/Image.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "skins/GdiPlusManager.h"
#include "skins/SkinsTesting.h"

namespace gfx {
namespace {

using platform::graphics::MakeArgb;
using skins::testing::ErrorOf;

// One colour throughout makes the expected value of any scaled or cropped pixel known without
// knowing how it was interpolated. The handle is given back before the return, as it points into
// the local picture.
Image Filled(int w, int h, platform::graphics::Argb colour) {
  Image image(w, h);
  platform::graphics::Surface* dc = image.GetDC();
  dc->FillRect(0, 0, w, h, colour);
  image.ReleaseDC(dc);
  return image;
}

TEST(ImageTest, ResizeFitsTheBoxWhenAskedAndRefusesEmptySizes) {
  struct Case {
    int w, h, flags, wantW, wantH;
  };
  // The picture is 2:1. The 300 x 300 case shows that fitting also enlarges: the width decides,
  // and 300 / 2 gives the height 150. Without kKeepAspect the box is taken as it stands.
  for (const Case& c : {Case{50, 50, Image::kKeepAspect, 50, 25}, Case{100, 10, Image::kKeepAspect, 20, 10},
                        Case{50, 50, 0, 50, 50}, Case{33, 7, Image::kHighQuality, 33, 7},
                        Case{300, 300, Image::kKeepAspect | Image::kHighQuality, 300, 150}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " flags " + std::to_string(c.flags));
    Image image = Filled(200, 100, MakeArgb(255, 10, 20, 30));
    image.Resize(c.w, c.h, c.flags);
    EXPECT_EQ(image.GetWidth(), c.wantW);
    EXPECT_EQ(image.GetHeight(), c.wantH);
    // The far corner is the pixel that a scaler stopping short would leave at zero.
    EXPECT_EQ(image.Pixels().At(c.wantW - 1, c.wantH - 1), MakeArgb(255, 10, 20, 30));
  }
  Image image(200, 100);
  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, -1}}) {
    EXPECT_EQ(ErrorOf([&] { image.Resize(w, h, 0); }), "Image: invalid resize");
  }
  EXPECT_EQ(image.GetWidth(), 200);
}

TEST(ImageTest, CropKeepsTheRequestedSizeAndZeroOutside) {
  Image image = Filled(10, 10, MakeArgb(255, 1, 2, 3));
  // The rectangle covers columns 8 to 11 and rows -1 to 1. Picture columns 8 and 9 land in result
  // columns 0 and 1, and picture rows 0 and 1 in result rows 1 and 2.
  image.Crop(8, -1, 4, 3);
  ASSERT_EQ(image.GetWidth(), 4);
  ASSERT_EQ(image.GetHeight(), 3);
  EXPECT_EQ(image.Pixels().At(0, 0), 0u);  // above the picture
  EXPECT_EQ(image.Pixels().At(1, 1), MakeArgb(255, 1, 2, 3));
  EXPECT_EQ(image.Pixels().At(2, 1), 0u);  // right of it
}

TEST(ImageTest, LoadsPicturesAsArgbAndKeepsTheOldOneOnFailure) {
  // A GIF (indexed) of one white pixel on a 3 x 3 screen.
  static const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                       0x21, 0xF9, 0x04, 0x00, 0, 0, 0, 0, 0x2C, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0x02, 0x02,
                                       0x4C, 0x01, 0x00, 0x3B};
  std::string jpeg;
  ASSERT_TRUE(platform::fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/imageplugin/blue-7x5.jpg", jpeg));
  // Starts in another format, so that the change to ARGB by Load can be seen.
  Image image(1, 1, kPixelFormat32bppRGB);
  image.Load(kGif, sizeof kGif);
  EXPECT_EQ(image.GetPixelFormat(), kPixelFormat32bppARGB);
  EXPECT_EQ(image.Pixels().At(1, 1), MakeArgb(255, 255, 255, 255));
  image.Load(jpeg);
  EXPECT_EQ(image.GetWidth(), 7);
  EXPECT_EQ(image.GetHeight(), 5);
  // Half a JPEG still begins like a picture; it must fail as a whole and not give a partly filled
  // one.
  EXPECT_EQ(ErrorOf([&] { image.Load(jpeg.substr(0, jpeg.size() / 2)); }), "Image: internal error");
  EXPECT_EQ(ErrorOf([&] { image.Load("not a picture"); }), "Image: internal error");
  EXPECT_EQ(image.GetWidth(), 7);
}

TEST(ImageTest, SavesPngThatLoadsBackEqual) {
  Image image(5, 4);
  platform::graphics::Surface* dc = image.GetDC();
  // Both pixels would suffer if colours were stored multiplied by alpha: 9 at alpha 0 would become
  // 0, and 200 at alpha 128 would come back as about 199.
  dc->Set(0, 0, MakeArgb(0, 9, 9, 9));
  dc->Set(4, 3, MakeArgb(128, 200, 100, 50));
  image.ReleaseDC(dc);
  // The handle is the right one but has already been given back.
  EXPECT_EQ(ErrorOf([&] { image.ReleaseDC(dc); }), "Image: internal error");

  std::string png;
  image.Save(png, "image/png");
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  Image back(1, 1);
  back.Load(png);
  EXPECT_EQ(back, image);
  back.GetDC()->Set(2, 2, 1);
  EXPECT_NE(back, image);
  // The pixels are all zero in both pictures, so the format alone makes them differ. The next pair
  // has 20 pixels each and differs only in shape.
  EXPECT_NE(Image(5, 4, kPixelFormat32bppRGB), Image(5, 4));
  EXPECT_NE(Image(5, 4), Image(4, 5));
  for (const char* type : {"image/PNG", "image/x-unknown"}) {
    EXPECT_EQ(ErrorOf([&] { image.Save(png, type); }), "Image: no apropriate encoder found");
  }
}

// Twelve extra bytes are put in front of the last twelve of an encoded file. The pixels stay the
// same, but encoding them anew would not give these bytes, so an equal result proves that the
// loaded file itself was returned.
TEST(ImageTest, ALoadedPngIsSavedAgainUntilItsPixelsChange) {
  Image source(6, 3);
  source.GetDC()->Set(1, 1, MakeArgb(255, 10, 20, 30));
  std::string png;
  source.Save(png, "image/png");
  // A file of another encoder: its bytes come back as they were.
  png.insert(png.size() - 12, std::string("\0\0\0\0teXt\x8a\x0b\x1c\x04", 12));
  struct Case {
    const char* change;
    std::function<void(Image&)> apply;
  };
  for (const Case& c : {Case{"none", [](Image&) {}}, Case{"drawn", [](Image& i) { i.GetDC()->Set(0, 0, 7); }},
                        Case{"cropped", [](Image& i) { i.Crop(0, 0, 2, 2); }},
                        Case{"resized", [](Image& i) { i.Resize(12, 6, 0); }}}) {
    SCOPED_TRACE(c.change);
    Image image(1, 1);
    image.Load(png);
    // The change is applied to a copy: "none" shows that copying carries the stored file along,
    // the other cases that a changed copy lets go of it.
    Image copy = image;
    c.apply(copy);
    std::string saved;
    copy.Save(saved, "image/png");
    EXPECT_EQ(saved == png, std::string(c.change) == "none");
    Image back(1, 1);
    back.Load(saved);
    // A changed picture must also be saved with its new pixels, not merely with other bytes.
    EXPECT_EQ(back, copy);
  }
}

TEST(ImageTest, KnowsFourPixelFormats) {
  const Image image(2, 2);
  struct Case {
    std::int32_t format;
    int bits;
  };
  for (const Case& c : {Case{0, 32}, Case{kPixelFormat32bppRGB, 32}, Case{kPixelFormat48bppRGB, 48},
                        Case{kPixelFormat64bppARGB, 64}}) {
    EXPECT_EQ(image.GetBitsPerPixel(c.format), c.bits) << c.format;
  }
  // 0x30803 is none of the four formats, and both the query and the constructor refuse it. A width
  // of 0 passes the format check and fails when the surface is made, hence the other text.
  EXPECT_EQ(ErrorOf([&] { image.GetBitsPerPixel(0x30803); }), "Image: invalid pixel format");
  EXPECT_EQ(ErrorOf([] { Image(2, 2, 0x30803); }), "Image: invalid pixel format");
  EXPECT_EQ(ErrorOf([] { Image(0, 2); }), "Image: internal error");
}

TEST(GdiPlusManagerTest, StartsOnceUntilReleased) {
  const GdiPlusManager::Token first = GdiPlusManager::Instance();
  EXPECT_EQ(GdiPlusManager::Instance(), first);
  EXPECT_TRUE(GdiPlusManager::IsStarted());
  // One Release ends what two Instance calls asked for, so calls are not counted. The next
  // Instance starts again with a different token.
  GdiPlusManager::Release();
  EXPECT_FALSE(GdiPlusManager::IsStarted());
  EXPECT_NE(GdiPlusManager::Instance(), first);
}

}  // namespace
}  // namespace gfx
