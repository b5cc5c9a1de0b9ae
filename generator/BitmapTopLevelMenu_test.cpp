/*
 * Checks the top-level bar drawn as pictures at three depths: the settings record, the per-item
 * records, and whole generation runs that write a page. BitmapBar gives each test its own program
 * folder, site and sample scheme, and tests change its settings or model before asking for a
 * result. The shallow tests compare fields and scripts exactly. The middle ones run a fake plug-in
 * that logs its calls to a file, and the deepest use the built program parts and decode the saved
 * pictures. The fake plug-in is steered through environment variables, which are process-wide, so
 * the fixture sets and clears them around each test.
 */
#include "generator/BitmapTopLevelMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "generator/GeneratorTesting.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/Png.h"

namespace {

using namespace generator_testing;
namespace stdfs = std::filesystem;

// The variant goes between the base name and the extension, so the default empty string gives
// FakeDunmarrow.so.
stdfs::path FakePlugIn(const char* variant = "") {
  return stdfs::path(FAKE_PLUGIN_DIR) / (std::string("FakeDunmarrow") + variant + ".so");
}

// A menu whose top level is drawn with the sample bitmap scheme of the
// program folder. The fake plug-in, when installed, records its calls in the
// sandbox.
struct BitmapBar : DropDown {
  // The fake plug-in gets the sandbox root as its folder, the same place where Calls() looks for
  // calls.txt. The failure variable is cleared here as well as in the destructor, so a value
  // inherited from the environment cannot make the first call fail.
  BitmapBar() : DropDown(false) {
    ::setenv("VELLIARD_FAKE_PLUGIN_DIR", box.path().c_str(), 1);
    ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");
    WriteSampleBitmapScheme(box.program());
    s.hasBitmapScheme = 1;
    // The generator appends ".sbs" to this name, so it has to match the scheme file Sample.sbs,
    // which several tests rewrite.
    s.skinName = "Sample";
    s.topGenerationMethod = 1;
    context.outputFolder = site.string();
  }
  // Environment variables outlive the fixture. Without this, a failure that one test asked for
  // would still be in force for the next test in the same process.
  ~BitmapBar() {
    ::unsetenv("VELLIARD_FAKE_PLUGIN_DIR");
    ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");
  }

