/*
 * Checks that refused values are replaced or removed and named, first on settings held in memory
 * and then through files that are written, read back and judged by the warning boxes they raise.
 * DefaultModel supplies a valid starting point, so that a refusal comes from a value the test
 * planted. The file tests use a scripted user interface that records the boxes, and their counts
 * depend on a fresh one for each test. The last test runs the check over the shipped schemes,
 * where nothing may be refused.
 */
#include "document/StoredValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "document/HandOver.h"
#include "document/MenuFile.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/SchemeFile.h"
#include "document/SchemeOptionBinder.h"
#include "document/SchemeOptionSet.h"
#include "document/SiteToolsSettings.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"

namespace Document {
namespace {

// Not a colour in any accepted form, and text that would end a style block if it reached a page
// unchanged. The tests below plant it where a colour is expected.
constexpr const char* kBreakout = "x</style><script>alert(1)</script>";

// Settings as a new document has them: the catalogue's defaults.
MenuModel DefaultModel() {
  MenuModel model;
  SchemeOptionSet options;
  options.BuildCatalogue();
  SchemeOptionBinder(options, model).Store();
  model.ValidateSettings();
  return model;
}

// Both a new document and bare MenuSettings must pass. The second matters because a refused level
// field without an option is emptied, and must then count as valid.
TEST(StoredValuesTest, DefaultsPass) {
  MenuModel model = DefaultModel();
  EXPECT_TRUE(RefuseInvalidValues(model.settings).empty());
  MenuSettings blank;
  EXPECT_TRUE(RefuseInvalidValues(blank).empty());
}

TEST(StoredValuesTest, RefusedValuesTakeTheDefaultAndAreNamed) {
  const MenuModel defaults = DefaultModel();
  MenuModel model = DefaultModel();
  MenuSettings& s = model.settings;
  s.colors[1][MenuSettings::kTextColour] = kBreakout;    // bound: top-level text colour
  s.colors[7][MenuSettings::kHighlightBackground] = "red;}body{display:none}";  // a level without an option
  s.bgColors[3] = "#12345";
  s.fontSizes[3] = "11px;color:red";
  s.fontFaceLists[1] = {"Arial", "x}body{display:none"};
  s.menuBarWidth = "100%\" onload=\"alert(1)";
  s.extraBgColors = "red, </style>";
  s.treeLevelOffset = "1;alert(1)";
  s.popupOpacity = 1000;
  s.topPopupOffsetX = -5;  // in range: kept
  s.glowColor = "rgba(1,2,3,0.5)";  // valid: kept

  const std::vector<RefusedValue> refused = RefuseInvalidValues(s);
  std::vector<std::string> names;
  for (const RefusedValue& r : refused) names.push_back(r.option);
  // The first seven names come from the catalogue pass, in order of field offset; the last two
  // come from the level pass, which reaches entry 1's font list before entry 7's colour. Entry 7
  // is bound to no option, so it is named by its level, 7 / 2 + 1 = 4.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Top-level menu > Fonts & Colors > Text color",
                       "Pop-up menus > Fonts & Colors > Font size",
                       "Pop-up menus > Fonts & Colors > Background color",
                       "Vertical menu without popups (variable size) > Offset between levels",
                       "Pop-up menus > Opacity (transparency)",
                       "Top-level menu > Menu bar width",
                       "Pop-up menus > Special effects > Multi-colored backgrounds > Extra background colors",
                       "Top-level menu > Fonts & Colors > Font face",
                       "Highlight background of level 4",
                   }));
  EXPECT_EQ(s.colors[1][MenuSettings::kTextColour], "#000000");
  EXPECT_EQ(s.colors[7][MenuSettings::kHighlightBackground], "");
  EXPECT_EQ(s.bgColors[3], "#B2CFEB");
  EXPECT_EQ(s.fontSizes[3], "11px");
  EXPECT_EQ(s.fontFaceLists[1], (StringList{"Arial", "Helvetica"}));
  EXPECT_EQ(s.menuBarWidth, "");
  EXPECT_EQ(s.extraBgColors, "");
  EXPECT_EQ(s.treeLevelOffset, "20");
  EXPECT_EQ(s.popupOpacity, 75);
  EXPECT_EQ(s.topPopupOffsetX, -5);
  EXPECT_EQ(s.glowColor, "rgba(1,2,3,0.5)");
  // A second run finds nothing, so the values put in are themselves acceptable.
  EXPECT_TRUE(RefuseInvalidValues(s).empty());

  const std::string text = DescribeRefusedValues("evil.kvs", {refused.front()});
  EXPECT_EQ(text, "\"evil.kvs\": the value of \"Top-level menu > Fonts & Colors > Text color\" is refused, it is not "
                  "a color (a name, #RGB, #RRGGBB, rgb() or rgba()); the option keeps its default.");
}

