// The settings record of one menu and its skin: fonts, colours and sizes per
// menu level, the look of the top-level menu and the pop-ups, frames, the tree
// menu, site-map captions, hand-over output settings and the search page
// templates. Fields are listed in the order of the record's reference layout,
// which the scheme options, the hand-over "Raw" keys and the file formats use
// to identify them (see SettingsFields.h); fields without a settled meaning are
// named after their offset there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/SearchTemplates.h"
#include "document/StringPair.h"

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

struct MenuSettings {
  // Per-level arrays hold one entry per level (0 the top-level menu, 1 the
  // first pop-up level, up to 9) and variant (0 or 1). The scheme options
  // edit variant 1 of levels 0 and 1.
  static constexpr std::size_t kLevels = 10;
  static constexpr std::size_t kLevelEntries = 2 * kLevels;
  static constexpr std::size_t LevelEntry(std::size_t level, std::size_t variant) { return level * 2 + variant; }
  template <class T>
  using PerLevel = std::array<T, kLevelEntries>;

  // The three colours of a level entry in `colors`, and the matching "is set"
  // flags in `levelStyle`.
  enum LevelColour : std::size_t { kTextColour = 0, kHighlightTextColour = 1, kHighlightBackground = 2 };

  // Constructs every member empty or zero, then sets the defaults.
  MenuSettings();

  // Sets every field to its default and rebuilds the search templates; only
  // field2592 keeps what it holds.
  void SetDefaults();

  // Sixteen values a caller may store with the settings block.
  using ExtraValues = std::array<std::int32_t, 16>;

  // The settings block of a menu file. Serialize writes `extra`, or sixteen
  // zeros when it is null; Deserialize stores them into `extra` when it is
  // given and skips them otherwise. Fields that an older block lacks keep what
  // they hold. Deserialize returns 9 for a block of the current version or
  // later, else 5; a damaged block throws ArchiveReader::Exception.
  void Serialize(platform::archive::ArchiveWriter& archive, const ExtraValues* extra = nullptr) const;
  int Deserialize(platform::archive::ArchiveReader& archive, ExtraValues* extra = nullptr);
  // The newer settings that a menu file keeps beside the settings block. On a
  // damaged block the fields read before the damage keep their new values.
  void SerializeNewer(platform::archive::ArchiveWriter& archive) const;
  void DeserializeNewer(platform::archive::ArchiveReader& archive);

