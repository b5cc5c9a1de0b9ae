/*
 * Checks the offset tables of both settings records against literal sizes, offsets, kinds and
 * member names. The template helpers take a table and, where needed, a list of expectations, so
 * the menu record and the site record go through the same checks. Coverage is proved by walking
 * the fields in order, access by comparing member addresses, and separateness by writing through
 * each offset and reading everything back. The tables are only read and the records are local to a
 * test, so no test depends on another having run first.
 */
#include "document/SettingsFields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Requires each field to begin where the one before it ended, which rules out gaps, overlaps and a
// wrong order in one pass. The list at 80, for example, takes 28 bytes, so the next field has to
// start at 108.
template <class Record>
void ExpectContiguous(const FieldTable<Record>& table, std::uint32_t size) {
  EXPECT_EQ(table.RecordSize(), size);
  std::uint32_t next = 0;
  for (const FieldInfo& f : table.Fields()) {
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
    EXPECT_EQ(f.offset, next);
    // A field of size 0 would let the next one start at the same offset and still look contiguous.
    EXPECT_GT(f.size, 0u);
    // Compares addresses, so At has to return the table's own entry and not merely an equal copy.
    EXPECT_EQ(table.At(f.offset), &f);
    // Nothing starts inside a field.
    for (std::uint32_t inside = f.offset + 1; inside < f.offset + f.size; ++inside)
      EXPECT_EQ(table.At(inside), nullptr);
    next = f.offset + f.size;
  }
  // The loop proves only that the fields join up; this proves that the last one ends exactly at
  // the record's end.
  EXPECT_EQ(next, size);
  EXPECT_EQ(table.At(size), nullptr);
  // This is the largest offset divisible by 4, so a lookup by offset / 4 can turn it down only by
  // checking the bounds of its index.
  EXPECT_EQ(table.At(0xFFFFFFFCu), nullptr);
}

TEST(SettingsFieldsTest, TablesCoverEachRecordWithoutGapOrOverlap) {
  ExpectContiguous(MenuSettingsFields(), 3388);
  ExpectContiguous(SiteToolsSettingsFields(), 620);
}

// A field named after its offset must stand at that offset.
template <class Record>
void ExpectOffsetNamesMatch(const FieldTable<Record>& table) {
  for (const FieldInfo& f : table.Fields()) {
    // The elements of an array member share one name, so only a plain field (index -1) or element
    // 0 stands at the named offset. Element 1 of field2596 lies at 2600 and is skipped here.
    if (std::strncmp(f.name, "field", 5) != 0 || f.index > 0) continue;
    SCOPED_TRACE(f.name);
    // The digits begin after the five letters of "field": "field1604" gives 1604.
    EXPECT_EQ(std::strtoul(f.name + 5, nullptr, 10), f.offset);
  }
}

TEST(SettingsFieldsTest, FieldsNamedAfterAnOffsetStandThere) {
  ExpectOffsetNamesMatch(MenuSettingsFields());
  ExpectOffsetNamesMatch(SiteToolsSettingsFields());
}

using K = FieldKind;
// An offset with the member name expected there. Elements of one array repeat the name, as 812 and
// 844 both give "colors".
struct Named {
  std::uint32_t offset;
  const char* name;
};

