/*
 * Exercises the plug-in binding through its public functions at two levels. The first fixture
 * points fake libraries at a sandbox folder through environment variables. They record the export
 * calls and the settings block there, so tests can compare call order, byte offsets and failure
 * handling exactly. The second fixture renders a sample scheme with the library beside the program
 * and checks the saved pictures against the HTML and the rectangles. In the first group a test has
 * to collect the call log between two renderings, because the log keeps growing until it is read.
 */
#include "generator/PlugInBinding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <regex>
#include <sstream>

#include "document/PathNames.h"
#include "generator/BitmapScheme.h"
#include "generator/GeneratorTesting.h"
#include "platform/fs/Locations.h"
#include "platform/graphics/ImageFile.h"
#include "platform/ini/IniFile.h"

// Fontconfig keeps a little of its configuration parse for the life of the
// process; that is the library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using namespace generator_testing;

// The variant is appended to the file name, so "Partial" loads FakeDunmarrowPartial.so. Variants
// differ in which exports they offer, while an empty variant gives the full library.
std::string Fake(const char* variant = "") { return std::string(FAKE_PLUGIN_DIR) + "/FakeDunmarrow" + variant + ".so"; }

// A newline at the end of the text adds no empty last line, so back() on the result is the last
// call recorded. Empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Points the fake plug-in at a folder of the sandbox and reads back what it
// recorded.
class FakePlugInTest : public ::testing::Test {
 protected:
  // Both variables are settled before a test loads a library. Clearing the failure request makes a
  // rendering succeed unless the test itself asks for a failure.
  FakePlugInTest() {
    ::setenv("VELLIARD_FAKE_PLUGIN_DIR", box_.path().c_str(), 1);
    ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");
  }
  // Some tests leave their failure request set when they end, so it has to be withdrawn here or it
  // would reach whatever runs next in this process.
  ~FakePlugInTest() override {
    ::unsetenv("VELLIARD_FAKE_PLUGIN_DIR");
    ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");
  }

  // The calls since the last look.
  std::vector<std::string> Calls() {
    const auto file = box_.path() / "calls.txt";
    const std::string text = ReadBytes(file);
    // Removing the log makes each look start from nothing. Without this, the second comparison in
    // a test would also see the calls of the first rendering.
    std::filesystem::remove(file);
    return Lines(text);
  }
  std::string Block() const { return ReadBytes(box_.path() / "block.bin"); }

  // Only the end picture is named; the begin, separator and hover pictures stay empty. Tests that
  // need more set it on the returned copy.
  static BitmapMenuSettings Settings(int layoutKind) {
    BitmapMenuSettings s;
    s.layoutKind = layoutKind;
    s.endImage = "g\\end.png";  // the bar ends with a picture
    s.outputFolder = "/site/img";
    s.urlFolder = "img";
    s.scriptVariable = "m1";
    s.imagePrefix = "index_m1";
    return s;
  }
  // An item with a pop-up and both icons, and a plain link on two lines.
  static std::vector<BitmapMenuItem> Items() {
    BitmapMenuItem a;
    a.text = "Home";
    a.link = "javascript:void(0);";
    a.mouseOverScript = "exM(m1,'m1mn1','coords',0,$c)";
    a.mouseOutScript = "coM(m1,'m1mn1')";
    a.clickScript = "f($c)";
    a.targetFrame = "main";
    a.leadingImages = {"/icons/left.png"};
    a.trailingImages = {"/icons/right.png", "/icons/arrow.gif"};
    a.elementId = "m1tlm0";
    a.marker = 1;
    a.bold = 1;
    a.textColour = 0x0000FF;
    // The flag marks the colour as set, because 0 is black and so cannot mean "none". The log
    // shows the pair as "0000FF 1" for this item and "000000 0" for the other.
    a.hasTextColour = 1;
    BitmapMenuItem b;
    b.text = "Two\nlines";
    b.link = "page.htm";
    b.elementId = "m1tlm1";
    b.fixedWidth = 80;
    b.italic = 1;
    return {a, b};
  }

  // Every test gets its own sandbox. As a member it outlives the destructor's body, so the
  // variables stop naming the folder before the sandbox goes away.
  GeneratorSandbox box_;
};

