// Keeping the two forms of the menu settings consistent: the fields that the
// options edit (a font face text, a style word, frame names) and the per-level
// arrays and flags that the generator and the files use.
#include <string>

#include "document/MenuModel.h"
#include "document/TextLists.h"
#include "platform/text/NoCase.h"

namespace {

using Flag = std::int32_t;

// Gives 0 or 1 as a 32-bit integer, the type of the flag fields. Only an empty text counts as
// unset.
Flag IsSet(const std::string& s) { return s.empty() ? 0 : 1; }

// Removes the whole run of separators, of both sorts; a path made of nothing else becomes empty.
void TrimTrailingSeparators(std::string& path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
}

// Clearing first keeps faces of an earlier run out of the list.
void Refill(StringList& list, const std::string& faces) {
  list.clear();
  SplitStringList(faces, list);
}

// Folder images of a vertical menu without pop-ups: (collapse, expand).
struct FolderImages {
  const char* collapse;
  const char* expand;
};
// Indexed by treeFolderImageSet, so the order of the rows is part of the stored setting. The row
// does not equal the number in the file name: row 6 is col8.gif and row 7 is col7.gif.
constexpr FolderImages kFolderImages[] = {
    {"", ""},
    {"col1.gif", "exp1.gif"},
    {"col2.gif", "exp2.gif"},
    {"col33.gif", "exp33.gif"},
    {"col5.gif", "exp5.gif"},
    {"col6.gif", "exp6.gif"},
    {"col8.gif", "exp8.gif"},
    {"col7.gif", "exp7.gif"},
    {"col11.gif", "exp11.gif"},
    {"col12.gif", "exp12.gif"},
    {"col13.gif", "exp13.gif"},
    {"col14.gif", "exp14.gif"},
};

// Warnings about defaulted frame names go to a diagnostic trace that nobody
// reads; kept as a hook for debugging.
void Trace(const char* /*message*/) {}

}  // namespace

// Here the edited fields win and the per-level arrays are rebuilt from them. The order matters,
// since later steps read what earlier ones have settled.
void MenuModel::ValidateSettings() {
  MenuSettings& s = settings;
  SiteToolsSettings& w = siteTools;
  constexpr std::size_t kText = MenuSettings::kTextColour;

  s.indexPageNames = w.siteIndexPageNames;
  if (w.archiveKind == 0) w.archiveKind = 2;
  // Two empty names are equal too but mean no frames, hence the test for emptiness.
  s.popupsInMenuFrame = (!s.popupFrame.empty() && s.popupFrame == s.topFrame) ? 1 : 0;
  s.schemeBlockKind = 2;
  TrimTrailingSeparators(s.outputDir);
  if (s.includeKind == 7) {
    s.relativePathPrefix = "<root>";
    s.trackPath = 1;
  }
  TrimTrailingSeparators(s.scriptFolderUpload);
  // Copied after the trimming, so both upload folders lose their trailing separators. The HTML
  // folder is copied as it stands.
  s.imageFolderUpload = s.scriptFolderUpload;
  s.imageFolderHtml = s.scriptFolderHtml;
  if (s.multipleObjects == 0) {
    s.objectNumber = 1;
    s.optimizeScript = 1;
  }
  if (s.objectNumber < 1) s.objectNumber = 1;
  if (s.hasBitmapScheme != 0 && (s.skinName.empty() || platform::text::EqualsNoCase(s.skinName, "gray"))) {
    s.skinName = "RadO";
  }
  if (s.field2688 == 0) s.field1872.clear();
  w.siteOutputDir = s.outputDir;
  if (s.scrollOutTime > 0) s.fadeTime = 0;
  if (s.transitionSteps < 2) s.transitionSteps = 2;
  // A one-time request: clearing the flag lets a later change of menuBarWidth survive the next
  // run.
  if (s.topFullWidth != 0) {
    s.menuBarWidth = "100%";
    s.topFullWidth = 0;
  }
  // Has to precede both blocks that test verticalNoPopups, so that a horizontal menu skips them.
  if (s.orientation == 0) s.verticalNoPopups = 0;
  s.field2816 = 1;
  s.visitedLinkColorOn = IsSet(s.treeVisitedLinkColor);
  if (s.verticalNoPopups != 0) {
    const std::int32_t set = s.treeFolderImageSet;
    // Rows 0 to 11 exist. For another number the first two images stay as they are, while the
    // other three are cleared regardless.
    if (set >= 0 && set < static_cast<std::int32_t>(std::size(kFolderImages))) {
      s.field2596[0] = kFolderImages[set].expand;
      s.field2596[1] = kFolderImages[set].collapse;
    }
    s.field2596[2].clear();
    s.field2596[3].clear();
    s.field2596[4].clear();
    s.field1784 = 1;
  }
  s.scriptLanguage = 0;
  s.field1600 = 1;
  Refill(s.fontFaceLists[1], s.topFontFace);
  Refill(s.fontFaceLists[3], s.popupFontFace);
  // Entries 0 and 2 take their look from 1 and 3. This has to happen before the loop below, which
  // derives flags from these lists and colours.
  if (s.verticalNoPopups != 0) {
    s.fontSizes[0] = s.fontSizes[1];
    s.fontSizes[2] = s.fontSizes[3];
    s.levelFlagD[0] = s.levelFlagD[1];
    s.levelFlagD[2] = s.levelFlagD[3];
    Refill(s.fontFaceLists[0], s.topFontFace);
    Refill(s.fontFaceLists[2], s.popupFontFace);
    s.colors[0][kText] = s.colors[1][kText];
    s.colors[2][kText] = s.colors[3][kText];
  }
  s.levelFlagB[0] = s.levelFlagB[1] = s.topFontStyle & 1;
  // Keeps the bit's own value, so levelFlagC is 0 or 2 while levelFlagB is 0 or 1. A style of 3
  // gives 1 and 2.
  s.levelFlagC[0] = s.levelFlagC[1] = s.topFontStyle & 2;
  s.levelFlagB[2] = s.levelFlagB[3] = s.popupFontStyle & 1;
  s.levelFlagC[2] = s.levelFlagC[3] = s.popupFontStyle & 2;
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    s.levelFlagA[k] = s.fontFaceLists[k].empty() ? 0 : 1;
    s.levelFlagE[k] = IsSet(s.bgColors[k]);
    for (std::size_t j = 0; j < 3; ++j) s.levelStyle[k][j] = IsSet(s.colors[k][j]);
  }
  if (s.topFrame.empty() && s.popupFrame.empty()) {
    s.generateFrameset = 0;
  } else {
    s.generateFrameset = 1;
    if (s.topFrame.empty()) {
      Trace("Warning: The top-level menu frame name is undefined. Using default frame name 'menu'.");
      s.topFrame = "menu";
    }
    if (s.popupFrame.empty()) {
      Trace("Warning: The pop-up menu frame name is undefined. Using default frame name 'content'.");
      s.popupFrame = "content";
    }
  }
  // Vertical gives 0 or 1, horizontal 2 or 3; the odd value is the reversed one.
  if (s.orientation != 0) {
    s.expandDirection = s.reverseExpand != 0 ? 1 : 0;
  } else {
    s.expandDirection = s.reverseExpand != 0 ? 3 : 2;
  }
  s.reverseExpand = (s.expandDirection == 1 || s.expandDirection == 3) ? 1 : 0;
  s.smallArrows = (s.arrowStyle != 1 && s.arrowStyle != 3) ? 1 : 0;
  s.arrowVariant = 0;
  s.field2668 = s.colors[1][MenuSettings::kHighlightBackground];
}

