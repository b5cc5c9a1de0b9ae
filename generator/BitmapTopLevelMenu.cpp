#include "generator/BitmapTopLevelMenu.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <utility>

#include "document/HtmlColour.h"
#include "document/MenuSettings.h"
#include "generator/BitmapScheme.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/text/NoCase.h"

namespace OutputCreator {
namespace {

using platform::text::EqualsNoCase;

constexpr char kBitmapSchemeSection[] = "BitmapSchemeFileSettings";
// The entry of the top level in the per-level settings that the options edit.
constexpr std::size_t kBitmapTopEntry = MenuSettings::LevelEntry(0, 1);

// Indexes of BitmapSchemeMetrics::paths, in the order of kBitmapPathKeys.
enum SchemePicture : std::size_t {
  kOpen,
  kItem,
  kSeparator,
  kClose,
  kPopupOpen,
  kPopupItem,
  kPopupClose,
  kOpenHover,
  kCloseHover,
  kItemHover,
  kSeparatorLeftHover,
  kSeparatorRightHover,
};

std::string SchemeText(const MenuSettings& s, const char* key) {
  std::string text;
  ReadSbsString(s.skinName + ".sbs", kBitmapSchemeSection, key, text);
  return text;
}

int SchemeInt(const MenuSettings& s, const char* key, int fallback) {
  int value = fallback;
  ReadSbsInt(s.skinName + ".sbs", kBitmapSchemeSection, key, value, fallback);
  return value;
}

// atoi's reading (blanks, a sign, the digits up to the first other
// character), kept inside the range of int.
int LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

int FontSize(const std::string& text) {
  static const std::pair<const char*, int> kNamed[] = {{"xx-small", 10}, {"x-small", 12}, {"small", 14},
                                                       {"medium", 16},   {"large", 18},   {"x-large", 20},
                                                       {"xx-large", 22}};
  for (const auto& named : kNamed) {
    if (EqualsNoCase(text, named.first)) return named.second;
  }
  const int size = LeadingNumber(text);
  return size == 0 ? 10 : size;
}

PlugInColour ColourOrWhite(const std::string& text) { return text.empty() ? 0xFFFFFF : ParseHtmlColour(text); }

// A caption as plain text for an attribute: tags dropped, every run of
// blanks and line breaks one blank; character references stay as typed.
std::string AccessibleName(const std::string& caption) {
  std::string name;
  bool blank = false;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    const std::size_t close = c == '<' ? caption.find('>', i) : std::string::npos;
    if (close != std::string::npos) {
      // A line break parts words; other tags do not.
      if (EqualsNoCase(caption.substr(i + 1, 2), "br")) blank = true;
      i = close;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank && !name.empty()) name += ' ';
    blank = false;
    if (c == '"') {
      name += "&quot;";
    } else if (c == '<') {
      name += "&lt;";
    } else {
      name += c;
    }
  }
  return name;
}

// A picture of the program's graphics folder; empty when not named, so that
// the plug-in leaves the part out instead of failing on the folder itself.
std::string GraphicsPicture(const std::string& programFolder, const std::string& name) {
  if (!StaysInsideFolder(name)) return std::string();
  return FindProgramFileIn(programFolder, JoinPath(GraphicsFolderName(), name, PathSeparator::Slash));
}

// The least room beside the item text; the margin goes to the side away from
// the text: both sides of centred text, the left of right-aligned text.
void Margins(const MenuSettings& s, int horizontalAlign, int& left, int& right) {
  left = SchemeInt(s, "TopLevelMinHorizontalMarginLeft", -1);
  right = SchemeInt(s, "TopLevelMinHorizontalMarginRight", -1);
  const int general = SchemeInt(s, "TopLevelMinHorizontalMargin", 1);
  if (left == -1 && right == -1) {
    if (horizontalAlign == 0) {
      right = general;
      left = 1;
    } else {
      left = general;
      if (horizontalAlign != 2) right = general;
    }
  }
  if (left == -1) left = 1;
  if (right == -1) right = 1;
}

bool Contains(std::string_view text, const char* word) { return text.find(word) != std::string_view::npos; }

enum class MissingIcons { kLogged, kQuiet };

void AddIcon(const std::string& path, std::vector<std::string>& list, MissingIcons missing) {
  if (path.empty()) return;
  if (FileExists(path)) {
    list.push_back(path);
  } else if (missing == MissingIcons::kLogged) {
    WriteGenerationLog("Error: Cannot copy file: " + path);
  }
}

void BuildItems(const std::string& name, const MenuSettings& s, const OutputMenu& root, bool horizontal,
                const std::string& programFolder, std::vector<BitmapMenuItem>& items, MissingIcons missing);

}  // namespace