TEST_F(FakePlugInTest, RenderingCallsTheExportsInOrderWithTheLibraryLoadedForTheCallOnly) {
  std::string html;
  std::vector<PlugInItemRect> rects;
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(0), Items(), "m1map", html, &rects));
  // After the name, AddPlugInString logs the item's index, marker, fixed width, bold, italic,
  // underline, colour and colour flag. The second item therefore reads "1 0 80 0 1 0 000000 0",
  // and its text counts 9 bytes with the line feed. An item's pictures follow its text before the
  // next item starts, with 1 for a leading and 0 for a trailing picture. The 8 given to InitPlugIn
  // fits four numbers for each of two items.
  const std::vector<std::string> want = {
      "load",
      "InitPlugIn rects 8",
      "AddPlugInString 0 1 0 1 0 0 0000FF 1 len=4 Home",
      "AddMenuItemImage 1 0 /icons/left.png",
      "AddMenuItemImage 0 0 /icons/right.png",
      "AddMenuItemImage 0 0 /icons/arrow.gif",
      "AddPlugInString 1 0 80 0 1 0 000000 0 len=9 Two\\nlines",
      "RunPlugIn",
      "CleanUpPlugIn",
      "unload",
  };
  EXPECT_EQ(Calls(), want);
  EXPECT_EQ(rects, (std::vector<PlugInItemRect>{{1, 2, 9, 20}, {11, 2, 19, 21}}));

  // A second menu finds a fresh library; without items no array is handed
  // over and the image map writes nothing.
  const std::string before = html;
  // The text and the rectangles of the first rendering are still in place here. The checks below
  // show that an empty menu leaves the text alone but empties the rectangle list.
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(0), {}, "m2map", html, &rects));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "InitPlugIn null 0", "RunPlugIn", "CleanUpPlugIn", "unload"}));
  EXPECT_EQ(html, before);
  EXPECT_TRUE(rects.empty());
}

