/*
 * Checks blending, clipping, scaling and the reading and writing of picture files, mostly by
 * saving a picture and loading it back or by handing built bytes to the decoders. Small builders
 * make those bytes; a header may claim far more than the data behind it, which reaches the size
 * limits without large files. Several tests look for words inside the error text, so rewording an
 * error can fail them. Tests that write files do so in a Sandbox of their own, and fixtures come
 * from testdata under VELLIARD_SOURCE_DIR.
 */
#include "platform/graphics/Surface.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>

#include "platform/fs/Files.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/Png.h"
#include "platform/process/CpuTime.h"
#include "platform/testing/Sandbox.h"

namespace platform::graphics {
namespace {

TEST(SurfaceTest, BlendOverKeepsStraightColours) {
  struct Case {
    Argb dst, src, want;
  };
  // The first two cases take the early returns for alpha 255 and 0, the third mixes by weight. In
  // the last the destination weighs nothing, so the division gives the source's colour back
  // exactly and its alpha stays 77.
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
  // Of the 3 x 3 spot only the bottom right pixel falls on (0, 0) here, and only the top left one
  // on (3, 2) in the next call. The third call lies wholly outside and must change nothing, even
  // with offsets this large.
  target.Draw(spot, -2, -2);
  target.Draw(spot, 3, 2);
  target.Draw(spot, 1000000000, -1000000000);
  EXPECT_EQ(target.At(0, 0), MakeArgb(255, 9, 9, 9));
  EXPECT_EQ(target.At(1, 0), MakeArgb(255, 0, 0, 0));
  EXPECT_EQ(target.At(3, 2), MakeArgb(255, 9, 9, 9));
  // Six rows from -5 end at row 0, so row 1 keeps its black; the width of 100 is cut at the right
  // edge.
  target.FillRect(2, -5, 100, 6, MakeArgb(255, 1, 1, 1));
  EXPECT_EQ(target.At(3, 0), MakeArgb(255, 1, 1, 1));
  EXPECT_EQ(target.At(3, 1), MakeArgb(255, 0, 0, 0));
  // The last size has sides within kMaxSide, but 16384 * 16384 is 2^28 pixels, beyond kMaxPixels
  // of 2^26. The others fail on a single side.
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
  // Made beforehand because saving into a folder that does not exist fails, as the save to "none"
  // below expects.
  std::filesystem::create_directories(sandbox.path() / "sub");
  SavePng(indexed, indexedFile);  // backslashes are separators
  // The letter case differs from that of the saved name on purpose: loading has to find the file
  // all the same.
  const Surface shown = LoadImage((sandbox.path() / "SUB" / "Indexed.PNG").string());
  EXPECT_EQ(shown.At(0, 0), MakeArgb(255, 1, 2, 3));
  // Only the alpha of the transparent entry is held to; its colour is left open.
  EXPECT_EQ(AlphaOf(shown.At(1, 0)), 0u);
  EXPECT_EQ(shown.At(1, 1), MakeArgb(255, 7, 8, 9));

  // The palette holds entries 0 to 2, so 3 is the first index refused. SavePng throws before it
  // reaches Write, which is why the file saved earlier can still be loaded at the end.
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
  // Cut copies of pictures that are otherwise good must throw, not come back partly filled.
  fs::WriteFileAtomic(cut, bytes.substr(0, bytes.size() / 2));
  std::string jpeg;
  ASSERT_TRUE(fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/imageplugin/blue-7x5.jpg", jpeg));
  const fs::Path cutJpeg = sandbox.path() / "cut.jpg";
  fs::WriteFileAtomic(cutJpeg, jpeg.substr(0, jpeg.size() * 3 / 4));
  // Well-formed, but a kind of picture that LoadImage does not take.
  const fs::Path svg = sandbox.path() / "x.svg";
  fs::WriteFileAtomic(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
  // A missing file has to surface as the same Error type as damaged content.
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
  // The size is that of the screen. A loader returning just the frame would give 1 x 1, and the
  // pixel at (1, 1) would not exist.
  EXPECT_EQ(picture.width(), 3);
  EXPECT_EQ(picture.height(), 3);
  EXPECT_EQ(picture.At(1, 1), MakeArgb(255, 255, 255, 255));
}

// Takes ints so that values above 127 can be listed without a cast at each one; zeros are kept, as
// they would not be in a string built from a C literal.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

TEST(SurfaceTest, PictureClaimingTooLargeASizeIsRefusedFromItsHeader) {
  testing::Sandbox sandbox;
  std::string png;
  ASSERT_TRUE(fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/bomb-65535.png", png));
  // Pins the fixture: so few bytes show that the huge size is merely claimed.
  ASSERT_EQ(png.size(), 74u);
  // A 1 x 1 frame (the white pixel of the GIF test below) on a screen of
  // 65535 x 65535, and the same frame claiming 20000 x 1 on a 1 x 1 screen.
  const std::string frame = Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x4C, 0x01, 0x00});
  const std::string palette = Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF});
  const std::string hugeScreen = Bytes({'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0}) + palette +
                                 frame + ";";
  std::string wideFrame = Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0}) + palette + frame + ";";
  // Past 13 bytes of header and screen and 6 of palette, bytes 5 and 6 of the frame are its width,
  // low byte first: 0x4E20 = 20000.
  wideFrame[13 + 6 + 5] = static_cast<char>(0x20);  // width = 20000
  wideFrame[13 + 6 + 6] = static_cast<char>(0x4E);
  const std::string jpeg =
      Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0, 0xFF, 0xD9});
  // Writes width and height as 32-bit little-endian numbers. A negative height, which marks rows
  // stored top down, goes through unsigned: -20000 is 0xFFFFB1E0, stored as E0 B1 FF FF. A reader
  // must therefore judge the height by its magnitude.
  const auto bmp = [](int width, int height) {
    std::string b = Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0});
    for (int v : {width, height}) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
    }
    return b + Bytes({1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Picture files are held to tighter limits than Surface: a side of 20000 is below kMaxSide, and
  // 8000 * 8000 = 64,000,000 pixels is below kMaxPixels (67,108,864), yet both have to be refused.
  for (const Case& c : {Case{"65535x65535.png", png}, Case{"65535x65535.gif", hugeScreen},
                        Case{"wide-frame.gif", wideFrame}, Case{"65535x65535.jpg", jpeg},
                        Case{"bottom-up-20000.bmp", bmp(1, 20000)}, Case{"top-down-20000.bmp", bmp(1, -20000)},
                        // Each side allowed, too many pixels in all.
                        Case{"8000x8000.bmp", bmp(8000, 8000)}}) {
    SCOPED_TRACE(c.name);
    // Asking for the size alone must refuse as well, so that no caller gets to plan with such a
    // size.
    EXPECT_THROW(ReadPictureSize(c.bytes, c.name), PictureTooLarge);
    EXPECT_THROW(DecodeImage(c.bytes, c.name), PictureTooLarge);
  }

  const fs::Path file = sandbox.path() / "bomb.png";
  fs::WriteFileAtomic(file, png);
  // Caught by hand because the text matters too: it has to give the full path and the claimed
  // size.
  try {
    LoadImage(file.string());
    ADD_FAILURE() << "loaded";
  } catch (const PictureTooLarge& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("65535x65535"), std::string::npos) << e.what();
  }
}