// Offsets that scheme options, hand-over keys, stored files and the
// validation address, by the kind of access they make.
// clang-format off
const std::uint32_t kMenuInts[] = {
    1600, 1616, 1620, 1628, 1632, 1636, 1640, 1648, 1652, 1656, 1660, 1664, 1668, 1672, 1676, 1680, 1700, 1708, 1712,
    1720, 1768, 1772, 1776, 1780, 1784, 1832, 1836, 1840, 1844, 1856, 1860, 1864, 1868, 1880, 1884, 1892, 1896, 1908,
    1912, 1916, 1920, 1924, 1928, 1932, 1936, 1940, 1944, 1948, 1952, 1956, 1964, 1968, 1972, 1976, 1980, 1984, 1988,
    1992, 1996, 2004, 2008, 2012, 2016, 2020, 2024, 2028, 2032, 2036, 2040, 2044, 2048, 2052, 2056, 2060, 2064, 2068,
    2072, 2076, 2080, 2084, 2088, 2092, 2096, 2100, 2104, 2108, 2116, 2120, 2132, 2136, 2144, 2148, 2160, 2168, 2172,
    2176, 2180, 2184, 2188, 2196, 2204, 2212, 2216, 2220, 2224, 2228, 2232, 2236, 2240, 2244, 2248, 2252, 2256, 2268,
    2272, 2276, 2280, 2284, 2288, 2292, 2296, 2300, 2304, 2308, 2312, 2324, 2328, 2336, 2344, 2348, 2352, 2356, 2360,
    2364, 2368, 2392, 2412, 2416, 2420, 2424, 2456, 2496, 2500, 2504, 2508, 2512, 2516, 2540, 2620, 2628, 2632, 2640,
    2648, 2652, 2660, 2672, 2676, 2680, 2684, 2688, 2692, 2696, 2716, 2720, 2732, 2736, 2744, 2752, 2756, 2760, 2764,
    2768, 2772, 2780, 2788, 2792, 2796, 2800, 2804, 2808, 2816, 2964, 2968, 2972, 2976, 2984, 2996, 3000, 3032, 3036,
    3040, 3044, 3048, 3092, 3100, 3104, 3140, 3144, 3148, 3152, 3156, 3160, 3164, 3168, 3192, 3204, 3208, 3212, 3216,
    3308, 3312, 3316, 3320, 3324, 3328, 3332, 3336, 3360, 3364};

const std::uint32_t kMenuStrings[] = {
    812, 816, 820, 836, 840, 844, 1284, 1292, 1444, 1452, 1604, 1608, 1612, 1624, 1688, 1692, 1696, 1704, 1716, 1752,
    1756, 1760, 1764, 1788, 1792, 1796, 1800, 1804, 1808, 1812, 1816, 1820, 1824, 1828, 1848, 1852, 1872, 1876, 1888,
    1900, 1904, 1960, 2000, 2112, 2124, 2128, 2140, 2152, 2156, 2164, 2192, 2200, 2208, 2260, 2264, 2316, 2320, 2332,
    2340, 2396, 2400, 2404, 2408, 2488, 2492, 2520, 2524, 2528, 2532, 2536, 2544, 2548, 2552, 2556, 2560, 2616, 2624,
    2636, 2656, 2668, 2700, 2704, 2708, 2712, 2724, 2728, 2740, 2748, 2776, 2784, 2812, 2820, 2960, 2980, 2988, 2992,
    3096, 3108, 3112, 3116, 3196, 3304};

// Two lists of different origin: 80 is the first element of an array of lists, 1724 a list member
// of its own.
const std::uint32_t kMenuStringLists[] = {80, 1724};

// At finds these fields, but the typed accessors have to return nullptr for them.
const std::uint32_t kMenuOthers[] = {2428, 2460, 2564, 2824, 2932};