TEST_F(FakePlugInTest, TheBlockCarriesEverySettingAtItsOffset) {
  BitmapMenuSettings s;
  // Longer than the field that takes it. The first 1,023 bytes and a closing zero fill offsets 0
  // to 1023, and the integer expected at 1024 shows that the rest did not spill over.
  const std::string longText(2000, 'x');
  s.barImagePath = longText;
  s.supersampling = 2;
  s.transparent = 1;
  s.backgroundColour = 0x112233;
  s.textColour = 0x445566;
  s.fontFace = "Verdana";
  s.fontSize = 13;
  s.trueColour = 1;
  s.bold = 1;
  s.italic = 1;
  s.beginImage = "g\\begin.png";
  s.itemImage = "g\\item.png";
  s.endImage = "g\\end.png";
  s.separatorImage = "g\\sep.png";
  s.paddingTop = 3;
  s.paddingBottom = 4;
  s.paddingLeft = 5;
  s.paddingRight = 6;
  s.verticalAlign = 2;
  s.horizontalAlign = 0;
  s.leadingMargin = 7;
  s.trailingMargin = 8;
  s.horizontal = 0;
  s.imageSpacing = 9;
  s.fixedItemHeight = 1;
  s.itemHeight = 24;
  s.unused = 77;
  s.minMargins = 1;
  s.markerImage = "g\\marker.gif";
  s.marginLeft = 10;
  s.marginRight = 11;
  s.layoutKind = 2;
  s.stretchToWidth = 1;
  s.barWidth = 600;
  s.outputFolder = "/site/img";
  s.imagePrefix = "index_m1";
  s.beginHoverImage = "g\\bh.png";
  s.endHoverImage = "g\\eh.png";
  s.itemHoverImage = "g\\ih.png";
  s.separatorRightHoverImage = "g\\srh.png";
  s.separatorLeftHoverImage = "g\\slh.png";
  s.hoverTextColour = 0x778899;
  s.hueShift = 12;
  s.saturationDelta = -13;
  s.lightnessDelta = 14;
  std::string html;
  ASSERT_TRUE(RenderBitmapMenu(Fake(), s, {}, "m1map", html));

  const std::string block = Block();
  // The two tables below account for the whole block: 32 integers of 4 bytes and 14 texts of 1,024
  // bytes make 128 + 14,336 = 14,464. A field added to the block moves every offset behind it.
  ASSERT_EQ(block.size(), 14464u);
  // Puts four bytes together with the lowest first. The cast to unsigned char stops a byte above
  // 127 from spreading its sign into the higher bits, and the last cast brings negatives back: F3
  // FF FF FF becomes 0xFFFFFFF3, which is -13.
  auto intAt = [&](std::size_t offset) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(block[offset + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(v);
  };
  // Reads up to the first zero byte, so a text that filled its field without a terminator would
  // run on into the next field and fail the comparison.
  auto textAt = [&](std::size_t offset) { return std::string(block.c_str() + offset); };
  struct IntField {
    std::size_t offset;
    std::int32_t want;
  };
  // The block does not follow the order of the settings structure: the stretch flag and bar width
  // come last, at 14456 and 14460. The 65001 at 6228 matches no setting assigned above, so the
  // binding supplies it itself.
  for (const IntField& f : {IntField{1024, 2}, {1028, 1}, {1032, 0x112233}, {1036, 0x445566}, {2064, 13}, {2068, 1},
                            {2072, 1}, {2076, 1}, {6176, 3}, {6180, 4}, {6184, 5}, {6188, 6}, {6192, 2}, {6196, 0},
                            {6200, 7}, {6204, 8}, {6208, 0}, {6212, 9}, {6216, 1}, {6220, 24}, {6224, 77},
                            {6228, 65001}, {7256, 1}, {7260, 10}, {7264, 11}, {7268, 2}, {14440, 0x778899},
                            {14444, 12}, {14448, -13}, {14452, 14}, {14456, 1}, {14460, 600}}) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(intAt(f.offset), f.want);
  }
  struct TextField {
    std::size_t offset;
    std::string want;
  };
  for (const TextField& f : {TextField{0, std::string(1023, 'x')}, {1040, "Verdana"}, {2080, "g\\begin.png"},
                             {3104, "g\\item.png"}, {4128, "g\\end.png"}, {5152, "g\\sep.png"},
                             {6232, "g\\marker.gif"}, {7272, "/site/img"}, {8296, "index_m1"}, {9320, "g\\bh.png"},
                             {10344, "g\\eh.png"}, {11368, "g\\ih.png"}, {12392, "g\\srh.png"},
                             {13416, "g\\slh.png"}}) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(textAt(f.offset), f.want);
  }
}

TEST_F(FakePlugInTest, LongItemTextsReachThePlugInCut) {
  std::vector<BitmapMenuItem> items = Items();
  items[0].text = std::string(1500, 'a');
  items[0].leadingImages = {std::string(1500, 'b')};
  std::string html;
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(0), items, "m1map", html));
  const std::vector<std::string> calls = Calls();
  // Stops the test before the indexing below could run past the end. Entries 0 and 1 are the load
  // and InitPlugIn, so the first item's text is entry 2 and its leading picture entry 3.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[2], "AddPlugInString 0 1 0 1 0 0 0000FF 1 len=1023 " + std::string(1023, 'a'));
  EXPECT_EQ(calls[3], "AddMenuItemImage 1 0 " + std::string(1023, 'b'));

  // UTF-8 text is cut where a character ends: 511 two-byte letters.
  std::string letters;
  for (int i = 0; i < 600; ++i) letters += "\xC3\xA9";
  items[0].text = letters;
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(0), items, "m1map", html));
  const std::vector<std::string> again = Calls();
  ASSERT_GE(again.size(), 3u);
  // A cut at 1,023 bytes would keep only the first half of the 512th letter. The binding drops
  // that half too, which leaves 511 × 2 = 1,022 bytes.
  EXPECT_EQ(again[2], "AddPlugInString 0 1 0 1 0 0 0000FF 1 len=1022 " + letters.substr(0, 1022));
}

TEST_F(FakePlugInTest, ImageMapAreasTakeTheRectanglesHandedBack) {
  // The starting text must be gone from the result, since an image map replaces what the string
  // held.
  std::string html = "replaced";
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(0), Items(), "m1map", html));
  EXPECT_TRUE(MatchesGolden(html, "bitmap-image-map.htm"));
}