// A GIF whose single-pixel frame claims `frameWidth` x `frameHeight` on a
// screen of `width` x `height`: 43 bytes whatever it claims.
std::string ClaimingGif(int width, int height, int frameWidth, int frameHeight) {
  // Low byte first: 4097 = 0x1001 becomes 01 10.
  const auto le16 = [](int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); };
  return "GIF89a" + le16(width) + le16(height) + Bytes({0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}) +
         Bytes({0x21, 0xF9, 0x04, 0x00, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0}) + le16(frameWidth) + le16(frameHeight) +
         Bytes({0, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B});
}

TEST(SurfaceTest, PictureBeyondTheDecodingBudgetIsRefusedBeforeItIsDecoded) {
  testing::Sandbox sandbox;
  std::string png;
  ASSERT_TRUE(fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/limit-8192x4096.png", png));
  const std::string bmp = Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x08,
                                 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0});
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  };
  // These sizes are still readable, which sets the decoding budget apart from the limit on size:
  // 4096 x 2048 is 8,388,608 pixels, twice the 2048 x 2048 that is decoded further down.
  for (const Case& c : {Case{"6145x4097.gif", ClaimingGif(6145, 4097, 6145, 4097), 6145, 4097},
                        // The frame is unpacked at its own size, not the screen's.
                        Case{"wide-frame.gif", ClaimingGif(1, 1, 16384, 2048), 1, 1},
                        Case{"limit-8192x4096.png", png, 8192, 4096}, Case{"4096x2048.bmp", bmp, 4096, 2048}}) {
    SCOPED_TRACE(c.name);
    const fs::Path file = sandbox.path() / c.name;
    fs::WriteFileAtomic(file, c.bytes);
    // Its size is still read, from the header alone.
    const PictureSize size = ReadPictureFileSize(file.string());
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    // Answers from the header what LoadImage would refuse, so a caller can learn it without
    // attempting to decode. For the wide frame this means looking beyond the 1 x 1 it reports as
    // the size.
    EXPECT_THROW(ReadDecodablePictureFileSize(file.string()), PictureTooLarge);
    // Processor time, which a busy machine does not add to: decoding any of
    // these would take more.
    const std::int64_t start = process::ThreadCpuMilliseconds();
    try {
      LoadImage(file.string());
      ADD_FAILURE() << "decoded";
    } catch (const PictureTooLarge& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_LT(process::ThreadCpuMilliseconds() - start, 1000);
  }
  // Nor is a file longer than any picture of the budget needs read whole.
  const fs::Path longFile = sandbox.path() / "long.png";
  fs::WriteFileAtomic(longFile, EncodePng(Surface(5, 3)));
  // Growing the file appends zeros and leaves its header intact, so the width can still be read.
  // It ends one byte past the limit, the shortest length that must be refused.
  std::filesystem::resize_file(longFile, kMaxDecodedFileBytes + 1);
  EXPECT_EQ(ReadPictureFileSize(longFile.string()).width, 5);
  EXPECT_THROW(LoadImage(longFile.string()), PictureTooLarge);
  EXPECT_THROW(ReadDecodablePictureFileSize(longFile.string()), PictureTooLarge);

  // A picture of exactly the budget is decoded, unless its decoder takes
  // longer than a budget's time.
  const std::string largestGif = ClaimingGif(2048, 2048, 2048, 2048);
  const Surface largest = DecodeImage(largestGif, "2048x2048.gif");
  EXPECT_EQ(largest.width(), 2048);
  EXPECT_EQ(largest.height(), 2048);
  // The same bytes were decoded just above, so the pixel count cannot be the cause; a limit of 0
  // ms leaves time as the only reason, and the text has to say so.
  try {
    DecodeImage(largestGif, "2048x2048.gif", DecodeBudget{kMaxDecodedPixels, 0});
    ADD_FAILURE() << "decoded";
  } catch (const PictureTooLarge& e) {
    EXPECT_NE(std::string(e.what()).find("\"2048x2048.gif\", decoding it took more than 0 ms"), std::string::npos)
        << e.what();
  }
  // 64 * 64 = 4096 is one pixel over the 4095 allowed.
  EXPECT_THROW(DecodeImage(ClaimingGif(64, 64, 64, 64), "64x64.gif", DecodeBudget{4095, 1000}), PictureTooLarge);
}

