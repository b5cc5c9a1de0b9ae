/*
 * Pins the stored order of both settings blocks and what reading does to older, adjusted and
 * damaged ones. The expected layout is spelled out as token strings, independent of the tables in
 * the code under test. Records are filled so that a field holds its own offset, as a number or
 * within its text, which makes a swapped pair visible both in the bytes and after reading back.
 * The older versions come from hand-written tokens or from a current block whose version word is
 * overwritten.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/MenuSettings.h"
#include "document/SettingsFields.h"
#include "document/SiteToolsSettings.h"
#include "document/testing/ArchiveTokens.h"
#include "platform/archive/Archive.h"

namespace {

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;
using testing_tokens::Expected;

const char kSiteTokens[] =
    "S0 I30010 I132 I192 I124 I240 I304 I308 S168 S172 I244 L260 I288 I248 I292 S256 I296 I312 I188 I252 S300 I324 "
    "I200 S332 S336 S340 S344 I348 S352 S356 I360 I364 S368 I372 I376 I380 S412 "
    "I216 I220 I224 I228 I232 I236 I212 L92 S4 P136 L8 L36 L64 I120 I128";
// I0 is the plain zero after the marker, and KIND replaces I320 because the tests set that field
// themselves.
const char kSiteMarkedTokens[] = "MARK I0 KIND S176 I180 I184 I196 I128 I200 I204 I208";

// The stored part of the menu settings block after the per-level entries.
const char kMenuTokens[] =
    "I1856 I1860 I1864 I1916 I1924 I1936 I1940 I1944 I1948 I1956 I2224 I2232 I2228 I2504 E S2524 S2528 S1608 S1624 "
    "I1632 I1636 I1600 S1604 I1652 I1656 I1660 I1708 I1712 S1716 I1664 I1680 S1688 S1692 I1700 S1704 L1724 I1720 "
    "S1788 S1812 S1792 S1816 S1796 S1820 S1800 S1824 S1804 S1828 S1808 I1832 I1840 I1836 I1844 S1848 S1852 I1928 "
    "I2236 I2240 I1640 I2268 I2272 I2276 I2280 I2284 I2288 I2292 I2296 I2300 I2304 I2308 I2312 "
    "Z32 I323 S1752 "
    "S1960 "
    "I2244 I2252 I1648 I1772 I1976 I1980 I1628 I1952 I2248 "
    "I2500 I2496 I1776 "
    "I2540 S2544 S2548 S2552 S2556 S2560 I1992 S2316 S2320 P2564 S2532 I1676 I1780 I1984 I1988 I1996 I2508 I1964 "
    "I1784 Z64 "
    "S2488 S2492 I1968 S2536 "
    "I1972 I1668 I1932 S1612 I1616 I1672 S1696 "
    "I1620 S2616 I2620 S2624 I2256 S2260 S2264 I2324 S2332 I2344 I2348 I2352 I2356 I2360 I2364 I2368 I3152 I3156 "
    "I3160 I3164 I2392 JOINED S2404 S2408 I2412 I2416 I2420 I2424 P2428 I2336 S2340 I2456 "
    "I3168 P2460 "
    "S2000 I2004 "
    "I1868 I2008 I2012 I2016 I2020 I2024 I2032 I2036 I2044 I2040 I2048 I2052 I2056 I2060 I2064 I2068 I2072 I2076 "
    "I2088 I2096 I2028 I2080 I2084 I2092 I2640 S1756 S1760 S1764 I1768 I2512 I2516 S2520 I2328 S1872 S1876 I1880 "
    "I1884 S1888 I1920 "
    "I1892 I1896 S1900 S1904 I1908 I1912 I2104 I2108 S2112 I2116 I2120 S2124 S2128 I2132 I2136 S2140 I2144 I2148 "
    "S2152 S2156 I2160 S2164 I2168 I2172 I2188 S2192 I2196 S2200 I2204 S2208 I2212 I2216 I2220 I2100 I2176 I2180 "
    "I2184 "
    "I2628 S2636 I2632 "
    "I2648 I2652 S2656 I2660 "
    "S2668 "
    "I2672 I2676 I2680 I2684 "
    "I2692 I2696 S2700 S2704 S2708 I2716 S2724 I2732 I2756 I2760 I2764 I2768 I2772 S2776 I2780 S2784 I2788 I2792 "
    "I2796 I2800 I2804 I2808 S2812 "
    "I2816 "
    "S2820 "
    "I2720 S2728 I2736 S2712 FORM "
    "RESULTS S2960 "
    "I2964 "
    "I2968 "
    "I2972 I2976";

// Per-level entry k, in stored order.
std::string LevelTokens(std::uint32_t k) {
  // For k = 1 this gives I4 L108 I644 I724, then I1052 I1056 I1060, S812 S816 S820, and I1364
  // S1284 S1444 I1524. Twenty entries fill the offsets 0 to 1599, and the fixed fields start from
  // 1600.
  auto n = [](const char* kind, std::uint32_t offset) { return std::string(kind) + std::to_string(offset) + " "; };
  std::string t = n("I", 4 * k) + n("L", 80 + 28 * k) + n("I", 640 + 4 * k) + n("I", 720 + 4 * k);
  for (std::uint32_t j = 0; j < 3; ++j) t += n("I", 1040 + 12 * k + 4 * j);
  for (std::uint32_t j = 0; j < 3; ++j) t += n("S", 800 + 12 * k + 4 * j);
  return t + n("I", 1360 + 4 * k) + n("S", 1280 + 4 * k) + n("S", 1440 + 4 * k) + n("I", 1520 + 4 * k);
}

SiteToolsSettings FilledSiteTools() {
  SiteToolsSettings s;
  testing_tokens::FillByOffset(s, SiteToolsSettingsFields());
  // Pair lists cannot be reached through the field table, so they are filled by hand, here and in
  // FilledMenu.
  s.field136 = testing_tokens::PairsFor(136);
  return s;
}

MenuSettings FilledMenu() {
  MenuSettings s;
  testing_tokens::FillByOffset(s, MenuSettingsFields());
  s.field2564 = testing_tokens::PairsFor(2564);
  s.searchTexts = testing_tokens::PairsFor(2428);
  s.field2460 = testing_tokens::PairsFor(2460);
  // One element each, so that the form and result lists are stored with more than a count of 0.
  s.searchFormElements = {FormElement(7, "form", "x")};
  s.searchResultTemplate = {ResultElement(9, "result")};
  return s;
}

Expected MenuExpected(const MenuSettings& s) {
  Expected e;
  for (std::uint32_t k = 0; k < 20; ++k) e.Add(LevelTokens(k));
  // The callback writes what the token notation cannot express. The joined string is a literal, so
  // its format is checked and not just repeated; the two element lists go through their own
  // writers, whose bytes are pinned in the search template tests.
  e.Add(kMenuTokens, [&](const std::string& t, ArchiveWriter& w) {
    if (t == "JOINED") w.WriteString("s2396;s2400");
    if (t == "FORM") WriteFormElements(s.searchFormElements, w);
    if (t == "RESULTS") WriteResultElements(s.searchResultTemplate, w);
  });
  return e;
}

template <class Record>
void ExpectFieldsFromTokens(const Record& r, const FieldTable<Record>& table, const Expected& e) {
  for (std::uint32_t offset : e.Numbers('I')) {
    if (const std::int32_t* v = table.Int(r, offset)) {
      EXPECT_EQ(*v, static_cast<std::int32_t>(offset)) << offset;
    }
  }
  for (std::uint32_t offset : e.Numbers('S')) {
    ASSERT_NE(table.String(r, offset), nullptr) << offset;
    EXPECT_EQ(*table.String(r, offset), testing_tokens::StringFor(offset)) << offset;
  }
  for (std::uint32_t offset : e.Numbers('L')) {
    ASSERT_NE(table.List(r, offset), nullptr) << offset;
    EXPECT_EQ(*table.List(r, offset), testing_tokens::ListFor(offset)) << offset;
  }
}

TEST(SettingsArchiveTest, SiteToolsBlockStoresItsFieldsInOrder) {
  SiteToolsSettings s = FilledSiteTools();
  // Keeps the marker and its block out of the bytes.
  s.archiveKind = 0;
  ArchiveWriter w;
  s.Serialize(w);
  const Expected e = Expected().Add(kSiteTokens);
  EXPECT_TRUE(e.Matches(w.bytes()));

  SiteToolsSettings back;
  ArchiveReader r(w.bytes());
  back.Deserialize(r);
  EXPECT_TRUE(r.AtEnd());
  ExpectFieldsFromTokens(back, SiteToolsSettingsFields(), e);
  EXPECT_EQ(back.field136, testing_tokens::PairsFor(136));
}

TEST(SettingsArchiveTest, SiteToolsMarkedBlockOnlyForArchiveKindsOneToThree) {
  // 0 and 4 are the neighbours of the marked range on either side.
  for (std::int32_t kind : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(kind);
    SiteToolsSettings s = FilledSiteTools();
    s.archiveKind = kind;
    ArchiveWriter w;
    s.Serialize(w);
    const bool marked = kind >= 1 && kind <= 3;
    Expected e;
    if (marked) {
      e.Add(kSiteMarkedTokens, [&](const std::string& t, ArchiveWriter& out) {
        if (t == "MARK") out.WriteString("...WOM...");
        if (t == "KIND") out.WriteInt(kind);
      });
    }
    e.Add(kSiteTokens);
    EXPECT_TRUE(e.Matches(w.bytes()));

    SiteToolsSettings back;
    // Neither a stored kind nor the default, so the check shows that reading an unmarked block
    // really sets 0.
    back.archiveKind = 7;
    ArchiveReader r(w.bytes());
    back.Deserialize(r);
    EXPECT_EQ(back.archiveKind, marked ? kind : 0);
  }
}

TEST(SettingsArchiveTest, MenuBlockStoresItsFieldsInOrder) {
  const MenuSettings s = FilledMenu();
  ArchiveWriter w;
  s.Serialize(w);
  const Expected e = MenuExpected(s);
  EXPECT_TRUE(e.Matches(w.bytes()));

  MenuSettings back;
  ArchiveReader r(w.bytes());
  // The current version, 323, is reported as 9.
  EXPECT_EQ(back.Deserialize(r), 9);
  EXPECT_TRUE(r.AtEnd());
  // The filled value is the offset 2640, outside 100 to 102, so it was read as 100. Putting it
  // back lets the comparison below cover all the tokens without an exception.
  back.popupTextAlignment = 2640;  // clamped on reading; see below
  ExpectFieldsFromTokens(back, MenuSettingsFields(), e);
  // These lists are outside the field table and need their own comparisons.
  EXPECT_EQ(back.field2564, s.field2564);
  EXPECT_EQ(back.searchTexts, s.searchTexts);
  EXPECT_EQ(back.field2460, s.field2460);
  EXPECT_EQ(back.searchFormElements, s.searchFormElements);
  EXPECT_EQ(back.searchResultTemplate, s.searchResultTemplate);
}

TEST(SettingsArchiveTest, UnstoredMenuFieldsKeepTheirValues) {
  const MenuSettings s = FilledMenu();
  ArchiveWriter w;
  s.Serialize(w);
  MenuSettings back;
  const MenuSettings defaults;
  ArchiveReader r(w.bytes());
  back.Deserialize(r);
  // Both records start with the same defaults, so a difference in one of these fields would mean
  // that reading had touched it.
  EXPECT_EQ(back.menuBarWidth, defaults.menuBarWidth);
  EXPECT_EQ(back.topBorderSize, defaults.topBorderSize);
  EXPECT_EQ(back.levelFontFaces, defaults.levelFontFaces);
  EXPECT_EQ(back.searchResultsPage, defaults.searchResultsPage);
}

TEST(SettingsArchiveTest, TemplatePageKeepsItsOwnBytes) {
  // A Windows-1252 page and a UTF-8 page: neither is converted, so the page
  // around the menu is written back as it was read.
  for (const std::string page : {"<p>caf\xE9</p>", "<p>\xD0\x9C\xD0\xBE caf\xC3\xA9</p>"}) {
    SCOPED_TRACE(page);
    MenuSettings s;
    s.templateText = page;
    s.pageTitle = "caf\xC3\xA9";
    ArchiveWriter w;
    s.Serialize(w);
    // Looks for the length byte followed directly by the unchanged page. One byte is enough, as
    // the pages are 11 and 17 bytes long.
    EXPECT_NE(w.bytes().find(static_cast<char>(page.size()) + page), std::string::npos);
    MenuSettings back;
    ArchiveReader r(w.bytes());
    back.Deserialize(r);
    EXPECT_EQ(back.templateText, page);
    EXPECT_EQ(back.pageTitle, s.pageTitle);
  }
}

TEST(SettingsArchiveTest, ExtraValuesAreStoredAndHandedBack) {
  MenuSettings::ExtraValues in{};
  // Gives 1, 4, 7 and so on up to 46. None is 0, so neither the zeros written without caller
  // values nor the cleared `out` could pass for them.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int32_t>(i * 3 + 1);
  const MenuSettings s;
  ArchiveWriter w;
  s.Serialize(w, &in);
  MenuSettings::ExtraValues out{};
  MenuSettings back;
  ArchiveReader r(w.bytes());
  back.Deserialize(r, &out);
  EXPECT_EQ(out, in);
  EXPECT_TRUE(r.AtEnd());
}

TEST(SettingsArchiveTest, ReadingAdjustsStoredValues) {
  // Each case changes a default record, stores it and checks a second record read from the bytes.
  struct Case {
    const char* name;
    std::function<void(MenuSettings&)> set;
    std::function<void(const MenuSettings&)> check;
  };
  const Case cases[] = {
      {"scheme block kind 2 reads as 1", [](MenuSettings& s) { s.schemeBlockKind = 2; },
       [](const MenuSettings& s) { EXPECT_EQ(s.schemeBlockKind, 1); }},
      {"scheme block kind 9 reads as 1", [](MenuSettings& s) { s.schemeBlockKind = 9; },
       [](const MenuSettings& s) { EXPECT_EQ(s.schemeBlockKind, 1); }},
      {"scheme block kind 3 stays", [](MenuSettings& s) { s.schemeBlockKind = 3; },
       [](const MenuSettings& s) { EXPECT_EQ(s.schemeBlockKind, 3); }},
      {"alignment outside 100-102 reads as 100", [](MenuSettings& s) { s.popupTextAlignment = 7; },
       [](const MenuSettings& s) { EXPECT_EQ(s.popupTextAlignment, 100); }},
      {"alignment 102 stays", [](MenuSettings& s) { s.popupTextAlignment = 102; },
       [](const MenuSettings& s) { EXPECT_EQ(s.popupTextAlignment, 102); }},
      {"string 2556 stored empty while 2684 is 0",
       [](MenuSettings& s) {
         s.field2556 = "kept?";
         s.field2684 = 0;
       },
       [](const MenuSettings& s) { EXPECT_EQ(s.field2556, ""); }},
      {"joined strings with an empty second",
       [](MenuSettings& s) {
         // Stored as "a b; ", where the blank keeps the reader from copying the first string into
         // the second.
         s.field2396 = "a b";
         s.field2400.clear();
       },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.field2396, "a b");
         EXPECT_EQ(s.field2400, "");
       }},
      {"joined strings lose the second's leading blanks",
       [](MenuSettings& s) {
         s.field2396 = "x";
         // Stored as "x; \ty;z": the split is at the first semicolon, the blank and the tab are
         // dropped, and the later semicolon stays in the text.
         s.field2400 = " \ty;z";
       },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.field2396, "x");
         EXPECT_EQ(s.field2400, "y;z");
       }},
      {"joined strings with an empty first",
       [](MenuSettings& s) {
         s.field2396.clear();
         s.field2400 = "y";
       },
       [](const MenuSettings& s) {
         EXPECT_EQ(s.field2396, "");
         EXPECT_EQ(s.field2400, "y");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuSettings s;
    c.set(s);
    ArchiveWriter w;
    s.Serialize(w);
    MenuSettings back;
    // Matters to the case of string 2556: the stored empty string has to replace this value.
    back.field2556 = "old";
    ArchiveReader r(w.bytes());
    back.Deserialize(r);
    c.check(back);
  }

  SiteToolsSettings site;
  site.field344 = "dropped";
  // The guard of 344 in the site tools block; at 0 the text above is stored as an empty string.
  site.field372 = 0;
  ArchiveWriter w;
  site.Serialize(w);
  SiteToolsSettings siteBack;
  siteBack.field344 = "old";
  ArchiveReader r(w.bytes());
  siteBack.Deserialize(r);
  EXPECT_EQ(siteBack.field344, "");
}

// A menu settings block with another version word, cut `keep` bytes after
// the string that follows the version.
std::string MenuBlockOfVersion(MenuSettings s, std::int32_t version, std::size_t keep) {
  // The record is taken by value, so the caller's copy keeps its own string. The text serves as a
  // landmark, being the first thing stored after the version word.
  s.imageFolderHtml = "@@version-follows@@";
  ArchiveWriter w;
  s.Serialize(w);
  std::string bytes = w.Take();
  // 0x13 is the length byte, as the text has 19 characters.
  const std::size_t string = bytes.find("\x13@@version-follows@@");
  // The version is the four bytes just before the length byte, low byte first: 305 becomes 31 01
  // 00 00 in hex.
  for (std::size_t i = 0; i < 4; ++i) bytes[string - 4 + i] = static_cast<char>((version >> (8 * i)) & 0xFF);
  // 20 is the length byte plus the 19 characters. A `keep` beyond the end of the block simply
  // takes all the rest.
  return bytes.substr(0, string + 20 + keep);
}

TEST(SettingsArchiveTest, OlderMenuBlocksEndAfterTheirLastGroup) {
  MenuSettings s = FilledMenu();
  const MenuSettings defaults;
  // Version 305: groups 300 to 305 are there; nothing after them is read.
  {
    // The limit is larger than the block, so groups 306 and up are still in the bytes, and the
    // reader must stop ahead of them by the version alone.
    const std::string full = MenuBlockOfVersion(s, 305, 1 << 20);
    MenuSettings back;
    ArchiveReader r(full);
    EXPECT_EQ(back.Deserialize(r), 5);
    EXPECT_EQ(back.field1696, "s1696");                             // the last field of 305
    EXPECT_EQ(back.topUnderlineLinks, defaults.topUnderlineLinks);  // 306
    EXPECT_EQ(back.skinName, defaults.skinName);                    // 308
    EXPECT_EQ(back.topOpacity, defaults.topOpacity);                // 322
    // The groups that were not read are left over.
    EXPECT_FALSE(r.AtEnd());
  }
  // Versions below 300 and from 1000 on end after the string at 1752.
  for (std::int32_t version : {299, 1000}) {
    SCOPED_TRACE(version);
    // Nothing follows the string, so an attempt to read a group would throw.
    const std::string bytes = MenuBlockOfVersion(s, version, 0);
    MenuSettings back;
    ArchiveReader r(bytes);
    // 299 gives 5, while 1000 gives 9 in spite of having no groups read.
    EXPECT_EQ(back.Deserialize(r), version >= 323 ? 9 : 5);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.imageFolderHtml, "@@version-follows@@");
    EXPECT_EQ(back.popupBorderColor, defaults.popupBorderColor);
  }
}

TEST(SettingsArchiveTest, OlderSiteToolsBlocks) {
  // Version 30000: group 30000, then straight to the tail.
  {
    Expected e;
    // With 30000 the group at 132 is read, 30002 ends the loop, and the output fields are passed
    // over because they need 30001.
    e.Add("S0 I30000 I132 L8 L36 L64 I120 I128");
    SiteToolsSettings back;
    const SiteToolsSettings defaults;
    const std::string bytes = e.Bytes();
    ArchiveReader r(bytes);
    back.Deserialize(r);
    EXPECT_TRUE(r.AtEnd());
    ExpectFieldsFromTokens(back, SiteToolsSettingsFields(), e);
    EXPECT_EQ(back.siteOutputDir, defaults.siteOutputDir);
  }
  // Before the version word existed: the word is the first list's count.
  {
    Expected e;
    // I2 is the count, and S8 and S9 are the two strings of the list at 8; the other tail fields
    // follow in their usual form.
    e.Add("S0 I2 S8 S9 L36 L64 I120 I128");
    const std::string bytes = e.Bytes();
    SiteToolsSettings back;
    ArchiveReader r(bytes);
    back.Deserialize(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.field8, (StringList{"s8", "s9"}));
    EXPECT_EQ(back.field36, testing_tokens::ListFor(36));
    // The last field of the tail, so a correct value here shows that reading stayed in step.
    EXPECT_EQ(back.importKeepDuplicates, 128);
  }
  // A newer version is read as the current one.
  {
    SiteToolsSettings s = FilledSiteTools();
    s.archiveKind = 0;
    ArchiveWriter w;
    s.Serialize(w);
    std::string bytes = w.Take();
    // Bytes 0 to 2 are the length and text of "s0", so index 3 is the low byte of the version:
    // 0x753A becomes 0x757C.
    bytes[3] = 0x7C;  // 30010 -> 30076
    SiteToolsSettings back;
    ArchiveReader r(bytes);
    back.Deserialize(r);
    EXPECT_TRUE(r.AtEnd());
    // Belongs to group 30010, the last one, so all groups were read.
    EXPECT_EQ(back.extraExtensions, "s412");
  }
}

TEST(SettingsArchiveTest, DamagedBlocksThrow) {
  MenuSettings menu = FilledMenu();
  SiteToolsSettings site = FilledSiteTools();
  ArchiveWriter w;
  site.Serialize(w);
  const std::size_t siteSize = w.bytes().size();
  menu.Serialize(w);
  const std::string bytes = w.Take();
  // Every cut inside either block is an error, not a crash or a silent stop.
  for (std::size_t cut = 0; cut < bytes.size(); cut += cut < siteSize ? 1 : 37) {
    SCOPED_TRACE(cut);
    const std::string part = bytes.substr(0, cut);
    ArchiveReader r(part);
    // New records for each cut, because a failed read leaves its record partly filled.
    SiteToolsSettings s;
    MenuSettings m;
    // Both reads share one check: a cut in the second block lets the first read finish and has to
    // fail in the second.
    EXPECT_THROW(
        {
          s.Deserialize(r);
          m.Deserialize(r);
        },
        ArchiveReader::Exception);
  }
  // A negative or huge list count.
  for (std::int32_t count : {-1, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    ArchiveWriter bad;
    // Follows the stored order by hand up to the first list in the groups. An empty first string
    // is not the marker, so the version comes next.
    bad.WriteString("");
    bad.WriteInt(30010);
    bad.WriteInt(0);  // 132
    bad.WriteInt(0);
    bad.WriteInt(0);  // 192, 124
    bad.WriteInt(0);
    bad.WriteInt(0);
    bad.WriteInt(0);
    bad.WriteString("");  // 30003
    bad.WriteString("");
    bad.WriteInt(0);
    bad.WriteInt(count);  // the list at 260
    ArchiveReader r(bad.bytes());
    SiteToolsSettings s;
    EXPECT_THROW(s.Deserialize(r), ArchiveReader::Exception);
  }
}

}  // namespace