TEST_F(FakePlugInTest, PictureTablesAppendOneCellPerPicture) {
  // Picture cells are appended, so this opening tag has to survive at the front of the result.
  std::string html = "<tr>";
  ASSERT_TRUE(RenderBitmapMenu(Fake(), Settings(1), Items(), "m1map", html));
  EXPECT_TRUE(MatchesGolden(html, "bitmap-table.htm"));

  // Hover bar parts name the begin and separator pictures; a vertical bar
  // gives every picture a row.
  BitmapMenuSettings s = Settings(2);
  s.horizontal = 0;
  // Needed because the next rendering would otherwise add its cells behind those of the first.
  html.clear();
  ASSERT_TRUE(RenderBitmapMenu(Fake(), s, Items(), "m1map", html));
  EXPECT_TRUE(MatchesGolden(html, "bitmap-table-hover-vertical.htm"));
}

TEST_F(FakePlugInTest, BackgroundPicturesForARecolouringOrAPictureTable) {
  struct Case {
    int layoutKind;
    int hue;
    int saturation;
    int lightness;
    bool allSources;
    bool written;
  };
  // An image map gets background pictures only for a real recolouring: saturation 50, hue 3 or
  // lightness -20 brings them about, while a saturation or lightness of 100 with the rest at 0
  // does not. A picture table gets them even with no shift. One empty source is enough to suppress
  // all three, including the two that are named.
  for (const Case& c : {Case{0, 0, 100, 0, true, false}, Case{0, 0, 0, 100, true, false},
                        Case{0, 0, 50, 0, true, true}, Case{0, 3, 0, 0, true, true}, Case{0, 0, 0, -20, true, true},
                        Case{1, 0, 0, 0, true, true}, Case{1, 0, 0, 0, false, false}}) {
    SCOPED_TRACE(std::to_string(c.layoutKind) + " " + std::to_string(c.hue) + " " + std::to_string(c.saturation) +
                 " " + std::to_string(c.lightness) + " " + std::to_string(c.allSources));
    BitmapMenuSettings s = Settings(c.layoutKind);
    s.hueShift = c.hue;
    s.saturationDelta = c.saturation;
    s.lightnessDelta = c.lightness;
    s.trueColour = 1;
    s.transparent = 1;
    s.backgroundColour = 0xABCDEF;
    s.backgroundSources[0] = "g\\po.png";
    s.backgroundSources[1] = "g\\pi.png";
    s.backgroundSources[2] = c.allSources ? "g\\pc.png" : "";
    std::string html;
    ASSERT_TRUE(RenderBitmapMenu(Fake(), s, {}, "m1map", html));
    std::vector<std::string> saves;
    for (const std::string& line : Calls()) {
      // A search limited to position 0 tests for a prefix, which filters out the loading, start
      // and clean-up calls around the saves.
      if (line.rfind("SaveFormattedImgAsPng", 0) == 0) saves.push_back(line);
    }
    if (!c.written) {
      EXPECT_TRUE(saves.empty());
      continue;
    }
    // For the hue case this gives "3 0 0 1 1 ABCDEF ". The two ones are the true-colour and
    // transparency settings, both switched on above.
    const std::string args = std::to_string(c.hue) + " " + std::to_string(c.saturation) + " " +
                             std::to_string(c.lightness) + " 1 1 ABCDEF ";
    EXPECT_EQ(saves, (std::vector<std::string>{
                         "SaveFormattedImgAsPng " + args + "g\\po.png /site/img\\index_m1bg4.png",
                         "SaveFormattedImgAsPng " + args + "g\\pi.png /site/img\\index_m1bg5.png",
                         "SaveFormattedImgAsPng " + args + "g\\pc.png /site/img\\index_m1bg6.png"}));
  }

  // A background that cannot be saved fails the rendering; the bar's HTML
  // stands.
  ::setenv("VELLIARD_FAKE_PLUGIN_FAIL", "SaveFormattedImgAsPng:2", 1);
  BitmapMenuSettings s = Settings(1);
  for (std::string& source : s.backgroundSources) source = "g\\x.png";
  std::string html;
  EXPECT_FALSE(RenderBitmapMenu(Fake(), s, Items(), "m1map", html));
  // The failure comes after the cells were written, so here a false result does not mean that the
  // string is untouched. The name counts items from 0, so this is the second item's picture.
  EXPECT_NE(html.find("index_m1_i1.png"), std::string::npos);
  EXPECT_EQ(Calls().back(), "unload");
}

