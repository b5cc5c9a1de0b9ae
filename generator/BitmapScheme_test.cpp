#include "generator/BitmapScheme.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/MenuSettings.h"
#include "generator/GenerationLog.h"
#include "document/QuietMode.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"
#include "platform/testing/Fifo.h"

namespace {

using namespace generator_testing;

TEST(BitmapSchemeTest, HoverTypeFromTheFileAndTheGenerationMethod) {
  GeneratorSandbox box;
  WriteBytes(box.program() / "Schemes" / "Adv.sbs", "[BitmapSchemeFileSettings]\nHoverType=advanced\n");
  WriteBytes(box.program() / "Schemes" / "Simple.sbs", "[bitmapschemefilesettings]\nhovertype = SIMPLE\n");
  WriteBytes(box.program() / "Schemes" / "None.sbs", "[BitmapSchemeFileSettings]\nOrientation=vertical\n");
  struct Case {
    const char* skin;
    int method;
    int want;
  };
  for (const Case& c : {Case{"Adv", 0, 2}, Case{"Adv", 1, 2}, Case{"Adv", 2, 0}, Case{"Simple", 0, 1},
                        Case{"None", 0, 0}, Case{"None", 1, 1}, Case{"Missing", 0, 0}, Case{"../Adv", 0, 0}}) {
    SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.method));
    MenuSettings s;
    s.skinName = c.skin;
    s.hasBitmapScheme = 1;
    s.topGenerationMethod = c.method;
    EXPECT_EQ(GetBitmapHoverType(s), c.want);
    EXPECT_EQ(IsBitmapTopLevel(s), c.method != 0 && c.want != 0);
  }
}