  void Set(ItemId id, const std::string& key, const std::string& value) { SetProperty(model, id, key, value); }
  // Folder "Products" (with one item), link "Home", folder "About" with a link.
  void AddItems() {
    Add(model, Add(model, kRootId, "Products"), "Tools", "tools.htm");
    Add(model, kRootId, "Home", "index.htm");
    Add(model, Add(model, kRootId, "About", "about.htm"), "Team", "team.htm");
  }
  // Exports again on each call, so a test can change a property or setting and call this a second
  // time to see the effect. The horizontal flag is worked out from the orientation just as
  // GetBitmapMenuSettings does it, which keeps items and record in agreement.
  std::vector<BitmapMenuItem> Items() {
    Export();
    std::vector<BitmapMenuItem> items;
    OutputCreator::BuildBitmapItems("m1", s, root, s.orientation == 0, box.program().string(), items);
    return items;
  }
  // The fake plug-in's calls since the last look.
  std::vector<std::string> Calls() {
    // Deleting the file after reading is what makes each result cover just the calls since the
    // previous look. Tests that call this twice rely on it.
    const stdfs::path file = box.path() / "calls.txt";
    std::istringstream in(ReadBytes(file));
    stdfs::remove(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Graphic(const char* name) const { return (box.program() / "Graphics" / name).string(); }
};

// ---- the record the plug-in draws from --------------------------------------------------

TEST(BitmapRecordTest, RecordTakesTheSettingsAndTheSchemesPictures) {
  BitmapBar b;
  // The values are lower case on purpose, since the scheme's words are compared ignoring case.
  // TopLevelClose is left out to give an empty end picture. One hover part lies in a subfolder
  // written with a backslash, and two pop-up parts point outside the graphics folder, one by
  // climbing up and one by an absolute path.
  WriteBytes(b.box.program() / "Schemes" / "Sample.sbs",
             "[BitmapSchemeFileSettings]\r\nHoverType=advanced\r\nTopLevelItemHeight=30\r\n"
             "TopLevelVAlign=bottom\r\nTopLevelMenuTrueColor=true\r\n"
             "[BitmapPaths]\r\nTopLevelOpen=open.png\r\nTopLevelItem=ITEM.PNG\r\nTopLevelSeparator=separator.png\r\n"
             "TopLevelOpenHover=parts\\open-hover.png\r\nTopLevelItemHover=item-hover.png\r\n"
             "TopLevelSeparatorLeftHover=left.png\r\nTopLevelSeparatorRightHover=right.png\r\n"
             "PopupOpen=..\\..\\secret.png\r\nPopupItem=/etc/popup.png\r\nPopupClose=popup.png\r\n");
  MenuSettings& s = b.s;
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  s.antiAlias = 1;
  // Colours come out with red in the lowest byte: navy is #000080 and becomes 0x800000, and
  // #102030 becomes 0x302010.
  s.field1608 = "navy";
  s.colors[top] = {"#102030", "red", ""};
  s.fontFaceLists[top] = {"Verdana", "Arial"};
  s.fontSizes[top] = "X-Small";
  s.levelFlagB[top] = 1;
  // Italic is stored as 2, but the record holds a flag, so the expected value below is 1.
  s.levelFlagC[top] = 2;
  s.topVerticalPadding = 3;
  s.topItemSpacing = 8;
  // The setting and the record number alignments differently: 1 here means right, which the record
  // writes as 2.
  s.topTextAlignment = 1;
  // The number is read up to the first character that is no digit, so the percent sign is dropped
  // and the width is 100. Any width other than zero also turns stretching on.
  s.menuBarWidth = "100%";
  s.colorShift = 12;
  s.saturationShift = -13;
  s.luminanceShift = 14;
  const BitmapMenuSettings r = OutputCreator::GetBitmapMenuSettings("m1", s, b.context, b.box.program().string());

  // The picture's name is the output file's title, an underscore and the menu name, so several
  // menus of one page do not overwrite each other's pictures.
  EXPECT_EQ(r.barImagePath, (b.site / "index_m1.png").string());
  EXPECT_EQ(r.supersampling, 2);
  EXPECT_EQ(r.transparent, 1);
  EXPECT_EQ(r.backgroundColour, 0x800000u);
  EXPECT_EQ(r.textColour, 0x302010u);
  EXPECT_EQ(r.hoverTextColour, 0x0000FFu);
  EXPECT_EQ(r.fontFace, "Verdana");
  EXPECT_EQ(r.fontSize, 12);
  EXPECT_EQ(r.trueColour, 1);
  EXPECT_EQ(r.bold, 1);
  EXPECT_EQ(r.italic, 1);
  EXPECT_EQ(r.beginImage, b.Graphic("open.png"));
  EXPECT_EQ(r.itemImage, b.Graphic("item.png"));  // found ignoring case
  EXPECT_EQ(r.separatorImage, b.Graphic("separator.png"));
  EXPECT_EQ(r.endImage, "");  // not named: the plug-in leaves the part out
  EXPECT_EQ(r.beginHoverImage, (b.box.program() / "Graphics" / "parts" / "open-hover.png").string());
  EXPECT_EQ(r.itemHoverImage, b.Graphic("item-hover.png"));
  // The separator left of a hovered item is the one whose right item is hovered.
  EXPECT_EQ(r.separatorRightHoverImage, b.Graphic("left.png"));
  EXPECT_EQ(r.separatorLeftHoverImage, b.Graphic("right.png"));
  // Names that leave the graphics folder count as not named.
  EXPECT_EQ(r.backgroundSources[0], "");
  EXPECT_EQ(r.backgroundSources[1], "");
  EXPECT_EQ(r.backgroundSources[2], b.Graphic("popup.png"));
  EXPECT_EQ(r.paddingTop, 3);
  EXPECT_EQ(r.paddingBottom, 3);
  EXPECT_EQ(r.paddingLeft, 8);
  EXPECT_EQ(r.paddingRight, 8);
  EXPECT_EQ(r.verticalAlign, 2);
  EXPECT_EQ(r.horizontalAlign, 2);
  EXPECT_EQ(r.horizontal, 1);
  EXPECT_EQ(r.imageSpacing, 2);
  EXPECT_EQ(r.fixedItemHeight, 1);
  EXPECT_EQ(r.itemHeight, 30);
  // A horizontal bar has no marker, as its arrows travel with the items as trailing pictures.
  // Hence there is no margin to reserve and no marker picture.
  EXPECT_EQ(r.minMargins, 0);
  EXPECT_EQ(r.markerImage, "");
  EXPECT_EQ(r.layoutKind, 2);
  EXPECT_EQ(r.stretchToWidth, 1);
  EXPECT_EQ(r.barWidth, 100);
  EXPECT_EQ(r.outputFolder, b.site.string());
  EXPECT_EQ(r.urlFolder, ".");
  EXPECT_EQ(r.scriptVariable, "m1");
  EXPECT_EQ(r.imagePrefix, "index_m1");
  EXPECT_EQ(r.hueShift, 12);
  EXPECT_EQ(r.saturationDelta, -13);
  EXPECT_EQ(r.lightnessDelta, 14);

  // A vertical bar with arrows reserves room for the arrow picture; without
  // the scheme file the bar is transparent, of palette colours, and drawn as
  // one picture when the method has no hover effect.
  stdfs::remove(b.box.program() / "Schemes" / "Sample.sbs");
  // From here the same settings object is reused with the scheme file gone, so fields that the
  // scheme fed must fall back to defaults, while those changed below show the vertical layout.
  s.orientation = 1;
  s.topShowArrows = 1;
  s.topGenerationMethod = 2;
  s.field1608.clear();
  // An empty text colour becomes white instead of being parsed, which the arrow check below
  // depends on.
  s.colors[top] = {"", "", ""};
  const BitmapMenuSettings v = OutputCreator::GetBitmapMenuSettings("m1", s, b.context, b.box.program().string());
  EXPECT_EQ(v.horizontal, 0);
  EXPECT_EQ(v.minMargins, 1);
  // No text colour is the plug-in's white text: the arrow is white too.
  EXPECT_EQ(v.markerImage, (b.box.program() / "Graphics" / "exp2smw.gif").string());
  EXPECT_EQ(v.transparent, 1);
  EXPECT_EQ(v.trueColour, 0);
  EXPECT_EQ(v.layoutKind, 0);
  EXPECT_EQ(v.verticalAlign, 1);
  EXPECT_EQ(v.fixedItemHeight, 0);
  EXPECT_EQ(v.backgroundColour, 0xFFFFFFu);
  EXPECT_EQ(v.textColour, 0xFFFFFFu);
  // With no scheme there are no picture names, and an unnamed part gives an empty path, not the
  // path of the graphics folder.
  EXPECT_EQ(v.beginImage, "");
}

TEST(BitmapRecordTest, FontSizesMarginsAndBarWidthsFromTheirTexts) {
  BitmapBar b;
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  struct SizeCase {
    const char* text;
    int want;
  };
  // Named sizes are matched first, ignoring case. Other text is read as a number: "13px" gives 13,
  // while "larger" and the empty text give 0, which is replaced by 10.
  for (const SizeCase& c : {SizeCase{"13px", 13}, SizeCase{"larger", 10}, SizeCase{"X-Small", 12},
                            SizeCase{"xx-large", 22}, SizeCase{"medium", 16}, SizeCase{"", 10}}) {
    SCOPED_TRACE(c.text);
    b.s.fontSizes[top] = c.text;
    // The empty program folder is enough here because GetBitmapMenuSettings uses that argument
    // just for picture paths, and no picture is checked.
    EXPECT_EQ(OutputCreator::GetBitmapMenuSettings("m1", b.s, b.context, "").fontSize, c.want);
  }

  struct WidthCase {
    const char* text;
    int stretch;
    int width;
  };
  // Empty text reads as 0, which means no fixed bar width, so stretching stays off.
  for (const WidthCase& c : {WidthCase{"600", 1, 600}, WidthCase{"100%", 1, 100}, WidthCase{"", 0, 0}}) {
    SCOPED_TRACE(c.text);
    b.s.menuBarWidth = c.text;
    const BitmapMenuSettings r = OutputCreator::GetBitmapMenuSettings("m1", b.s, b.context, "");
    EXPECT_EQ(r.stretchToWidth, c.stretch);
    EXPECT_EQ(r.barWidth, c.width);
  }

  // The margin goes to the side away from the text.
  struct MarginCase {
    int alignment;  // 0 centre, 1 right, 2 left
    const char* keys;
    int left;
    int right;
  };
  // The general margin counts only when neither side is given. With 6 and right-aligned text, the
  // left side gets 6 and the right falls back to 1. When the right is 5 and the general margin 9,
  // the 9 is ignored and the unset left becomes 1. Centred text takes the general margin on both
  // sides.
  for (const MarginCase& c : {MarginCase{0, "TopLevelMinHorizontalMargin=6", 6, 6},
                              MarginCase{1, "TopLevelMinHorizontalMargin=6", 6, 1},
                              MarginCase{2, "TopLevelMinHorizontalMargin=6", 1, 6},
                              MarginCase{0, "", 1, 1},
                              MarginCase{2, "TopLevelMinHorizontalMarginLeft=4", 4, 1},
                              MarginCase{0, "TopLevelMinHorizontalMarginRight=5\r\nTopLevelMinHorizontalMargin=9", 1, 5},
                              MarginCase{1, "TopLevelMinHorizontalMarginLeft=3\r\nTopLevelMinHorizontalMarginRight=7",
                                         3, 7}}) {
    SCOPED_TRACE(std::to_string(c.alignment) + " " + c.keys);
    // The scheme is rewritten for each case and read again by the next GetBitmapMenuSettings call,
    // so no case sees the keys of the one before.
    WriteBytes(b.box.program() / "Schemes" / "Sample.sbs",
               std::string("[BitmapSchemeFileSettings]\r\n") + c.keys + "\r\n");
    b.s.topTextAlignment = c.alignment;
    const BitmapMenuSettings r = OutputCreator::GetBitmapMenuSettings("m1", b.s, b.context, "");
    EXPECT_EQ(r.marginLeft, c.left);
    EXPECT_EQ(r.marginRight, c.right);
  }
}

// ---- the items ------------------------------------------------------------------------

TEST(BitmapItemsTest, ScriptsOpenPopUpsByPictureOrThroughTheMap) {
  struct Case {
    int method;        // 1 picture table (the scheme's hover type), 2 image map
    int openingEvent;  // 1: pop-ups open on click
    // Items 0 ("Products", pop-up 1), 1 ("Home"), 2 ("About", pop-up 2).
    const char* over[3];
    const char* out[3];
    const char* click[3];
    const char* link[3];
  };
  // With hover pictures a script names the item's element and passes the event. With an image map
  // it passes the "$c" placeholder for the area's coordinates, and plain items get no script. In
  // the last case pop-ups open on click, so the link of "About" gives way to the void link, since
  // following about.htm would leave the page. "Home" has no pop-up and keeps its link.
  const Case cases[] = {
      {1, 0,
       {"exM(m1,'m1mn1','m1tlm0',event)", "exM(m1,'none','',event)", "exM(m1,'m1mn2','m1tlm2',event)"},
       {"coM(m1,'m1mn1','m1tlm0')", "", "coM(m1,'m1mn2','m1tlm2')"},
       {"", "", ""},
       {"javascript:void(0);", "index.htm", "about.htm"}},
      {2, 0,
       {"exM(m1,'m1mn1','coords',0,$c)", "", "exM(m1,'m1mn2','coords',0,$c)"},
       {"coM(m1,'m1mn1')", "", "coM(m1,'m1mn2')"},
       {"", "", ""},
       {"javascript:void(0);", "index.htm", "about.htm"}},
      {1, 1,
       {"", "", ""},
       {"coM(m1,'m1mn1','m1tlm0')", "", "coM(m1,'m1mn2','m1tlm2')"},
       {"exM(m1,'m1mn1','m1tlm0',event)", "exM(m1,'none','',event)", "exM(m1,'m1mn2','m1tlm2',event)"},
       {"javascript:void(0);", "index.htm", "javascript:void(0);"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.openingEvent));
    // A new fixture for each case keeps the settings and the model of one case out of the next.
    BitmapBar b;
    b.AddItems();
    b.s.topGenerationMethod = c.method;
    b.s.openingEvent = c.openingEvent;
    const std::vector<BitmapMenuItem> items = b.Items();
    // Asserted, not just expected, because the loop below indexes three items.
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // Element ids count every item from 0, while pop-up names count just the items with a pop-up
      // from 1. That is why "About" pairs m1tlm2 with m1mn2.
      EXPECT_EQ(items[i].elementId, "m1tlm" + std::to_string(i));
      EXPECT_EQ(items[i].mouseOverScript, c.over[i]);
      EXPECT_EQ(items[i].mouseOutScript, c.out[i]);
      EXPECT_EQ(items[i].clickScript, c.click[i]);
      EXPECT_EQ(items[i].link, c.link[i]);
      EXPECT_EQ(items[i].marker, i == 1 ? 0 : 1);
    }
  }
}

TEST(BitmapItemsTest, TextsIconsArrowsWidthsAndColours) {
  BitmapBar b;
  b.AddItems();
  // Positions follow the order in AddItems: 0 is "Products", 1 is "Home" and 2 is "About".
  const ItemId home = b.model.items.at(kRootId).children[1];
  const ItemId products = b.model.items.at(kRootId).children[0];
  // Covers the three spellings of the line break that become a newline in the drawn text. The
  // picture tag is taken out of the caption before that.
  MenuTree::GetItem(home, b.model.items)->data.text = "Home<br>page<BR>two<Br>three<img name='kvimg' src='x.gif'>";
  // "<br />" is not one of the replaced spellings, so here the label has to handle the tag itself.
  // Bold tags vanish without a gap, a tag starting with "br" leaves one blank, quotes become
  // references, and "&amp;" stays as typed.
  MenuTree::GetItem(products, b.model.items)->data.text = "<b>Our</b> \"best\"<br />range &amp; more";
  // The bytes are no picture, which is enough at this level: building the items checks just that
  // the icon file exists. Decoding is checked later, before a run starts.
  WriteBytes(b.box.path() / "icons" / "left.png", "icon");
  const std::string left = (b.box.path() / "icons" / "left.png").string();
  const std::string missing = (b.box.path() / "icons" / "missing.png").string();
  b.Set(home, "LeftIcon", left);
  b.Set(home, "RightIcon", missing);
  b.Set(home, "TextColor", "#FF8000");
  b.Set(home, "TextStyle", "Bold Italic");
  // The quote is there to show that frame and link values are made fit for the attributes they are
  // written into.
  b.Set(home, "Frame", "main\"x");
  b.Set(products, "URL", "a\"b.htm");
  b.s.topShowArrows = 1;
  // A fixed width takes effect when the switch is on, the width is above zero and the bar is
  // horizontal. The end of this test drops the last condition.
  b.s.topFixedWidthOn = 1;
  b.s.topFixedWidth = 90;
  b.s.topFrame = "menu";
  b.s.popupFrame = "content";
  b.s.targetFrame = "content";

  std::vector<BitmapMenuItem> items = b.Items();
  ASSERT_EQ(items.size(), 3u);
  const BitmapMenuItem& item = items[1];
  EXPECT_EQ(item.text, "Home\npage\ntwo\nthree");
  // The pictures show the caption only as pixels: its words name the item.
  EXPECT_EQ(item.label, "Home page two three");
  EXPECT_EQ(items[0].label, "Our &quot;best&quot; range &amp; more");
  EXPECT_EQ(item.leadingImages, std::vector<std::string>{left});
  // Empty for two reasons: the missing right icon was logged and left out, and an item without a
  // pop-up gets no arrow.
  EXPECT_TRUE(item.trailingImages.empty());
  EXPECT_TRUE(b.log.Contains("Error: Cannot copy file: " + missing));
  EXPECT_EQ(item.bold, 1);
  EXPECT_EQ(item.italic, 1);
  EXPECT_EQ(item.underline, 0);
  EXPECT_EQ(item.hasTextColour, 1);
  // #FF8000 with red in the lowest byte is 0x0080FF.
  EXPECT_EQ(item.textColour, 0x0080FFu);
  EXPECT_EQ(item.fixedWidth, 90);
  // Quotes cannot end the attributes these values are written into.
  EXPECT_EQ(item.targetFrame, "main&quot;x");
  EXPECT_EQ(items[0].link, "a&quot;b.htm");
  EXPECT_EQ(items[2].targetFrame, "content");
  EXPECT_EQ(items[2].hasTextColour, 0);
  // A horizontal bar draws the down arrow after the text of a pop-up item,
  // dark after dark text, white after light text.
  b.s.arrowStyle = 1;
  // Sets the colour of the whole level, which an item without a colour of its own uses when its
  // arrow is chosen.
  b.s.colors[MenuSettings::LevelEntry(0, 1)][MenuSettings::kTextColour] = "#202020";
  items = b.Items();
  EXPECT_EQ(items[0].trailingImages, std::vector<std::string>{b.Graphic("exp2d.gif")});
  EXPECT_TRUE(items[1].trailingImages.empty());
  // The item's own colour wins over the level's. The level stays dark here, so a light arrow
  // proves that the choice is made per item.
  b.Set(products, "TextColor", "#F0F0F0");
  items = b.Items();
  EXPECT_EQ(items[0].trailingImages, std::vector<std::string>{b.Graphic("exp2dw.gif")});

  // A vertical bar has neither: its arrow is the plug-in's marker, and items
  // keep their own widths.
  b.s.orientation = 1;
  items = b.Items();
  EXPECT_TRUE(items[0].trailingImages.empty());
  EXPECT_EQ(items[1].fixedWidth, 0);
}

// ---- the bar through the plug-in ---------------------------------------------------------

TEST(BitmapBarTest, BarHtmlHoldsWhatThePlugInDrew) {
  struct Case {
    int method;
    int orientation;
    const char* golden;
  };
  for (const Case& c : {Case{1, 0, "bitmap-bar-table.htm"}, Case{2, 0, "bitmap-bar-map.htm"},
                        Case{1, 1, "bitmap-bar-table-vertical.htm"}}) {
    SCOPED_TRACE(c.golden);
    BitmapBar b;
    // Must come before Bar(), since drawing loads the plug-in from the program folder.
    b.box.InstallPlugIn(FakePlugIn());
    b.AddItems();
    b.s.topGenerationMethod = c.method;
    b.s.orientation = c.orientation;
    EXPECT_TRUE(MatchesGolden(b.Bar(), c.golden));
    EXPECT_FALSE(b.context.writeError);
    // One load for the bar, the three items in order, then the drawing.
    const std::vector<std::string> calls = b.Calls();
    // Seven is the least a complete drawing takes: load, start, three items, run and unload. The
    // assertion also guards the indexed access below.
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[1], "InitPlugIn rects 12");
    std::vector<std::string> texts;
    for (const std::string& call : calls) {
      if (call.rfind("AddPlugInString", 0) == 0) texts.push_back(call);
    }
    // The whole list is compared, so a lost, repeated or reordered item fails. The lengths are
    // those of the captions: 8, 4 and 5.
    EXPECT_EQ(texts, (std::vector<std::string>{"AddPlugInString 0 1 0 0 0 0 000000 0 len=8 Products",
                                               "AddPlugInString 1 0 0 0 0 0 000000 0 len=4 Home",
                                               "AddPlugInString 2 1 0 0 0 0 000000 0 len=5 About"}));
    // The items and the drawing have to share one load, because a second load would start without
    // the strings already added.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RunPlugIn"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "load"), 1);
    EXPECT_EQ(calls.back(), "unload");
  }
}

TEST(BitmapBarTest, IconsAreMeasuredThroughThePlugInOncePerFile) {
  BitmapBar b;
  b.box.InstallPlugIn(FakePlugIn());
  // Without a bitmap scheme and with method 0 the bar is HTML, and the plug-in is needed just to
  // measure icons.
  b.s.hasBitmapScheme = 0;
  b.s.topGenerationMethod = 0;
  b.AddItems();
  // All three items share one icon path, so three written sizes against a single GetImgSize call
  // show that the size is remembered within the run.
  for (const ItemId id : b.model.items.at(kRootId).children) b.Set(id, "LeftIcon", "/icons/i.gif");
  std::string bar = b.Bar();
  std::size_t sized = 0;
  // Searching on from one past the last hit moves the loop forward and lets it end when nothing
  // more is found.
  for (std::size_t at = bar.find("width='33' height='44'"); at != std::string::npos;
       at = bar.find("width='33' height='44'", at + 1)) {
    ++sized;
  }
  EXPECT_EQ(sized, 3u);
  // The exact list also shows that measuring starts the plug-in without drawing data and cleans up
  // before unloading.
  EXPECT_EQ(b.Calls(),
            (std::vector<std::string>{"load", "InitPlugIn null 0", "GetImgSize /icons/i.gif", "CleanUpPlugIn", "unload"}));

  // An icon the plug-in cannot measure is written without a size.
  ::setenv("VELLIARD_FAKE_PLUGIN_FAIL", "GetImgSize:1", 1);
  // Asks for the bar again, this time with the measuring call failing. If sizes were kept from the
  // previous bar, the old width would still appear here.
  bar = b.Bar();
  EXPECT_FALSE(Has(bar, "width='33'"));
  EXPECT_TRUE(Has(bar, " <img src='./index_m1_0.gif' style='border-style:none;vertical-align:middle' alt='' />"));
}

// ---- the generation run -----------------------------------------------------------------

TEST(BitmapBarTest, APlugInThatCannotLoadOrFailsFailsTheRunAndLeavesNoState) {
  BitmapBar b;
  b.AddItems();
  SetQuietMode(true);
  // The log grows through the whole test, so the expected count rises by one with each failed run
  // instead of starting over.
  const auto loadErrors = [&b] {
    const std::vector<std::string> lines = b.log.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      // The line break belongs to the prefix because a message of several lines is kept as one log
      // entry.
      return line.rfind("Error: Ornavel initalization failed\n", 0) == 0;  // the loader's reason follows
    });
  };

  // No plug-in in the program folder: the bar cannot be drawn.
  stdfs::remove(b.box.program() / "extensions" / "Dunmarrow.so");
  EXPECT_FALSE(OutputCreator::Generate(true, b.model));
  EXPECT_EQ(loadErrors(), 1);
  EXPECT_EQ(b.log.Lines().back(), "Errors encountered");
  EXPECT_FALSE(stdfs::exists(b.site / "index.html"));

  // Nor can an icon of an "HTML code" bar be measured.
  b.s.topGenerationMethod = 0;
  // The length is given because the bytes contain zeros. Without it the string would end at the
  // first one and the file would be cut short.
  WriteBytes(b.box.path() / "i.gif",
             std::string("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0"
                         "\x01\0\x01\0\0\x02\x02\x4C\x01\0\x3B",
                         35));
  // Gives the HTML bar something to measure, which makes it need the plug-in.
  b.Set(b.model.items.at(kRootId).children[1], "LeftIcon", (b.box.path() / "i.gif").string());
  EXPECT_FALSE(OutputCreator::Generate(true, b.model));
  EXPECT_EQ(loadErrors(), 2);
  // Back to the drawn bar, so that the steps below fail while drawing and not while measuring.
  b.s.topGenerationMethod = 1;

  // Temporary output leaves no folder behind.
  b.s.outputDirEmpty = 1;
  // Together with the flag above this makes the run work in a temporary folder, whose removal
  // after a failure is checked next.
  b.s.scriptFolderUpload = (b.box.path() / "menu-files").string();
  EXPECT_FALSE(OutputCreator::Generate(true, b.model));
  EXPECT_EQ(loadErrors(), 3);
  // The check throws if KVTemp itself is absent, so the parent folder has to remain and just the
  // run's own folder inside it has to be gone.
  EXPECT_TRUE(stdfs::is_empty(platform::fs::PrivateTempRoot() / "KVTemp"));
  b.s.outputDirEmpty = 0;
  b.s.scriptFolderUpload.clear();

  // A preview restores what it changed for the run, and the next one runs.
  b.s.includeKind = kIncludePhp;
  // Values a preview replaces while it runs. They must come back even when the run ends early
  // because the plug-in cannot load.
  b.s.scriptLanguage = 2;
  OutputCreator::GeneratePreview(b.model);
  EXPECT_EQ(loadErrors(), 4);
  EXPECT_EQ(b.s.includeKind, kIncludePhp);
  EXPECT_EQ(b.s.scriptLanguage, 2);
  b.box.InstallPlugIn(FakePlugIn());
  // The same model now succeeds, so the failed runs before left nothing behind that blocks a later
  // one.
  EXPECT_TRUE(OutputCreator::GeneratePreview(b.model));
  const std::vector<std::string> calls = b.Calls();
  // Success alone could come from a run that skipped the bar. The logged call shows that the
  // pictures were really asked for.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "RunPlugIn"), calls.end());
  b.s.includeKind = kIncludeNone;
  b.s.scriptLanguage = 0;

  // A plug-in that fails to draw: the bar is written, the run fails.
  UseBuiltRuntimeFiles(b.box.program());
  ::setenv("VELLIARD_FAKE_PLUGIN_FAIL", "RunPlugIn:1", 1);
  EXPECT_FALSE(OutputCreator::Generate(true, b.model));
  EXPECT_TRUE(b.log.Contains("Error: Could not generate top-level menu images in " + b.site.string()));
  EXPECT_EQ(b.log.Lines().back(), "Errors encountered");
  EXPECT_FALSE(stdfs::exists(b.site / "index.html"));
  ::unsetenv("VELLIARD_FAKE_PLUGIN_FAIL");
  // Nothing but the failure variable changed since the failed run, so a retry works without
  // rebuilding the model.
  EXPECT_TRUE(OutputCreator::Generate(true, b.model));
  EXPECT_EQ(b.log.Lines().back(), "Generation completed. ");
  EXPECT_TRUE(Has(ReadBytes(b.site / "index.html"), "src=\"./index_m1_i0.png\""));
}