TEST_F(FakePlugInTest, FailuresWriteNoHtmlAndStillFreeThePlugIn) {
  struct Case {
    const char* variant;
    const char* fail;
    const char* lastCall;  // before CleanUpPlugIn
  };
  // The number after the colon picks which call of that export fails: AddMenuItemImage:2 lets
  // left.png through and refuses right.png. The partial library needs no such request, because the
  // first item has icons and the export that takes them is absent, so its text is the last thing
  // handed over.
  for (const Case& c : {Case{"", "AddPlugInString:2", "AddPlugInString 1 0 80 0 1 0 000000 0 len=9 Two\\nlines"},
                        Case{"", "AddMenuItemImage:2", "AddMenuItemImage 0 0 /icons/right.png"},
                        Case{"", "RunPlugIn:1", "RunPlugIn"},
                        Case{"Partial", "", "AddPlugInString 0 1 0 1 0 0 0000FF 1 len=4 Home"}}) {
    SCOPED_TRACE(std::string(c.variant) + " " + c.fail);
    ::setenv("VELLIARD_FAKE_PLUGIN_FAIL", c.fail, 1);
    // Both ways of writing HTML are tried, since one replaces the string and the other appends to
    // it. Neither may touch it when the rendering fails.
    for (const int layoutKind : {0, 1}) {
      std::string html = "before";
      EXPECT_FALSE(RenderBitmapMenu(Fake(c.variant), Settings(layoutKind), Items(), "m1map", html));
      EXPECT_EQ(html, "before");
      const std::vector<std::string> calls = Calls();
      ASSERT_GE(calls.size(), 3u);
      // Counted from the end, because the number of calls before the failure differs from case to
      // case. Nothing may come between the refused step and the clean-up.
      EXPECT_EQ(calls[calls.size() - 3], c.lastCall);
      EXPECT_EQ(calls[calls.size() - 2], "CleanUpPlugIn");
      EXPECT_EQ(calls.back(), "unload");
    }
  }
  ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");

  // Without icons the partial library draws; it has no recolouring to offer.
  std::vector<BitmapMenuItem> plain = Items();
  for (BitmapMenuItem& item : plain) item.leadingImages.clear(), item.trailingImages.clear();
  BitmapMenuSettings s = Settings(1);
  // A picture table with all three sources set would normally save backgrounds. With the
  // recolouring export absent they are left out and the rendering still succeeds, unlike a save
  // that is tried and fails.
  for (std::string& source : s.backgroundSources) source = "g\\x.png";
  std::string html;
  EXPECT_TRUE(RenderBitmapMenu(Fake("Partial"), s, plain, "m1map", html));
  EXPECT_NE(html.find("index_m1_e.png"), std::string::npos);
  // Discards what the partial library recorded, so that the exact comparison below sees only the
  // next library's calls.
  Calls();

  // A library without a required export is not started at all.
  html = "before";
  EXPECT_FALSE(RenderBitmapMenu(Fake("NoRun"), Settings(0), Items(), "m1map", html));
  EXPECT_EQ(html, "before");
  // InitPlugIn never ran, so there is nothing to clean up either: CleanUpPlugIn is called only for
  // a library that was started.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "unload"}));
}