TEST(SurfaceTest, HeaderSizesOfEveryFormat) {
  std::string jpeg;
  ASSERT_TRUE(fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/imageplugin/blue-7x5.jpg", jpeg));
  const std::string frame = Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x4C, 0x01, 0x00});
  const std::string gif = Bytes({'G', 'I', 'F', '8', '9', 'a', 2, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}) +
                          Bytes({0x21, 0xF9, 0x04, 0x00, 0, 0, 0, 0}) + frame;
  // Only the first frame is shown: a huge second one is never decoded.
  std::string hugeSecond = frame;
  // Bytes 5 to 8 of a frame are its width and height, so the second frame claims 65535 x 65535.
  // Neither reading the size nor decoding may refuse the file for it.
  hugeSecond[5] = hugeSecond[6] = hugeSecond[7] = hugeSecond[8] = static_cast<char>(0xFF);
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  };
  for (const Case& c : {Case{"png", EncodePng(Surface(5, 3)), 5, 3}, Case{"jpeg", jpeg, 7, 5},
                        Case{"gif", gif + ";", 2, 3}, Case{"gif, two frames", gif + hugeSecond + ";", 2, 3}}) {
    SCOPED_TRACE(c.name);
    const PictureSize size = ReadPictureSize(c.bytes, c.name);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    const Surface picture = DecodeImage(c.bytes, c.name);
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
  }
  // Cut inside the header.
  for (const std::string& cut : {EncodePng(Surface(5, 3)).substr(0, 20), jpeg.substr(0, 30), gif.substr(0, 25)}) {
    EXPECT_THROW(ReadPictureSize(cut, "cut"), Error);
  }
  // A BMP of one pixel whose info header, pixel offset or palette claim
  // gigabytes that the decoder would allocate before reading a pixel.
  const std::string bmp = Bytes({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 255, 0});
  // Shows that the untouched file decodes, so each refusal below is down to the one byte changed.
  ASSERT_EQ(DecodeImage(bmp, "bmp").At(0, 0), MakeArgb(255, 255, 0, 0));
  for (const std::size_t at : {std::size_t{14}, std::size_t{10}, std::size_t{46}}) {
    std::string claiming = bmp;
    // The fields are little-endian, so the byte at + 3 is the highest: 0xEB there claims over 3.9
    // billion. Offset 14 is the info header's size, 10 the pixel offset and 46 the palette's
    // count.
    claiming[at + 3] = static_cast<char>(0xEB);
    SCOPED_TRACE(at);
    // Refused from the header, before the decoder sees it.
    try {
      DecodeImage(claiming, "bmp");
      ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
      // These words tell a refusal by the header check from a failure inside the decoder.
      EXPECT_NE(std::string(e.what()).find("damaged header"), std::string::npos) << e.what();
    }
  }
}