// The plug-in answers only that it failed: the run names the picture it
// could not read, and writes no page.
TEST(BitmapBarTest, APictureThePlugInCannotReadIsNamedAndNoPageIsWritten) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each file exists, so the check for missing icons lets it pass and the refusal has to come from
  // its contents. Explicit lengths keep the zero bytes in the strings.
  for (const Case& c : {Case{"icon.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14) + std::string(40, '\0')},
                        Case{"icon.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'/>"},
                        Case{"claims-6145x4097.gif",
                             std::string("GIF89a\x01\x18\x01\x10\x80\0\0\0\0\0\xFF\xFF\xFF\x21\xF9\x04\0\0\0\0\0"
                                         "\x2C\0\0\0\0\x01\x18\x01\x10\0\x02\x02\x4C\x01\0\x3B",
                                         43)}}) {
    SCOPED_TRACE(c.name);
    BitmapBar b;
    UseBuiltProgramParts(b.box.program());
    b.AddItems();
    const stdfs::path icon = b.box.path() / c.name;
    WriteBytes(icon, c.bytes);
    b.Set(b.model.items.at(kRootId).children[1], "LeftIcon", icon.string());
    b.s.separateScript = 1;  // the runtime scripts and arrows would go first
    b.s.orientation = 1;
    // A script of an earlier run, which this one would replace.
    WriteBytes(b.site / "menu_dom.js", "the user's own");
    SetQuietMode(true);
    EXPECT_FALSE(OutputCreator::Generate(true, b.model));
    // The run refuses the menu before it copies anything: the site holds
    // what it held before, untouched.
    std::vector<std::string> left;
    // The walk goes into subfolders and lists them too, so a leftover folder would show up as well
    // as a leftover file.
    for (const auto& entry : stdfs::recursive_directory_iterator(b.site)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"menu_dom.js"});
    // The name alone would not reveal a script that was overwritten, so the bytes are compared
    // too.
    EXPECT_EQ(ReadBytes(b.site / "menu_dom.js"), "the user's own");
    const std::vector<std::string> lines = b.log.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                             // The full path in quotes must be in the error, so the user can tell
                             // which of several icons is meant.
                             return line.rfind("Error: ", 0) == 0 && Has(line, "\"" + icon.string() + "\"");
                           }),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(stdfs::exists(b.site / "index.html"));
  }
}

