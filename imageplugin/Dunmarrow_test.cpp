// The plug-in as the designer uses it: loaded by path, driven through its
// seven exports only.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>

#include "imageplugin/PlugInParameters.h"
#include "imageplugin/TestPictures.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/graphics/ImageFile.h"
#include "platform/testing/Sandbox.h"

// Fontconfig keeps a little of its configuration parse for the life of the
// process; that is the library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace imageplugin {
namespace {

using platform::graphics::MakeArgb;
using testing::SetField;

// Holds the seven entry points looked up by name. The pointers belong to one loaded copy of the
// library and dangle once it is unloaded, so a new copy needs a new Exports.
struct Exports {
  explicit Exports(const platform::dl::DynamicLibrary& lib)
      : init(lib.Find<InitPlugInFn>("InitPlugIn")),
        addString(lib.Find<AddPlugInStringFn>("AddPlugInString")),
        addImage(lib.Find<AddMenuItemImageFn>("AddMenuItemImage")),
        run(lib.Find<RunPlugInFn>("RunPlugIn")),
        imageSize(lib.Find<GetImgSizeFn>("GetImgSize")),
        format(lib.Find<SaveFormattedImgAsPngFn>("SaveFormattedImgAsPng")),
        cleanUp(lib.Find<CleanUpPlugInFn>("CleanUpPlugIn")) {}
  // True only if no lookup gave a null pointer.
  bool complete() const { return init && addString && addImage && run && imageSize && format && cleanUp; }

  InitPlugInFn init;
  AddPlugInStringFn addString;
  AddMenuItemImageFn addImage;
  RunPlugInFn run;
  GetImgSizeFn imageSize;
  SaveFormattedImgAsPngFn format;
  CleanUpPlugInFn cleanUp;
};

// Loads the library afresh for each test and lays out small solid pictures whose sizes the
// expected numbers rest on: begin 10, separator 4 and end 6 wide, all 20 high, with a 2 pixel wide
// item background. A test normally fills a block, calls init with it and the rectangle array, adds
// its items, calls run, and then looks at the files and rectangles.
class DunmarrowTest : public ::testing::Test {
 protected:
  // api_ is built from *lib_, which works because lib_ is declared, and so initialised, before it.
  DunmarrowTest() : lib_(std::make_unique<platform::dl::DynamicLibrary>(DUNMARROW_PATH)), api_(*lib_) {
    folder_ = sandbox_.path() / "skin";
    out_ = sandbox_.path() / "out";
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(out_);
    begin_ = testing::SolidPng(folder_, "begin.png", 10, 20, MakeArgb(255, 200, 0, 0));
    separator_ = testing::SolidPng(folder_, "sep.png", 4, 20, MakeArgb(255, 0, 200, 0));
    end_ = testing::SolidPng(folder_, "end.png", 6, 20, MakeArgb(255, 0, 0, 200));
    item_ = testing::SolidPng(folder_, "item.png", 2, 20, MakeArgb(255, 90, 90, 90));
  }

  // Pictures that are not whole: a PNG cut inside its header, one cut
  // inside its pixels (its size still reads from the header), and 43 bytes
  // of GIF that claim 6145 x 4097 pixels, within the limits of a header but
  // beyond what the plug-in decodes.
  struct BadPictures {
    std::string damaged, cut, claiming;
  };
  BadPictures WriteBadPictures() const {
    std::string png;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(platform::fs::ReadFile(begin_, png));
    BadPictures bad{(folder_ / "damaged.png").string(), (folder_ / "cut.png").string(),
                    (folder_ / "claiming.gif").string()};
    // Twenty bytes hold the 8-byte signature, the chunk length and type, and the width, but not
    // the height, so not even the size can be read.
    platform::fs::WriteFileAtomic(bad.damaged, png.substr(0, 20));
    // Half the file must still contain the whole header. A much smaller begin picture could break
    // that and turn this into a second damaged file.
    platform::fs::WriteFileAtomic(bad.cut, png.substr(0, png.size() / 2));
    // The length is passed explicitly because the bytes contain NULs, at the first of which a
    // plain string literal would end.
    platform::fs::WriteFileAtomic(bad.claiming, std::string("GIF89a\x01\x18\x01\x10\x80\0\0\0\0\0\xFF\xFF\xFF"
                                                            "\x21\xF9\x04\0\0\0\0\0\x2C\0\0\0\0\x01\x18\x01\x10"
                                                            "\0\x02\x02\x4C\x01\0\x3B",
                                                            43));
    return bad;
  }

  // The designer ends every use with CleanUpPlugIn before it unloads.
  ~DunmarrowTest() override { api_.cleanUp(); }