BitmapMenuSettings GetBitmapMenuSettings(const std::string& name, const MenuSettings& s, const OutputContext& context,
                                         const std::string& programFolder) {
  BitmapMenuSettings r;
  const std::string prefix = GetFileTitle(s.outputFileName) + "_" + name;
  const std::string imageFolder = GetImageFolder(context, s);
  BitmapSchemeMetrics scheme;
  LoadBitmapSchemeMetrics(s.skinName + ".sbs", scheme);
  const auto picture = [&](SchemePicture part) { return GraphicsPicture(programFolder, scheme.paths[part]); };

  r.barImagePath = JoinPath(imageFolder, prefix + ".png", PathSeparator::Slash);
  r.supersampling = s.antiAlias != 0 ? 2 : 1;
  r.transparent = EqualsNoCase(SchemeText(s, "TopLevelMenuTransparency"), "False") ? 0 : 1;
  // The skin's bitmap background colour, "#FFFFFF" unless the skin sets one.
  r.backgroundColour = ColourOrWhite(s.field1608);
  r.textColour = ColourOrWhite(s.colors[kBitmapTopEntry][MenuSettings::kTextColour]);
  const StringList& faces = s.fontFaceLists[kBitmapTopEntry];
  r.fontFace = faces.empty() ? std::string() : faces.front();
  r.fontSize = FontSize(s.fontSizes[kBitmapTopEntry]);
  r.trueColour = EqualsNoCase(SchemeText(s, "TopLevelMenuTrueColor"), "True") ? 1 : 0;
  // Italic is stored as 2; the plug-in takes flags.
  r.bold = s.levelFlagB[kBitmapTopEntry] != 0 ? 1 : 0;
  r.italic = s.levelFlagC[kBitmapTopEntry] != 0 ? 1 : 0;
  r.beginImage = picture(kOpen);
  r.itemImage = picture(kItem);
  r.endImage = picture(kClose);
  r.separatorImage = picture(kSeparator);
  r.paddingTop = r.paddingBottom = s.topVerticalPadding;
  r.paddingLeft = r.paddingRight = s.topItemSpacing;
  const std::string valign = SchemeText(s, "TopLevelVAlign");
  r.verticalAlign = EqualsNoCase(valign, "Bottom") ? 2 : EqualsNoCase(valign, "Top") ? 0 : 1;
  r.horizontalAlign = s.topTextAlignment == 1 ? 2 : s.topTextAlignment == 2 ? 0 : 1;
  r.leadingMargin = 0;
  r.trailingMargin = 0;
  r.horizontal = s.orientation == 0 ? 1 : 0;
  r.imageSpacing = 2;
  r.itemHeight = SchemeInt(s, "TopLevelItemHeight", 0);
  r.fixedItemHeight = r.itemHeight > 0 ? 1 : 0;
  r.unused = 0;
  bool marker = false;
  GetExpandImagePath(r.horizontal != 0, s, r.markerImage, marker);
  r.minMargins = marker ? 1 : 0;
  // The plug-in draws one arrow on the items' pictures, whose colours only
  // the skin knows: the arrow takes the side of the text drawn on them.
  if (marker) {
    r.markerImage = GraphicsPicture(
        programFolder, GetExpandImageName(LegibleArrowStyle(s.arrowStyle, r.textColour), true));
  }
  Margins(s, r.horizontalAlign, r.marginLeft, r.marginRight);
  r.layoutKind = GetBitmapHoverType(s);
  r.barWidth = LeadingNumber(s.menuBarWidth);
  r.stretchToWidth = r.barWidth != 0 ? 1 : 0;
  r.outputFolder = imageFolder;
  r.urlFolder = GetImageFolderUrl(context, s);
  r.scriptVariable = name;
  r.imagePrefix = prefix;
  r.beginHoverImage = picture(kOpenHover);
  r.endHoverImage = picture(kCloseHover);
  r.itemHoverImage = picture(kItemHover);
  // Crossed on purpose: the separator left of a hovered item is the one
  // whose right-hand item is hovered.
  r.separatorRightHoverImage = picture(kSeparatorLeftHover);
  r.separatorLeftHoverImage = picture(kSeparatorRightHover);
  r.backgroundSources[0] = picture(kPopupOpen);
  r.backgroundSources[1] = picture(kPopupItem);
  r.backgroundSources[2] = picture(kPopupClose);
  r.hoverTextColour = ParseHtmlColour(s.colors[kBitmapTopEntry][MenuSettings::kHighlightTextColour]);
  r.hueShift = s.colorShift;
  r.saturationDelta = s.saturationShift;
  r.lightnessDelta = s.luminanceShift;
  return r;
}