// The files and folders below `folder`, each with its bytes.
std::map<std::string, std::string> Listing(const stdfs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    // Folders are recorded with "/" as their content, so even an empty folder created by a refused
    // run makes two listings differ.
    files[stdfs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "/";
  }
  return files;
}

// A bar is checked whole before the run writes anything: a part or an icon
// that the plug-in could not draw from, or a pop-up's icon the site may not
// get, refuses the run with the picture's name and leaves the site as it
// was; what the plug-in can draw builds the bar.
TEST(BitmapBarTest, ABarIsCheckedWholeBeforeAnythingReachesTheSite) {
  using platform::graphics::MakeArgb;
  // Cutting this to 40 bytes keeps the signature and the header chunk, 33 bytes together, but
  // loses the pixel data. The size can still be read, so just a real attempt at decoding finds the
  // damage.
  const std::string png = platform::graphics::EncodePng(platform::graphics::Surface(16, 16, MakeArgb(255, 9, 9, 9)));
  // One pixel of 7 bits: a header the size check reads, a depth no decoder does.
  const std::string oddBmp(std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x07\0", 30) +
                            std::string(24, '\0') + std::string("\xFF\0\0\0", 4));
  const std::string pictures = std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/";
  // Returns an edit that removes one whole line of the scheme. The "=" keeps "TopLevelOpen" from
  // matching "TopLevelOpenHover". The key has to be present, because erasing from a position that
  // was not found throws.
  const auto without = [](const char* key) {
    return [key](std::string& sbs) {
      const std::size_t at = sbs.find(std::string(key) + "=");
      sbs.erase(at, sbs.find("\r\n", at) + 2 - at);
    };
  };
  struct Case {
    const char* name;
    std::string icon;                        // the bytes of the first item's left icon
    std::function<void(std::string&)> sbs;  // changes the scheme file
    std::function<void(BitmapBar&)> menu;   // changes the menu
    std::string refused;                    // in the run's error; empty: the bar is built
  };
  const auto none = [](std::string&) {};
  const auto same = [](BitmapBar&) {};
  // The end part is needed just by a vertical bar, so leaving it out builds a horizontal bar and
  // refuses a vertical one. The begin part is needed in both. Advanced hover adds needs for the
  // begin and separator hovers, but not for the end hover.
  const Case cases[] = {
      {"cut.png", png.substr(0, 40), none, same, "cut.png\""},
      {"odd.bmp", oddBmp, none, same, "odd.bmp\""},
      {"icon.ico", ReadBytes(pictures + "icon-16.ico"), none, same, ""},
      {"icon.webp", ReadBytes(pictures + "icon-16.webp"), none, same, ""},
      {"no end", "", without("TopLevelClose"), same, ""},
      {"no end, hover parts, no end hover", "",
       [](std::string& sbs) {
         // Six is the length of "Simple", the hover type of the sample scheme. "Advanced" gives
         // layout kind 2, which is what makes the hover parts needed.
         sbs.replace(sbs.find("Simple"), 6, "Advanced");
         // Lines added at the end join the last section of the file, so the sample scheme has to
         // end with its picture paths. The empty end hover counts as not named.
         sbs += "TopLevelOpenHover=open.png\r\nTopLevelCloseHover=\r\nTopLevelSeparatorLeftHover=separator.png\r\n"
                "TopLevelSeparatorRightHover=separator.png\r\n";
         // 25 is the length of the line with its line break: 13 for the key, 1 for the sign, 9 for
         // the file name and 2 for the break. Changing the sample's file name means changing this
         // number.
         sbs.erase(sbs.find("TopLevelClose=close.png\r\n"), 25);
       },
       same, ""},
      {"hover parts, no end hover", "",
       [](std::string& sbs) {
         sbs.replace(sbs.find("Simple"), 6, "Advanced");
         sbs += "TopLevelOpenHover=open.png\r\nTopLevelSeparatorLeftHover=separator.png\r\n"
                "TopLevelSeparatorRightHover=separator.png\r\n";
       },
       same, ""},
      {"vertical, no end", "", without("TopLevelClose"), [](BitmapBar& b) { b.s.orientation = 1; },
       "the bitmap scheme \"Sample.sbs\" names no picture for \"TopLevelClose\", which its bar needs"},
      {"no begin", "", without("TopLevelOpen"), same,
       "the bitmap scheme \"Sample.sbs\" names no picture for \"TopLevelOpen\""},
      {"cut begin part", "", none,
       [&](BitmapBar& b) { WriteBytes(b.Graphic("open.png"), png.substr(0, 40)); }, "open.png\""},
      {"pop-up icon no picture", "", none,
       [](BitmapBar& b) {
         // A text file with a picture's extension, set on "Tools" inside the first pop-up. The
         // bar's own check walks just the top level, so this shows that pop-up icons are checked
         // before the run writes as well.
         WriteBytes(b.box.path() / "notes.gif", "my notes");
         b.Set(b.model.items.at(b.model.items.at(kRootId).children[0]).children[0], "LeftIcon",
               (b.box.path() / "notes.gif").string());
       },
       "notes.gif\" is not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapBar b;
    UseBuiltProgramParts(b.box.program());
    b.AddItems();
    b.s.fontFaceLists[MenuSettings::LevelEntry(0, 1)] = {"DejaVu Sans"};
    // The edited text is kept because the expectations at the end are derived from it.
    std::string sbs = ReadBytes(b.box.program() / "Schemes" / "Sample.sbs");
    c.sbs(sbs);
    WriteBytes(b.box.program() / "Schemes" / "Sample.sbs", sbs);
    // Runs after the program parts and the scheme are in place, since one case overwrites a
    // graphics file and would otherwise be undone.
    c.menu(b);
    if (!c.icon.empty()) {
      const stdfs::path icon = b.box.path() / c.name;
      WriteBytes(icon, c.icon);
      b.Set(b.model.items.at(kRootId).children[1], "LeftIcon", icon.string());
    }
    // An earlier run's script, which this one would replace.
    WriteBytes(b.site / "menu_dom.js", "the user's own");
    // Taken after the old script is written, so a refused run has to leave that script's bytes
    // alone too.
    const std::map<std::string, std::string> before = Listing(b.site);
    SetQuietMode(true);
    const bool generated = OutputCreator::Generate(true, b.model);
    const std::vector<std::string> lines = b.log.Lines();
    if (!c.refused.empty()) {
      EXPECT_FALSE(generated);
      EXPECT_EQ(Listing(b.site), before);
      EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& line) {
                               return line.rfind("Error: ", 0) == 0 && Has(line, c.refused);
                             }),
                lines.end())
          << ::testing::PrintToString(lines);
      // A refused run has no page or pictures to look at.
      continue;
    }
    ASSERT_TRUE(generated) << ::testing::PrintToString(lines);
    const std::string page = ReadBytes(b.site / "index.html");
    // The value is part of the search text so that an end hover line does not count as an end
    // part.
    const bool end = Has(sbs, "TopLevelClose=close");
    EXPECT_EQ(Has(page, "index_m1_e.png"), end);
    EXPECT_EQ(stdfs::exists(b.site / "index_m1_e.png"), end);
    const bool hoverParts = Has(sbs, "Advanced");
    // The end's hover picture follows from the end part and the hover type. It is expected even
    // when the scheme names no end hover of its own.
    EXPECT_EQ(stdfs::exists(b.site / "index_m1_eh.png"), end && hoverParts);
    for (const char* picture : {"index_m1_b.png", "index_m1_i2.png", "index_m1_i2h.png"}) {
      // Decoding the file catches an empty or broken picture that a check for existence would
      // pass.
      EXPECT_GT(platform::graphics::LoadImage((b.site / picture).string()).width(), 0) << picture;
    }
  }
}