// SetValue throws and leaves the old value standing, where the file check replaces the value and
// goes on. A valid colour name keeps its capitals.
TEST(StoredValuesTest, OptionsPageRefusesATextOfTheWrongKind) {
  SchemeOptionSet options;
  options.BuildCatalogue();
  SchemeOption& colour = *options.Find({"Pop-up menus", "Fonts & Colors", "Text color"});
  EXPECT_THROW(colour.SetValue(kBreakout), SchemeOption::InvalidValueException);
  EXPECT_EQ(colour.GetValue(), "#000000");
  colour.SetValue("Navy");
  EXPECT_EQ(colour.GetValue(), "Navy");
  SchemeOption& faces = *options.Find({"Top-level menu", "Fonts & Colors", "Font face"});
  EXPECT_THROW(faces.SetValue("Arial;}"), SchemeOption::InvalidValueException);
  SchemeOption& frame = *options.Find({"Frames", "Top-level menu frame"});
  frame.SetValue("menu \"frame\"");  // a name, escaped where it is written
  EXPECT_EQ(frame.GetValue(), "menu \"frame\"");
}

// A sandbox folder for the files, plus a user interface that records message boxes. Each test gets
// its own fixture, so ui.Shown() starts out empty.
class StoredValuesFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) { return (sandbox.path() / name).string(); }

  platform::testing::Sandbox sandbox;
  platform::ui::ScriptedUi ui;
  // Declared after ui, which it refers to: members are built in this order and destroyed in
  // reverse, so ui outlives its installation.
  platform::ui::ScopedUi scopedUi{ui};
};

TEST_F(StoredValuesFileTest, EveryReaderChecksWhatItReads) {
  MenuModel hostile = DefaultModel();
  hostile.settings.colors[3][MenuSettings::kTextColour] = kBreakout;
  const std::string option = "\"Pop-up menus > Fonts & Colors > Text color\"";

  // A scheme file.
  const std::string kvs = PathOf("evil.kvs");
  ASSERT_TRUE(SchemeFile::Write(true, hostile.settings, hostile.siteTools, kvs));
  MenuModel fromScheme = DefaultModel();
  ASSERT_TRUE(SchemeFile::ReadFile(false, kvs, fromScheme.settings, fromScheme.siteTools));
  EXPECT_EQ(fromScheme.settings.colors[3][MenuSettings::kTextColour], "#000000");

  // A menu document.
  const std::string tws = PathOf("evil.tws");
  MenuFile::Write(tws, hostile);
  // Starts blank, so "#000000" is put there by the read. The two other models hold that colour
  // beforehand, and for them the box counted below is the proof that the file's value was read and
  // refused.
  MenuModel fromDocument;
  MenuFile::Read(tws, fromDocument, nullptr);
  EXPECT_EQ(fromDocument.settings.colors[3][MenuSettings::kTextColour], "#000000");

  // A hand-over file, by the field's raw key.
  MenuModel fromHandOver = DefaultModel();
  std::int32_t hostMode = 0;
  // Field 836 is 800 + (3 * 3 + 0) * 4, the same entry 3 text colour that the other two files
  // carry.
  ApplyHandOver(platform::ini::IniFile::Parse(std::string("[Raw]\ngs836=") + kBreakout + "\n"), fromHandOver,
                hostMode, "evil.ini");
  EXPECT_EQ(fromHandOver.settings.colors[3][MenuSettings::kTextColour], "#000000");

  const auto shown = ui.Shown();
  ASSERT_EQ(shown.size(), 3u);
  const std::string files[] = {kvs, tws, "evil.ini"};
  // One box a reader, in the order of reading. Comparing rfind(..., 0) with 0 tests that the text
  // starts with the given words.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i].text.rfind("\"" + files[i] + "\": the value of " + option + " is refused", 0), 0u)
        << shown[i].text;
    EXPECT_EQ(shown[i].icon, platform::ui::Icon::Warning);
  }
}