void BuildBitmapItems(const std::string& name, const MenuSettings& s, const OutputMenu& root, bool horizontal,
                      const std::string& programFolder, std::vector<BitmapMenuItem>& items) {
  BuildItems(name, s, root, horizontal, programFolder, items, MissingIcons::kLogged);
}

namespace {

void BuildItems(const std::string& name, const MenuSettings& s, const OutputMenu& root, bool horizontal,
                const std::string& programFolder, std::vector<BitmapMenuItem>& items, MissingIcons missing) {
  const bool hoverForm = IsBitmapTopLevel(s);
  const std::string voidLink = "javascript:void(0);";
  OutputMenuCursor cursor(&root);
  bool isMenu = false;
  int index = 0;
  int subMenuNumber = 1;
  while (const OutputItem* item = cursor.Next(false, &isMenu)) {
    BitmapMenuItem b;
    // Top-level links and frames are kept as typed; a '"' would end the
    // attribute they are written into.
    b.link = item->link.empty() ? voidLink : GetItemLink(s, *item);
    QuoteHtmlAttribute(b.link);
    b.text = item->caption.str();
    ExtractImageSource(b.text, true);
    for (const char* lineBreak : {"<br>", "<BR>", "<Br>"}) ReplaceAll(b.text, lineBreak, "\n");
    b.label = AccessibleName(b.text);
    b.targetFrame = !item->targetFrame.empty() ? item->targetFrame.str()
                    : s.generateFrameset != 0  ? s.targetFrame
                                               : std::string();
    QuoteHtmlAttribute(b.targetFrame);
    AddIcon(item->leftIcon.str(), b.leadingImages, missing);
    AddIcon(item->rightIcon.str(), b.trailingImages, missing);
    b.elementId = name + "tlm" + std::to_string(index);

    if (isMenu) {
      b.marker = 1;
      const std::string popup = name + "mn" + std::to_string(subMenuNumber);
      const std::string open = "exM(" + name + ",'" + popup + "'," +
                               (hoverForm ? "'" + b.elementId + "',event)" : std::string("'coords',0,$c)"));
      if (s.openingEvent == 0) {
        b.mouseOverScript = open;
      } else {
        b.clickScript = open;
        b.link = voidLink;
      }
      b.mouseOutScript = "coM(" + name + ",'" + popup + "'" + (hoverForm ? ",'" + b.elementId + "'" : "") + ")";
      if (s.topShowArrows != 0 && horizontal) {
        const ColourRef text = item->textColor.empty() ? ColourOrWhite(s.colors[kBitmapTopEntry][MenuSettings::kTextColour])
                                                       : ParseHtmlColour(item->textColor);
        b.trailingImages.push_back(
            GraphicsPicture(programFolder, GetExpandImageName(LegibleArrowStyle(s.arrowStyle, text), false)));
      }
      ++subMenuNumber;
    } else if (hoverForm) {
      // Entering a plain item closes the pop-up another item opened.
      (s.openingEvent == 0 ? b.mouseOverScript : b.clickScript) = "exM(" + name + ",'none','',event)";
    }

    b.fixedWidth = s.topFixedWidthOn != 0 && s.topFixedWidth > 0 && horizontal ? s.topFixedWidth : 0;
    b.bold = Contains(item->textStyle, "Bold") ? 1 : 0;
    b.italic = Contains(item->textStyle, "Italic") ? 1 : 0;
    b.underline = 0;
    if (!item->textColor.empty()) {
      b.hasTextColour = 1;
      b.textColour = ParseHtmlColour(item->textColor);
    }
    items.push_back(std::move(b));
    ++index;
  }
}

}  // namespace

