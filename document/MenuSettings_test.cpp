/*
 * Pins the state in which MenuSettings and SiteToolsSettings start out, and what a later
 * SetDefaults call resets or leaves alone. Fields are read in two ways: by member name, and by
 * reference-layout offset through the tables of SettingsFields.h, so these tests also tie the
 * tables to the members. The tests share no state, since each builds its own records. The two
 * SetDefaults tests first overwrite a constructed record, because values that still equalled the
 * defaults could not show whether the call had any effect.
 */
#include "document/MenuSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/SettingsFields.h"
#include "document/SiteToolsSettings.h"

namespace {

// Runs over the flat index, so it covers both variants of all ten levels; k = 3, for instance, is
// LevelEntry(1, 1), variant 1 of the first pop-up level.
TEST(MenuSettingsTest, EveryLevelEntryStartsWithTheSameLook) {
  const MenuSettings s;
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    SCOPED_TRACE(k);
    // The flags have to agree with the values they describe: 1 here because the face list below is
    // not empty, and 0 for bold and italic because the default style is regular.
    EXPECT_EQ(s.levelFlagA[k], 1);
    EXPECT_EQ(s.fontFaceLists[k], (StringList{"Verdana", "Arial", "Helvetica"}));
    EXPECT_EQ(s.levelFlagB[k], 0);
    EXPECT_EQ(s.levelFlagC[k], 0);
    EXPECT_EQ(s.colors[k], (std::array<std::string, 3>{"#003063", "", ""}));
    // Follows the order of `colors`: the text colour has a value, so slot 0 is 1, while the two
    // highlight colours are empty and their slots stay 0.
    EXPECT_EQ(s.levelStyle[k], (std::array<std::int32_t, 3>{1, 0, 0}));
    EXPECT_EQ(s.fontSizes[k], "12px");
    EXPECT_EQ(s.levelFlagD[k], 1);
    EXPECT_EQ(s.bgColors[k], "White");
    EXPECT_EQ(s.levelFlagE[k], 1);
  }
}

// Read by offset, so a default set on the wrong member shows up as well.
TEST(MenuSettingsTest, DefaultsByOffset) {
  const MenuSettings s;
  // The offsets are keys of the reference layout, not byte positions in the C++ struct, so adding
  // or moving a member does not by itself change them.
  const auto& t = MenuSettingsFields();

  // `want` is signed because some defaults are -1, such as the insertion point at 2716 and the
  // top-level border size at 3100, where it means "not set".
  struct IntCase {
    std::uint32_t offset;
    std::int32_t want;
  };
  // Array elements have offsets of their own, four apart: 2892 is the first element of field2892
  // and 2928 = 2892 + 9 * 4 the last, so this pair checks both ends of the array.
  for (const IntCase& c :
       {IntCase{1600, 0},        IntCase{1632, 1},        IntCase{1636, 3},   IntCase{1720, 1},   IntCase{1784, 2},
        IntCase{1832, 9},        IntCase{1916, 2},        IntCase{1920, 100}, IntCase{1936, 110}, IntCase{1940, 3},
        IntCase{1972, 1000},     IntCase{1976, 1},        IntCase{1980, 20},  IntCase{2008, 5},   IntCase{2032, 600},
        IntCase{2060, 0xFF0000}, IntCase{2064, 0xFFFFFF}, IntCase{2108, 2},   IntCase{2216, 220}, IntCase{2412, 400},
        IntCase{2456, 1},        IntCase{2592, 0},        IntCase{2640, 100}, IntCase{2648, 1},   IntCase{2696, 1},
        IntCase{2716, -1},       IntCase{2720, -1},       IntCase{2780, 6},   IntCase{2808, 100}, IntCase{2892, 0},
        IntCase{2928, 0},        IntCase{3100, -1},       IntCase{3128, 100}, IntCase{3144, 8},   IntCase{3220, 2},
        IntCase{3312, 10},       IntCase{3328, 11},       IntCase{3336, 2},   IntCase{3348, 1},   IntCase{3364, 0}}) {
    SCOPED_TRACE(c.offset);
    // A null result means that the table gave no integer field for this offset. ASSERT then ends
    // the whole test before the pointer is dereferenced, whereas a wrong value below is reported
    // and the loop goes on.
    ASSERT_NE(t.Int(s, c.offset), nullptr);
    EXPECT_EQ(*t.Int(s, c.offset), c.want);
  }

  struct StringCase {
    std::uint32_t offset;
    const char* want;
  };
  // Strings also count four to an element. In treeImages 1788 is the first and 1808 = 1788 + 5 * 4
  // the last, and 1812 already belongs to treeImageOverrides. In levelFontFaces the entry at 2852
  // separates its faces with semicolons, those checked at 2856 and 2888 with commas.
  for (const StringCase& c : {StringCase{1604, ""},
                              StringCase{1608, "#FFFFFF"},
                              StringCase{1624, "Blue"},
                              StringCase{1716, "20"},
                              StringCase{1788, "exp5.gif"},
                              StringCase{1808, "empty.gif"},
                              StringCase{1812, ""},
                              StringCase{1848, "sitemap.html"},
                              StringCase{1852, "Site Map"},
                              StringCase{1900, "Expand All"},
                              StringCase{1904, "Collapse All"},
                              StringCase{1960, "Black"},
                              StringCase{2156, "#FFFFFF"},
                              StringCase{2192, "Root"},
                              StringCase{2316, "/"},
                              StringCase{2320, "Top"},
                              StringCase{2488, "Navigate\\---------------"},
                              StringCase{2492, "NavList"},
                              StringCase{2524, "300"},
                              StringCase{2528, "*"},
                              StringCase{2532, "content"},
                              StringCase{2536, "empty.htm"},
                              StringCase{2560, "21"},
                              StringCase{2596, "exp5.gif"},
                              StringCase{2612, "file4.gif"},
                              StringCase{2636, "Black"},
                              StringCase{2656, "Synchronize"},
                              StringCase{2668, "yellow"},
                              StringCase{2700, "tree"},
                              StringCase{2704, "content"},
                              StringCase{2740, "Verdana,Arial,Helvetica"},
                              StringCase{2748, "Verdana,Arial,Helvetica"},
                              StringCase{2776, "black"},
                              StringCase{2784, "#7b68ee"},
                              StringCase{2852, "Verdana; Arial; Helvetica"},
                              StringCase{2856, "Verdana,Arial,Helvetica"},
                              StringCase{2888, "Verdana,Arial,Helvetica"},
                              StringCase{3096, ""},
                              StringCase{3132, "log.slg"},
                              StringCase{3300, ""}}) {
    SCOPED_TRACE(c.offset);
    ASSERT_NE(t.String(s, c.offset), nullptr);
    EXPECT_EQ(*t.String(s, c.offset), c.want);
  }
  // Eight letters, one backslash and fifteen dashes make 24.
  EXPECT_EQ(s.field2488.size(), 24u);  // the backslash is a character of its own
}