// The kind check alone would accept two neighbouring integers that had been swapped; the name
// tells them apart.
const Named kMenuNames[] = {
    {812, "colors"}, {816, "colors"}, {820, "colors"}, {836, "colors"}, {840, "colors"}, {844, "colors"},
    {1284, "fontSizes"}, {1292, "fontSizes"}, {1444, "bgColors"}, {1452, "bgColors"}, {1612, "treeVisitedLinkColor"},
    {1616, "visitedLinkColorOn"}, {1620, "topUnderlineLinks"}, {1652, "generateFrameset"},
    {1668, "treeClickFolderToggles"}, {1676, "treeRememberExpanded"}, {1716, "treeLevelOffset"},
    {1720, "schemeBlockKind"}, {1724, "indexPageNames"}, {1752, "imageFolderHtml"}, {1756, "scriptFolderHtml"},
    {1760, "imageFolderUpload"}, {1764, "scriptFolderUpload"}, {1768, "includeKind"}, {1780, "treeHideAboveLevel"},
    {1848, "outputFileName"}, {1908, "popupFitWidth"}, {1912, "fadeTime"}, {1916, "popupBorderSize"},
    {1920, "popupOpacity"}, {1924, "popupItemSeparators"}, {1928, "topFullWidth"}, {1932, "topTextAlignment"},
    {1936, "popupMenuWidth"}, {1940, "itemPadding"}, {1944, "orientation"}, {1948, "smallArrows"},
    {1952, "arrowVariant"}, {1956, "openingEvent"}, {1960, "popupBorderColor"}, {1964, "topVerticalPadding"},
    {1972, "popupCloseDelay"}, {1976, "closingEvent"}, {1980, "topItemSpacing"}, {1984, "topItemSeparators"},
    {1988, "topShowArrows"}, {1992, "topNoInheritedBorder"}, {1996, "popupsInMenuFrame"}, {2000, "skinName"},
    {2004, "hasBitmapScheme"}, {2532, "popupFrame"}, {2540, "outputDirEmpty"}, {2548, "outputDir"},
    {2628, "treeCollapseSiblings"}, {2640, "popupTextAlignment"}, {2648, "objectNumber"}, {2652, "treeSyncWithUrl"},
    {2660, "topGenerationMethod"}, {2676, "popupScrollbar"}, {2680, "popupBitmapBackground"},
    {2692, "multipleObjects"}, {2696, "optimizeScript"}, {2700, "topFrame"}, {2704, "targetFrame"},
    {2740, "topFontFace"}, {2744, "topFontStyle"}, {2748, "popupFontFace"}, {2752, "popupFontStyle"},
    {2760, "reverseExpand"}, {2764, "topPopupOffsetX"}, {2768, "topPopupOffsetY"}, {2772, "shadowSize"},
    {2776, "shadowColor"}, {2780, "glowSize"}, {2784, "glowColor"}, {2788, "shadowOn"}, {2792, "glowOn"},
    {2796, "separateScript"}, {2800, "arrowStyle"}, {2804, "topFixedWidthOn"}, {2808, "topFixedWidth"},
    {2964, "scriptLanguage"}, {2976, "topOpacity"}, {2980, "menuBarWidth"}, {2984, "popupUnderlineLinks"},
    {2988, "extraBgColors"}, {2992, "extraHighlightColors"}, {2996, "boldOnHover"}, {3000, "colorShift"},
    {3032, "saturationShift"}, {3036, "luminanceShift"}, {3040, "antiAlias"}, {3044, "keepOnTopWhenScrolling"},
    {3048, "topMargin"}, {3092, "forceKeepOnTop"}, {3096, "topBorderColor"}, {3100, "topBorderSize"},
    {3104, "iconColumnWidth"}, {3108, "hoverSound"}, {3112, "clickSound"}, {3116, "popupOpenSound"},
    {3140, "scrollOutTime"}, {3144, "transitionSteps"}, {3148, "onlyTopPopups"}, {3196, "insertionMarkerText"},
    {3204, "autoImportTemplate"}, {3208, "scrollDelay"}, {3212, "scrollStep"}, {3216, "trackPath"},
    {3304, "relativePathPrefix"}, {3308, "openDelay"}, {3312, "spacerHeight"}, {3316, "highlightDummyItems"},
    {3320, "popupShowArrows"}, {3324, "verticalNoPopups"}, {3328, "treeFolderImageSet"}, {3332, "popupOffsetX"},
    {3336, "popupOffsetY"}, {3360, "noscriptLinks"}};

const std::uint32_t kSiteInts[] = {
    120, 124, 128, 132, 180, 184, 188, 192, 196, 200, 204, 208, 212, 216, 220, 224, 228, 232, 236, 240, 244, 248,
    252, 288, 292, 296, 304, 308, 312, 320, 324, 348, 360, 364, 372, 376, 380, 528, 616};

const std::uint32_t kSiteStrings[] = {
    0, 4, 168, 172, 176, 256, 300, 332, 336, 340, 344, 352, 356, 368, 412};

// The first four lists lie back to back, 28 bytes apart: 8, 36, 64, 92. The last of them ends at
// 120, the first entry of kSiteInts; likewise the list at 260 ends at 288.
const std::uint32_t kSiteStringLists[] = {8, 36, 64, 92, 260};

// Takes 28 bytes, so the integer after it starts at 164.
const std::uint32_t kSiteOthers[] = {136};

