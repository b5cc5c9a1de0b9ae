// The client script of one drop-down menu: the menu object whose variables the
// runtime script reads, the item data, preloading and the top-level style
// sheet, and the inclusion of the runtime script itself.
#include <algorithm>
#include <filesystem>
#include <locale>
#include <ostream>
#include <string>

#include "document/MenuSettings.h"
#include "generator/BitmapScheme.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/ScriptText.h"
#include "generator/SiteFiles.h"
#include "platform/text/NoCase.h"

namespace OutputCreator {
namespace {

// A skin's background picture, named by its scheme file relative to the
// graphics folder: the skin may come from a stranger, so the name must stay
// in that folder and the file must be a picture before it goes onto the site.
bool CopyPictureOver(const std::string& name, const std::string& source, const std::string& destination,
                     std::string& error) {
  // Checked before the source is opened, so a name leading out of the folder is refused without
  // reading anything.
  if (!StaysInsideFolder(name)) {
    error = "invalid image name \"" + name + "\"";
    return false;
  }
  std::string bytes;
  // The reader returns its error as text, empty on success. The bytes it checked are the ones
  // written below, so the file is not opened a second time between check and copy.
  error = ReadSiteFile(kPictureFile, source, bytes);
  if (!error.empty()) return false;
  if (WriteFileBytes(destination, bytes)) return true;
  error = "cannot write \"" + destination + "\"";
  return false;
}

// The frame links load into. With the pop-ups in the menu's frame the pop-up
// frame is the menu's own: its links go to the frame the frameset page
// writes beside it, so that they never replace the menu.
std::string LinkFrame(const MenuSettings& s) {
  // The target frame wins over the pop-up frame. If the result is the menu's own frame on a
  // frameset page, compared without regard to case, the content frame replaces it: with no target
  // frame, "Menu" as pop-up frame and "menu" as top frame, links go to the content frame.
  const std::string& frame = s.targetFrame.empty() ? s.popupFrame : s.targetFrame;
  if (s.generateFrameset != 0 && platform::text::EqualsNoCase(frame, s.topFrame)) return ContentFrameName(s);
  return frame;
}

constexpr char kSchemeSection[] = "BitmapSchemeFileSettings";
// Positions of the bar's and the pop-ups' styles in the per-level setting arrays. The first pop-up
// level's entry gives the styles written for the pop-ups.
constexpr std::size_t kTopEntry = MenuSettings::LevelEntry(0, 1);
constexpr std::size_t kPopupEntry = MenuSettings::LevelEntry(1, 1);

const char* Bool(bool value) { return value ? "true" : "false"; }
int Flag(bool value) { return value ? 1 : 0; }

// What the bitmap scheme settings of a menu give the script.
struct SchemeState {
  bool read = false;          // the menu has a bitmap scheme whose settings were read
  bool popupBitmaps = false;  // the pop-ups use the scheme's backgrounds
  bool gifCopy = false;       // the scheme's ready-made backgrounds are copied
  // True also when there was nothing to copy; one missing name or failed copy makes it false, and
  // the script is then told that the menu has no bitmap scheme.
  bool allCopied = true;
  bool endPicture = true;     // the bar ends with a picture ("TopLevelClose")
};

// Turns the skin's scheme file into the few facts the script needs, and copies the ready-made
// backgrounds where they can be used unchanged. It also adjusts the settings themselves, so the
// caller's `s` is different afterwards.
SchemeState ReadSchemeSettings(MenuSettings& s, OutputContext& context, const std::string& prefix,
                               bool bitmapTop) {
  SchemeState state;
  // Without a scheme the defaults stand: nothing read, nothing copied, no pop-up bitmaps.
  if (s.hasBitmapScheme == 0 || s.skinName.empty()) return state;
  state.read = true;
  const std::string sbs = s.skinName + ".sbs";
  ApplySchemeOrientation(s);
  std::string text;
  ReadSbsString(sbs, kSchemeSection, "PopupBitmaps", text);
  // The pop-ups use bitmaps unless the scheme says "False", in whatever case, and provided
  // HasPopupBitmaps agrees.
  state.popupBitmaps = !platform::text::EqualsNoCase(text, "False") && HasPopupBitmaps(s);

  // Both 0 and 100 stand for an unchanged luminance or saturation.
  const auto noShift = [](int shift) { return shift == 0 || shift == 100; };
  // The scheme's pictures fit only if no colour change is asked for. With a generation method
  // other than 0, a colour shift of 0, luminance 100 and saturation 0 still allow the copy, while
  // saturation 50 rules it out. A bar drawn as bitmaps rules it out in either case.
  state.gifCopy = !bitmapTop && (s.topGenerationMethod == 0 ||
                                 (s.colorShift == 0 && noShift(s.luminanceShift) && noShift(s.saturationShift)));
  BitmapSchemeMetrics metrics;
  LoadBitmapSchemeMetrics(sbs, metrics);
  state.endPicture = !metrics.paths[3].empty();
  if (state.gifCopy) {
    const std::string folder = GetImageFolder(context, s);
    CreateFolderPath(folder);
    // Pictures 0 to 3 are copied for every such menu, 4 to 6 only when the pop-ups use bitmaps,
    // matching the range that is preloaded later.
    const int last = state.popupBitmaps ? 6 : 3;
    for (int i = 0; i <= last; ++i) {
      const std::string source =
          GetProgramFilePath(JoinPath(GraphicsFolderName(), metrics.paths[static_cast<std::size_t>(i)],
                                      PathSeparator::Slash));
      // With the prefix "sitemap_m1" picture 4 becomes "sitemap_m1bg4.gif". The preload code
      // builds the same name from its own parts, so the two must change together.
      const std::string destination =
          JoinPath(folder, prefix + "bg" + std::to_string(i) + ".gif", PathSeparator::Slash);
      const std::string& name = metrics.paths[static_cast<std::size_t>(i)];
      std::string error;
      // A picture the scheme does not name is no error: the run goes on and only allCopied records
      // it. A named picture that cannot be copied also marks the run as failed, yet the remaining
      // ones are still tried.
      if (name.empty()) {
        state.allCopied = false;
      } else if (!CopyPictureOver(name, source, destination, error)) {
        // The menu would show a part without its picture: the run fails.
        WriteGenerationLog("Error: Could not copy image from " + source + " to " + destination + ": " + error);
        context.writeError = true;
        state.allCopied = false;
      }
    }
  }
  // The scheme's item width replaces the user's pop-up width, and a width of 0 or less leaves the
  // setting as it is.
  if (metrics.popupItemWidth > 0 && HasPopupBitmaps(s)) s.popupMenuWidth = metrics.popupItemWidth;
  return state;
}

int SchemeInt(const MenuSettings& s, const char* key) {
  int value = 0;
  ReadSbsInt(s.skinName + ".sbs", kSchemeSection, key, value, 0);
  return value;
}

// A level offset that is not a number would leave the assignment without a
// value and stop the whole script.
std::string LevelOffset(const std::string& text) {
  // A leading minus is set aside for the test but kept in the result: "-12" stays "-12", while
  // "12px" becomes "0".
  const std::string_view digits = !text.empty() && text[0] == '-' ? std::string_view(text).substr(1) : text;
  return IsAllDigits(digits) ? text : std::string("0");
}

void WriteColourArray(std::ostream& out, const std::string& name, const char* variable, const std::string& list) {
  StringList colours;
  SplitStringList(list, colours, ",");
  // A list of separators alone has no colour to cycle through.
  if (colours.empty()) return;
  // Element 0 is an empty string, so the colours count from 1: the list "red,blue" gives an array
  // of three with "red" at index 1.
  out << name << "." << variable << "=new Array(\"\",";
  for (std::size_t i = 0; i < colours.size(); ++i) {
    out << (i == 0 ? "" : ",") << "\"" << EscapeJsString(CssValue(colours[i])) << "\"";
  }
  out << ");\n";
}

std::string LevelColour(const MenuSettings& s, std::size_t entry, MenuSettings::LevelColour which,
                        const std::string& fallback) {
  const std::string& colour = s.colors[entry][which];
  // Both are needed, the flag that switches the level's own colour on and a colour. A flag without
  // a colour gives the fallback, so no empty value reaches a style by accident.
  return s.levelStyle[entry][which] != 0 && !colour.empty() ? colour : fallback;
}

std::string LevelBackground(const MenuSettings& s, std::size_t entry, const std::string& fallback) {
  return s.levelFlagE[entry] != 0 && !s.bgColors[entry].empty() ? s.bgColors[entry] : fallback;
}

// Writes the menu object's variables as assignments, which the runtime script reads once it is
// loaded. The names are the contract with that script, so renaming one here cuts it off from its
// reader.
void WriteVariables(std::ostream& out, const MenuSettings& s, const OutputContext& context, const OutputMenu& root,
                    const std::string& name, const SchemeState& scheme, bool bitmapTop) {
  // Writes the value as it stands, without quotes. What goes through here must already be a valid
  // script value: a number, a Bool result or a checked text such as LevelOffset gives.
  const auto line = [&out, &name](const char* variable, const auto& value) {
    out << name << "." << variable << "=" << value << ";\n";
  };
  // For texts from the settings: escaped and quoted, so that a quote in a frame name cannot end
  // the string early.
  const auto text = [&out, &name](const char* variable, const std::string& value) {
    out << name << "." << variable << "=\"" << EscapeJsString(value) << "\";\n";
  };
  // The runtime puts these into styles.
  const auto css = [&text](const char* variable, const std::string& value) { text(variable, CssValue(value)); };
  out << name << ".v17=null;\n";
  out << name << ".v17Timeout='';\n";
  out << "var maxZ=1000;\n";
  out << name << ".v18;\n";
  out << name << ".targetFrame;\n";
  out << "var docLoaded=false;\n";
  out << name << ".bIncBorder=true;\n";
  out << name << ".v29=null;\n";
  out << name << ".v29Str='';\n";
  line("v55", s.popupScrollbar != 0 ? s.scrollDelay : 0);
  line("scrollStep", s.scrollStep);
  line("fadingSteps", std::max(s.transitionSteps, 2));
  line("itemOverDelay", s.openDelay);
  line("transTLO", Flag(s.onlyTopPopups != 0));
  line("fixSB", Flag(s.forceKeepOnTop != 0));
  // 0 is off; otherwise 2 on a frameset page and 1 on a single page.
  line("v62", s.treeSyncWithUrl == 0 ? 0 : (s.generateFrameset != 0 ? 2 : 1));
  if (s.trackPath != 0) {
    // Finds the image folder in the browser from the address of the marker image, which
    // WriteMenuScript puts on the page before the script. From "site/img/empty.gif" the part
    // before the last separator, "site/img", is kept; an address without a separator gives ".".
    out << "var pth = document.getElementById('TrackPath_" << name << "').src;\n"
        << R"(if (pth.lastIndexOf("\\")>pth.lastIndexOf("/")) {sepCh = "\\";} else {sepCh = "/";})" << "\n"
        << "var pths = pth.lastIndexOf(sepCh);\n"
        << "pth = (pths==-1)?'.':pth.substring(0,pths);\n"
        << name << ".v21=pth;\n";
    if (!s.relativePathPrefix.empty()) {
      // Cuts off one more folder from the path found above, so "site/img" becomes "site".
      out << "pths = pth.lastIndexOf(sepCh);\n"
          << "pth = (pths==-1)?'.':pth.substring(0,pths);\n"
          << name << ".v57=pth;\n";
      text("v56", s.relativePathPrefix);
    }
  } else {
    text("v21", GetImageFolderUrl(context, s));
  }
  // The depth counts levels of items and is capped at 9, so a deeper menu still reports 9.
  line("maxlev", std::min(GetTreeDepth(root, 0), 9));
  line("v22", s.popupTextAlignment == 101 ? 1 : (s.popupTextAlignment == 102 ? 2 : 0));
  line("sepH", s.spacerHeight);
  line("bHlNL", s.highlightDummyItems);
  line("showA", Flag(s.popupShowArrows != 0));
  line("bVarWidth", s.popupFitWidth);
  // The delays exclude each other: with a scroll-out time above 0 the fade time is written as 0.
  line("bShowDel", s.scrollOutTime > 0 ? 0 : s.fadeTime);
  line("scrDel", s.scrollOutTime);
  line("v23", s.popupMenuWidth);
  line("levelOffset", LevelOffset(s.treeLevelOffset));
  line("bord", s.popupBorderSize);
  // A padding of 0 is written as 1, so the runtime does not get a zero here.
  line("vertSpace", s.itemPadding == 0 ? 1 : s.itemPadding);
  line("sep", Flag(s.popupItemSeparators != 0));
  line("v19", Bool(s.generateFrameset != 0));
  // Here 0 means that the menu does not follow the scrolling, so a margin of 0 has to be written
  // as -1 to stay distinct. A margin of 10 is written as 10.
  line("bkv", s.keepOnTopWhenScrolling == 0 ? 0 : (s.topMargin == 0 ? -1 : s.topMargin));
  line("rev", Flag(s.reverseExpand != 0));
  // Shadow and glow share the two variables and the sign tells them apart: a shadow of 4 is
  // written as 4, a glow of 4 as -4. If both are on, the shadow wins.
  if (s.shadowOn != 0) {
    line("shs", s.shadowSize);
    out << name << ".shc='" << EscapeJsSingle(CssValue(s.shadowColor)) << "';\n";
  } else if (s.glowOn != 0) {
    out << name << ".shs=-" << s.glowSize << ";\n";
    out << name << ".shc='" << EscapeJsSingle(CssValue(s.glowColor)) << "';\n";
  } else {
    out << name << ".shs=0;\n";
  }
  if (s.popupUnderlineLinks != 0) line("popu", s.popupUnderlineLinks);
  line("xOff", s.topPopupOffsetX);
  line("yOff", s.topPopupOffsetY);
  line("xSOff", s.popupOffsetX);
  line("ySOff", s.popupOffsetY);
  line("v20", Bool(s.popupsInMenuFrame != 0));
  text("cntFrame", LinkFrame(s));
  text("menuFrame", s.topFrame);
  text("v24", s.popupsInMenuFrame != 0 && s.generateFrameset != 0 ? s.topFrame : s.popupFrame);
  line("mout", Bool(s.closingEvent != 0));
  line("iconSize", s.smallArrows != 0 ? 8 : 16);
  line("closeDelay", s.popupCloseDelay);
  css("tlmOrigBg", LevelBackground(s, kTopEntry, ""));
  css("tlmOrigCol", LevelColour(s, kTopEntry, MenuSettings::kTextColour, ""));
  if (s.boldOnHover != 0) out << name << ".boh=1;\n";
  WriteColourArray(out, name, "adbg", s.extraBgColors);
  WriteColourArray(out, name, "adbg2", s.extraHighlightColors);
  line("v25", Bool(s.hasBitmapScheme != 0 && scheme.allCopied));
  line("v52", Bool(bitmapTop));
  // Full opacity is written as 0, so the runtime sees a value other than 0 only when the pop-ups
  // are to be translucent.
  out << name << ".v60 = " << (s.popupOpacity == 100 ? 0 : s.popupOpacity) << ";\n";
  line("v11", Bool(scheme.popupBitmaps));
  // Overrides the border size assigned further up, so it has to stay after that line.
  if (scheme.popupBitmaps) out << name << ".bord=0;\n";
  line("v10", scheme.popupBitmaps ? SchemeInt(s, "PopupOpenHeight") : 0);
  out << name << ".ppLeftPad = " << (scheme.popupBitmaps ? SchemeInt(s, "PopupLeftPadding") : 5) << ";\n";
  // The icon column gets its width only when the context's scanFlag is set; otherwise it takes no
  // room.
  out << name << ".v54 = " << (context.scanFlag ? s.iconColumnWidth : 0) << ";\n";
  line("v01", scheme.popupBitmaps ? SchemeInt(s, "PopupRightPadding") : 2);
  css("tlmHlBg", LevelColour(s, kTopEntry, MenuSettings::kHighlightBackground, ""));
  css("tlmHlCol", LevelColour(s, kTopEntry, MenuSettings::kHighlightTextColour, "blue"));
  css("borderCol", s.popupBorderColor);
  if (s.generateFrameset != 0) line("menuPos", s.expandDirection);
  line("menuHorizontal", Bool(s.orientation == 0));
  out << name << ".scrollHeight=6;\n";
}

void RemoveFile(const std::string& path) {
  // The overload with an error code does not throw, so a file that is missing or locked does not
  // stop the run.
  std::error_code ec;
  std::filesystem::remove(platform::fs::ToNative(path), ec);
}

}  // namespace

// Counts the levels of items below a menu. A bar without children gives the starting depth; a bar
// whose item B holds B2, which in turn holds a leaf, gives 3 from a start of 0.
int GetTreeDepth(const OutputMenu& menu, int depth) {
  if (!menu.HasChildren()) return depth;
  int deepest = depth + 1;
  for (const auto& sub : menu.subMenus) deepest = std::max(deepest, GetTreeDepth(*sub, depth + 1));
  return deepest;
}

// Writes the pop-up style as one array of ten values, the last two taken from the top level. They
// have no names, so their order is fixed: a value put in between would shift those after it for
// whoever reads them by index.
void WriteAttributeArray(std::ostream& out, const MenuSettings& s, const std::string& name) {
  const std::size_t k = kPopupEntry;
  std::string size = s.levelFlagD[k] != 0 && !s.fontSizes[k].empty() ? s.fontSizes[k] : "x-small";
  // A bare number gets a unit, "12" becoming "12px"; a size such as "x-small" or "10pt" stays as
  // it is.
  if (IsAllDigits(size)) size += "px";
  // With a bitmap scheme the default background is left empty instead of white.
  const std::string white = s.hasBitmapScheme != 0 ? "" : "white";
  const std::string background = LevelBackground(s, k, white);
  std::string faces;
  if (s.levelFlagA[k] != 0 && !s.fontFaceLists[k].empty()) {
    // The font list is made ready for a style here, so it is written below with the script
    // escaping alone, unlike the other texts.
    faces = CssFontFamilies(s.fontFaceLists[k]);
  } else {
    faces = "Arial";
  }
  // Each is put into a style by the runtime.
  const auto q = [](const std::string& value) { return "\"" + EscapeJsString(CssValue(value)) + "\""; };
  // The pop-up's normal background is the fallback for its highlight, so an item without a
  // highlight colour keeps its background under the mouse.
  out << name << ".attr = new Array (" << q(size) << "," << Bool(s.levelFlagB[k] != 0) << ","
      << Bool(s.levelFlagC[k] != 0) << "," << q(LevelColour(s, k, MenuSettings::kTextColour, "black")) << ","
      << q(background) << "," << q(LevelColour(s, k, MenuSettings::kHighlightTextColour, "blue")) << ","
      << "\"" << EscapeJsString(faces) << "\""
      << "," << q(LevelColour(s, k, MenuSettings::kHighlightBackground, background)) << ","
      << q(LevelColour(s, kTopEntry, MenuSettings::kTextColour, "black")) << ","
      << q(LevelBackground(s, kTopEntry, white)) << ");\n\n";
}

// Writes a script line that joins the variables stp and stq around the id. stp opens the image tag
// and stq ends in the middle of the source address, so both must be assigned earlier in the
// script, and `file` is just the tail after the prefix, such as "bg4.gif".
void WritePreloadImage(std::ostream& out, const std::string& id, const std::string& file) {
  out << "document.write(" << "stp+\"'" << id << "'\"+stq+\"" << file << "'>" << "\");\n";
}

// Writes the markup to `page` and the code either there or into a file of its own. The order
// matters in the browser: variables first, then item data, preloading and style sheet, and the
// runtime script at the end, when what it reads exists. Failures are logged or noted in
// context.writeError, as nothing is returned.
void WriteMenuScript(std::ostream& page, MenuSettings& s, const SiteToolsSettings& siteTools,
                     OutputContext& context, const OutputMenu& root, const std::string& programFolder,
                     std::string& fileList, bool fullScript) {
  (void)siteTools;
  // Derives the arrow style if none is set. For settings of 0 and 1, variant 0 with large arrows
  // gives 1, variant 1 with small arrows gives 2 and variant 1 with large arrows gives 3. Variant
  // 0 with small arrows keeps 0.
  if (s.arrowStyle == 0 && (s.arrowVariant == 1 || s.smallArrows == 0)) {
    if (s.arrowVariant == 0 && s.smallArrows == 0) {
      s.arrowStyle = 1;
    } else if (s.arrowVariant == 1 && s.smallArrows == 1) {
      s.arrowStyle = 2;
    } else {
      s.arrowStyle = 3;
    }
  }
  const std::string name = "m" + std::to_string(s.objectNumber);
  const std::string base = GetFileTitle(s.outputFileName);
  const std::string prefix = base + "_" + name;
  // The same name as `prefix`, but with the base encoded for use in an address. Files are written
  // under `prefix` and the script asks for them under this one.
  const std::string prefixUrl = UrlPathSegment(base) + "_" + name;
  const std::string scriptFolder = GetScriptFolder(context, s);
  CreateFolderPath(scriptFolder);
  const bool bitmapTop = s.hasBitmapScheme != 0 && !s.skinName.empty() && s.topGenerationMethod != 0 &&
                         GetBitmapHoverType(s) != 0;

  // Goes to the page even if the script is a separate file, and before it, because the script
  // looks this element up by its id as soon as it runs.
  if (s.trackPath != 0) {
    page << "<img id='TrackPath_" << name << "' src='" << GetImageFolderUrl(context, s) << "/empty.gif"
         << "' width='1' height='1' style='display:none' alt='' />\n";
  }

  const bool separate = s.separateScript != 0;
  // Menu 1 gets "sitemap_scr.js" and menu 2 "sitemap_m2_scr.js", so that several menus of one page
  // do not overwrite each other's script.
  const std::string scriptName = base + (s.objectNumber >= 2 ? "_" + name : std::string()) + "_scr.js";
  const std::string scriptPath = JoinPath(scriptFolder, scriptName, PathSeparator::Slash);
  // The separate script is collected in memory and written once at the end.
  TextOutput file;
  // Another locale could group digits and write 1000 as "1,000", which would break the numbers in
  // the script.
  file.imbue(std::locale::classic());
  // From here on `script` takes the code and `page` the markup. Without a separate file they are
  // the same stream, so the order of the writes is the order on the page.
  std::ostream& script = separate ? static_cast<std::ostream&>(file) : page;
  if (separate) {
    page << "<script type=\"text/javascript\" src=\"" << GetScriptFolderUrl(context, s) << "/"
         << UrlPathSegment(scriptName) << "\">\n";
  } else {
    page << "<script type=\"text/javascript\">\n" << "<!--\n";
  }

  // Has to run before WriteVariables, because it may change the pop-up width that is written there
  // as v23.
  const SchemeState scheme = ReadSchemeSettings(s, context, prefix, bitmapTop);

  script << "var ver='" << "4.0.3" << "D" << "';\n";
  script << "var " << name << "=new Object;\n";
  script << name << ".name='" << name << "';\n";
  script << name << ".fnm='" << prefixUrl << "';\n";
  // lastm holds the highest menu number met so far: menu 2 after menu 1 raises it to 2, and menu 1
  // after menu 2 leaves it at 2.
  script << "if(!window.lastm||window.lastm<" << s.objectNumber << ")" << "lastm=" << s.objectNumber << ";\n";
  WriteVariables(script, s, context, root, name, scheme, bitmapTop);

  fileList += "menu_dom.js\r\n";
  CopyButtonImages(s, context);
  // Without fullScript the runtime is not copied, though the script written below still refers to
  // it in the script folder.
  if (fullScript) CopyMenuRuntime(programFolder, scheme.popupBitmaps, s, context);
  script << "\n";

  WriteAttributeArray(script, s, name);
  // Either templates with the library code written inline, or ready item arrays for the top
  // level's sub-menus, but not both.
  if (s.scriptLanguage != 0) {
    WriteDynamicTemplates(script, s, context, name);
    if (!(s.topGenerationMethod != 0 && s.hasBitmapScheme != 0)) script << name << "mn = new Array ();\n";
    std::string library;
    ReadTextFile(GetProgramFilePath("scripts/dynmenu.js"), library);  // missing: empty
    script << library;
  } else {
    int number = 1;
    // Numbers start at 1 and count the sub-menus alone: if the bar holds leaf A and then folder B,
    // B gets 1.
    for (const auto& sub : root.subMenus) WriteItemArrays(script, s, context, *sub, name, number++, "");
    script << "\n";
  }

  // On a frameset page whose pop-ups open in another frame, absPath gets the page's own folder
  // with the closing separator, "site/sub/" for "site/sub/page.htm". In the other cases it stays
  // empty. v02 starts out as a copy of the pop-up width.
  script << "absPath=\"\";\n"
         << "if (" << name << ".v19 && !" << name << ".v20)\n{\n"
         << R"(	if (window.location.href.lastIndexOf("\\")>window.location.href.lastIndexOf("/")) {sepCh = "\\";} else {sepCh = "/";})"
         << "\n"
         << "\tabsPath = window.location.href.substring(0,window.location.href.lastIndexOf(sepCh)+1);\n}\n"
         << name << ".v02=" << name << ".v23;\n";
  // A property lookup rather than eval: a page's policy may refuse eval.
  const std::string trackedFolder = "\"+window['m'+lastm].v21+\"";
  // The tracked form closes the surrounding double-quoted string, adds the folder known to the
  // browser and opens the string again. It must therefore not be escaped, whereas the fixed
  // address is.
  const std::string imageFolder = s.trackPath != 0 ? trackedFolder : EscapeJsString(GetImageFolderUrl(context, s));
  if (scheme.popupBitmaps || bitmapTop) {
    // These two variables must come before the WritePreloadImage calls below, whose lines use
    // them.
    script << "var stp=\"<img id=\";\n"
           << "var stq=\" width='1' height='1' style='display:none' src='" << imageFolder << "/" << prefixUrl
           << "\";\n";
    if (scheme.popupBitmaps) {
      for (int i = 4; i <= 6; ++i) {
        // The ending follows how the backgrounds came about: .gif if the scheme's own files were
        // copied, .png otherwise.
        WritePreloadImage(script, name + "menubg" + std::to_string(i),
                          "bg" + std::to_string(i) + (scheme.gifCopy ? ".gif" : ".png"));
      }
    }
    if (bitmapTop && GetBitmapHoverType(s) == 2) {
      for (const char* part : {"_bh", "_b", "_eh", "_e", "_slh", "_srh", "_s"}) {
        // The parts starting with "_e" belong to the bar's end, so both are left out when the
        // scheme has no end picture.
        if (!scheme.endPicture && part[1] == 'e') continue;
        WritePreloadImage(script, name + part, std::string(part) + ".png");
      }
    }
    if (bitmapTop) {
      OutputMenuCursor cursor(&root);
      const OutputMenu* menu = nullptr;
      // Skip steps through leaves and sub-menus alike, so k is the position on the bar: A, B and C
      // get 0, 1 and 2, and B's pictures end in "_i1.png" and "_i1h.png".
      for (int k = 0; cursor.Skip(&menu); ++k) {
        WritePreloadImage(script, "pre0" + name + "tlm" + std::to_string(k), "_i" + std::to_string(k) + ".png");
        WritePreloadImage(script, "pre1" + name + "tlm" + std::to_string(k), "_i" + std::to_string(k) + "h.png");
      }
    }
  }

  WriteTopLevelStyleSheet(script, s, s.hasBitmapScheme != 0 && scheme.allCopied, scheme.read);
  // The runtime is written into the page last, after the variables it reads. Its closing tag is
  // split into two strings, since an HTML parser would otherwise end an inline script right there.
  script << "document.write(\"<script type='text/javascript' src='"
         << (s.trackPath != 0 ? trackedFolder : EscapeJsString(GetScriptFolderUrl(context, s)))
         << "/menu_dom.js'></\"+\"script>\");\n";

  // An inline script already stands in the page, so just its block is closed and no file is made.
  if (!separate) {
    page << "//-->\n" << "</script>\n\n";
    return;
  }
  page << "</script>\n\n";
  // The script is first written next to its final place, then OptimizeOrCopyScript makes the final
  // file from it. If the temporary file cannot be written, that step is skipped.
  const std::string temporary = scriptPath + ".tmp";
  // Taken over rather than copied: a large menu's script runs to megabytes.
  std::string text = file.Take();
  // The script file carries no encoding of its own, so other characters are turned into ASCII and
  // the text does not depend on the page's encoding.
  if (!IsAscii(text)) text = ScriptToAscii(text);
  if (!WriteTextFile(temporary, text)) {
    WriteGenerationLog("Error: could not create " + temporary);
    context.writeError = true;
  } else if (!OptimizeOrCopyScript(temporary, "", scriptPath, scriptPath)) {
    context.writeError = true;
  }
  // Reached after success and failure alike, so the temporary file is cleared away in both cases.
  RemoveFile(temporary);
}

}  // namespace OutputCreator