TEST(MenuSettingsTest, DefaultListsAndTexts) {
  const MenuSettings s;
  EXPECT_EQ(s.indexPageNames,
            (StringList{"index.htm", "index.html", "index.shtm", "index.shtml", "index.asp", "index.php", "index.php3",
                        "index.php4", "index.cfm", "default.htm", "default.html", "default.shtm", "default.shtml",
                        "default.asp", "default.php", "default.php3", "default.php4", "default.cfm"}));
  EXPECT_EQ(s.searchTexts, (StringPairList{{"&lt;&lt;&nbsp;Previous", "Link to previous results"},
                                           {"Next&nbsp;&gt;&gt;", "Link to next results"},
                                           {"Total results", "Total result count"},
                                           {"Displaying results", "Currently displayed result numbers"},
                                           {"Search", "Search submit button"},
                                           {"No document matches your query.", "No results."}}));
  // Position carries the meaning here: expand, collapse, closed folder, open folder, document,
  // empty.
  EXPECT_EQ(s.treeImages,
            (std::array<std::string, 6>{"exp5.gif", "col5.gif", "closed3.gif", "open3.gif", "file4.gif", "empty.gif"}));
  EXPECT_TRUE(s.field2460.empty());
  EXPECT_TRUE(s.field2564.empty());
  EXPECT_TRUE(s.field3004.empty());
  // For the three search templates just the number of elements is checked, so a changed element of
  // the same count passes here.
  EXPECT_EQ(s.searchFormElements.size(), 6u);
  EXPECT_EQ(s.searchResultTemplate.size(), 9u);
  EXPECT_EQ(s.searchResultsPage.size(), 18u);
}