TEST_F(FakePlugInTest, ALibraryThatDoesNotLoadRaisesTheInitialisationError) {
  WriteBytes(box_.path() / "broken.so", "not a library");
  // Covers both ways a load can fail: no file at the path, and a file that is there but is no
  // shared library.
  for (const std::string& path : {(box_.path() / "missing.so").string(), (box_.path() / "broken.so").string()}) {
    SCOPED_TRACE(path);
    std::string html;
    int width = 0;
    int height = 0;
    for (const bool render : {true, false}) {
      try {
        if (render) {
          RenderBitmapMenu(path, Settings(0), Items(), "m1map", html);
        } else {
          GetPlugInImageSize(path, "a.png", width, height);
        }
        // Reached only if nothing was thrown. It records the failure without ending the test, so
        // the remaining path and function are still tried.
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        // Rethrowing does nothing when no exception is nested, so the expectation below fails if
        // the loader's reason was dropped on the way.
        EXPECT_STREQ(e.what(), "Ornavel initalization failed");
        // The loader's reason travels with it.
        EXPECT_THROW(std::rethrow_if_nested(e), std::runtime_error);
      }
    }
  }
}

TEST_F(FakePlugInTest, SizeQueryStartsTheLibraryWithAnEmptyBlock) {
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetPlugInImageSize(Fake(), "/icons/a.gif", width, height));
  EXPECT_EQ(width, 33);
  EXPECT_EQ(height, 44);
  // The library has to be initialised even to read one size, but no rectangle array is handed over
  // and RunPlugIn is not called.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "InitPlugIn null 0", "GetImgSize /icons/a.gif",
                                               "CleanUpPlugIn", "unload"}));
  EXPECT_EQ(Block(), std::string(14464, '\0'));

  ::setenv("VELLIARD_FAKE_PLUGIN_FAIL", "GetImgSize:1", 1);
  EXPECT_FALSE(GetPlugInImageSize(Fake(), "/icons/a.gif", width, height));
  // A refused query still makes all five calls, from load to unload, so the clean-up does not
  // depend on the answer.
  EXPECT_EQ(Calls().size(), 5u);
  // The partial library is not even started for a size query, hence only a load and an unload in
  // the log.
  EXPECT_FALSE(GetPlugInImageSize(Fake("Partial"), "/icons/a.gif", width, height));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "unload"}));
}

// ---- the real plug-in ----------------------------------------------------------------

// The sample bitmap scheme in the program folder.
class RealPlugInTest : public ::testing::Test {
 protected:
  // The scheme has to be on disk before FromScheme reads it, and the output folder exists before a
  // test renders into it.
  RealPlugInTest() {
    WriteSampleBitmapScheme(box_.program());
    std::filesystem::create_directories(out());
  }

  std::filesystem::path out() const { return box_.path() / "site" / "img"; }

  // The record as the bitmap bar fills it from the scheme.
  BitmapMenuSettings FromScheme(int layoutKind) const {
    BitmapSchemeMetrics scheme;
    LoadBitmapSchemeMetrics("Sample.sbs", scheme);
    // An empty name stays empty. Joined to the folder it would become the path of "Graphics"
    // itself, which would no longer read as "no picture".
    auto graphic = [&](std::size_t key) {
      const std::string& name = scheme.paths[key];
      return name.empty() ? std::string() : JoinPath(box_.program().string(), "Graphics\\" + name);
    };
    BitmapMenuSettings s;
    s.barImagePath = (out() / "index_m1.png").string();
    s.supersampling = 2;
    s.transparent = 1;
    s.textColour = 0xFFFFFF;
    s.hoverTextColour = 0x000000;
    s.fontFace = "DejaVu Sans";
    s.fontSize = 12;
    // The scheme numbers its pictures begin, item, separator, end, whereas the settings declare
    // the end picture before the separator. Each is therefore assigned by key, not by position.
    s.beginImage = graphic(0);
    s.itemImage = graphic(1);
    s.separatorImage = graphic(2);
    s.endImage = graphic(3);
    s.itemHoverImage = graphic(9);
    s.backgroundSources[0] = graphic(4);
    s.backgroundSources[1] = graphic(5);
    s.backgroundSources[2] = graphic(6);
    s.paddingLeft = s.paddingRight = 4;
    s.imageSpacing = 2;
    s.itemHeight = scheme.topLevelItemHeight;
    s.layoutKind = layoutKind;
    s.outputFolder = out().string();
    s.urlFolder = "img";
    s.scriptVariable = "m1";
    s.imagePrefix = "index_m1";
    return s;
  }