TEST(BitmapSchemeTest, GraphicsFolderFirstUnlessEmptyAndTextsAreCut) {
  GeneratorSandbox box;
  WriteBytes(box.program() / "Schemes" / "Glass.sbs",
             "[BitmapSchemeFileSettings]\nTopLevelItemWidth=80px\nTopLevelVAlign=a123456789b123456789c\n"
             "[BitmapPaths]\nPopupItem=pop.gif\nTopLevelOpen=" +
                 std::string(300, 'o') + "\n");
  WriteBytes(box.program() / "Graphics" / "Glass.sbs", "");
  int width = -1;
  ReadSbsInt("Glass.sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 7);
  EXPECT_EQ(width, 80);
  ReadSbsInt("Glass.sbs", "BitmapSchemeFileSettings", "TopLevelSepWidth", width, 7);
  EXPECT_EQ(width, 7);
  std::string text;
  ReadSbsString("Glass.sbs", "BitmapSchemeFileSettings", "TopLevelVAlign", text);
  EXPECT_EQ(text, "a123456789b12345678");  // 19 characters

  BitmapSchemeMetrics metrics;
  LoadBitmapSchemeMetrics("Glass.sbs", metrics);
  EXPECT_EQ(metrics.paths[0], std::string(254, 'o'));
  EXPECT_EQ(metrics.paths[5], "pop.gif");
  EXPECT_EQ(metrics.topLevelItemWidth, 80);
  EXPECT_EQ(metrics.popupItemWidth, 0);

  // A graphics copy with content wins for single keys, never for the metrics.
  WriteBytes(box.program() / "Graphics" / "Glass.sbs", "[BitmapSchemeFileSettings]\nTopLevelItemWidth=50\n");
  ReadSbsInt("Glass.sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 0);
  EXPECT_EQ(width, 50);
  LoadBitmapSchemeMetrics("Glass.sbs", metrics);
  EXPECT_EQ(metrics.topLevelItemWidth, 80);
}

// A scheme comes with a downloaded skin. One padded with keys is read once
// in a generation however many keys it asks for; one larger than any scheme
// is not read, nor is one that is no regular file, and the log says why.
TEST(BitmapSchemeTest, HostileSchemeFilesAreReadOnceOrNotAtAll) {
  GeneratorSandbox box;
  RecordingGenerationLog log;
  ScopedGenerationLog attach(log);
  const fs::path schemes = box.program() / "Schemes";
  const auto padded = [](std::uint64_t bytes) {
    std::string text = "[BitmapSchemeFileSettings]\r\n";
    for (int i = 0; text.size() < bytes; ++i) text += "Padding" + std::to_string(i) + "=pppppppp\r\n";
    return text + "TopLevelItemWidth=80\r\n";
  };
  WriteBytes(schemes / "Padded.sbs", padded(kMaxSbsBytes - 100));
  WriteBytes(schemes / "Oversize.sbs", padded(kMaxSbsBytes + 1));
  const platform::testing::UnwrittenFifo fifo(schemes / "Fifo.sbs");
  struct Case {
    const char* skin;
    int want;
    const char* reason;  // in the log; null: read without a word
  };
  for (const Case& c : {Case{"Padded", 80, nullptr}, Case{"Oversize", 7, "the file is too large"},
                        Case{"Fifo", 7, "not a regular file"}}) {
    SCOPED_TRACE(c.skin);
    const std::string file = (schemes / (std::string(c.skin) + ".sbs")).string();
    int width = 0;
    ReadSbsInt(std::string(c.skin) + ".sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 7);
    EXPECT_EQ(width, c.want);
    const std::vector<std::string> lines = log.Lines();
    const bool told = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("the bitmap scheme \"" + file + "\" is not read") != std::string::npos &&
             c.reason != nullptr && line.find(c.reason) != std::string::npos;
    });
    EXPECT_EQ(told, c.reason != nullptr) << ::testing::PrintToString(lines);
  }

  int width = 0;
  {
    const BitmapSchemeReading run;
    ReadSbsInt("Padded.sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 0);
    EXPECT_EQ(width, 80);
    WriteBytes(schemes / "Padded.sbs", "[BitmapSchemeFileSettings]\r\nTopLevelItemWidth=90\r\n");
    ReadSbsInt("Padded.sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 0);
    EXPECT_EQ(width, 80);  // as the run read it
  }
  ReadSbsInt("Padded.sbs", "BitmapSchemeFileSettings", "TopLevelItemWidth", width, 0);
  EXPECT_EQ(width, 90);
}

// A skin is downloaded: each integer is a size, a padding or a margin, and
// one outside what a picture may measure reads as if the key were absent.
TEST(BitmapSchemeTest, IntegersOutOfRangeTakeTheFallbackAndAreLogged) {
  GeneratorSandbox box;
  RecordingGenerationLog log;
  ScopedGenerationLog attach(log);
  const fs::path sbs = box.program() / "Schemes" / "Huge.sbs";
  WriteBytes(sbs,
             "[BitmapSchemeFileSettings]\nTopLevelItemWidth=4096\nTopLevelItemHeight=4097\nPopupItemWidth=-1\n"
             "PopupLeftPadding=2147483647\nPopupRightPadding=-2147483648\nTopLevelSepWidth=0x7FFFFFFF\n"
             "TopLevelOpenWidth=0\nTopLevelMinHorizontalMarginLeft=-1\nTopLevelMinHorizontalMarginRight=-2\n"
             "TopLevelMinHorizontalMargin=-1\n");
  struct Case {
    const char* key;
    int fallback;
    int want;
    const char* range;  // the range a refusal names; null: kept
  };
  for (const Case& c : {Case{"TopLevelItemWidth", 0, 4096, nullptr}, Case{"TopLevelItemHeight", 0, 0, "0 to 4096"},
                        Case{"PopupItemWidth", 0, 0, "0 to 4096"}, Case{"PopupLeftPadding", 5, 5, "0 to 4096"},
                        Case{"PopupRightPadding", 2, 2, "0 to 4096"}, Case{"TopLevelSepWidth", 0, 0, "0 to 4096"},
                        Case{"TopLevelOpenWidth", 9, 0, nullptr},
                        Case{"TopLevelMinHorizontalMarginLeft", -1, -1, nullptr},
                        Case{"TopLevelMinHorizontalMarginRight", -1, -1, "-1 to 4096"},
                        Case{"TopLevelMinHorizontalMargin", 1, 1, "0 to 4096"}}) {
    SCOPED_TRACE(c.key);
    int value = 12345;
    ReadSbsInt("Huge.sbs", "BitmapSchemeFileSettings", c.key, value, c.fallback);
    EXPECT_EQ(value, c.want);
    const std::string line = "Warning: \"" + sbs.string() + "\": the value of \"" + c.key +
                             "\" is refused, it is not a number from " + (c.range ? c.range : "") +
                             "; the option keeps its default.";
    EXPECT_EQ(log.Contains(line), c.range != nullptr) << ::testing::PrintToString(log.Lines());
  }

  BitmapSchemeMetrics metrics;
  LoadBitmapSchemeMetrics("Huge.sbs", metrics);
  EXPECT_EQ(metrics.topLevelItemWidth, 4096);
  EXPECT_EQ(metrics.topLevelItemHeight, 0);
  EXPECT_EQ(metrics.popupItemWidth, 0);
  EXPECT_TRUE(log.Contains("Warning: \"" + sbs.string() +
                           "\": the value of \"PopupItemWidth\" is refused, it is not a number from 0 to 4096; the "
                           "option keeps its default."));
}

// Where the numbers go: widths into the bar's cells, heights and paddings
// into the menu's script, the item width into the pop-ups' width.
TEST(BitmapSchemeTest, ANumberOutOfRangeReachesNeitherThePageNorTheScript) {
  DropDown d;
  WriteSampleBitmapScheme(d.box.program());
  UseBuiltProgramParts(d.box.program());
  const fs::path sbs = d.box.program() / "Schemes" / "Sample.sbs";
  std::string scheme = ReadBytes(sbs);
  scheme.insert(scheme.find("[BitmapPaths]"),
                "TopLevelSepWidth=99999\r\nTopLevelOpenWidth=-7\r\nTopLevelCloseWidth=123456\r\n"
                "PopupOpenHeight=70000\r\nPopupLeftPadding=-3\r\nPopupRightPadding=88888\r\nPopupItemWidth=50000\r\n");
  WriteBytes(sbs, scheme);
  MenuSettings& s = d.s;
  s.hasBitmapScheme = 1;
  s.skinName = "Sample";
  s.topGenerationMethod = 0;  // the bar as cells with the scheme's pictures
  s.popupBitmapBackground = 1;
  SetQuietMode(true);
  ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
  const std::string page = ReadBytes(d.site / "index.html");
  for (const char* number : {"99999", "123456", "70000", "-3", "88888", "50000"}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(page.find(number), std::string::npos);
  }
  EXPECT_NE(page.find(".ppLeftPad = 0;"), std::string::npos);
  for (const char* key : {"TopLevelSepWidth", "TopLevelOpenWidth", "TopLevelCloseWidth", "PopupOpenHeight",
                          "PopupLeftPadding", "PopupRightPadding", "PopupItemWidth"}) {
    SCOPED_TRACE(key);
    const std::vector<std::string> lines = d.log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("Warning: \"", 0) == 0 && line.find("Sample.sbs\": the value of \"" + std::string(key) +
                                                              "\" is refused") != std::string::npos;
    })) << ::testing::PrintToString(lines);
  }
}

TEST(BitmapSchemeTest, PopupBitmapsNeedTheOptionAndAPicture) {
  GeneratorSandbox box;
  WriteBytes(box.program() / "Schemes" / "Glass.sbs", "[BitmapPaths]\nPopupItem=pop.gif\n");
  WriteBytes(box.program() / "Schemes" / "Flat.sbs", "[BitmapPaths]\nTopLevelItem=top.gif\n");
  MenuSettings s;
  s.skinName = "Glass";
  s.popupBitmapBackground = 0;
  EXPECT_FALSE(HasPopupBitmaps(s));
  s.popupBitmapBackground = 1;
  EXPECT_TRUE(HasPopupBitmaps(s));
  s.skinName = "Flat";
  EXPECT_FALSE(HasPopupBitmaps(s));
}

}  // namespace