TEST(BitmapBarTest, SampleSchemeGeneratesABarWhosePicturesExist) {
  for (const int method : {1, 2}) {
    SCOPED_TRACE(method);
    BitmapBar b;
    UseBuiltProgramParts(b.box.program());
    b.AddItems();
    b.s.topGenerationMethod = method;
    const std::size_t top = MenuSettings::LevelEntry(0, 1);
    b.s.fontFaceLists[top] = {"DejaVu Sans"};
    SetQuietMode(true);
    ASSERT_TRUE(OutputCreator::Generate(true, b.model)) << Visible(ReadBytes(b.site / "index.html"));
    const std::string page = ReadBytes(b.site / "index.html");

    // Every picture of the menu that the page shows was saved beside it.
    const std::regex source("src=['\"]\\./(index_m1[^'\"]*\\.png)['\"]");
    std::set<std::string> shown;
    // A set, because the separator picture is shown more than once in a bar of three items.
    for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it) {
      shown.insert((*it)[1].str());
    }
    for (const std::string& name : shown) {
      SCOPED_TRACE(name);
      EXPECT_GT(platform::graphics::LoadImage((b.site / name).string()).width(), 0);
    }
    if (method == 1) {
      EXPECT_EQ(shown, (std::set<std::string>{"index_m1_b.png", "index_m1_i0.png", "index_m1_i1.png",
                                              "index_m1_i2.png", "index_m1_s.png", "index_m1_e.png"}));
      // Hover pictures do not appear in the page's picture sources, so the set above cannot cover
      // them and the folder is checked directly.
      for (const char* hover : {"index_m1_i0h.png", "index_m1_i1h.png", "index_m1_i2h.png"}) {
        EXPECT_TRUE(stdfs::exists(b.site / hover)) << hover;
      }
    } else {
      EXPECT_EQ(shown, std::set<std::string>{"index_m1.png"});
      EXPECT_TRUE(Has(page, "usemap='#m1map'"));
      EXPECT_TRUE(Has(page, "<map name=\"m1map\">"));
      // The text stops before the coordinates, which replace "$c" and depend on how wide the drawn
      // text is.
      EXPECT_TRUE(Has(page, "onmouseover=\"exM(m1,'m1mn1','coords',0,"));
    }
  }
}

}  // namespace