  static std::vector<BitmapMenuItem> Items() {
    std::vector<BitmapMenuItem> items(2);
    items[0].text = "Home";
    items[0].link = "index.htm";
    items[0].elementId = "m1tlm0";
    items[1].text = "Products";
    items[1].link = "javascript:void(0);";
    items[1].mouseOverScript = "exM(m1,'m1mn1','coords',0,$c)";
    items[1].elementId = "m1tlm1";
    items[1].marker = 1;
    return items;
  }

  GeneratorSandbox box_;
};

TEST_F(RealPlugInTest, SampleSchemeRendersAPictureTableWhosePicturesExist) {
  std::string html;
  ASSERT_TRUE(RenderBitmapMenu(GetPlugInPath(VELLIARD_BIN_DIR), FromScheme(1), Items(), "m1map", html));
  // Every picture the HTML shows was saved, and each item has its hover form.
  const std::regex src("src=\"img/([^\"]+)\"");
  int shown = 0;
  // The counter goes up with the iterator, so it ends as the number of pictures shown. The
  // iterators point into the HTML, which must not change during the loop.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), src); it != std::sregex_iterator(); ++it, ++shown) {
    SCOPED_TRACE((*it)[1].str());
    EXPECT_GT(platform::graphics::LoadImage((out() / (*it)[1].str()).string()).width(), 0);
  }
  EXPECT_EQ(shown, 5);  // begin, item, separator, item, end
  // Hover forms and backgrounds are not among the five pictures counted above, so they are looked
  // for on disk. The backgrounds are there without any colour shift because this is a picture
  // table.
  for (const char* name : {"index_m1_i0.png", "index_m1_i0h.png", "index_m1_i1h.png", "index_m1bg4.png",
                           "index_m1bg5.png", "index_m1bg6.png"}) {
    EXPECT_TRUE(std::filesystem::exists(out() / name)) << name;
  }

  // The size query reads a picture the way the rendering does.
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetPlugInImageSize(GetPlugInPath(VELLIARD_BIN_DIR), FromScheme(1).beginImage, width, height));
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 24);
  // A picture that is not there is an ordinary false; an exception is kept for a library that
  // cannot be loaded.
  EXPECT_FALSE(GetPlugInImageSize(GetPlugInPath(VELLIARD_BIN_DIR), (out() / "none.png").string(), width, height));
}

TEST_F(RealPlugInTest, SampleSchemeRendersABarWithAnImageMap) {
  std::string html;
  std::vector<PlugInItemRect> rects;
  ASSERT_TRUE(RenderBitmapMenu(GetPlugInPath(VELLIARD_BIN_DIR), FromScheme(0), Items(), "m1map", html, &rects));
  const platform::graphics::Surface bar = platform::graphics::LoadImage((out() / "index_m1.png").string());
  ASSERT_EQ(rects.size(), 2u);
  // The areas lie side by side inside the bar picture, after its begin part.
  EXPECT_EQ(rects[0].left, 6);
  EXPECT_LE(rects[0].right, rects[1].left);
  EXPECT_LE(rects[1].right, bar.width());
  EXPECT_EQ(rects[1].bottom, bar.height());
  // The same four numbers must appear twice in the area: in its coords attribute and in the
  // script, where they take the place of "$c".
  const std::string coords = std::to_string(rects[1].left) + "," + std::to_string(rects[1].top) + "," +
                             std::to_string(rects[1].right) + "," + std::to_string(rects[1].bottom);
  const std::string area = "coords=\"" + coords + "\" href=\"javascript:void(0);\" \n onmouseover=\"exM(m1,'m1mn1',"
                           "'coords',0," + coords + ")\"";
  EXPECT_NE(html.find(area), std::string::npos)
      << html;

  // A second rendering in the same process starts from an empty item list.
  ASSERT_TRUE(RenderBitmapMenu(GetPlugInPath(VELLIARD_BIN_DIR), FromScheme(0), Items(), "m1map", html, &rects));
  int areas = 0;
  // Each search starts one character past the last hit, or it would find the same tag forever. The
  // string still held the first map when the second was rendered, so appended HTML or items left
  // in the library would push the count above 2.
  for (std::size_t at = html.find("<area "); at != std::string::npos; at = html.find("<area ", at + 1)) ++areas;
  EXPECT_EQ(areas, 2);
}

}  // namespace
