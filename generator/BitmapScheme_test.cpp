#include "generator/BitmapScheme.h"

#include <gtest/gtest.h>

#include "document/MenuSettings.h"
#include "generator/GeneratorTesting.h"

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
