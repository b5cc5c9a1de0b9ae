/*
 * Compares the menu writers' output with exact expected strings: style attributes, font CSS, item
 * arguments, arrow names, folders, URLs and links. Within a test the same settings object is often
 * changed step by step, so an expectation depends on the assignments above it and the steps cannot
 * be reordered freely. Helpers collect stream output into strings, and tests that need files take
 * their paths from a GeneratorSandbox.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <sstream>
#include <thread>

#include "document/MenuModel.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"

namespace {

using namespace generator_testing;

struct CommaDecimalPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Returns what WriteBarStyle writes. A fraction streamed directly would come out as "0,75" here,
// so the expected "0.75" shows that the writer formats it without the stream's locale.
std::string BarStyle(const MenuSettings& s, std::string_view extra = {}) {
  std::ostringstream out;
  // The stream is set up the way a German GUI locale would have it.
  out.imbue(std::locale(std::locale::classic(), new CommaDecimalPoint));
  OutputCreator::WriteBarStyle(s, out, extra);
  return out.str();
}

TEST(ItemStylesTest, BarStyle) {
  MenuSettings s;
  // Full opacity and a border size of 0 switch off both optional parts, which leaves `extra` as
  // the one reason to write the attribute.
  s.topOpacity = 100;
  s.topBorderSize = 0;
  EXPECT_EQ(BarStyle(s), "");
  EXPECT_EQ(BarStyle(s, ";width:100%"), "style=\";width:100%\"");

  s.topOpacity = 75;
  EXPECT_EQ(BarStyle(s), "style=\"Filter:Alpha(Opacity=75);-moz-opacity:0.75\"");

  // The border belongs to a vertical menu without pop-ups.
  s.topOpacity = 100;
  s.topBorderSize = 1;
  s.topBorderColor = "#808080";
  s.topItemSeparators = 1;
  // The border is set up completely, yet nothing is written until verticalNoPopups is set.
  EXPECT_EQ(BarStyle(s), "");
  s.verticalNoPopups = 1;
  // With separators on, the bottom border is one pixel thinner: 1 - 1 gives 0px.
  EXPECT_EQ(BarStyle(s), "style=\";border-style:solid;border-color:#808080;border-width:1px;border-bottom-width:0px\"");

  // An unset top-level border inherits the pop-up border unless told not to
  // or the skin is a bitmap scheme.
  s.topItemSeparators = 0;
  s.topBorderSize = -1;
  s.popupBorderSize = 2;
  s.popupBorderColor = "red";
  EXPECT_EQ(BarStyle(s), "style=\";border-style:solid;border-color:red;border-width:2px\"");
  // It takes the scheme flag and a skin name together to stop the inheritance.
  s.hasBitmapScheme = 1;
  s.skinName = "Glass";
  EXPECT_EQ(BarStyle(s), "");
  // The scheme is switched off again so that topNoInheritedBorder alone explains the empty result.
  s.hasBitmapScheme = 0;
  s.topNoInheritedBorder = 1;
  EXPECT_EQ(BarStyle(s), "");
}

TEST(ItemStylesTest, FontCssOfALevelEntry) {
  MenuModel model;
  // A reference into the model, so what ValidateSettings changes is visible through `s`.
  MenuSettings& s = model.settings;
  s.topFontFace = "Verdana, Arial";
  s.topFontStyle = 3;
  // Index 1 is the entry that level 0 with variant 1 reads; level 1 with variant 1 reads index 3
  // further down.
  s.fontSizes[1] = "11";
  s.colors[1][MenuSettings::kTextColour] = "navy";
  // WriteFontCss reads flags and face lists per level, which this test never sets itself.
  // ValidateSettings derives them from topFontFace and topFontStyle, where 3 means bold and
  // italic, so it has to run before the CSS is written and again after each change of style.
  model.ValidateSettings();
  const auto css = [&s](int level, int variant, bool colourOnly, bool normals) {
    std::ostringstream out;
    OutputCreator::WriteFontCss(s, out, level, variant, colourOnly, normals);
    return out.str();
  };
  EXPECT_EQ(css(0, 1, false, false),
            "color:navy; font-weight:bold; font-style:italic; font-family:Verdana,Arial; font-size:11px; ");
  EXPECT_EQ(css(0, 1, true, false), "color:navy; ");
  s.popupFontStyle = 0;
  s.fontSizes[3] = "0.8em";
  model.ValidateSettings();
  // Searches for the part instead of comparing the whole text, since other declarations may stand
  // around it.
  EXPECT_NE(css(1, 1, false, true).find("font-weight:normal; font-style:normal; "), std::string::npos);
  EXPECT_NE(css(1, 1, false, true).find("font-size:0.8em; "), std::string::npos);
  // Level 42 is clamped to 9, so both calls read the same entry.
  EXPECT_EQ(css(42, 1, false, false), css(9, 1, false, false));
}

TEST(ItemStylesTest, ItemAttributesAreSafeInsideAScriptString) {
  GeneratorSandbox box;
  MenuSettings s;
  OutputContext context;
  // The icon's name in the output is made of this prefix, a number that starts at 0 and the
  // extension of the source file.
  context.fileMap.prefix = "index_m1_";
  OutputItem item;
  item.leftIcon = "c:\\icons\\home.gif";
  item.bgColor = "yellow";
  item.textColor = "black";
  // The text holds two quotes, a backslash followed by "now", and a line end, each of which would
  // break or change a script string if written raw.
  item.statusText = "Say \"hi\"\\now\r\n";
  item.textStyle = "Bold Italic";
  item.popupWidth = "120";
  item.popupBgColor = "#eeeeee";
  std::ostringstream out;
  OutputCreator::WriteItemAttributes(out, s, context, item);
  EXPECT_EQ(out.str(),
            ",\"(imgdir)/index_m1_0.gif;b:yellow;c:black;s:Say \\\"hi\\\"\\\\now\\r\\n;h:bold;i:italic;w:120;p:#eeeeee\"");

  // Bitmap pop-up backgrounds replace the item's own colours.
  s.popupBitmapBackground = 1;
  s.hasBitmapScheme = 1;
  std::ostringstream bitmap;
  OutputCreator::WriteItemAttributes(bitmap, s, context, item);
  // The background, width and pop-up colour are gone, while the text colour stays. The same
  // context is used again, and the icon keeps the number 0 it got the first time.
  EXPECT_EQ(bitmap.str(), ",\"(imgdir)/index_m1_0.gif;c:black;s:Say \\\"hi\\\"\\\\now\\r\\n;h:bold;i:italic\"");

  // One of the two bitmap flags is enough to bring the pop-up entries back; hasBitmapScheme is
  // still set.
  s.popupBitmapBackground = 0;
  std::ostringstream popup;
  EXPECT_TRUE(OutputCreator::WritePopupAttributes(popup, s, context, item, "document.m1mn1prop=\"", "\";\n"));
  EXPECT_EQ(popup.str(), "document.m1mn1prop=\";w:120;p:#eeeeee\";\n");
  OutputItem plain;
  // An item without width and pop-up colour gives false, and the frame texts are not written
  // either.
  EXPECT_FALSE(OutputCreator::WritePopupAttributes(popup, s, context, plain, "x", "y"));
  std::ostringstream quoted;
  OutputCreator::WriteQuotedArgument(quoted, "text");
  EXPECT_EQ(quoted.str(), ",\"text\"");
}

// A stream whose buffer takes only so many bytes, as a full disk would.
class ShortBuffer : public std::streambuf {
 public:
  explicit ShortBuffer(std::size_t room) : room_(room) {}
  std::string text;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t taken = std::min(room_ - text.size(), static_cast<std::size_t>(n));
    text.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }

 private:
  std::size_t room_;
};

// Put writes what `<<` writes, fails the stream on a short write as `<<`
// does, and writes nothing more once the stream has failed.
TEST(ItemStylesTest, PutFailsTheStreamOnAShortWrite) {
  ShortBuffer buffer(5);
  std::ostream out(&buffer);
  OutputCreator::Put(out, "abc");
  EXPECT_TRUE(out.good());
  // Three of the five bytes are used, so "de" fits and "fg" is refused. The short count has to set
  // badbit.
  OutputCreator::Put(out, "defg");
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.text, "abcde");
  // clear() replaces the whole state, so the stream is now failed but no longer bad. The buffer is
  // emptied too and has room for "x", which leaves Put's own check of the state as the one thing
  // that can hold it back.
  out.clear(std::ios_base::failbit);
  buffer.text.clear();
  OutputCreator::Put(out, "x");
  EXPECT_EQ(buffer.text, "");
}

TEST(ItemStylesTest, NamesAndEscapes) {
  struct Arrow {
    int style;
    bool vertical;
    const char* want;
  };
  // Styles 0 to 3 have fixed names, with a "d" added for horizontal menus. Above that the number
  // is the style less 3: 5 gives 2 and 14 gives 11.
  for (const Arrow& c : {Arrow{0, true, "exp2sm.gif"}, Arrow{0, false, "exp2dsm.gif"}, Arrow{1, true, "exp2.gif"},
                         Arrow{1, false, "exp2d.gif"}, Arrow{2, true, "exp2smw.gif"}, Arrow{2, false, "exp2dsmw.gif"},
                         Arrow{3, true, "exp2w.gif"}, Arrow{3, false, "exp2dw.gif"}, Arrow{5, true, "expn2sm.gif"},
                         Arrow{5, false, "expn2dsm.gif"}, Arrow{14, true, "expn11sm.gif"}}) {
    EXPECT_EQ(OutputCreator::GetExpandImageName(c.style, c.vertical), c.want) << c.style;
  }
  struct Escape {
    const char* in;
    const char* want;
  };
  for (const Escape& c : {Escape{"a\\b", "a\\\\b"}, Escape{"\\\"", "\\\\\\\""}, Escape{"\\'", "\\\\\\'"},
                          Escape{"\\\\", "\\\\\\\\"}, Escape{"plain", "plain"}}) {
    EXPECT_EQ(OutputCreator::EscapeBackslashes(c.in), c.want) << c.in;
  }
  EXPECT_STREQ(OutputCreator::GetAlignmentName(1), "right");
  EXPECT_STREQ(OutputCreator::GetAlignmentName(2), "left");
  EXPECT_STREQ(OutputCreator::GetAlignmentName(0), "center");
  EXPECT_TRUE(OutputCreator::IsAllDigits("120"));
  EXPECT_FALSE(OutputCreator::IsAllDigits(""));
  EXPECT_FALSE(OutputCreator::IsAllDigits("12px"));

  // Arrows beside light text are white, beside dark text dark; the numbered
  // shapes come dark only.
  struct Legible {
    int style;
    ColourRef text;
    int want;
  };
  // Light grey 0xC0 has a contrast of about 1.8 to white and 6.9 to the dark arrow colour, so it
  // takes a white arrow. Text in the dark arrow colour itself has a contrast of 1 to it, which
  // turns the white style 2 back into 0.
  for (const Legible& c : {Legible{0, MakeColour(0, 0, 0), 0}, Legible{0, MakeColour(255, 255, 255), 2},
                           Legible{1, MakeColour(255, 255, 0), 3}, Legible{3, MakeColour(0, 0, 128), 1},
                           Legible{2, MakeColour(0x33, 0x33, 0x33), 0}, Legible{5, MakeColour(255, 255, 255), 2},
                           Legible{5, MakeColour(0, 0, 0), 5}, Legible{1, MakeColour(0xC0, 0xC0, 0xC0), 3}}) {
    EXPECT_EQ(OutputCreator::LegibleArrowStyle(c.style, c.text), c.want) << c.style << " " << c.text;
  }

  GeneratorSandbox box;
  WriteBytes(box.program() / "Graphics" / "expn2sm.gif", "gif");
  MenuSettings s;
  s.topShowArrows = 1;
  s.arrowStyle = 5;
  s.orientation = 1;
  // Starts with an old value, so that the skipped call at the end also shows that the path is
  // cleared.
  std::string path = "stale";
  bool found = false;
  OutputCreator::GetExpandImagePath(false, s, path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, (box.program() / "Graphics" / "expn2sm.gif").string());
  OutputCreator::GetExpandImagePath(true, s, path, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(path, "");
}

TEST(ItemStylesTest, IconsSoundsAndTouch) {
  MenuSettings s;
  OutputContext context;
  s.orientation = 1;
  s.iconColumnWidth = 1;
  // With the arrows off, the scan flag alone decides the next two checks.
  s.topShowArrows = 0;
  EXPECT_FALSE(OutputCreator::ShowsIcons(s, context));
  context.scanFlag = true;
  EXPECT_TRUE(OutputCreator::ShowsIcons(s, context));
  context.scanFlag = false;
  // Now the scan flag is off and the arrows are the reason, until a bitmap scheme for the top
  // level rules them out.
  s.topShowArrows = 1;
  s.topTextAlignment = 0;
  EXPECT_TRUE(OutputCreator::ShowsIcons(s, context));
  s.topGenerationMethod = 1;
  s.hasBitmapScheme = 1;
  EXPECT_FALSE(OutputCreator::ShowsIcons(s, context));

  EXPECT_FALSE(OutputCreator::HasSounds(s));
  s.popupOpenSound = "open.wav";
  EXPECT_TRUE(OutputCreator::HasSounds(s));

  GeneratorSandbox box;
  const auto file = box.path() / "image.gif";
  WriteBytes(file, "x");
  // An hour back is far more than the one second TouchFile may take off, so the 59-minute bound
  // below holds whether or not it did.
  const auto past = std::chrono::system_clock::now() - std::chrono::hours(1);
  ASSERT_TRUE(platform::fs::SetModificationTime(file, past));
  ASSERT_TRUE(OutputCreator::TouchFile(file.string()));
  EXPECT_GT(*platform::fs::ModificationTime(file), past + std::chrono::minutes(59));
  EXPECT_FALSE(OutputCreator::TouchFile((box.path() / "missing.gif").string()));
}

TEST(MenuFoldersTest, FoldersAndUrls) {
  struct Case {
    bool preview;
    int outputDirEmpty;
    const char* outputFolder;
    const char* upload;
    const char* html;
    int kind;
    const char* folder;
    const char* url;
  };
  // A preview uses the output folder and ".". Otherwise the upload folder wins over the output
  // folder, but if outputDirEmpty is set and there is an output folder, kv-scripts below that is
  // used. Kind 7 adds a sub-folder named after the output file without its extension. A trailing
  // slash of the URL is dropped and an empty URL reads as ".", so "/" with kind 7 leaves just
  // "twsmenu-index".
  for (const Case& c : {
           Case{true, 0, "/tmp/p", "/up", "http://x/menus/", 0, "/tmp/p", "."},
           Case{false, 0, "/site", "", "", 0, "/site", "."},
           Case{false, 0, "/site", "/up", "http://x/menus/", 0, "/up", "http://x/menus"},
           Case{false, 0, "/site", "/up", "menus", 7, "/up/twsmenu-index", "menus/twsmenu-index"},
           Case{false, 0, "/site", "", "", 7, "/site/twsmenu-index", "./twsmenu-index"},
           Case{false, 0, "/site", "", "/", 7, "/site/twsmenu-index", "twsmenu-index"},
           Case{false, 1, "/site", "/up", "", 0, "/site/kv-scripts", "."},
           // Without any output folder the host's folder is used, never a
           // folder relative to the current directory.
           Case{false, 1, "", "/up", "", 0, "/up", "."},
       }) {
    SCOPED_TRACE(std::string(c.outputFolder) + " " + c.upload + " " + std::to_string(c.kind));
    MenuSettings s;
    s.outputFileName = "index.html";
    s.outputDirEmpty = c.outputDirEmpty;
    // Scripts and images get the same values, so one expected folder and one expected URL serve
    // both pairs of functions.
    s.scriptFolderUpload = s.imageFolderUpload = c.upload;
    s.scriptFolderHtml = s.imageFolderHtml = c.html;
    s.includeKind = c.kind;
    OutputContext context;
    context.preview = c.preview;
    context.outputFolder = c.outputFolder;
    EXPECT_EQ(OutputCreator::GetScriptFolder(context, s), c.folder);
    EXPECT_EQ(OutputCreator::GetImageFolder(context, s), c.folder);
    EXPECT_EQ(OutputCreator::GetScriptFolderUrl(context, s), c.url);
    EXPECT_EQ(OutputCreator::GetImageFolderUrl(context, s), c.url);
  }
}

TEST(MenuFoldersTest, LinksAndCaptionImages) {
  MenuSettings s;
  s.relativePathPrefix = "<root>";
  s.trackPath = 1;
  OutputItem item;
  struct Case {
    const char* link;
    const char* want;
  };
  // The prefix and the link meet in exactly one slash, whether or not the link brings its own.
  // Links with a scheme, links that already carry the prefix, "" and "#" stay as they are, so
  // calling it on a finished link does not add the prefix twice.
  for (const Case& c : {Case{"page.htm", "<root>/page.htm"}, Case{"/abs.htm", "<root>/abs.htm"},
                        Case{"http://x.org/", "http://x.org/"}, Case{"<root>/done.htm", "<root>/done.htm"},
                        Case{"", ""}, Case{"#", "#"}}) {
    item.link = c.link;
    EXPECT_EQ(OutputCreator::GetItemLink(s, item), c.want) << c.link;
  }
  // Without trackPath the link comes back unchanged, although the prefix is still set.
  s.trackPath = 0;
  item.link = "page.htm";
  EXPECT_EQ(OutputCreator::GetItemLink(s, item), "page.htm");

  std::string text = "Home<img name='kvimg' src='home.gif' />";
  EXPECT_EQ(OutputCreator::ExtractImageSource(text, false), "home.gif");
  EXPECT_EQ(text, "Home<img name='kvimg' src='home.gif' />");
  // With true the whole img tag is cut out of the text and the caption before it is left; with
  // false the text was just read.
  EXPECT_EQ(OutputCreator::ExtractImageSource(text, true), "home.gif");
  EXPECT_EQ(text, "Home");
  // The quote after src is never closed, so there is no source to return, and the text must stay
  // complete even though removal was asked for.
  std::string open = "Home<img name='kvimg' src='home.gif";
  EXPECT_EQ(OutputCreator::ExtractImageSource(open, true), "");
  EXPECT_EQ(open, "Home<img name='kvimg' src='home.gif");
}

}  // namespace