// An icon directory of one 32-bit picture, 3 x 2: its rows bottom up, then
// the (unused) transparency mask.
std::string Ico32(const Surface& picture) {
  // Writes the low n bytes of v, lowest first; the icon's fields are 2 or 4 bytes wide.
  auto le = [](std::uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
  };
  const int w = picture.width();
  const int h = picture.height();
  // The height is doubled because an icon's bitmap header counts the mask's rows along with the
  // picture's. The fields given take 16 bytes, and 24 zeros fill the header up to its stated 40.
  std::string dib = le(40, 4) + le(w, 4) + le(2 * h, 4) + le(1, 2) + le(32, 2) + std::string(24, '\0');
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Argb c = picture.At(x, y);
      dib += std::string{static_cast<char>(BlueOf(c)), static_cast<char>(GreenOf(c)), static_cast<char>(RedOf(c)),
                         static_cast<char>(AlphaOf(c))};
    }
  }
  // One mask bit per pixel, each row padded to 4 bytes: 4 * h is right for widths up to 32 only.
  dib += std::string(static_cast<std::size_t>(4 * h), '\0');
  // The data begins at 22, after 6 bytes of directory and one entry of 16. Each side has a single
  // byte in the entry, so a larger picture would need other handling.
  return le(0, 2) + le(1, 2) + le(1, 2) + std::string{static_cast<char>(w), static_cast<char>(h), 0, 0} + le(1, 2) +
         le(32, 2) + le(static_cast<std::uint32_t>(dib.size()), 4) + le(22, 4) + dib;
}

