// One top-level item of an "HTML code" bar: its cell with the event calls of
// the runtime script, and its content. The item templates of dynamic menus
// run the same writers on an item of tokens, so "(bgcol)", "(icon)" and
// "(status)" pass through unchanged.
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "document/MenuSettings.h"
#include "generator/DropDownMenu.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/PlugInBinding.h"
#include "generator/ScriptText.h"

namespace OutputCreator {
namespace {

// The entry of the top level in the per-level settings that the options edit.
constexpr std::size_t kCellsTopEntry = MenuSettings::LevelEntry(0, 1);

bool HasBitmapScheme(const MenuSettings& s) { return s.hasBitmapScheme != 0 && !s.skinName.empty(); }
bool IsVertical(const MenuSettings& s) { return s.orientation != 0; }
bool Contains(std::string_view text, const char* word) { return text.find(word) != std::string_view::npos; }

std::string DisplayText(const OutputItem& item) { return item.extraText2 + item.caption; }

std::string TargetAttribute(const MenuSettings& s, const OutputItem& item) {
  if (!item.targetFrame.empty()) return "target=\"" + QuotedAttributeValue(item.targetFrame) + "\"";
  if (s.generateFrameset != 0) return "target=\"" + QuotedAttributeValue(s.targetFrame) + "\"";
  return std::string();
}

// The link of a top-level item inside an href; the export leaves top-level
// links as the user typed them, and a '"' would end the attribute.
std::string TopLevelHref(const MenuSettings& s, const OutputItem& item) {
  std::string link = GetItemLink(s, item);
  QuoteHtmlAttribute(link);
  return link;
}

void WriteStatusPart(std::ostream& out, const OutputItem& item) {
  if (item.statusText.empty()) return;
  if (item.statusText == "(status)") {
    out << item.statusText;
    return;
  }
  out << "onmouseover=\"window.status='" << EscapeHandlerAttribute(item.statusText) << "';return true\" "
      << "onmouseout=\"window.status='';return true\" ";
}

void WriteLinkStyle(std::ostream& out, const OutputItem& item, bool bold, bool italic) {
  if (item.textColor.empty() && !bold && !italic) return;
  out << "style=\"";
  if (!item.textColor.empty()) out << "color:" << CssValue(item.textColor) << ";";
  if (bold) out << "font-weight:bold;";
  if (italic) out << "font-style:italic;";
  out << "\" ";
}

bool ShowsLeftIconColumn(const MenuSettings& s, const OutputContext& context) {
  return context.scanFlag && IsVertical(s) && s.iconColumnWidth >= 1;
}

}  // namespace

void WriteTopLevelCellStart(std::ostream& out, const MenuSettings& s, const OutputContext& context,
                            const std::string& name, int index, int subMenuNumber, bool hasSubMenu,
                            const OutputItem& item) {
  const bool layoutTable = ShowsIcons(s, context);
  const bool dummy = !hasSubMenu && item.link.empty();
  const bool highlight = !(dummy && s.highlightDummyItems == 0);
  const std::string cellId = name + "tlm" + std::to_string(index);
  const std::string popupId = name + "mn" + std::to_string(subMenuNumber);

  if (IsVertical(s)) {
    out << "<tr";
    if (!layoutTable) out << " style=\"text-align:" << GetAlignmentName(s.topTextAlignment) << "\"";
    out << ">";
  }
  out << "<td " << "onmouseover=\"";
  if (highlight) out << "chgBg(" << name << ",'" << cellId << "',3)";
  if (hasSubMenu) {
    out << (s.openingEvent != 0 ? "\" onclick=\"" : ";") << "exM(" << name << ",'" << popupId << "','" << cellId
        << "',event)";
  } else {
    if (s.openingEvent == 0) out << ";exM(" << name << ",'none','',event)";
    if (!s.hoverSound.empty()) out << ";f55('sndMnu1')";
  }
  out << "\" " << "onmouseout=\"";
  if (highlight) {
    out << "chgBg(" << name << ",'" << cellId << "',0" << (hasSubMenu && s.openingEvent == 0 ? ")" : ",1)");
  }
  if (hasSubMenu) out << ";coM(" << name << ",'" << popupId << "')";
  out << "\" ";
  out << "id=\"" << cellId << "\" ";
  if (!item.link.empty()) out << "onmousedown=\"f58('" << cellId << "a" << "')\" ";

  const bool bitmapScheme = HasBitmapScheme(s);
  std::string background;
  if (!bitmapScheme && (item.bgColor == "(bgcol)" || (s.levelFlagE[kCellsTopEntry] != 0 && !s.bgColors[kCellsTopEntry].empty()))) {
    background = "background-color:" + CssValue(item.bgColor.empty() ? s.bgColors[kCellsTopEntry] : item.bgColor) + ";";
  }
  std::string width;
  if (!IsVertical(s) && s.topFixedWidthOn != 0 && s.topFixedWidth > 0) {
    width = "width:" + std::to_string(s.topFixedWidth) + "px;";
  }
  const bool bold = Contains(item.textStyle, "Bold");
  const bool italic = Contains(item.textStyle, "Italic");
  if (bitmapScheme || !background.empty() || !width.empty() || !item.textColor.empty() ||
      (dummy && (bold || italic))) {
    out << "style=\"" << width;
    if (!item.textColor.empty()) out << "color:" << CssValue(item.textColor) << ";";
    if (bitmapScheme) {
      out << "background-repeat:" << (IsVertical(s) ? "repeat-y" : "repeat-x") << ";"
          << "background-image:url(" << GetImageFolderUrl(context, s) << "/"
          << UrlPathSegment(GetFileTitle(s.outputFileName)) << "_" << name << "bg1.gif);";
    }
    if (dummy && bold) out << "font-weight:bold;";
    if (dummy && italic) out << "font-style:italic;";
    out << background << "\" ";
  }
  if (!layoutTable) out << "class=\"" << name << "mit\" ";
  out << ">";
}

void WriteTopLevelCellContent(std::ostream& out, const MenuSettings& s, OutputContext& context,
                              const std::string& name, int index, int subMenuNumber, bool hasSubMenu,
                              const OutputItem& item) {
  (void)subMenuNumber;
  const bool layoutTable = ShowsIcons(s, context);
  const bool dummy = !hasSubMenu && item.link.empty();
  const bool bold = Contains(item.textStyle, "Bold");
  const bool italic = Contains(item.textStyle, "Italic");
  const std::string anchorId = name + "tlm" + std::to_string(index) + "a";

  if (layoutTable) {
    out << "<table cellpadding='0' cellspacing='0' style='width:100%'><tr>";
    if (ShowsLeftIconColumn(s, context)) {
      out << "<td style='width:" << s.iconColumnWidth << "px'>";
      WriteItemIcon(item.leftIcon.str(), ItemIcon::Left, context, s, out, nullptr, true, 0);
      out << "</td>";
    }
    out << "<td ";
    const std::string align =
        s.topTextAlignment != 2 ? std::string("text-align:") + GetAlignmentName(s.topTextAlignment) + ";" : "";
    if (!align.empty() || !item.textColor.empty() || (dummy && (bold || italic))) {
      out << "style=\"";
      if (!item.textColor.empty()) out << "color:" << CssValue(item.textColor) << ";";
      out << align;
      if (dummy && bold) out << "font-weight:bold;";
      if (dummy && italic) out << "font-style:italic;";
      out << "\" ";
    }
    out << "class='" << name << "mit'";
    if (dummy) out << " id='" << anchorId << "'";
    out << ">";
  }

  if (hasSubMenu) {
    out << "<a " << "id=\"" << anchorId << "\" ";
    WriteStatusPart(out, item);
    WriteLinkStyle(out, item, bold, italic);
    out << "class=\"" << name << "CL0\" ";
    if (s.openingEvent != 0 || item.link.empty()) {
      out << "href=\"javascript:void(0);\" ";
    } else {
      out << "href=\"" << TopLevelHref(s, item) << "\" " << TargetAttribute(s, item) << " ";
    }
    out << ">";
    if (!layoutTable) WriteItemIcon(item.leftIcon.str(), ItemIcon::Left, context, s, out, nullptr, true, 0);
    out << DisplayText(item) << item.extraText3;
    WriteItemIcon(item.rightIcon.str(), ItemIcon::Right, context, s, out, nullptr, false, 0);
    if (!layoutTable && s.topShowArrows != 0 && !IsVertical(s)) WriteTopLevelArrow(out, s, name, context);
    out << "</a>";
  } else if (!item.link.empty()) {
    out << "<a " << "id=\"" << anchorId << "\" ";
    WriteStatusPart(out, item);
    WriteLinkStyle(out, item, bold, italic);
    out << "class=\"" << name << "CL0\" ";
    out << "href=\"" << TopLevelHref(s, item) << "\" " << TargetAttribute(s, item) << ">";
    if (!layoutTable) WriteItemIcon(item.leftIcon.str(), ItemIcon::Left, context, s, out, nullptr, true, 0);
    out << DisplayText(item) << "</a>" << item.extraText3;
  } else {
    if (!layoutTable) WriteItemIcon(item.leftIcon.str(), ItemIcon::Left, context, s, out, nullptr, true, 0);
    out << DisplayText(item);
  }

  if (layoutTable) {
    out << "</td>" << "<td style='text-align:right;width:" << (s.smallArrows != 0 ? 8 : 16) << "px'>";
    if (hasSubMenu && s.topShowArrows != 0) WriteTopLevelArrow(out, s, name, context);
    out << "</td>" << "</tr></table>";
  }
}

void WriteItemIcon(const std::string& path, ItemIcon icon, OutputContext& context, const MenuSettings& s,
                   std::ostream& out, const char* className, bool trailingBlank, int columnWidth) {
  if (path.empty()) return;
  if (path == "(icon)") {
    out << path;
    return;
  }
  const std::string name = AddSiteFile(context, kPictureFile, ItemIconOption(icon), path);
  const std::string url = JoinPath(GetImageFolderUrl(context, s), UrlPathSegment(name), PathSeparator::Slash);
  auto known = context.iconSizes.find(path);
  if (known == context.iconSizes.end()) {
    OutputContext::IconSize size;
    size.measured = GetPlugInImageSize(GetPlugInPath(GetProgramPath()), path, size.width, size.height);
    known = context.iconSizes.emplace(path, size).first;
  }
  const bool measured = known->second.measured;
  const int width = known->second.width;
  const int height = known->second.height;
  out << " <img src='" << url << "' ";
  if (measured && width > 0 && height > 0) out << "width='" << width << "' height='" << height << "' ";
  out << "style='border-style:none;vertical-align:middle";
  if (columnWidth != 0 && measured && columnWidth > width) out << ";margin-left:" << columnWidth - width << "px";
  out << "' ";
  if (className != nullptr) out << "class='" << className << "' ";
  out << "alt='' />";
  if (trailingBlank) out << " ";
}

void WriteTopLevelArrow(std::ostream& out, const MenuSettings& s, const std::string& name,
                        const OutputContext& context) {
  const int size = s.smallArrows != 0 ? 8 : 16;
  out << "<img " << "width=\"" << size << "\" height=\"" << size << "\" src=\"" << GetImageFolderUrl(context, s)
      << "/" << UrlPathSegment(GetFileTitle(s.outputFileName)) << "_" << name
      << (IsVertical(s) ? "ia.gif" : "iad.gif")
      << "\" style=\"vertical-align:middle;border-style:none\" alt=\"\" />";
}

void WriteTopLevelStyleSheet(std::ostream& out, const MenuSettings& s, bool keepWidth, bool verticalPadding) {
  const std::string name = "m" + std::to_string(s.objectNumber);
  const auto fontCss = [&s]() {
    std::ostringstream css;
    WriteFontCss(s, css, 0, 1, false, false);
    return EscapeJsString(css.str());
  };
  out << "document.write(\"<style type='text/css'>\\n";
  out << "." << name << "CL0,." << name << "CL0:link{";
  out << (s.topUnderlineLinks == 2 ? "text-decoration:underline;" : "text-decoration:none;");
  if (!(keepWidth && s.topGenerationMethod != 0)) out << "width:100%;";
  out << fontCss() << "}\\n";

  const bool visited = s.visitedLinkColorOn != 0 && !s.treeVisitedLinkColor.empty();
  out << "." << name << "CL0:visited{" << "color:"
      << EscapeJsString(CssValue(visited ? s.treeVisitedLinkColor : s.colors[kCellsTopEntry][MenuSettings::kTextColour]))
      << "}\\n";
  if (s.topUnderlineLinks == 1) out << "." << name << "CL0:hover{" << "text-decoration:underline}\\n";

  int left = s.topItemSpacing / 2;
  int right = left;
  if (s.topTextAlignment == 2) {
    left = 5;
    right = s.topItemSpacing - 5;
  } else if (s.topTextAlignment == 1) {
    left = s.topItemSpacing - 5;
    right = 5;
  }
  out << "." << name << "mit{" << "padding-left:" << left << "px;padding-right:" << right << "px;" << fontCss();
  if (IsVertical(s) && verticalPadding) {
    out << "padding-top:" << s.topVerticalPadding / 2 << "px;padding-bottom:" << s.topVerticalPadding / 2 << "px";
  }
  out << "}\\n";
  out << "\"+\"</\"+\"style>\");\n";
}

std::string GetExtraColor(const MenuSettings& s, int position, bool highlight) {
  StringList colours;
  SplitStringList(highlight ? s.extraHighlightColors : s.extraBgColors, colours, ",");
  if (colours.empty()) return std::string();
  const long n = static_cast<long>(colours.size());
  return colours[static_cast<std::size_t>(((position % n) + n) % n)];
}

}  // namespace OutputCreator