// The opposite direction to ValidateSettings: the stored lists, flags and direction win, and the
// edited fields are rebuilt from them.
void MenuModel::NormalizeSettings() {
  MenuSettings& s = settings;
  SiteToolsSettings& w = siteTools;

  s.schemeBlockKind = 2;
  s.outputDir = w.siteOutputDir;
  s.field1600 = 1;
  s.topFontFace = JoinStringList(s.fontFaceLists[1], ",");
  s.popupFontFace = JoinStringList(s.fontFaceLists[3], ",");
  s.topFontStyle = (s.levelFlagB[1] != 0 ? 1 : 0) + (s.levelFlagC[1] != 0 ? 2 : 0);
  s.popupFontStyle = (s.levelFlagB[3] != 0 ? 1 : 0) + (s.levelFlagC[3] != 0 ? 2 : 0);
  // Only the entries behind the edited fields are refreshed; ValidateSettings recomputes all of
  // them.
  for (std::size_t k : {std::size_t{1}, std::size_t{3}}) {
    s.levelFlagA[k] = s.fontFaceLists[k].empty() ? 0 : 1;
    s.levelFlagE[k] = IsSet(s.bgColors[k]);
    for (std::size_t j = 0; j < 3; ++j) s.levelStyle[k][j] = IsSet(s.colors[k][j]);
  }
  // -1 stands for a border not set yet. A size of 0 is a real choice and is kept.
  if (s.topBorderSize == -1) {
    s.topBorderSize = s.topNoInheritedBorder != 0 ? 0 : s.popupBorderSize;
    s.topBorderColor = s.popupBorderColor;
  }
  // A leftover name would make ValidateSettings turn generateFrameset on again.
  if (s.generateFrameset == 0) {
    s.popupFrame.clear();
    s.topFrame.clear();
  }
  s.reverseExpand = (s.expandDirection == 1 || s.expandDirection == 3) ? 1 : 0;
  w.siteIndexPageNames = s.indexPageNames;
  if (s.topFullWidth != 0) {
    s.menuBarWidth = "100%";
    s.topFullWidth = 0;
  }
}