  void Reload() {
    // The order matters: clean up through the old pointers, unload, load, then fetch new pointers.
    // Assigning to lib_ without the reset would load the second copy before the first was
    // released, so the library would never really leave the process.
    api_.cleanUp();
    lib_.reset();
    lib_ = std::make_unique<platform::dl::DynamicLibrary>(DUNMARROW_PATH);
    api_ = Exports(*lib_);
  }

  // A horizontal bar of fixed-width parts, middle-aligned, paddings 3.
  PlugInParameters Block(int supersampling = 2, int kind = 0) const {
    PlugInParameters b;
    // Fields not set below stay 0, among them transparent, hueShift, stretchToWidth,
    // fixedItemHeight and the margins. Tests change only what they are about.
    std::memset(&b, 0, sizeof b);
    b.supersampling = supersampling;
    b.layoutKind = kind;
    b.trueColour = 1;
    b.horizontal = 1;
    b.fontSize = 12;
    SetField(b.fontFace, "DejaVu Sans");
    b.paddingLeft = b.paddingRight = 3;
    b.verticalAlign = 1;
    b.horizontalAlign = 1;
    // Colours are COLORREF values with blue in the high byte; 0xC80000 is a blue.
    b.textColour = 0x000000;
    b.hoverTextColour = 0xFFFFFF;
    b.backgroundColour = 0xEEEEEE;
    // The hover fields further down name the same files as the normal ones, so hover parts have
    // the same sizes.
    SetField(b.beginImage, begin_);
    SetField(b.separatorImage, separator_);
    SetField(b.endImage, end_);
    SetField(b.itemImage, item_);
    SetField(b.itemHoverImage, item_);
    SetField(b.beginHoverImage, begin_);
    SetField(b.endHoverImage, end_);
    SetField(b.separatorRightHoverImage, separator_);
    SetField(b.separatorLeftHoverImage, separator_);
    // Used by layout kind 0 only; the other kinds build their names from the output folder and the
    // prefix.
    SetField(b.barImagePath, (out_ / "bar.png").string());
    // The designer joins with backslashes; the plug-in adds its own.
    SetField(b.outputFolder, out_.string() + "\\");
    SetField(b.imagePrefix, "m");
    return b;
  }

  // Three items of fixed widths 40, 50 and 60 with short texts.
  void AddThreeItems() {
    const char* texts[] = {"A", "B", "C"};
    // The fourth argument is the fixed content width, where 0 means as wide as the text. A failing
    // ASSERT leaves just this helper, and the calling test goes on with fewer items.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(api_.addString(texts[i], i, 0, 40 + 10 * i, 0, 0, 0, 0, 0), 1) << i;
  }

  std::pair<int, int> SizeOf(const std::string& file) {
    // Starting at -1 makes a failed read return a size that no expected value matches.
    int w = -1, h = -1;
    EXPECT_EQ(api_.imageSize(file.c_str(), &w, &h), 1) << file;
    return {w, h};
  }

  std::set<std::string> OutputFiles() const {
    // A set, because directory iteration has no defined order. Unexpected files show up as well as
    // missing ones.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out_)) names.insert(e.path().filename().string());
    return names;
  }