const Named kSiteNames[] = {
    {4, "siteOutputDir"}, {256, "pageExtensions"}, {320, "archiveKind"}, {412, "extraExtensions"}};
// clang-format on

template <class Record, std::size_t N>
void ExpectKind(const FieldTable<Record>& table, const std::uint32_t (&offsets)[N], FieldKind kind) {
  // N is deduced from the array, so entries can be added to a list without keeping a count in
  // step.
  for (std::uint32_t offset : offsets) {
    SCOPED_TRACE(offset);
    const FieldInfo* f = table.At(offset);
    // A failed ASSERT leaves only this helper: the rest of this list is skipped, while the calling
    // test goes on with its next list.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, kind);
    // 28 holds for the Other fields listed above, not for that kind in general: the one at 3372
    // has at most 16 bytes before the record ends at 3388.
    EXPECT_EQ(f->size, kind == K::StringList || kind == K::Other ? 28u : 4u);
  }
}

template <class Record, std::size_t N>
void ExpectNames(const FieldTable<Record>& table, const Named (&named)[N]) {
  for (const Named& n : named) {
    SCOPED_TRACE(n.offset);
    const FieldInfo* f = table.At(n.offset);
    ASSERT_NE(f, nullptr);
    // Compares the characters; the two literals need not share an address.
    EXPECT_STREQ(f->name, n.name);
  }
}

TEST(SettingsFieldsTest, OffsetsAddressedElsewhereLandOnFieldsOfTheirKind) {
  const auto& menu = MenuSettingsFields();
  ExpectKind(menu, kMenuInts, K::Int);
  ExpectKind(menu, kMenuStrings, K::String);
  ExpectKind(menu, kMenuStringLists, K::StringList);
  ExpectKind(menu, kMenuOthers, K::Other);
  ExpectNames(menu, kMenuNames);

  const auto& site = SiteToolsSettingsFields();
  ExpectKind(site, kSiteInts, K::Int);
  ExpectKind(site, kSiteStrings, K::String);
  ExpectKind(site, kSiteStringLists, K::StringList);
  ExpectKind(site, kSiteOthers, K::Other);
  ExpectNames(site, kSiteNames);
}

