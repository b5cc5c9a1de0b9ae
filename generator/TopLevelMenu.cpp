// The top-level bar of a drop-down menu: the "HTML code" table, the frame of
// a bitmap bar, or the placeholder and server code of a dynamic menu; then
// the sounds, the copies of referenced files and the links for browsers
// without scripting.
#include <cerrno>
#include <cstring>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "document/MenuSettings.h"
#include "generator/BitmapScheme.h"
#include "generator/BitmapTopLevelMenu.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuSounds.h"
#include "generator/OutputCreator.h"
#include "generator/ScriptText.h"
#include "platform/text/NoCase.h"

namespace OutputCreator {
namespace {

constexpr char kBarSchemeSection[] = "BitmapSchemeFileSettings";

bool BarHasBitmapScheme(const MenuSettings& s) { return s.hasBitmapScheme != 0 && !s.skinName.empty(); }
bool BarIsVertical(const MenuSettings& s) { return s.orientation != 0; }

int BarSchemeInt(const MenuSettings& s, const char* key) {
  int value = 0;
  ReadSbsInt(s.skinName + ".sbs", kBarSchemeSection, key, value, 0);
  return value;
}

std::string WidthText(const std::string& width) { return CssValue(width) + (IsAllDigits(width) ? "px" : ""); }

// The bar's own style with `css` added. One style attribute only: a second
// one on the same element would be ignored, and with it the border colour.
std::string BarStyleWith(const MenuSettings& s, const std::string& css) {
  std::ostringstream bar;
  WriteBarStyle(s, bar);
  std::string style = bar.str();
  if (style.empty()) return std::string();
  style.insert(style.size() - 1, ";" + css);
  return style;
}

std::string PartImage(const OutputContext& context, const MenuSettings& s, const std::string& name, int part) {
  return "<img src=\"" + GetImageFolderUrl(context, s) + "/" + UrlPathSegment(GetFileTitle(s.outputFileName)) + "_" +
         name + "bg" + std::to_string(part) + ".gif\" alt=\"\" />";
}

// The outer border table is drawn when the bar has a border of its own.
bool HasOuterTable(const MenuSettings& s, int& size, std::string& colour) {
  return GetTopBorder(s, size, colour) && s.verticalNoPopups == 0 && !BarHasBitmapScheme(s);
}

}  // namespace

void WriteTopLevelMenu(std::ostream& out, MenuSettings& s, const SiteToolsSettings& siteTools,
                       OutputContext& context, const OutputMenu& root, const std::string& programFolder) {
  (void)siteTools;
  const std::string name = "m" + std::to_string(s.objectNumber);
  const std::string variableBase = GetCreationVariableBase(s);
  const bool bitmapBar = s.topGenerationMethod != 0 && s.hasBitmapScheme != 0;
  const bool keepOnTop = s.keepOnTopWhenScrolling != 0;
  bool headerWritten = false;

  if (s.scriptLanguage == 0 || bitmapBar) {
    if (keepOnTop) out << "<div style=\"position:absolute\" id=\"menubar_" << name << "\">\n";
    if (!bitmapBar) {
      WriteTopLevelBar(out, s, context, root, name);
    } else {
      std::string html;
      if (!WriteBitmapTopLevelBar(name, s, context, root, programFolder, html)) {
        // The bar is still written, but a page whose pictures are missing
        // is no success. The plug-in gives no reason; a folder it cannot
        // write into is one the log can name.
        const std::string folder = GetImageFolder(context, s);
        std::string reason;
        errno = 0;
        if (!platform::fs::IsWritableFolder(platform::fs::ToNative(folder))) {
          reason = std::string(": ") + (errno != 0 ? std::strerror(errno) : "not a folder");
        }
        WriteGenerationLog("Error: Could not generate top-level menu images in " + folder + reason);
        context.writeError = true;
      }
      const std::string style = BarStyleWith(s, "line-height:0px");
      out << "\n<table " << (style.empty() ? "style=\"line-height:0px\"" : style)
          << " cellpadding='0' cellspacing='0'>";
      const bool tableForm = GetBitmapHoverType(s) != 0;
      if (tableForm) {
        if (BarIsVertical(s)) {
          out << html;
        } else {
          out << "<tr>" << html << "</tr>";
        }
      } else {
        out << "<tr><td style='vertical-align:top'><div id='" << name << "tln'></div></td><td><div id='" << name
            << "tl' style='position:static'><img style='border-style:none' src='"
            << JoinPath(GetImageFolderUrl(context, s),
                        UrlPathSegment(GetFileTitle(s.outputFileName)) + "_" + name + ".png", PathSeparator::Slash)
            << "' usemap='#" << name << "map" << "' alt='' /></div></td></tr>";
      }
      out << "</table>\n";
      if (!tableForm) out << html;
    }
    if (keepOnTop) out << "</div>\n";
  } else {
    out << "<div id=\"menubar_" << name << "\"";
    if (keepOnTop) out << " style=\"position:absolute\"";
    out << "></div>\n";
    WriteServerScriptHeader(s, out);
    headerWritten = true;
    WriteMenuCreationCalls(out, s, context, root, name, 0, 1, variableBase, false);
  }

  if (s.scriptLanguage != 0) {
    if (!headerWritten) WriteServerScriptHeader(s, out);
    if (bitmapBar) WriteMenuCreationCalls(out, s, context, root, name, 0, 1, variableBase, true);
    WriteMenuCreationCalls(out, s, context, root, name, 1, -1, variableBase, false);
    WriteServerScriptFooter(s, out);
  }

  WriteMenuSounds(s, context, out);
  const std::string imageFolder = GetImageFolder(context, s);
  if (!imageFolder.empty() && !context.fileMap.pairs.empty()) {
    CreateFolderPath(imageFolder);
    CopyReferencedFiles(context, imageFolder);
  }
  out << "\n";
  if (s.noscriptLinks != 0) {
    out << "<noscript>\n";
    WriteNoscriptLinks(root, out);
    out << "</noscript>\n";
  }
}

void WriteTopLevelBar(std::ostream& out, const MenuSettings& s, OutputContext& context, const OutputMenu& root,
                      const std::string& name) {
  WriteTopLevelBarOpen(out, s, context, name);
  WriteTopLevelItems(out, s, context, root, name);
  WriteTopLevelBarClose(out, s, context, name);
}

void WriteTopLevelBarOpen(std::ostream& out, const MenuSettings& s, const OutputContext& context,
                          const std::string& name) {
  const bool bitmapScheme = BarHasBitmapScheme(s);
  int borderSize = 0;
  std::string borderColour;
  const bool outer = HasOuterTable(s, borderSize, borderColour);
  if (outer) {
    std::string css = "background-color:" + CssValue(borderColour);
    if (s.topFullWidth != 0) {
      css += ";width:100%";
    } else if (!s.menuBarWidth.empty()) {
      css += ";width:" + WidthText(s.menuBarWidth);
    }
    const std::string barStyle = BarStyleWith(s, css);
    out << "<table " << barStyle << " id=\"" << name << "mainKVMenu1\" cellspacing=\"0\""
        << " cellpadding=\"" << borderSize - (s.topItemSeparators != 0 ? 1 : 0) << "\"";
    if (barStyle.empty()) out << " style=\"" << css << "\"";
    out << "><tr><td>";
  }

  const int itemWidth = bitmapScheme ? BarSchemeInt(s, "TopLevelItemWidth") : 0;
  out << "<table " << "id=\"" << name << "mainKVMenu2\" ";
  if (!bitmapScheme) {
    out << "cellspacing=\"" << (s.topItemSeparators != 0 && s.verticalNoPopups == 0 ? 1 : 0) << "\" cellpadding=\""
        << (s.verticalNoPopups != 0 ? 0 : s.topVerticalPadding) << "\"";
  } else {
    out << "cellspacing=\"0\" cellpadding=\"0\"";
  }
  out << " ";

  std::string width;
  if (outer) {
    width = "100%";
  } else if (bitmapScheme && BarIsVertical(s) && itemWidth > 0) {
    width = std::to_string(itemWidth) + "px";
  }
  if (!outer) {
    if (itemWidth == 0 && !bitmapScheme) {
      if (s.topFullWidth != 0) {
        width = "100%";
      } else if (!s.menuBarWidth.empty()) {
        width = WidthText(s.menuBarWidth);
      }
      out << " ";
      WriteBarStyle(s, out, ";width:" + width);
    } else {
      out << " ";
      WriteBarStyle(s, out);
    }
  } else {
    out << "style=\"";
    if (!width.empty()) out << "width:" << width;
    out << "\"";
  }
  out << ">\n";

  if (bitmapScheme) {
    std::string valign;
    ReadSbsString(s.skinName + ".sbs", kBarSchemeSection, "TopLevelVAlign", valign);
    out << "<tr " << "style=\"" << (platform::text::EqualsNoCase(valign, "Top") ? "vertical-align:top;" : "")
        << "\">\n";
    const int openWidth = BarSchemeInt(s, "TopLevelOpenWidth");
    out << "<td style=\"";
    if (s.topGenerationMethod == 0 && BarIsVertical(s)) out << ";line-height:0px";
    if (openWidth > 0) out << ";width:" << openWidth << "px";
    out << "\"" << ">" << PartImage(context, s, name, 0) << "</td>";
    if (BarIsVertical(s)) out << "</tr>";
  } else if (!BarIsVertical(s)) {
    out << "<tr style=\"text-align:" << GetAlignmentName(s.topTextAlignment) << "\">\n";
  }
}

void WriteTopLevelItems(std::ostream& out, const MenuSettings& s, OutputContext& context, const OutputMenu& menu,
                        const std::string& name) {
  OutputMenuCursor cursor(&menu);
  bool isMenu = false;
  int index = 0;
  int subMenuNumber = 1;
  const int separatorWidth = TopLevelSeparatorWidth(s);
  while (const OutputItem* item = cursor.Next(false, &isMenu)) {
    if (index > 0) WriteTopLevelSeparator(out, s, context, name, separatorWidth);
    WriteTopLevelCellStart(out, s, context, name, index, subMenuNumber, isMenu, *item);
    WriteTopLevelCellContent(out, s, context, name, index, subMenuNumber, isMenu, *item);
    out << "</td>\n";
    if (BarIsVertical(s)) out << "</tr>";
    ++index;
    if (isMenu) ++subMenuNumber;
  }
}

int TopLevelSeparatorWidth(const MenuSettings& s) { return BarHasBitmapScheme(s) ? BarSchemeInt(s, "TopLevelSepWidth") : 0; }

void WriteTopLevelSeparator(std::ostream& out, const MenuSettings& s, const OutputContext& context,
                            const std::string& name, int width) {
  if (!BarHasBitmapScheme(s)) return;
  if (!BarIsVertical(s)) {
    out << "<td";
    if (width > 0) out << " style=\"width:" << width << "px\"";
    out << ">" << PartImage(context, s, name, 2) << "</td>";
    return;
  }
  out << "<tr>" << "<td style=\"";
  if (width > 0) {
    out << "width:" << width << "px;";
    if (s.topGenerationMethod == 0) out << ";line-height:0px";
  } else {
    out << "line-height:0px;";
  }
  out << "\">" << PartImage(context, s, name, 2) << "</td></tr>";
}

void WriteTopLevelBarClose(std::ostream& out, const MenuSettings& s, const OutputContext& context,
                           const std::string& name) {
  if (BarHasBitmapScheme(s)) {
    if (BarIsVertical(s)) out << "<tr>";
    const int closeWidth = BarSchemeInt(s, "TopLevelCloseWidth");
    out << "<td style=\"";
    if (s.topGenerationMethod == 0 && BarIsVertical(s)) out << ";line-height:0px";
    if (closeWidth > 0) out << ";width:" << closeWidth << "px";
    out << "\"" << ">" << PartImage(context, s, name, 3) << "</td>";
    out << "</tr>" << "\n</table>";
    return;
  }
  if (!BarIsVertical(s)) out << "\n</tr>";
  out << "\n</table>";
  int borderSize = 0;
  std::string borderColour;
  if (HasOuterTable(s, borderSize, borderColour)) out << "</td></tr></table>\n";
}

std::string GetBarPartScript(bool opening, const MenuSettings& s, const OutputContext& context,
                             const std::string& name) {
  std::ostringstream part;
  part.imbue(std::locale::classic());
  if (opening) {
    WriteTopLevelBarOpen(part, s, context, name);
  } else {
    WriteTopLevelBarClose(part, s, context, name);
  }
  std::string text;
  for (char c : part.str()) {
    if (c == '\n') {
      text += "\\n";
    } else if (c == '"') {
      text += "\\\"";
    } else {
      text.push_back(c);
    }
  }
  return "window." + name + "tbl" + (opening ? "1" : "2") + " = \"" + EscapeItemText(text) + "\";\n";
}

void WriteMenuSounds(const MenuSettings& s, OutputContext& context, std::ostream& out) {
  MenuSound sounds[3];
  GetMenuSounds(s, sounds);
  for (int i = 0; i < 3; ++i) {
    if (sounds[i].path->empty()) continue;
    const std::string name = AddMenuSound(context, sounds[i].option, *sounds[i].path);
    const std::string url = JoinPath(GetImageFolderUrl(context, s), UrlPathSegment(name), PathSeparator::Slash);
    out << "<embed src='" << url << "' autostart='false' hidden='true' id='sndMnu" << i + 1
        << "' enablejavascript='true' />\n";
  }
}

void WriteNoscriptLinks(const OutputMenu& menu, std::ostream& out) {
  OutputMenuCursor cursor(&menu);
  bool isMenu = false;
  while (const OutputItem* item = cursor.Next(false, &isMenu)) {
    // "#" is what the export gives an item below the top level that has no
    // link of its own: it leads nowhere.
    if (!item->link.empty() && item->link != "#") {
      std::string link = item->link.str();
      QuoteHtmlAttribute(link);  // a top-level link is kept as typed
      out << "<a href=\"" << link << "\">" << item->extraText2 << item->caption << "</a> | \n";
    }
    if (isMenu) WriteNoscriptLinks(static_cast<const OutputMenu&>(*item), out);
  }
}

}  // namespace OutputCreator
