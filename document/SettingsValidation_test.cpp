/*
 * Exercises the validation and normalisation of MenuModel on small settings records and checks the
 * fields they derive. A table of cases covers single validation steps, each on a fresh model;
 * separate tests cover the exchange with the site record, normalisation, and repeated runs. The
 * repeated runs are compared through the offset table, so a changed integer, string or list is
 * reported without being named in the test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/MenuModel.h"
#include "document/SettingsFields.h"

namespace {

// Differences between two settings records, field by field, by offset.
std::string Differences(const MenuSettings& a, const MenuSettings& b) {
  // Collects each mismatch as name@offset, such as "topFontFace@2740 ", so a failure shows which
  // fields moved. An empty result means that no compared field differs.
  std::string out;
  const auto& table = MenuSettingsFields();
  for (const FieldInfo& f : table.Fields()) {
    bool same = true;
    switch (f.kind) {
      case FieldKind::Int: same = *table.Int(a, f.offset) == *table.Int(b, f.offset); break;
      case FieldKind::String: same = *table.String(a, f.offset) == *table.String(b, f.offset); break;
      case FieldKind::StringList: same = *table.List(a, f.offset) == *table.List(b, f.offset); break;
      // Has no accessor by offset, so these fields count as equal and are not compared.
      case FieldKind::Other: break;
    }
    if (!same) out += std::string(f.name) + "@" + std::to_string(f.offset) + " ";
  }
  return out;
}

// One validation scenario: given changes a reset record, ValidateSettings runs, and check looks at
// the result. The text in what labels failures.
struct Case {
  const char* what;
  std::function<void(MenuSettings&)> given;
  std::function<void(const MenuSettings&)> check;
};

TEST(SettingsValidationTest, ValidationSteps) {
  const std::vector<Case> cases = {
      {"bitmap skin GRAY becomes RadO", [](MenuSettings& s) { s.hasBitmapScheme = 1; s.skinName = "GRAY"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.skinName, "RadO"); }},
      {"bitmap skin Grey is kept", [](MenuSettings& s) { s.hasBitmapScheme = 1; s.skinName = "Grey"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.skinName, "Grey"); }},
      {"plain skin gray is kept", [](MenuSettings& s) { s.hasBitmapScheme = 0; s.skinName = "gray"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.skinName, "gray"); }},
      {"only the pop-up frame named", [](MenuSettings& s) { s.popupFrame = "main"; },
       [](const MenuSettings& s) {
         // One name is enough to ask for frames; the missing one is filled in and the flag follows
         // from the names.
         EXPECT_EQ(s.topFrame, "menu");
         EXPECT_EQ(s.generateFrameset, 1);
         EXPECT_EQ(s.popupsInMenuFrame, 0);
       }},
      {"only the top frame named", [](MenuSettings& s) { s.topFrame = "nav"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.popupFrame, "content"); }},
      {"no frames", [](MenuSettings& s) { s.generateFrameset = 1; },
       [](const MenuSettings& s) {
         // The flag was set to 1 beforehand, which shows that the names decide and not the old
         // value.
         EXPECT_EQ(s.generateFrameset, 0);
         EXPECT_TRUE(s.topFrame.empty() && s.popupFrame.empty());
       }},
      {"pop-ups in the menu frame", [](MenuSettings& s) { s.topFrame = s.popupFrame = "f"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.popupsInMenuFrame, 1); }},
      {"steps below 2", [](MenuSettings& s) { s.transitionSteps = 1; },
       [](const MenuSettings& s) { EXPECT_EQ(s.transitionSteps, 2); }},
      {"steps kept", [](MenuSettings& s) { s.transitionSteps = 5; },
       [](const MenuSettings& s) { EXPECT_EQ(s.transitionSteps, 5); }},
      {"scroll-out turns fading off", [](MenuSettings& s) { s.scrollOutTime = 3; s.fadeTime = 200; },
       [](const MenuSettings& s) { EXPECT_EQ(s.fadeTime, 0); }},
      {"font lists split and trimmed", [](MenuSettings& s) { s.topFontFace = "Verdana;Arial, ,Helvetica"; },
       [](const MenuSettings& s) {
         // Both ";" and "," separate, and the blank piece between the two commas is dropped.
         EXPECT_EQ(s.fontFaceLists[1], (StringList{"Verdana", "Arial", "Helvetica"}));
         EXPECT_EQ(s.levelFlagA[1], 1);
       }},
      {"empty pop-up font list", [](MenuSettings& s) { s.popupFontFace = " ; "; },
       [](const MenuSettings& s) {
         // Separators and blanks alone leave no face, so the flag has to be 0 although the text is
         // not empty.
         EXPECT_TRUE(s.fontFaceLists[3].empty());
         EXPECT_EQ(s.levelFlagA[3], 0);
       }},
      {"style bits", [](MenuSettings& s) { s.topFontStyle = 3; s.popupFontStyle = 2; },
       [](const MenuSettings& s) {
         // Style 3 sets both bits for entries 0 and 1; style 2 sets only the second for entries 2
         // and 3. levelFlagC therefore shows 2, not 1.
         EXPECT_EQ(s.levelFlagB[0], 1);
         EXPECT_EQ(s.levelFlagC[1], 2);
         EXPECT_EQ(s.levelFlagB[3], 0);
         EXPECT_EQ(s.levelFlagC[2], 2);
       }},
      {"folder images 6", [](MenuSettings& s) { s.orientation = 1; s.verticalNoPopups = 1; s.treeFolderImageSet = 6; },
       [](const MenuSettings& s) {
         // Set 6 uses the files numbered 8, which catches a table sorted by file number.
         EXPECT_EQ(s.field2596[0], "exp8.gif");
         EXPECT_EQ(s.field2596[1], "col8.gif");
         EXPECT_EQ(s.field2596[2], "");
         EXPECT_EQ(s.field1784, 1);
       }},
      {"folder images 7", [](MenuSettings& s) { s.orientation = 1; s.verticalNoPopups = 1; s.treeFolderImageSet = 7; },
       [](const MenuSettings& s) { EXPECT_EQ(s.field2596[1], "col7.gif"); }},
      {"folder images 12 unchanged",
       [](MenuSettings& s) { s.orientation = 1; s.verticalNoPopups = 1; s.treeFolderImageSet = 12; s.field2596[0] = "x.gif"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.field2596[0], "x.gif"); }},
      {"folder images 0 empties",
       [](MenuSettings& s) { s.orientation = 1; s.verticalNoPopups = 1; s.treeFolderImageSet = 0; s.field2596[1] = "x.gif"; },
       [](const MenuSettings& s) { EXPECT_EQ(s.field2596[1], ""); }},
      {"horizontal menus have pop-ups", [](MenuSettings& s) { s.orientation = 0; s.verticalNoPopups = 1; },
       [](const MenuSettings& s) { EXPECT_EQ(s.verticalNoPopups, 0); }},
      {"no pop-ups: pop-up level takes the top-level look",
       [](MenuSettings& s) {
         // Needed for the step to run: with orientation 0, verticalNoPopups would be cleared
         // first.
         s.orientation = 1;
         s.verticalNoPopups = 1;
         s.fontSizes[1] = "14px";
         s.colors[3][MenuSettings::kTextColour] = "Red";
       },
       [](const MenuSettings& s) {
         // Entry 0 copies entry 1, and entry 2 copies entry 3; the two pairs do not mix.
         EXPECT_EQ(s.fontSizes[0], "14px");
         EXPECT_EQ(s.colors[2][MenuSettings::kTextColour], "Red");
         EXPECT_EQ(s.fontFaceLists[0], s.fontFaceLists[1]);
       }},
      {"expand direction, horizontal reversed", [](MenuSettings& s) { s.orientation = 0; s.reverseExpand = 1; },
       [](const MenuSettings& s) {
         // Horizontal starts at 2 and reversal adds 1.
         EXPECT_EQ(s.expandDirection, 3);
         EXPECT_EQ(s.reverseExpand, 1);
       }},
      {"expand direction, vertical", [](MenuSettings& s) { s.orientation = 1; s.reverseExpand = 0; },
       [](const MenuSettings& s) { EXPECT_EQ(s.expandDirection, 0); }},
      {"single object", [](MenuSettings& s) { s.multipleObjects = 0; s.objectNumber = 4; s.optimizeScript = 0; },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.objectNumber, 1);
         EXPECT_EQ(s.optimizeScript, 1);
       }},
      {"object number raised", [](MenuSettings& s) { s.multipleObjects = 1; s.objectNumber = -3; },
       [](const MenuSettings& s) { EXPECT_EQ(s.objectNumber, 1); }},
      {"include kind 7", [](MenuSettings& s) { s.includeKind = 7; },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.relativePathPrefix, "<root>");
         EXPECT_EQ(s.trackPath, 1);
       }},
      {"folders lose trailing separators",
       [](MenuSettings& s) { s.outputDir = "c:\\web\\/"; s.scriptFolderUpload = "/srv/js//"; s.scriptFolderHtml = "js/"; },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.outputDir, "c:\\web");
         // The image folder was never given, so its value can only come from the trimmed script
         // folder.
         EXPECT_EQ(s.imageFolderUpload, "/srv/js");
         // The HTML folder keeps its slash, unlike the upload folders.
         EXPECT_EQ(s.imageFolderHtml, "js/");
       }},
      {"full width", [](MenuSettings& s) { s.topFullWidth = 1; },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.menuBarWidth, "100%");
         EXPECT_EQ(s.topFullWidth, 0);
       }},
      {"arrows", [](MenuSettings& s) { s.arrowStyle = 3; s.smallArrows = 1; s.arrowVariant = 1; },
       [](const MenuSettings& s) { EXPECT_EQ(s.smallArrows + s.arrowVariant, 0); }},
      {"colour flags", [](MenuSettings& s) { s.bgColors[5] = ""; s.colors[1][MenuSettings::kHighlightBackground] = "#123456"; },
       [](const MenuSettings& s) {
         // Entry 5 lies outside the four that the edited fields feed, so this shows that the flags
         // are computed beyond them.
         EXPECT_EQ(s.levelFlagE[5], 0);
         EXPECT_EQ(s.levelStyle[1][MenuSettings::kHighlightBackground], 1);
         EXPECT_EQ(s.field2668, "#123456");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new model for each case keeps one case's settings from leaking into the next.
    MenuModel model;
    model.Reset();
    // Runs after Reset, which would otherwise undo the values under test.
    c.given(model.settings);
    model.ValidateSettings();
    c.check(model.settings);
  }
}

// The two fields travel in opposite directions. Validation takes the index names from the site
// record and hands it the output folder; normalisation does the reverse.
TEST(SettingsValidationTest, SiteToolsExchange) {
  MenuModel model;
  model.siteTools.siteIndexPageNames = {"home.htm"};
  model.siteTools.archiveKind = 0;
  model.settings.outputDir = "/srv/web";
  model.ValidateSettings();
  EXPECT_EQ(model.settings.indexPageNames, StringList{"home.htm"});
  EXPECT_EQ(model.siteTools.archiveKind, 2);
  EXPECT_EQ(model.siteTools.siteOutputDir, "/srv/web");

  // Both sides are made to differ again, so that a copy in the wrong direction would show.
  model.settings.indexPageNames = {"a.htm", "b.htm"};
  model.siteTools.siteOutputDir = "/other";
  model.NormalizeSettings();
  EXPECT_EQ(model.siteTools.siteIndexPageNames, (StringList{"a.htm", "b.htm"}));
  EXPECT_EQ(model.settings.outputDir, "/other");
}

TEST(SettingsValidationTest, NormalizationSteps) {
  MenuModel model;
  MenuSettings& s = model.settings;
  s.fontFaceLists[1] = {"Verdana", "Arial"};
  s.levelFlagB[3] = 1;
  // 2 is the value validation stores for this flag; normalisation needs only that it is not 0.
  s.levelFlagC[3] = 2;
  s.topBorderSize = -1;
  s.popupBorderSize = 4;
  s.popupBorderColor = "Navy";
  s.generateFrameset = 0;
  s.topFrame = "menu";
  s.expandDirection = 1;
  model.NormalizeSettings();
  // Joining puts a blank after the comma.
  EXPECT_EQ(s.topFontFace, "Verdana, Arial");
  // 1 from levelFlagB and 2 from levelFlagC.
  EXPECT_EQ(s.popupFontStyle, 3);
  // The size was -1, so it is taken from the pop-up border together with the colour.
  EXPECT_EQ(s.topBorderSize, 4);
  EXPECT_EQ(s.topBorderColor, "Navy");
  EXPECT_TRUE(s.topFrame.empty());
  // Direction 1 is odd, hence reversed.
  EXPECT_EQ(s.reverseExpand, 1);

  // Back to -1, because the first run replaced it with 4. With topNoInheritedBorder set the result
  // is 0 instead of the pop-up size.
  s.topBorderSize = -1;
  s.topNoInheritedBorder = 1;
  model.NormalizeSettings();
  EXPECT_EQ(s.topBorderSize, 0);
  // An explicit 0 has to stay, even though the pop-up border is now 9.
  s.topBorderSize = 0;
  s.popupBorderSize = 9;
  model.NormalizeSettings();
  EXPECT_EQ(s.topBorderSize, 0);
}

// Validation has to be stable when repeated, and so has the pair of normalisation and validation.
// The settings are chosen so that many steps have something to change.
TEST(SettingsValidationTest, RunningAgainChangesNothingMore) {
  MenuModel model;
  MenuSettings& s = model.settings;
  s.topFontFace = "Verdana;Arial, ,Helvetica";
  s.popupFrame = "main";
  s.orientation = 1;
  s.verticalNoPopups = 1;
  s.treeFolderImageSet = 3;
  s.reverseExpand = 1;
  // Validation leaves -1 alone; it is resolved only in the second half, by normalisation.
  s.topBorderSize = -1;
  model.ValidateSettings();
  // A copy by value; a reference would follow the second run and compare equal to itself.
  const MenuSettings once = s;
  model.ValidateSettings();
  EXPECT_EQ(Differences(once, s), "");

  model.NormalizeSettings();
  model.ValidateSettings();
  // A new snapshot is needed, since the first cycle may rewrite fields: the font text with ";"
  // comes back joined with commas. Only from here on must nothing move.
  const MenuSettings cycled = s;
  model.NormalizeSettings();
  model.ValidateSettings();
  EXPECT_EQ(Differences(cycled, s), "");
}

}  // namespace