// Item colours come from the document too: what is not a colour goes, the
// forms the colour editor and hand-made documents use stay.
TEST_F(StoredValuesFileTest, AMenuDocumentRefusesItemColoursThatAreNotColours) {
  struct Case {
    const char* property;
    const char* value;
    bool kept;
  };
  const Case cases[] = {
      {"TextColor", "#FF0000", true},        {"BgColor", "Navy", true},
      {"PopupBgColor", "rgb(1, 2, 3)", true}, {"TextColor", "#ABC", true},
      {"BgColor", "transparent", true},      {"TextColor", kBreakout, false},
      {"BgColor", "red;}body{display:none", false}, {"PopupBgColor", "#12345", false},
      {"TextColor", "red\" onmouseover=\"alert(1)", false}};
  MenuModel hostile = DefaultModel();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ItemId id = MenuTree::InsertItem(true, 0, MenuItemData{"item " + std::to_string(i), {}}, kRootId, -1,
                                           hostile, nullptr);
    ASSERT_NE(id, kNoItem);
    ASSERT_TRUE(MenuTree::SetItemProperty(true, id, cases[i].property, cases[i].value, hostile, nullptr));
    MenuTree::SetItemProperty(true, id, "URL", "page.htm", hostile, nullptr);
  }
  // A long caption of two lines is named on one line, cut.
  const ItemId longer = MenuTree::InsertItem(true, 0, MenuItemData{"two\nlines " + std::string(60, 'x'), {}}, kRootId,
                                             -1, hostile, nullptr);
  ASSERT_TRUE(MenuTree::SetItemProperty(true, longer, "BgColor", "x}", hostile, nullptr));
  const std::string tws = PathOf("items.tws");
  MenuFile::Write(tws, hostile);

  MenuModel read;
  MenuFile::Read(tws, read, nullptr);
  const auto shown = ui.Shown();
  // One box for the whole menu. Four of the nine cases and the long caption make five refusals,
  // below the eight a box lists, so each can be looked up in its text.
  ASSERT_EQ(shown.size(), 1u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.value);
    // Position -1 appended the items, so child i belongs to case i; the caption check confirms it.
    const MenuItem& item = read.items.at(read.items.at(kRootId).children[i]);
    ASSERT_EQ(item.data.text, "item " + std::to_string(i));
    std::string value;
    EXPECT_EQ(item.data.GetProperty(c.property, value), c.kept);
    if (c.kept) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(item.data.Property("URL"), "page.htm");  // the rest of the item stays
    const std::string line = "\"" + tws + "\": the value of \"Menu item \"item " + std::to_string(i) + "\" > ";
    EXPECT_EQ(shown[0].text.find(line) != std::string::npos, !c.kept) << shown[0].text;
  }
  EXPECT_NE(shown[0].text.find("Menu item \"item 5\" > Text Color\" is refused, it is not a color"), std::string::npos)
      << shown[0].text;
  // The caption's start, "two", a line break, "lines" and a blank, is 10 characters long, which
  // leaves 30 of the 60 x's before the cut at 40.
  EXPECT_NE(shown[0].text.find("Menu item \"two lines " + std::string(30, 'x') + "...\" > Background Color\""),
            std::string::npos)
      << shown[0].text;
}

TEST_F(StoredValuesFileTest, AWarningBoxNamesTheFirstFewAndCountsTheRest) {
  MenuSettings settings;
  // One bad background an entry makes 20 refusals, of which 8 are listed and 12 counted.
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) settings.bgColors[k] = kBreakout;
  EXPECT_FALSE(CheckStoredValues(settings, "many.kvs", false));
  const auto shown = ui.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // Eight lines have seven breaks between them, and the line with the count adds one.
  EXPECT_EQ(std::count(shown[0].text.begin(), shown[0].text.end(), '\n'), 8) << shown[0].text;
  EXPECT_NE(shown[0].text.find("\n12 more values of \"many.kvs\" are refused"), std::string::npos) << shown[0].text;
  // The first call already put acceptable values in place, so this one is silent and the box count
  // stays at one.
  EXPECT_TRUE(CheckStoredValues(settings, "many.kvs", false));
  EXPECT_EQ(ui.Shown().size(), 1u);
}

TEST(StoredValuesShippedTest, EveryShippedSchemeIsTakenWhole) {
  const std::filesystem::path folder = std::filesystem::path(VELLIARD_SOURCE_DIR) / "runtime" / "Schemes";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".kvs") continue;
    SCOPED_TRACE(entry.path().string());
    std::string bytes;
    ASSERT_TRUE(platform::fs::ReadFile(entry.path(), bytes));
    platform::archive::ArchiveReader reader(bytes);
    MenuSettings settings;
    SiteToolsSettings site;
    ASSERT_TRUE(SchemeFile::Read(reader, settings, site, true));
    EXPECT_TRUE(RefuseInvalidValues(settings).empty());
    ++count;
  }
  // Guards against an empty or wrong folder, where the loop would pass without checking a single
  // scheme.
  EXPECT_GT(count, 900u);
}

}  // namespace
}  // namespace Document