TEST(MenuSettingsTest, DefaultStylesheetIsAnEmptyXsltOnSevenLines) {
  // Binding a const reference to a member of the temporary keeps the whole MenuSettings object
  // alive until the end of the test.
  const std::string& xsl = MenuSettings().xslStylesheet;
  EXPECT_EQ(xsl.size(), 234u);
  // Six line feeds give seven lines because the text ends right after the closing tag, without a
  // final newline.
  EXPECT_EQ(std::count(xsl.begin(), xsl.end(), '\n'), 6);
  EXPECT_EQ(xsl.find("\r"), std::string::npos);
  // With position 0, rfind can match at the very start only, so this is a prefix test; an XML
  // declaration must not have anything before it.
  EXPECT_EQ(xsl.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
  EXPECT_NE(xsl.find("xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""), std::string::npos);
  EXPECT_NE(xsl.find("<xsl:output method=\"html\" version=\"4.0\"/>\n\n"), std::string::npos);
  EXPECT_NE(xsl.find("<!-- insert your XSL transformations here -->\n\n</xsl:stylesheet>"), std::string::npos);
}

TEST(MenuSettingsTest, SetDefaultsReplacesWhatTheListsHeld) {
  MenuSettings s;
  // Entry 5 is level 2, variant 1. Lists are extended here so that a SetDefaults which appended to
  // them instead of replacing them would leave a surplus element.
  s.fontFaceLists[5].push_back("Courier");
  s.fontFaceLists[0] = {"Tahoma"};
  s.topFontFace = "Tahoma";
  s.indexPageNames.push_back("home.htm");
  s.searchTexts.emplace_back("a", "b");
  s.field2460.emplace_back("a", "b");
  s.field2564.emplace_back("a", "b");
  s.field3004.push_back("x");
  // An empty pointer still counts as an element, which is enough to see that the vector is
  // cleared.
  s.field3372.push_back(nullptr);
  s.searchFormElements.emplace_back(1);
  s.searchResultTemplate.emplace_back(1);
  s.searchResultsPage.emplace_back(1);
  s.levelFontFaces[3] = "x";
  s.field2592 = 7;  // construction alone sets it

  s.SetDefaults();

  const MenuSettings fresh;
  EXPECT_EQ(s.fontFaceLists, fresh.fontFaceLists);
  // Would be 19 if "home.htm" had survived.
  EXPECT_EQ(s.indexPageNames.size(), 18u);
  EXPECT_EQ(s.searchTexts, fresh.searchTexts);
  EXPECT_TRUE(s.field2460.empty());
  EXPECT_TRUE(s.field2564.empty());
  EXPECT_TRUE(s.field3004.empty());
  EXPECT_TRUE(s.field3372.empty());
  EXPECT_EQ(s.searchFormElements, fresh.searchFormElements);
  EXPECT_EQ(s.searchResultTemplate, fresh.searchResultTemplate);
  EXPECT_EQ(s.searchResultsPage, fresh.searchResultsPage);
  EXPECT_EQ(s.levelFontFaces, fresh.levelFontFaces);
  // The constructed value is 0, so 7 proves that SetDefaults did not touch the field.
  EXPECT_EQ(s.field2592, 7);
}

TEST(SiteToolsSettingsTest, Defaults) {
  const SiteToolsSettings s;
  // Each extension is followed by "; ", the last one included, so the text ends in a space.
  EXPECT_EQ(s.pageExtensions, "htm; html; asp; jsp; php; shtm; shtml; ehtml; cfm; stm; php3; php4; aspx; nsf; ");
  EXPECT_EQ(s.extraExtensions, "txt; ");
  EXPECT_EQ(s.sessionParameterNames, StringList{"PHPSESSID"});

  // This record has its own table, and its offsets are unrelated to those of MenuSettings.
  const auto& t = SiteToolsSettingsFields();
  struct IntCase {
    std::uint32_t offset;
    std::int32_t want;
  };
  for (const IntCase& c : {IntCase{120, 1}, IntCase{128, 1}, IntCase{132, 0}, IntCase{164, 0}, IntCase{184, 3},
                           IntCase{220, 20}, IntCase{312, 2}, IntCase{316, -1}, IntCase{320, 1}, IntCase{324, 8},
                           IntCase{348, 21}, IntCase{372, 1}, IntCase{616, 0}}) {
    SCOPED_TRACE(c.offset);
    ASSERT_NE(t.Int(s, c.offset), nullptr);
    EXPECT_EQ(*t.Int(s, c.offset), c.want);
  }
}

TEST(SiteToolsSettingsTest, SetDefaultsEmptiesListsButLeavesTheConstructedOnes) {
  SiteToolsSettings s;
  s.sessionParameterNames = {"sid", "PHPSESSID"};
  s.field8 = {"a"};
  s.siteIndexPageNames = {"index.htm"};
  s.field136.emplace_back("a", "b");
  s.field532 = {"a"};
  // Together with field588 below, this is one of the two fields expected to outlast the call; the
  // others changed here must return to their defaults.
  s.field164 = 5;
  s.field588 = {"kept"};
  s.siteOutputDir = "/out";

  s.SetDefaults();

  EXPECT_EQ(s.sessionParameterNames, StringList{"PHPSESSID"});
  EXPECT_TRUE(s.field8.empty());
  EXPECT_TRUE(s.siteIndexPageNames.empty());
  EXPECT_TRUE(s.field136.empty());
  EXPECT_TRUE(s.field532.empty());
  EXPECT_EQ(s.siteOutputDir, "");
  // A constructed record holds 0 at offset 164, so 5 can only be the value stored above.
  EXPECT_EQ(s.field164, 5);
  EXPECT_EQ(s.field588, StringList{"kept"});
}

}  // namespace