// Pins offsets to exact members by address, so a table that reaches a member of the right type but
// the wrong element fails.
TEST(SettingsFieldsTest, AccessorsReachTheMemberAtTheOffset) {
  const auto& t = MenuSettingsFields();
  MenuSettings s;
  // Passing c instead of s selects the accessors' const overloads.
  const MenuSettings& c = s;

  // 1284 holds a string, so asking for another kind gives nullptr instead of a pointer of the
  // wrong type.
  EXPECT_EQ(t.Int(s, 1284), nullptr);
  EXPECT_EQ(t.List(s, 1284), nullptr);
  // fontSizes starts at 1280 with 4 bytes an element, which puts element 1 at 1284 and element 3
  // at 1292.
  EXPECT_EQ(t.String(s, 1284), &s.fontSizes[1]);
  EXPECT_EQ(t.String(c, 1292), &c.fontSizes[3]);
  // colors starts at 800 with 12 bytes per entry. Entry 1, part 0 is 800 + 12 = 812; entry 3, part
  // 2 is 800 + 36 + 8 = 844.
  EXPECT_EQ(t.String(s, 812), &s.colors[1][MenuSettings::kTextColour]);
  EXPECT_EQ(t.String(s, 844), &s.colors[3][MenuSettings::kHighlightBackground]);
  // The same triple layout from base 1040: entry 3, part 1 is 1040 + 36 + 4 = 1080.
  EXPECT_EQ(t.Int(s, 1040 + 3 * 12 + 4), &s.levelStyle[3][1]);
  // The last element of its array, ending at 1600 where the next field begins.
  EXPECT_EQ(t.Int(s, 1596), &s.levelFlagE[19]);
  EXPECT_EQ(t.List(s, 80), &s.fontFaceLists[0]);
  // Lists are 28 bytes apart, so element 19 starts at 80 + 532 = 612.
  EXPECT_EQ(t.List(c, 80 + 19 * 28), &c.fontFaceLists[19]);
  EXPECT_EQ(t.List(s, 1724), &s.indexPageNames);
  EXPECT_EQ(t.String(s, 1828), &s.treeImageOverrides[4]);
  EXPECT_EQ(t.Int(s, 1944), &s.orientation);
  EXPECT_EQ(t.Int(c, 2592), &c.field2592);
  EXPECT_EQ(t.String(s, 3368), &s.field3368);

  // Lists of pairs, templates and the reference array are not addressable.
  for (std::uint32_t offset : {2428u, 2824u, 2932u, 3052u, 3372u}) {
    SCOPED_TRACE(offset);
    ASSERT_NE(t.At(offset), nullptr);
    EXPECT_EQ(t.At(offset)->kind, K::Other);
    EXPECT_EQ(t.Int(s, offset), nullptr);
    EXPECT_EQ(t.String(s, offset), nullptr);
    EXPECT_EQ(t.List(s, offset), nullptr);
  }
  // Offsets inside a field or past the end address nothing.
  for (std::uint32_t offset : {82u, 1286u, 1728u, 3376u, 3388u, 4000u}) {
    // 82 and 80 give the same result for offset / 4, namely 20, so an offset that is not a
    // multiple of 4 has to be refused separately. 1728 and 3376 are multiples of 4 but lie inside
    // longer fields; 3388 is the record size itself.
    SCOPED_TRACE(offset);
    EXPECT_EQ(t.Int(s, offset), nullptr);
    EXPECT_EQ(t.String(s, offset), nullptr);
    EXPECT_EQ(t.List(s, offset), nullptr);
  }

  const auto& w = SiteToolsSettingsFields();
  SiteToolsSettings site;
  EXPECT_EQ(w.String(site, 4), &site.siteOutputDir);
  EXPECT_EQ(w.Int(site, 164), &site.field164);
  EXPECT_EQ(w.List(site, 500), &site.sessionParameterNames);
  EXPECT_EQ(w.List(site, 588), &site.field588);
  // The last field of the site record: 616 + 4 is its size, 620.
  EXPECT_EQ(w.Int(site, 616), &site.field616);
  EXPECT_EQ(w.Int(site, 136), nullptr);
}

// Every offset reaches a member of its own: writing a value through each one
// and reading all back finds no two offsets sharing a member.
template <class Record>
void ExpectDistinctMembers(const FieldTable<Record>& table) {
  // Offsets are unique, so each makes a recognisable value. If 1284 and 1292 reached the same
  // string, it would end up as "1292" and the read at 1284 would fail.
  Record record;
  for (const FieldInfo& f : table.Fields()) {
    const std::string text = std::to_string(f.offset);
    // The accessors return nullptr for a foreign kind, so at most one of these three writes
    // happens per field, and none for Other.
    if (std::int32_t* i = table.Int(record, f.offset)) *i = static_cast<std::int32_t>(f.offset);
    if (std::string* s = table.String(record, f.offset)) *s = text;
    if (StringList* l = table.List(record, f.offset)) *l = {text};
  }
  // Reading through a const reference also checks that the const accessors reach the members which
  // the others wrote.
  const Record& read = record;
  for (const FieldInfo& f : table.Fields()) {
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
    const std::string text = std::to_string(f.offset);
    switch (f.kind) {
      case K::Int:
        // Has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(table.Int(read, f.offset), nullptr);
        EXPECT_EQ(*table.Int(read, f.offset), static_cast<std::int32_t>(f.offset));
        break;
      case K::String:
        ASSERT_NE(table.String(read, f.offset), nullptr);
        EXPECT_EQ(*table.String(read, f.offset), text);
        break;
      case K::StringList:
        ASSERT_NE(table.List(read, f.offset), nullptr);
        EXPECT_EQ(*table.List(read, f.offset), StringList{text});
        break;
      // Nothing was written for this kind, so there is nothing to read back.
      case K::Other:
        break;
    }
  }
}

TEST(SettingsFieldsTest, EveryOffsetReachesAMemberOfItsOwn) {
  ExpectDistinctMembers(MenuSettingsFields());
  ExpectDistinctMembers(SiteToolsSettingsFields());
}

}  // namespace