  // The order of these members is part of the design. Destruction runs backwards, so the library
  // is unloaded before the sandbox with its files goes away, and the destructor body has already
  // called cleanUp by then.
  platform::testing::Sandbox sandbox_;
  std::unique_ptr<platform::dl::DynamicLibrary> lib_;
  Exports api_;
  platform::fs::Path folder_, out_;
  std::string begin_, separator_, end_, item_;
};

TEST_F(DunmarrowTest, LibraryExportsTheSevenFunctions) {
  EXPECT_TRUE(api_.complete());
  // The constructor itself throws for a file that is not there, so no half-made library object can
  // reach Exports.
  EXPECT_THROW(platform::dl::DynamicLibrary((sandbox_.path() / "extensions" / "none.so").string()),
               platform::dl::DynamicLibrary::Exception);
}

TEST_F(DunmarrowTest, ThreeItemBarGivesTheItemRectangles) {
  // 10 + (3+40+3) + 4 + (3+50+3) + 4 + (3+60+3) + 6 wide; each item reaches
  // half-way into the separators. The rectangles start across at 1 in the
  // supersampled picture: row 1 at s = 1, row 0 at s = 2.
  struct Case {
    int s;
    std::array<int, 12> want;
  };
  // Four ints per item: left, top, right, bottom. The first item starts at 10 after the begin part
  // and ends at 10 + 46 + 2 = 58; the second ends at 60 + 56 + 2 = 118. The last has no separator
  // after it and ends at 120 + 66 = 186, where the 6 wide end part brings the bar to 192.
  for (const Case& c : {Case{1, {10, 1, 58, 21, 58, 1, 118, 21, 118, 1, 186, 21}},
                        Case{2, {10, 0, 58, 20, 58, 0, 118, 20, 118, 0, 186, 20}}}) {
    SCOPED_TRACE(c.s);
    std::array<int, 12> rects{};
    const PlugInParameters block = Block(c.s);
    // init only takes the address of the array and its length in ints; the numbers are read back
    // after run, so the array has to live until then.
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    ASSERT_EQ(api_.run(), 1);
    EXPECT_EQ(rects, c.want);
    EXPECT_EQ(SizeOf((out_ / "bar.png").string()), std::make_pair(192, 20));
    // The destructor calls cleanUp again after the last case, so it has to bear being called twice
    // in a row.
    EXPECT_EQ(api_.cleanUp(), 1);
  }
}

TEST_F(DunmarrowTest, UnicodeItemTextsAreDrawnAsTheirCharacters) {
  // The designer hands UTF-8 texts with code page 65001. Each text is one
  // item of its own width; the pictures of the item's own letters and of
  // question marks in their place must differ.
  const auto render = [&](const std::string& text, int codePage) {
    PlugInParameters block = Block(1);
    block.codePage = codePage;
    std::array<int, 4> rect{};
    EXPECT_EQ(api_.init(&block, rect.data(), 4), 1);
    // The width argument is 0, so the item's rectangle follows the measured text.
    EXPECT_EQ(api_.addString(text.c_str(), 0, 0, 0, 0, 0, 0, 0, 0), 1) << text;
    EXPECT_EQ(api_.run(), 1);
    api_.cleanUp();
    // The widths are compared, not the pixels: right edge less left edge, with the same paddings
    // in each call.
    return rect[2] - rect[0];
  };
  // Six Cyrillic letters of two bytes each.
  const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
  const int letters = render(moscow, 65001);
  // Six question marks, as many as there are letters, so a difference can come only from the
  // glyphs and not from the count.
  EXPECT_NE(letters, render(std::string(6, '?'), 65001));
  // Read as Windows-1252 the same bytes are twelve other letters.
  EXPECT_NE(letters, render(moscow, 1252));
  // The same three characters in both encodings must measure the same. The letter t is no hex
  // digit, so it ends the escape before it; a letter from a to f there would be swallowed.
  EXPECT_EQ(render("\xC3\xA9t\xC3\xA9", 65001), render("\xE9t\xE9", 1252));
}

TEST_F(DunmarrowTest, EveryLayoutKindWritesItsFileSet) {
  struct Case {
    int kind;
    std::set<std::string> files;
  };
  // In the names, i is followed by the item index, b, e and s are begin, end and separator, and a
  // trailing h marks the hover picture. Kind 1 already has hover pictures for the items, and kind
  // 2 adds them for the frame. Neither writes bar.png, though the block names it.
  const std::set<std::string> items = {"m_i0.png", "m_i1.png", "m_i2.png", "m_i0h.png", "m_i1h.png", "m_i2h.png",
                                       "m_b.png",  "m_e.png",  "m_s.png"};
  std::set<std::string> withHover = items;
  withHover.insert({"m_bh.png", "m_eh.png", "m_srh.png", "m_slh.png"});
  for (const Case& c : {Case{0, {"bar.png"}}, Case{1, items}, Case{2, withHover}}) {
    SCOPED_TRACE(c.kind);
    // Emptied once per kind, so files of the previous kind cannot stay in the set. The palette
    // pass then writes over the files of the true colour pass.
    std::filesystem::remove_all(out_);
    std::filesystem::create_directories(out_);
    for (const int trueColour : {1, 0}) {
      std::array<int, 12> rects{};
      PlugInParameters block = Block(2, c.kind);
      block.trueColour = trueColour;
      ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
      AddThreeItems();
      ASSERT_EQ(api_.run(), 1);
      EXPECT_EQ(OutputFiles(), c.files);
      // 10 + 46 + 2, as for the single bar.
      EXPECT_EQ(rects[2], 58);  // every kind reports the rectangles
      if (c.kind != 0) {
        // Each item's picture spans its paddings and content, across the bar.
        EXPECT_EQ(SizeOf((out_ / "m_i0.png").string()), std::make_pair(46, 20));
        // The second item is 3 + 50 + 3 wide, and its hover picture has the same size. Unlike the
        // rectangles, the pictures take in no part of the separators.
        EXPECT_EQ(SizeOf((out_ / "m_i1h.png").string()), std::make_pair(56, 20));
        EXPECT_EQ(SizeOf((out_ / "m_i2.png").string()), std::make_pair(66, 20));
        EXPECT_EQ(SizeOf((out_ / "m_s.png").string()), std::make_pair(4, 20));
        // PNG colour type 6 is true colour with alpha, 3 is a palette. This also shows that the
        // second pass really replaced the file.
        EXPECT_EQ(testing::ReadPngInfo((out_ / "m_i1.png").string()).colourType, trueColour ? 6 : 3);
      }
    }
  }
}

TEST_F(DunmarrowTest, VerticalBarIsAsWideAsItsWidestPart) {
  const std::string top = testing::SolidPng(folder_, "top.png", 40, 5, MakeArgb(255, 1, 1, 1));
  const std::string gap = testing::SolidPng(folder_, "gap.png", 30, 2, MakeArgb(255, 2, 2, 2));
  const std::string bottom = testing::SolidPng(folder_, "bottom.png", 36, 4, MakeArgb(255, 3, 3, 3));
  for (const int s : {1, 2}) {
    SCOPED_TRACE(s);
    PlugInParameters block = Block(s);
    block.horizontal = 0;
    // itemHeight counts only with this flag set.
    block.fixedItemHeight = 1;
    block.itemHeight = 30;
    SetField(block.beginImage, top);
    SetField(block.separatorImage, gap);
    SetField(block.endImage, bottom);
    std::array<int, 8> rects{};
    ASSERT_EQ(api_.init(&block, rects.data(), 8), 1);
    ASSERT_EQ(api_.addString("A very long item text that measures far wider than the bar", 0, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(api_.addString("Short", 1, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(api_.run(), 1);
    // The widest of 40, 30 and 36 decides. The long text does not widen the bar.
    EXPECT_EQ(SizeOf((out_ / "bar.png").string()), std::make_pair(40, 5 + 30 + 2 + 30 + 4));
    // The first item runs from 5 to 5 + 30 + 1, half-way into the 2 high separator, and the second
    // from there to 37 + 30 = 67, where the end part begins. The offset of 1 without supersampling
    // lies across the bar, so here it moves the left and right edges instead of top and bottom.
    const std::array<int, 8> want = s == 1 ? std::array<int, 8>{1, 5, 41, 36, 1, 36, 41, 67}
                                           : std::array<int, 8>{0, 5, 40, 36, 0, 36, 40, 67};
    EXPECT_EQ(rects, want);
  }
}

TEST_F(DunmarrowTest, StretchWidensTheItemsToTheBarWidth) {
  // Unstretched, the parts come to 192, so 108 or 111 pixels have to be added. With supersampling
  // at 2 the odd target must still be met exactly, not rounded to an even width.
  for (const int target : {300, 303}) {
    SCOPED_TRACE(target);
    PlugInParameters block = Block();
    block.stretchToWidth = 1;
    block.barWidth = target;
    std::array<int, 12> rects{};
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    ASSERT_EQ(api_.run(), 1);
    EXPECT_EQ(SizeOf((out_ / "bar.png").string()).first, target);
  }
}

TEST_F(DunmarrowTest, TransparentPaletteBarHasOneTransparentEntry) {
  // Parts with more colours than a palette holds, and an item background
  // lower than the bar so that the background shows.
  platform::graphics::Surface ramp(10, 20);
  for (int y = 0; y < 20; ++y) {
    // 200 different colours; the largest factors, 9 * 25 = 225 and 19 * 12 = 228, still fit a
    // byte.
    for (int x = 0; x < 10; ++x) ramp.Set(x, y, MakeArgb(255, static_cast<unsigned>(x * 25), static_cast<unsigned>(y * 12), 77));
  }
  platform::graphics::Surface ramp2(3, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 3; ++x) ramp2.Set(x, y, MakeArgb(255, 9, static_cast<unsigned>(y * 20 + x), static_cast<unsigned>(x * 80)));
  }
  const std::string rampFile = (folder_ / "ramp.png").string();
  const std::string tileFile = (folder_ / "tile.png").string();
  platform::graphics::SavePng(ramp, rampFile);
  platform::graphics::SavePng(ramp2, tileFile);
  PlugInParameters block = Block();
  block.trueColour = 0;
  block.transparent = 1;
  // With a shift set, the checks below also hold for recoloured parts: the background must stay
  // the one transparent colour.
  block.hueShift = 30;
  SetField(block.beginImage, rampFile);
  SetField(block.itemImage, tileFile);
  std::array<int, 12> rects{};
  ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
  AddThreeItems();
  ASSERT_EQ(api_.run(), 1);
  const std::string bar = (out_ / "bar.png").string();
  const testing::PngInfo info = testing::ReadPngInfo(bar);
  EXPECT_EQ(info.colourType, 3);
  EXPECT_GT(info.paletteEntries, 1);
  EXPECT_LE(info.paletteEntries, 256);
  EXPECT_EQ(info.TransparentEntries(), 1);
  const platform::graphics::Surface picture = platform::graphics::LoadImage(bar);
  // Column 20 lies in the first item, which spans 10 to 56 with its paddings. The tile is 10 high
  // and centred in 20 rows, so it covers rows 5 to 14: row 0 shows the bare background, row 10 the
  // tile.
  EXPECT_EQ(platform::graphics::AlphaOf(picture.At(20, 0)), 0u);   // above the item background
  EXPECT_EQ(platform::graphics::AlphaOf(picture.At(20, 10)), 255u);  // on it
  EXPECT_EQ(platform::graphics::AlphaOf(picture.At(0, 0)), 255u);   // begin part
}

TEST_F(DunmarrowTest, TextColoursFollowTheItemAndThePass) {
  // Large bold text leaves pixels wholly inside the strokes, which carry the
  // text colour exactly.
  PlugInParameters block = Block(1, 1);
  // Together with supersampling 1, which leaves no averaging down, this keeps pure text pixels in
  // the result.
  block.fontSize = 30;
  block.bold = 1;
  block.textColour = 0x00C800;       // green
  block.hoverTextColour = 0xC80000;  // blue
  std::array<int, 8> rects{};
  ASSERT_EQ(api_.init(&block, rects.data(), 8), 1);
  // The last argument switches on the item's own colour given before it. Such a colour holds in
  // the normal and the hover pass alike.
  ASSERT_EQ(api_.addString("HH", 0, 0, 0, 0, 0, 0, 0x0000C8 /* red */, 1), 1);
  // With the flag at 0 the colour argument is ignored, and the block's text and hover colours
  // apply.
  ASSERT_EQ(api_.addString("HH", 1, 0, 0, 0, 0, 0, 0, 0), 1);
  ASSERT_EQ(api_.run(), 1);
  auto has = [&](const char* name, unsigned r, unsigned g, unsigned b) {
    const platform::graphics::Surface p = platform::graphics::LoadImage((out_ / name).string());
    for (int y = 0; y < p.height(); ++y) {
      for (int x = 0; x < p.width(); ++x) {
        // An exact match is needed, so blended edge pixels do not count.
        if (p.At(x, y) == MakeArgb(255, r, g, b)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has("m_i0.png", 200, 0, 0));
  EXPECT_TRUE(has("m_i0h.png", 200, 0, 0));
  EXPECT_TRUE(has("m_i1.png", 0, 200, 0));
  // The hover picture must be drawn anew; text painted over the normal picture could leave green
  // pixels behind.
  EXPECT_FALSE(has("m_i1h.png", 0, 200, 0));
  EXPECT_TRUE(has("m_i1h.png", 0, 0, 200));
}

TEST_F(DunmarrowTest, ImageSizeReadsEveryFormat) {
  const BadPictures bad = WriteBadPictures();
  const std::string& damagedFile = bad.damaged;
  const std::string& cutFile = bad.cut;
  const std::string& claimingFile = bad.claiming;
  struct Case {
    std::string file;
    int ok, w, h;
  };
  // Only the header is read, so the file cut inside its pixels still gives its size, although a
  // run that has to decode it fails. BEGIN.PNG names begin.png, which shows that the lookup
  // ignores case. On failure both outputs keep their -1.
  for (const Case& c : {Case{begin_, 1, 10, 20}, Case{testing::TransparentGif(folder_), 1, 1, 1},
                        Case{std::string(VELLIARD_SOURCE_DIR) + "/testdata/imageplugin/blue-7x5.jpg", 1, 7, 5},
                        Case{testing::SolidBmp(folder_, 3, 2), 1, 3, 2},
                        Case{(folder_ / "skin-missing.png").string(), 0, -1, -1}, Case{damagedFile, 0, -1, -1},
                        Case{cutFile, 1, 10, 20}, Case{claimingFile, 0, -1, -1},
                        Case{(folder_ / "BEGIN.PNG").string(), 1, 10, 20},
                        // 74 bytes that claim 65535 x 65535 pixels.
                        Case{std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/bomb-65535.png", 0, -1, -1}}) {
    SCOPED_TRACE(c.file);
    int w = -1, h = -1;
    // No init comes before this, because reading a size does not depend on a block.
    EXPECT_EQ(api_.imageSize(c.file.c_str(), &w, &h), c.ok);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(DunmarrowTest, NullPointersAreRefused) {
  int w = 0, h = 0;
  EXPECT_EQ(api_.run(), 0);  // nothing initialised
  EXPECT_EQ(api_.addString("a", 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(api_.init(nullptr, nullptr, 0), 0);
  const PlugInParameters block = Block();
  // A null array is accepted here and refused only by run, once there is an item to report.
  ASSERT_EQ(api_.init(&block, nullptr, 0), 1);
  EXPECT_EQ(api_.addString(nullptr, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  // A valid item is needed, or the last check would pass a null array: with no items and length 0
  // a run succeeds.
  ASSERT_EQ(api_.addString("a", 0, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(api_.addImage(1, nullptr, 0), 0);
  EXPECT_EQ(api_.imageSize(nullptr, &w, &h), 0);
  EXPECT_EQ(api_.imageSize(begin_.c_str(), nullptr, &h), 0);
  EXPECT_EQ(api_.imageSize(begin_.c_str(), &w, nullptr), 0);
  // Source and destination are tested one at a time, each with the other valid.
  EXPECT_EQ(api_.format(0, 0, 0, 1, 0, 0, nullptr, "x.png"), 0);
  EXPECT_EQ(api_.format(0, 0, 0, 1, 0, 0, begin_.c_str(), nullptr), 0);
  EXPECT_EQ(api_.run(), 0);  // an item, but no rectangles to write
}

TEST_F(DunmarrowTest, RectangleArrayMustHoldEveryItem) {
  struct Case {
    const char* name;
    int items;
    bool nullRects;
    int ints;
    int want;
  };
  // The length must be a multiple of four and hold every item, and a null array must come with
  // length 0 even if there are no items. More room than needed is allowed: elsewhere two items run
  // with 12 ints.
  for (const Case& c : {Case{"no items, no array", 0, true, 0, 1}, Case{"null array with a length", 0, true, 8, 0},
                        Case{"too short", 2, false, 4, 0}, Case{"not a multiple of four", 2, false, 9, 0},
                        Case{"exact", 2, false, 8, 1}}) {
    SCOPED_TRACE(c.name);
    std::array<int, 12> rects{};
    const PlugInParameters block = Block();
    // init succeeds in each case, so it is run that judges the array, when the number of items is
    // known.
    ASSERT_EQ(api_.init(&block, c.nullRects ? nullptr : rects.data(), c.ints), 1);
    for (int i = 0; i < c.items; ++i) ASSERT_EQ(api_.addString("a", i, 0, 40, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(api_.run(), c.want);
  }
}

TEST_F(DunmarrowTest, MissingAndDamagedPicturesFailTheRun) {
  const BadPictures bad = WriteBadPictures();
  const std::string& damagedFile = bad.damaged;
  const std::string& cutFile = bad.cut;
  const std::string& claimingFile = bad.claiming;
  const std::string missing = (folder_ / "missing.png").string();
  const std::string bomb = std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/bomb-65535.png";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; the path reaches them
    // as the second argument.
    void (*set)(PlugInParameters&, const std::string& bad);
    // Points at a string local to the test, which must outlive the table. Cases that ignore the
    // path point at the empty one.
    const std::string* bad;
    std::string icon;
    int want;
  };
  const std::string none;
  // A part that is named must load, whether it is missing, damaged, cut or too large. An empty
  // name is allowed only for the end part of a horizontal bar; a begin part, or the end of a
  // vertical bar, is required.
  const Case cases[] = {
      {"begin missing", [](PlugInParameters& b, const std::string& bad) { SetField(b.beginImage, bad); }, &missing, "", 0},
      {"begin unnamed", [](PlugInParameters& b, const std::string&) { SetField(b.beginImage, ""); }, &none, "", 0},
      {"separator damaged", [](PlugInParameters& b, const std::string& bad) { SetField(b.separatorImage, bad); }, &damagedFile, "", 0},
      {"icon damaged", [](PlugInParameters&, const std::string&) {}, &none, damagedFile, 0},
      {"icon missing", [](PlugInParameters&, const std::string&) {}, &none, missing, 0},
      {"icon cut inside its pixels", [](PlugInParameters&, const std::string&) {}, &none, cutFile, 0},
      {"icon claiming 6145 x 4097 pixels", [](PlugInParameters&, const std::string&) {}, &none, claimingFile, 0},
      {"item image claiming 65535 x 65535 pixels",
       [](PlugInParameters& b, const std::string& bad) { SetField(b.itemImage, bad); }, &bomb, "", 0},
      {"icon claiming 65535 x 65535 pixels", [](PlugInParameters&, const std::string&) {}, &none, bomb, 0},
      {"vertical without end", [](PlugInParameters& b, const std::string&) { b.horizontal = 0, SetField(b.endImage, ""); }, &none, "", 0},
      {"transparent, item image missing",
       [](PlugInParameters& b, const std::string& bad) { b.transparent = 1, b.trueColour = 0, SetField(b.itemImage, bad); }, &missing, "", 0},
      {"horizontal without end", [](PlugInParameters& b, const std::string&) { SetField(b.endImage, ""); }, &none, "", 1},
      {"transparent horizontal without end",
       [](PlugInParameters& b, const std::string&) { b.transparent = 1, b.trueColour = 0, SetField(b.endImage, ""); }, &none, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlugInParameters block = Block();
    c.set(block, *c.bad);
    std::array<int, 12> rects{};
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    if (!c.icon.empty()) {
      // Adding the icon succeeds even for a missing or damaged file. The failure shows only in the
      // result of run.
      ASSERT_EQ(api_.addImage(1, c.icon.c_str(), 1), 1);
    }
    EXPECT_EQ(api_.run(), c.want);
    if (c.want == 1) {
      // 10 + 46 + 4 + 56 + 4 + 66, without the 6 of the end part.
      EXPECT_EQ(SizeOf((out_ / "bar.png").string()).first, 186);  // ends after the last item
    }
  }
}

TEST_F(DunmarrowTest, HorizontalBarWithoutEndPictureEndsAfterItsLastItem) {
  struct Case {
    int kind;
    bool end, endHover;
    std::set<std::string> endFiles;  // what of "m_e.png", "m_eh.png" is written
  };
  // The normal end picture alone decides. Without it an end hover picture is ignored; with it
  // m_eh.png is written even if no hover picture is named.
  for (const Case& c : {Case{1, false, false, {}}, Case{2, false, false, {}}, Case{2, false, true, {}},
                        Case{2, true, false, {"m_e.png", "m_eh.png"}}, Case{2, true, true, {"m_e.png", "m_eh.png"}}}) {
    for (const int trueColour : {1, 0}) {
      SCOPED_TRACE(std::to_string(c.kind) + (c.end ? " end" : "") + (c.endHover ? " hover" : "") +
                   (trueColour ? " true colour" : " palette"));
      // Emptied for each colour mode too, since a file left from the pass before would hide one
      // that is no longer written.
      std::filesystem::remove_all(out_);
      std::filesystem::create_directories(out_);
      PlugInParameters block = Block(2, c.kind);
      block.trueColour = trueColour;
      block.transparent = 1;
      if (!c.end) SetField(block.endImage, "");
      if (!c.endHover) SetField(block.endHoverImage, "");
      std::array<int, 12> rects{};
      ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
      AddThreeItems();
      ASSERT_EQ(api_.run(), 1);
      std::set<std::string> endFiles;
      for (const std::string& name : OutputFiles()) {
        if (name == "m_e.png" || name == "m_eh.png") endFiles.insert(name);
      }
      EXPECT_EQ(endFiles, c.endFiles);
      // The run must go on to its last item, not stop early over the absent end part.
      EXPECT_TRUE(std::filesystem::exists(out_ / "m_i2h.png"));
      if (c.end) {
        // Without a hover picture the end stays as it is under the pointer.
        const auto normal = platform::graphics::LoadImage((out_ / "m_e.png").string());
        const auto hover = platform::graphics::LoadImage((out_ / "m_eh.png").string());
        EXPECT_EQ(hover.width(), normal.width());
        // Holds in both cases with an end part: the hover picture is either taken from the normal
        // one or named as the same file. The point (2, 10) lies inside its 6 x 20 pixels.
        EXPECT_EQ(hover.At(2, 10), normal.At(2, 10));
      }
    }
  }
}

TEST_F(DunmarrowTest, OddBlocksAndTextsFailOrFallBackSafely) {
  std::array<int, 12> rects{};
  {
    SCOPED_TRACE("font size 0: no font, but sizes still work");
    PlugInParameters block = Block();
    block.fontSize = 0;
    // A block refused by init leaves nothing to add items to, yet reading sizes goes on working.
    EXPECT_EQ(api_.init(&block, rects.data(), 12), 0);
    EXPECT_EQ(api_.addString("a", 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SizeOf(begin_), std::make_pair(10, 20));
  }
  {
    SCOPED_TRACE("unknown face renders with the fallback");
    PlugInParameters block = Block();
    SetField(block.fontFace, "No Such Family Anywhere");
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    EXPECT_EQ(api_.run(), 1);
  }
  {
    SCOPED_TRACE("text fields without their NUL");
    PlugInParameters block = Block();
    // The fields are filled to their last byte, so reading them must stop at kTextField and not
    // look for a NUL. The face then matches no font and falls back, which is why init still
    // succeeds.
    std::memset(block.fontFace, 'x', kTextField);
    std::memset(block.imagePrefix, 'y', kTextField);
    std::memset(block.outputFolder, 'z', kTextField);
    block.layoutKind = 1;
    EXPECT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    EXPECT_EQ(api_.run(), 0);  // no such output folder
  }
  {
    SCOPED_TRACE("empty and over-long texts");
    const PlugInParameters block = Block();
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    // The refused text takes no place in the list, so index 0 is used again for the next item.
    EXPECT_EQ(api_.addString(std::string(1024, 'a').c_str(), 0, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(api_.addString("", 0, 0, 40, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(api_.addString("", 1, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(api_.run(), 1);
    // An empty text with a fixed width keeps its place: begin part, 3 + 40 + 3, and half a
    // separator.
    EXPECT_EQ(rects[2], 10 + 46 + 2);
    // Without a fixed width only the paddings remain: the other half of the separator and 3 + 3,
    // ending at 66.
    EXPECT_EQ(rects[6], 58 + 2 + 6);
  }
  {
    SCOPED_TRACE("sizes beyond any picture");
    PlugInParameters block = Block();
    // A font of impossible size fails at once, whereas impossible layouts below pass init and fail
    // in run, where the sizes are added up.
    block.fontSize = 1 << 30;
    EXPECT_EQ(api_.init(&block, rects.data(), 12), 0);
    block = Block();
    block.horizontal = 0;
    block.fixedItemHeight = 1;
    // Three items of 2^30 pixels exceed a 32-bit int even before supersampling doubles them.
    block.itemHeight = 1 << 30;
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    AddThreeItems();
    EXPECT_EQ(api_.run(), 0);
    block = Block();
    // Adding any positive size to these values passes the 32-bit limit. A sum that wrapped could
    // look like a small valid picture, so run has to refuse it.
    block.leadingMargin = INT32_MAX;
    block.trailingMargin = INT32_MAX;
    block.paddingLeft = INT32_MAX;
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    ASSERT_EQ(api_.addString("a", 0, 0, INT32_MAX, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(api_.run(), 0);
    block.supersampling = 2;
    // The opposite end: a negative extent which, doubled by supersampling, no longer fits 32 bits.
    // The block is not rebuilt here, so the other huge fields are set back by hand.
    block.leadingMargin = INT32_MIN;
    block.trailingMargin = 0;
    block.paddingLeft = 0;
    ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
    ASSERT_EQ(api_.addString("a", 0, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(api_.run(), 0);
  }
}

TEST_F(DunmarrowTest, EveryRenderStartsFromAnEmptyItemList) {
  std::array<int, 12> rects{};
  const PlugInParameters block = Block();
  ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
  AddThreeItems();
  // A second render in the same loaded copy, and one after unloading, see
  // only their own item.
  ASSERT_EQ(api_.init(&block, rects.data(), 4), 1);
  ASSERT_EQ(api_.addString("only", 0, 0, 40, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(api_.run(), 1);
  ASSERT_EQ(api_.init(&block, rects.data(), 12), 1);
  AddThreeItems();
  // Done with three items pending and no run, so clean-up and unloading must cope with an
  // unfinished render.
  Reload();
  ASSERT_EQ(api_.init(&block, rects.data(), 4), 1);
  ASSERT_EQ(api_.addString("only", 0, 0, 40, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(api_.run(), 1);
  // Begin, one item and end, 62 wide: no separator and no trace of the other items.
  EXPECT_EQ(SizeOf((out_ / "bar.png").string()), std::make_pair(10 + 46 + 6, 20));
}

TEST_F(DunmarrowTest, FormattedImageExportRecoloursAndReportsFailures) {
  const std::string dst = (out_ / "bg4.png").string();
  // Works without init, as reading sizes does. The arguments are three shifts, true colour,
  // transparency, background, source and destination.
  EXPECT_EQ(api_.format(0, 0, 0, 0, 1, 0x123456, testing::TransparentGif(folder_).c_str(), dst.c_str()), 1);
  const testing::PngInfo info = testing::ReadPngInfo(dst);
  EXPECT_EQ(info.colourType, 3);
  EXPECT_EQ(info.TransparentEntries(), 1);
  EXPECT_EQ(api_.format(0, 500, 0, 1, 0, 0x123456, begin_.c_str(), dst.c_str()), 1);  // delta limited, not refused
  // Failures come back as 0: a missing source, an unnamed one, and a destination whose folder does
  // not exist. SaveFormattedImage throws for an unnamed source, but here the caller sees only the
  // return value.
  EXPECT_EQ(api_.format(0, 0, 0, 1, 0, 0, (folder_ / "missing.png").string().c_str(), dst.c_str()), 0);
  EXPECT_EQ(api_.format(0, 0, 0, 1, 0, 0, "", dst.c_str()), 0);
  EXPECT_EQ(api_.format(0, 0, 0, 1, 0, 0, begin_.c_str(), (out_ / "no" / "such" / "x.png").string().c_str()), 0);
}

}  // namespace
}  // namespace imageplugin
