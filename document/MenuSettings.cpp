/*
 * Gives a settings object its default values, at construction and again whenever SetDefaults is
 * called on one already in use. A field the method does not assign keeps its old value. Some steps
 * read what earlier lines assigned, so their order matters: the tree images are copied into a
 * second array, and the font faces of the levels are built from the face lists and topFontFace.
 */
#include "document/MenuSettings.h"

#include <algorithm>

namespace {

// An XSLT 1.0 stylesheet that transforms nothing, for the user to fill in.
const char kEmptyStylesheet[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">\n"
    "    <xsl:output method=\"html\" version=\"4.0\"/>\n"
    "\n"
    "    <!-- insert your XSL transformations here -->\n"
    "\n"
    "</xsl:stylesheet>";

// Puts the separator before a part only once the result holds text, so leading empty parts leave
// no trace: "", "a", "b" with "; " give "a; b". An empty part further on still adds its separator,
// so "a", "", "b" give "a; ; b". An empty list gives empty text.
std::string Join(const StringList& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace

// A new object and a reset one share this one set of values, apart from fields that SetDefaults
// leaves alone.
MenuSettings::MenuSettings() { SetDefaults(); }

void MenuSettings::SetDefaults() {
  levelFlagA.fill(1);
  // Replaces each list instead of adding to it, so a second call leaves three faces and not six.
  // Their order is kept when the first list is joined below.
  for (StringList& faces : fontFaceLists) faces.assign({"Verdana", "Arial", "Helvetica"});
  levelFlagB.fill(0);
  levelFlagC.fill(0);
  colors.fill({"#003063", "", ""});
  levelStyle.fill({1, 0, 0});
  fontSizes.fill("12px");
  levelFlagD.fill(1);
  bgColors.fill("White");
  levelFlagE.fill(1);

  field1600 = 0;
  // Strings are emptied explicitly here and below, though a new object's would be empty anyway,
  // because MenuModel::Reset runs this over settings that may already hold text.
  field1604.clear();
  field1608 = "#FFFFFF";
  treeVisitedLinkColor.clear();
  visitedLinkColorOn = 0;
  topUnderlineLinks = 0;
  field1624 = "Blue";
  field1628 = 0;
  field1632 = 1;
  field1636 = 3;
  field1640 = 1;
  field1644 = 1;
  field1648 = 0;
  generateFrameset = 0;
  field1656 = 1;
  field1660 = 1;
  field1664 = 1;
  treeClickFolderToggles = 0;
  field1672 = 0;
  treeRememberExpanded = 0;
  field1680 = 1;
  field1684 = 1;
  field1688.clear();
  field1692.clear();
  field1696.clear();
  field1700 = 0;
  field1704.clear();
  field1708 = 1;
  field1712 = 1;
  treeLevelOffset = "20";
  // MenuModel::Reset changes this to 2 after calling here, so 1 stays only where the defaults are
  // used without that step.
  schemeBlockKind = 1;
  imageFolderHtml.clear();
  scriptFolderHtml.clear();
  imageFolderUpload.clear();
  scriptFolderUpload.clear();
  includeKind = 0;
  field1772 = 1;
  field1776 = 0;
  treeHideAboveLevel = 1;
  field1784 = 2;
  treeImages = {"exp5.gif", "col5.gif", "closed3.gif", "open3.gif", "file4.gif", "empty.gif"};
  treeImageOverrides.fill(std::string());
  field1832 = 9;
  field1836 = 2;
  field1840 = 2;
  field1844 = 2;
  field1856 = 0;
  field1860 = 0;
  field1864 = 0;
  field1868 = 0;
  field1872.clear();
  field1876.clear();
  field1880 = 0;
  field1884 = 0;
  field1888.clear();
  field1892 = 0;
  field1896 = 0;
  expandAllText = "Expand All";
  collapseAllText = "Collapse All";
  popupFitWidth = 0;
  fadeTime = 0;
  popupBorderSize = 2;
  popupOpacity = 100;
  popupItemSeparators = 0;
  topFullWidth = 0;
  topTextAlignment = 0;
  popupMenuWidth = 110;
  itemPadding = 3;
  orientation = 0;
  smallArrows = 1;
  arrowVariant = 0;
  openingEvent = 0;
  popupBorderColor = "Black";
  topVerticalPadding = 2;
  field1968 = 1;
  popupCloseDelay = 1000;
  closingEvent = 1;
  topItemSpacing = 20;
  topItemSeparators = 0;
  topShowArrows = 1;
  topNoInheritedBorder = 0;
  popupsInMenuFrame = 0;
  skinName.clear();
  hasBitmapScheme = 0;
  field2008 = 5;
  field2012 = 1;
  field2016 = 1;
  field2020 = 0;
  field2024 = 13;
  field2028 = 0;
  field2032 = 600;
  field2036 = 400;
  field2040 = 133;
  field2044 = 200;
  field2048 = 2;
  field2052 = 1;
  field2056 = 0;
  field2060 = 0xFF0000;
  field2064 = 0xFFFFFF;
  field2068 = 3;
  field2072 = 24;
  field2076 = 36;
  field2080 = 36;
  field2084 = 24;
  field2088 = 70;
  field2092 = 70;
  field2096 = 20;
  field2100 = 0;
  field2104 = 0;
  field2108 = 2;
  field2112.clear();
  field2116 = 0;
  field2120 = 9;
  field2124.clear();
  field2128.clear();
  field2132 = 0;
  field2136 = 2;
  field2140.clear();
  field2144 = 0;
  field2148 = 2;
  field2152.clear();
  field2156 = "#FFFFFF";
  field2160 = 0;
  field2164.clear();
  field2168 = 200;
  field2172 = 300;
  field2176 = 3;
  field2180 = 16;
  field2184 = 1;
  field2188 = 1;
  field2192 = "Root";
  field2196 = 10;
  field2200 = "#FFFFFF";
  field2204 = 0;
  field2208.clear();
  field2212 = 600;
  field2216 = 220;
  field2220 = 200;
  field2224 = 3;
  field2228 = 0;
  field2232 = 100;
  field2236 = 0;
  field2240 = 1;
  field2244 = 2;
  field2248 = 1;
  field2252 = 0;
  field2256 = 0;
  // Copies the text of the constant, so editing the stylesheet later leaves the default intact for
  // the next reset.
  xslStylesheet = kEmptyStylesheet;
  field2264.clear();
  field2268 = 10;
  field2272 = 150;
  field2276 = 1;
  field2280 = 2;
  field2284 = 20;
  field2288 = 2;
  field2292 = 3;
  field2296 = 1;
  field2300 = 0;
  field2304 = 1;
  field2308 = 0;
  field2312 = 1;
  field2316 = "/";
  field2320 = "Top";
  field2324 = 0;
  field2328 = 0;
  field2332.clear();
  field2336 = 0;
  field2340.clear();
  field2344 = 0;
  field2348 = 0;
  field2352 = 0;
  field2356 = 0;
  field2360 = 0;
  field2364 = 100;
  field2368 = 2;
  field2372 = 2;
  field2376 = 2;
  field2380 = 2;
  field2384 = 2;
  field2388 = 2;
  field2392 = 1;
  field2396.clear();
  field2400.clear();
  field2404.clear();
  field2408.clear();
  field2412 = 400;
  field2416 = 500;
  field2420 = 0;
  field2424 = 0;
  field2456 = 1;
  // The doubled backslash is a single character in the stored text, standing between the word and
  // the dashes.
  field2488 = "Navigate\\---------------";
  field2492 = "NavList";
  field2496 = 0;
  field2500 = 0;
  expandDirection = 0;
  field2508 = 0;
  field2512 = 1;
  field2516 = 0;
  field2520.clear();
  field2524 = "300";
  field2528 = "*";
  // MenuModel::Reset empties this name, topFrame and targetFrame again, so a new document starts
  // without them, while a model that was only constructed has them.
  popupFrame = "content";
  field2536 = "empty.htm";
  outputDirEmpty = 0;
  field2544.clear();
  outputDir.clear();
  field2552.clear();
  field2556.clear();
  field2560 = "21";
  // Takes as many leading names as field2596 has room for, beginning with "exp5.gif". Its size
  // must not exceed that of treeImages, or the copy would read past the end. Later changes to
  // treeImages do not reach this copy.
  std::copy_n(treeImages.begin(), field2596.size(), field2596.begin());
  field2616.clear();
  field2620 = 0;
  field2624.clear();
  treeCollapseSiblings = 0;
  field2632 = 1;
  field2636 = "Black";
  popupTextAlignment = 100;
  field2644.clear();
  objectNumber = 1;
  treeSyncWithUrl = 0;
  synchronizeText = "Synchronize";
  topGenerationMethod = 1;
  field2664 = 0;
  field2668 = "yellow";
  field2672 = 1;
  popupScrollbar = 1;
  popupBitmapBackground = 1;
  field2684 = 1;
  field2688 = 0;
  multipleObjects = 0;
  optimizeScript = 1;
  topFrame = "tree";
  targetFrame = "content";
  templateText.clear();
  field2712.clear();
  insertionPoint = -1;
  field2720 = -1;
  templateFile.clear();
  field2728.clear();
  // Zeroed along with the template text and file name, so no checksum of a former template
  // outlives it.
  templateCrc = 0;
  field2736 = 0;
  topFontFace = "Verdana,Arial,Helvetica";
  topFontStyle = 0;
  popupFontFace = "Verdana,Arial,Helvetica";
  popupFontStyle = 0;
  field2756 = 0;
  reverseExpand = 0;
  topPopupOffsetX = 0;
  topPopupOffsetY = 0;
  // The shadow and the glow get a size and a colour even though shadowOn and glowOn are 0, so
  // turning either on finds both filled in.
  shadowSize = 3;
  shadowColor = "black";
  glowSize = 6;
  glowColor = "#7b68ee";
  shadowOn = 0;
  glowOn = 0;
  separateScript = 1;
  arrowStyle = 0;
  topFixedWidthOn = 0;
  topFixedWidth = 100;
  field2812.clear();
  field2816 = 1;
  field2820.clear();
  field2892.fill(0);
  field2960.clear();
  scriptLanguage = 0;
  field2968 = 1;
  field2972 = 0;
  topOpacity = 100;
  menuBarWidth.clear();
  popupUnderlineLinks = 0;
  extraBgColors.clear();
  extraHighlightColors.clear();
  boldOnHover = 0;
  colorShift = 0;
  field3004.clear();
  saturationShift = 0;
  luminanceShift = 0;
  antiAlias = 0;
  keepOnTopWhenScrolling = 0;
  topMargin = 0;
  field3080 = 0;
  field3084 = 0;
  field3088 = 0;
  forceKeepOnTop = 0;
  topBorderColor.clear();
  topBorderSize = -1;
  iconColumnWidth = 20;
  hoverSound.clear();
  clickSound.clear();
  popupOpenSound.clear();
  field3120 = 0;
  field3124.clear();
  field3128 = 100;
  logFileName = "log.slg";
  field3136 = 0;
  scrollOutTime = 0;
  transitionSteps = 8;
  onlyTopPopups = 0;
  field3152 = 1;
  field3156 = 3;
  field3160 = 3;
  field3164 = 3;
  field3168 = 0;
  field3172 = 2;
  field3176 = 2;
  field3180 = 2;
  field3184 = 2;
  field3188 = 0;
  field3192 = 0;
  insertionMarkerText.clear();
  field3200.clear();
  autoImportTemplate = 0;
  scrollDelay = 50;
  scrollStep = 10;
  trackPath = 0;
  field3220 = 2;
  levelStrings.fill(std::string());
  relativePathPrefix.clear();
  openDelay = 0;
  spacerHeight = 10;
  highlightDummyItems = 1;
  popupShowArrows = 1;
  verticalNoPopups = 0;
  treeFolderImageSet = 11;
  popupOffsetX = 0;
  popupOffsetY = 2;
  field3340 = 0;
  field3344 = 1;
  field3348 = 1;
  field3352 = 0;
  field3356 = 0;
  noscriptLinks = 0;
  field3364 = 0;
  field3368.clear();
  field3372.clear();

  // The builder is handed the member itself to fill; the result template and the results page
  // below work the same way.
  BuildSearchFormElements(searchFormElements);
  field2460.clear();
  field2564.clear();  // field2592 after it keeps its value: only construction zeroes it
  // Each pair is a text and a description of it. The arrows and hard spaces in the texts are
  // already HTML entities, so escaping them again on output would show the entity names.
  searchTexts.assign({
      {"&lt;&lt;&nbsp;Previous", "Link to previous results"},
      {"Next&nbsp;&gt;&gt;", "Link to next results"},
      {"Total results", "Total result count"},
      {"Displaying results", "Currently displayed result numbers"},
      {"Search", "Search submit button"},
      {"No document matches your query.", "No results."},
  });
  BuildSearchResultTemplate(searchResultTemplate);
  BuildSearchResultsPage(searchResultsPage);

  indexPageNames.assign({"index.htm", "index.html", "index.shtm", "index.shtml", "index.asp", "index.php", "index.php3",
                         "index.php4", "index.cfm", "default.htm", "default.html", "default.shtm", "default.shtml",
                         "default.asp", "default.php", "default.php3", "default.php4", "default.cfm"});

  // Derived from the font face lists and topFontFace set above.
  levelFontFaces[0] = Join(fontFaceLists[0], "; ");
  // Only the first level is joined from its list, giving "Verdana; Arial; Helvetica"; the rest get
  // "Verdana,Arial,Helvetica" from topFontFace. Starting one past the beginning needs an array of
  // at least one level.
  std::fill(levelFontFaces.begin() + 1, levelFontFaces.end(), topFontFace);

  // Stays only until MenuModel::Reset, which puts "menu.htm" in its place.
  outputFileName = "sitemap.html";
  pageTitle = "Site Map";
}