std::string MissingBarPart(const BitmapMenuSettings& r, const std::string& sbsName) {
  // The parts the plug-in cannot draw the bar without: the begin always; the
  // end of a vertical bar (a horizontal one ends after its last item); with a
  // transparent palette, every part the free colour is chosen from; with
  // pictures per item, the parts saved beside them. The separator hovers are
  // crossed in the record.
  const bool colourKey = r.transparent != 0 && r.trueColour == 0;
  const bool perItem = r.layoutKind >= 1;
  const bool hoverParts = r.layoutKind == 2;
  struct Need {
    SchemePicture part;
    const std::string& picture;
    bool needed;
  };
  const Need needs[] = {{kOpen, r.beginImage, true},
                        {kClose, r.endImage, r.horizontal == 0},
                        {kItem, r.itemImage, colourKey},
                        {kSeparator, r.separatorImage, colourKey || perItem},
                        {kItemHover, r.itemHoverImage, colourKey && perItem},
                        {kOpenHover, r.beginHoverImage, hoverParts},
                        {kSeparatorLeftHover, r.separatorRightHoverImage, hoverParts},
                        {kSeparatorRightHover, r.separatorLeftHoverImage, hoverParts}};
  for (const Need& n : needs) {
    if (!n.needed) continue;
    if (n.picture.empty()) {
      return "the bitmap scheme \"" + sbsName + "\" names no picture for \"" + kBitmapPathKeys[n.part] +
             "\", which its bar needs";
    }
    if (!FileExists(n.picture)) return "missing picture \"" + n.picture + "\"";
  }
  return std::string();
}

std::string RefusedBitmapBarPicture(const MenuSettings& settings, const OutputContext& context,
                                    const OutputMenu& root, const std::string& programFolder) {
  // The bar is drawn after the script has set the scheme's orientation,
  // which decides the arrows the items carry.
  MenuSettings s = settings;
  ApplySchemeOrientation(s);
  const std::string name = "m" + std::to_string(s.objectNumber);
  const BitmapMenuSettings record = GetBitmapMenuSettings(name, s, context, programFolder);
  const std::string missing = MissingBarPart(record, s.skinName + ".sbs");
  if (!missing.empty()) return missing;
  std::vector<BitmapMenuItem> items;
  // The drawing names a missing icon; this check only looks for refusals.
  BuildItems(name, s, root, record.horizontal != 0, programFolder, items, MissingIcons::kQuiet);
  return UnreadablePicture(record, items, MissingPictures::kSkipped);
}

bool WriteBitmapTopLevelBar(const std::string& name, const MenuSettings& s, OutputContext& context,
                            const OutputMenu& root, const std::string& programFolder, std::string& html) {
  CreateFolderPath(GetImageFolder(context, s));
  const BitmapMenuSettings record = GetBitmapMenuSettings(name, s, context, programFolder);
  std::vector<BitmapMenuItem> items;
  BuildBitmapItems(name, s, root, record.horizontal != 0, programFolder, items);
  if (RenderBitmapMenu(GetPlugInPath(programFolder), record, items, name + "map", html)) return true;
  const std::string picture = UnreadablePicture(record, items);
  if (!picture.empty()) WriteGenerationLog("Error: " + picture);
  return false;
}

}  // namespace OutputCreator