  PerLevel<std::int32_t> levelFlagA{};                 // 1 when the entry's font face list is not empty
  PerLevel<StringList> fontFaceLists;                  // font face names, one list an entry
  PerLevel<std::int32_t> levelFlagB{};                 // 1 when the entry's font style includes bold
  PerLevel<std::int32_t> levelFlagC{};                 // 2 when the entry's font style includes italic, else 0
  PerLevel<std::array<std::string, 3>> colors;         // text, highlight text and highlight background colour
  PerLevel<std::array<std::int32_t, 3>> levelStyle{};  // 1 when the matching colour of `colors` is set
  PerLevel<std::string> fontSizes;                     // option "Font size"
  PerLevel<std::int32_t> levelFlagD{};
  PerLevel<std::string> bgColors;       // option "Background color"
  PerLevel<std::int32_t> levelFlagE{};  // 1 when the entry's background colour is set
  std::int32_t field1600 = 0;           // set to 1 by the settings validation and normalisation
  std::string field1604;
  std::string field1608;
  std::string treeVisitedLinkColor;     // tree option "Color of visited links"
  std::int32_t visitedLinkColorOn = 0;  // 1 when treeVisitedLinkColor is set
  std::int32_t topUnderlineLinks = 0;   // top-level option "Underline links": 0 never, 1 on hover, 2 always
  std::string field1624;
  std::int32_t field1628 = 0;
  std::int32_t field1632 = 0;
  std::int32_t field1636 = 0;
  std::int32_t field1640 = 0;
  std::int32_t field1644 = 0;
  std::int32_t field1648 = 0;
  std::int32_t generateFrameset = 0;  // 1: the output gets a frameset page
  std::int32_t field1656 = 0;
  std::int32_t field1660 = 0;
  std::int32_t field1664 = 0;
  std::int32_t treeClickFolderToggles = 0;  // tree option "Clicking folder name expands/collapses"
  std::int32_t field1672 = 0;
  std::int32_t treeRememberExpanded = 0;  // tree option "Remember expanded folders"
  std::int32_t field1680 = 0;
  std::int32_t field1684 = 0;
  std::string field1688;
  std::string field1692;
  std::string field1696;
  std::int32_t field1700 = 0;
  std::string field1704;
  std::int32_t field1708 = 0;
  std::int32_t field1712 = 0;
  std::string treeLevelOffset;       // tree option "Offset between levels" (pixels, as text)
  std::int32_t schemeBlockKind = 0;  // 2: the scheme file holds a second settings block after the first
  StringList indexPageNames;         // file names taken as a folder's index page
  std::string imageFolderHtml;     // image folder URL as seen from the page; validation copies scriptFolderHtml into it
  std::string scriptFolderHtml;    // INI hand-over key "ScriptFolderHtml"
  std::string imageFolderUpload;   // image folder on disk; validation copies scriptFolderUpload into it
  std::string scriptFolderUpload;  // INI hand-over key "ScriptFolderUpload"
  std::int32_t includeKind = 0;    // an IncludeKind; 7 forces the relative path prefix and path tracking
  std::int32_t field1772 = 0;
  std::int32_t field1776 = 0;
  std::int32_t treeHideAboveLevel = 0;    // tree option "Upon loading hide all items above level"
  std::int32_t field1784 = 0;             // set to 1 for a vertical menu without pop-ups
  std::array<std::string, 6> treeImages;  // expand, collapse, closed folder, open folder, document, empty
  std::array<std::string, 5> treeImageOverrides;
  std::int32_t field1832 = 0;
  std::int32_t field1836 = 0;
  std::int32_t field1840 = 0;
  std::int32_t field1844 = 0;
  std::string outputFileName;  // output file name; INI hand-over key "OutputName"
  std::string pageTitle;
  std::int32_t field1856 = 0;
  std::int32_t field1860 = 0;
  std::int32_t field1864 = 0;
  std::int32_t field1868 = 0;
  std::string field1872;
  std::string field1876;
  std::int32_t field1880 = 0;
  std::int32_t field1884 = 0;
  std::string field1888;
  std::int32_t field1892 = 0;
  std::int32_t field1896 = 0;
  std::string expandAllText;             // caption of the expand-all control
  std::string collapseAllText;           // caption of the collapse-all control
  std::int32_t popupFitWidth = 0;        // option "Fit width"
  std::int32_t fadeTime = 0;             // option "Fading time (ms)"
  std::int32_t popupBorderSize = 0;      // pop-up option "Border size"
  std::int32_t popupOpacity = 0;         // pop-up option "Opacity (transparency)"
  std::int32_t popupItemSeparators = 0;  // pop-up option "Add item separators"
  std::int32_t topFullWidth = 0;         // 1: menuBarWidth is set to "100%" and this field cleared
  std::int32_t topTextAlignment = 0;     // top-level option "Text alignment": 0 center, 1 right, 2 left
  std::int32_t popupMenuWidth = 0;       // pop-up option "Menu width"
  std::int32_t itemPadding = 0;          // option "Item padding"
  std::int32_t orientation = 0;          // option "Menu orientation": 0 horizontal, 1 vertical
  std::int32_t smallArrows = 0;          // older arrow setting, derived from arrowStyle; also selects the icon size
  std::int32_t arrowVariant = 0;  // older arrow setting, derived from arrowStyle; selects the scroll button pictures
  std::int32_t openingEvent = 0;  // option "Opening event": 0 cursor over the item, 1 click
  std::string popupBorderColor;   // pop-up option "Border color"
  std::int32_t topVerticalPadding = 0;  // top-level option "Vertical padding"
  std::int32_t field1968 = 0;
  std::int32_t popupCloseDelay = 0;       // option "Popups automatically close after ... (ms)"
  std::int32_t closingEvent = 0;          // option "Event" (closing): 0 user clicks outside, 1 cursor moves outside
  std::int32_t topItemSpacing = 0;        // option "Horizontal space between items"
  std::int32_t topItemSeparators = 0;     // top-level option "Add item separators"
  std::int32_t topShowArrows = 0;         // top-level option "Show arrows"
  std::int32_t topNoInheritedBorder = 0;  // 1: an unset top-level border size becomes 0, not the pop-up's
  std::int32_t popupsInMenuFrame = 0;     // 1: with frames, the pop-ups open in the top-level menu's own frame
  std::string skinName;                   // option "Skin name"; also the base name of the bitmap-scheme (.sbs) file
  std::int32_t hasBitmapScheme = 0;       // 1 when the skin is a bitmap scheme
  std::int32_t field2008 = 0;
  std::int32_t field2012 = 0;
  std::int32_t field2016 = 0;
  std::int32_t field2020 = 0;
  std::int32_t field2024 = 0;
  std::int32_t field2028 = 0;
  std::int32_t field2032 = 0;
  std::int32_t field2036 = 0;
  std::int32_t field2040 = 0;
  std::int32_t field2044 = 0;
  std::int32_t field2048 = 0;
  std::int32_t field2052 = 0;
  std::int32_t field2056 = 0;
  std::int32_t field2060 = 0;
  std::int32_t field2064 = 0;
  std::int32_t field2068 = 0;
  std::int32_t field2072 = 0;
  std::int32_t field2076 = 0;
  std::int32_t field2080 = 0;
  std::int32_t field2084 = 0;
  std::int32_t field2088 = 0;
  std::int32_t field2092 = 0;
  std::int32_t field2096 = 0;
  std::int32_t field2100 = 0;
  std::int32_t field2104 = 0;
  std::int32_t field2108 = 0;
  std::string field2112;
  std::int32_t field2116 = 0;
  std::int32_t field2120 = 0;
  std::string field2124;
  std::string field2128;
  std::int32_t field2132 = 0;
  std::int32_t field2136 = 0;
  std::string field2140;
  std::int32_t field2144 = 0;
  std::int32_t field2148 = 0;
  std::string field2152;
  std::string field2156;
  std::int32_t field2160 = 0;
  std::string field2164;
  std::int32_t field2168 = 0;
  std::int32_t field2172 = 0;
  std::int32_t field2176 = 0;
  std::int32_t field2180 = 0;
  std::int32_t field2184 = 0;
  std::int32_t field2188 = 0;
  std::string field2192;
  std::int32_t field2196 = 0;
  std::string field2200;
  std::int32_t field2204 = 0;
  std::string field2208;
  std::int32_t field2212 = 0;
  std::int32_t field2216 = 0;
  std::int32_t field2220 = 0;
  std::int32_t field2224 = 0;
  std::int32_t field2228 = 0;
  std::int32_t field2232 = 0;
  std::int32_t field2236 = 0;
  std::int32_t field2240 = 0;
  std::int32_t field2244 = 0;
  std::int32_t field2248 = 0;
  std::int32_t field2252 = 0;
  std::int32_t field2256 = 0;
  std::string xslStylesheet;  // XSL stylesheet text
  std::string field2264;
  std::int32_t field2268 = 0;
  std::int32_t field2272 = 0;
  std::int32_t field2276 = 0;
  std::int32_t field2280 = 0;
  std::int32_t field2284 = 0;
  std::int32_t field2288 = 0;
  std::int32_t field2292 = 0;
  std::int32_t field2296 = 0;
  std::int32_t field2300 = 0;
  std::int32_t field2304 = 0;
  std::int32_t field2308 = 0;
  std::int32_t field2312 = 0;
  std::string field2316;
  std::string field2320;
  std::int32_t field2324 = 0;
  std::int32_t field2328 = 0;
  std::string field2332;
  std::int32_t field2336 = 0;
  std::string field2340;
  std::int32_t field2344 = 0;
  std::int32_t field2348 = 0;
  std::int32_t field2352 = 0;
  std::int32_t field2356 = 0;
  std::int32_t field2360 = 0;
  std::int32_t field2364 = 0;
  std::int32_t field2368 = 0;
  std::int32_t field2372 = 0;
  std::int32_t field2376 = 0;
  std::int32_t field2380 = 0;
  std::int32_t field2384 = 0;
  std::int32_t field2388 = 0;
  std::int32_t field2392 = 0;
  std::string field2396;
  std::string field2400;
  std::string field2404;
  std::string field2408;
  std::int32_t field2412 = 0;
  std::int32_t field2416 = 0;
  std::int32_t field2420 = 0;
  std::int32_t field2424 = 0;
  StringPairList searchTexts;  // texts of the search page controls, with descriptions
  std::int32_t field2456 = 0;
  StringPairList field2460;
  std::string field2488;
  std::string field2492;
  std::int32_t field2496 = 0;
  std::int32_t field2500 = 0;
  std::int32_t expandDirection = 0;  // expand direction code
  std::int32_t field2508 = 0;
  std::int32_t field2512 = 0;
  std::int32_t field2516 = 0;
  std::string field2520;
  std::string field2524;
  std::string field2528;
  std::string popupFrame;  // option "Pop-up menu frame"
  std::string field2536;
  std::int32_t outputDirEmpty = 0;  // 1 when the hand-over output folder is empty
  std::string field2544;
  std::string outputDir;  // INI hand-over key "OutputDir"
  std::string field2552;
  std::string field2556;
  std::string field2560;
  StringPairList field2564;
  std::int32_t field2592 = 0;
  std::array<std::string, 5> field2596;  // folder images of a vertical menu without pop-ups
  std::string field2616;
  std::int32_t field2620 = 0;
  std::string field2624;
  std::int32_t treeCollapseSiblings = 0;  // tree option "Collapse all siblings when expanding a folder"
  std::int32_t field2632 = 0;
  std::string field2636;
  std::int32_t popupTextAlignment = 0;  // pop-up option "Text alignment": 100 left, 101 center, 102 right
  std::string field2644;
  std::int32_t objectNumber = 0;         // INI hand-over key "ObjectNumber" (menu number on the page)
  std::int32_t treeSyncWithUrl = 0;      // option "Synchronization of menu with current URL"
  std::string synchronizeText;           // caption of the synchronise control
  std::int32_t topGenerationMethod = 0;  // 0 HTML code, 1 images with hover effect, 2 images without
  std::int32_t field2664 = 0;
  std::string field2668;  // copy of the top-level highlight background colour
  std::int32_t field2672 = 0;
  std::int32_t popupScrollbar = 0;         // option "Enable optional scrollbar"
  std::int32_t popupBitmapBackground = 0;  // option "Popup bitmap background"
  std::int32_t field2684 = 0;
  std::int32_t field2688 = 0;        // 0: the string at 1872 is emptied
  std::int32_t multipleObjects = 0;  // 1 when objectNumber is greater than 1
  std::int32_t optimizeScript = 0;   // INI hand-over key "OptimizeJS"
  std::string topFrame;              // option "Top-level menu frame"
  std::string targetFrame;           // option "Default target frame"
  std::string templateText;          // the imported HTML text of the template page
  std::string field2712;
  std::int32_t insertionPoint = 0;  // index into templateText where the menu code goes; -1: not set
  std::int32_t field2720 = 0;
  std::string templateFile;  // the file from which the template was imported; empty when none
  std::string field2728;
  std::int32_t templateCrc = 0;  // CRC-32 of the template text at its import
  std::int32_t field2736 = 0;
  std::string topFontFace;          // top-level option "Font face"
  std::int32_t topFontStyle = 0;    // top-level option "Font style": 0 regular, 1 bold, 2 italic, 3 bold italic
  std::string popupFontFace;        // pop-up option "Font face"
  std::int32_t popupFontStyle = 0;  // pop-up option "Font style"
  std::int32_t field2756 = 0;
  std::int32_t reverseExpand = 0;    // option "Reverse expand direction"
  std::int32_t topPopupOffsetX = 0;  // "Distance to menu bar": additional horizontal offset (pixels)
  std::int32_t topPopupOffsetY = 0;  // "Distance to menu bar": additional vertical offset (pixels)
  std::int32_t shadowSize = 0;       // option "Shadow size"
  std::string shadowColor;           // option "Shadow color"
  std::int32_t glowSize = 0;         // option "Radiance size"
  std::string glowColor;             // option "Radiance color"
  std::int32_t shadowOn = 0;         // option "Add shadow effect"
  std::int32_t glowOn = 0;           // option "Add glow effect"
  std::int32_t separateScript = 0;   // INI hand-over key "SeparateJS"
  std::int32_t arrowStyle = 0;       // option "'Expand pop-up' arrow style" (index into its 15 styles)
  std::int32_t topFixedWidthOn = 0;  // option "Enable fixed item width"
  std::int32_t topFixedWidth = 0;    // option "Width" (fixed top-level item width)
  std::string field2812;
  std::int32_t field2816 = 0;
  std::string field2820;
  FormElementList searchFormElements;          // the search form template (element list)
  std::array<std::string, 10> levelFontFaces;  // one font face text a level
  std::array<std::int32_t, 10> field2892{};
  ResultElementList searchResultTemplate;  // the search result entry template
  std::string field2960;
  std::int32_t scriptLanguage = 0;  // server-side language of a dynamic menu
  std::int32_t field2968 = 0;
  std::int32_t field2972 = 0;
  std::int32_t topOpacity = 0;           // top-level option "Opacity (transparency)"
  std::string menuBarWidth;              // option "Menu bar width" (text)
  std::int32_t popupUnderlineLinks = 0;  // pop-up option "Underline links"
  std::string extraBgColors;             // option "Extra background colors" (comma-separated)
  std::string extraHighlightColors;      // option "Extra highlight colors" (comma-separated)
  std::int32_t boldOnHover = 0;          // option "Make selected item bold"
  std::int32_t colorShift = 0;           // option "Color shift"
  StringList field3004;
  std::int32_t saturationShift = 0;         // option "Saturation shift"
  std::int32_t luminanceShift = 0;          // option "Luminance shift"
  std::int32_t antiAlias = 0;               // option "Apply anti-alias effect"
  std::int32_t keepOnTopWhenScrolling = 0;  // option "Keep on top when scrolling"
  std::int32_t topMargin = 0;               // option "Top margin"
  PageElementList searchResultsPage;        // the search results page template
  std::int32_t field3080 = 0;
  std::int32_t field3084 = 0;
  std::int32_t field3088 = 0;
  std::int32_t forceKeepOnTop = 0;   // option "Force keep on top"
  std::string topBorderColor;        // top-level option "Border color"
  std::int32_t topBorderSize = 0;    // top-level option "Border size"; -1 = not set
  std::int32_t iconColumnWidth = 0;  // option "Icon column width"
  std::string hoverSound;            // option "Item hover sound"
  std::string clickSound;            // option "Item click sound"
  std::string popupOpenSound;        // option "Popup open sound"
  std::int32_t field3120 = 0;
  std::string field3124;
  std::int32_t field3128 = 0;
  std::string logFileName;  // log file name
  std::int32_t field3136 = 0;
  std::int32_t scrollOutTime = 0;    // option "Scroll-out time (ms)"
  std::int32_t transitionSteps = 0;  // option "Steps"
  std::int32_t onlyTopPopups = 0;    // option "Only top popups"
  std::int32_t field3152 = 0;
  std::int32_t field3156 = 0;
  std::int32_t field3160 = 0;
  std::int32_t field3164 = 0;
  std::int32_t field3168 = 0;
  std::int32_t field3172 = 0;
  std::int32_t field3176 = 0;
  std::int32_t field3180 = 0;
  std::int32_t field3184 = 0;
  std::int32_t field3188 = 0;
  std::int32_t field3192 = 0;
  std::string insertionMarkerText;  // marks the insertion point in templateFile for the auto-import
  std::string field3200;
  std::int32_t autoImportTemplate = 0;  // re-import templateFile at every generation
  std::int32_t scrollDelay = 0;         // option "Scroll delay (ms)"
  std::int32_t scrollStep = 0;          // option "Scroll step"
  std::int32_t trackPath = 0;           // INI hand-over key "TrackPath"
  std::int32_t field3220 = 0;
  std::array<std::string, 20> levelStrings;
  std::string relativePathPrefix;        // set from the hand-over when "ModifyRelativePaths" is true
  std::int32_t openDelay = 0;            // option "Delay before open"
  std::int32_t spacerHeight = 0;         // option "White-space separator height"
  std::int32_t highlightDummyItems = 0;  // option "Highlight dummy items"
  std::int32_t popupShowArrows = 0;      // pop-up option "Show arrows"
  std::int32_t verticalNoPopups = 0;     // option "Vertical menu without popups (variable size)"
  std::int32_t treeFolderImageSet = 0;   // option "'Expand/collapse folder' images"
  std::int32_t popupOffsetX = 0;         // "Distance to parent pop-up": additional horizontal offset (pixels)
  std::int32_t popupOffsetY = 0;         // "Distance to parent pop-up": additional vertical offset (pixels)
  std::int32_t field3340 = 0;
  std::int32_t field3344 = 0;
  std::int32_t field3348 = 0;
  std::int32_t field3352 = 0;
  std::int32_t field3356 = 0;
  std::int32_t noscriptLinks = 0;  // 1: a plain link list follows the top-level menu in a noscript element
  std::int32_t field3364 = 0;
  std::string field3368;
  std::vector<std::shared_ptr<const void>> field3372;  // carried for the layout; nothing fills it
};