// Lossless, so that the decoded pixels can be compared for equality.
std::string LosslessWebP(const Surface& picture) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const Argb c = picture.At(x, y);
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                               static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(AlphaOf(c))});
    }
  }
  std::uint8_t* out = nullptr;
  const std::size_t n =
      WebPEncodeLosslessRGBA(rgba.data(), picture.width(), picture.height(), picture.width() * 4, &out);
  // The buffer belongs to libwebp: its bytes are copied into the string before WebPFree releases
  // it.
  std::string bytes(reinterpret_cast<const char*>(out), n);
  WebPFree(out);
  return bytes;
}

TEST(SurfaceTest, IconsAndWebPPicturesDecodeAsTheBrowsersShowThem) {
  Surface picture(3, 2, MakeArgb(255, 0, 0, 255));
  picture.Set(0, 0, MakeArgb(255, 255, 0, 0));
  // Partly transparent rather than invisible: by default libwebp may alter the colour under alpha
  // 0, and the exact comparison would then fail.
  picture.Set(2, 1, MakeArgb(128, 0, 200, 0));
  const std::string ico = Ico32(picture);
  const std::string webp = LosslessWebP(picture);
  ASSERT_EQ(webp.substr(8, 4), "WEBP");
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"ico", ico}, {"webp", webp}}) {
    SCOPED_TRACE(name);
    const PictureSize size = ReadPictureSize(bytes, name);
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
    const Surface back = DecodeImage(bytes, name);
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(back.At(x, y), picture.At(x, y)) << x << "," << y;
    }
  }

  // Damaged, cut or of a kind no bar can draw: refused with the name.
  std::string beyond = ico;
  // Byte 18 is the low byte of the entry's data offset (6 of directory, 12 into the entry). It
  // goes from 22 to 0x70 = 112, while the file is 22 + 40 + 24 + 8 = 94 bytes long.
  beyond[18] = static_cast<char>(0x70);  // the entry's data lies past the file's end
  // The length is given because the literal holds zeros, at the first of which a plain C string
  // would end.
  std::string animated("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\x02\0\0\0\x02\0\0\x01\0\0", 30);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // At 60 bytes the icon stops two short of the end of its bitmap header (22 + 40 = 62). The
  // reasons are matched as parts of the text, so "damaged" accepts "damaged header" too.
  for (const Case& c : {Case{"beyond.ico", beyond, "damaged header"}, Case{"cut.ico", ico.substr(0, 60), "damaged"},
                        Case{"cut.webp", webp.substr(0, webp.size() - 4), "damaged"},
                        Case{"header.webp", webp.substr(0, 14), "damaged header"},
                        Case{"animated.webp", animated, "an animated WebP picture"}}) {
    SCOPED_TRACE(c.name);
    try {
      DecodeImage(c.bytes, c.name);
      ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + std::string(c.name) + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(SurfaceTest, PngInMemoryKeepsStraightAlphaAndScalingKeepsNearestColours) {
  // Pixels not set below stay 0. If the colours were premultiplied on the way, the 10, 20, 30
  // under alpha 0 would come back as zeros and the comparison would fail.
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

  // At twice the size each target position halves to its source: (5, 3) comes from (2, 1) and (2,
  // 0) from (1, 0).
  const Surface doubled = ScaleImage(picture, 6, 4, ScaleQuality::Nearest);
  EXPECT_EQ(doubled.At(5, 3), picture.At(2, 1));
  EXPECT_EQ(doubled.At(2, 0), picture.At(1, 0));
  // A picture of one colour must keep it exactly however the scaler weighs neighbours, so this
  // catches rounding drift without fixing the filter.
  const Surface smooth = ScaleImage(Surface(4, 4, MakeArgb(255, 9, 99, 199)), 2, 3, ScaleQuality::Smooth);
  EXPECT_EQ(smooth.At(1, 2), MakeArgb(255, 9, 99, 199));
  // A target side of zero is an error, not an empty picture.
  EXPECT_THROW(ScaleImage(picture, 0, 4, ScaleQuality::Nearest), Error);
}

}  // namespace
}  // namespace platform::graphics
