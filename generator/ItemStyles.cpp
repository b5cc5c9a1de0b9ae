// CSS texts, the attribute texts of item calls, arrow pictures and the small
// tests the writers share.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "document/MenuSettings.h"
#include "generator/BitmapScheme.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/SiteFiles.h"

namespace OutputCreator {

// Writes the CSS declarations of one level entry, each ending in "; " so that further ones can
// follow directly. A property appears if its flag is set and its value is not empty. `colourOnly`
// stops after the colour. `writeNormals` spells out normal weight and style, which a rule needs
// when it has to undo bold or italic inherited from elsewhere. A level outside 0 to 9 is clamped,
// so 42 reads the entry of level 9.
void WriteFontCss(const MenuSettings& settings, std::ostream& out, int level, int variant, bool colourOnly,
                  bool writeNormals) {
  const std::size_t k = MenuSettings::LevelEntry(static_cast<std::size_t>(std::clamp(level, 0, 9)),
                                                 variant != 0 ? 1 : 0);
  const std::string& colour = settings.colors[k][MenuSettings::kTextColour];
  if (settings.levelStyle[k][MenuSettings::kTextColour] != 0 && !colour.empty()) {
    out << "color:" << CssValue(colour) << "; ";
  }
  if (colourOnly) return;
  if (settings.levelFlagB[k] != 0) {
    out << "font-weight:bold; ";
  } else if (writeNormals) {
    out << "font-weight:normal; ";
  }
  if (settings.levelFlagC[k] != 0) {
    out << "font-style:italic; ";
  } else if (writeNormals) {
    out << "font-style:normal; ";
  }
  const StringList& faces = settings.fontFaceLists[k];
  if (settings.levelFlagA[k] != 0 && !faces.empty()) {
    out << "font-family:" << CssFontFamilies(faces) << "; ";
  }
  const std::string& size = settings.fontSizes[k];
  if (settings.levelFlagD[k] != 0 && !size.empty()) {
    // CSS lengths need a unit, so a bare number gets one: "11" becomes "11px", while "0.8em" is
    // written as it stands.
    out << "font-size:" << CssValue(size) << (IsAllDigits(size) ? "px" : "") << "; ";
  }
}

// A size of -1 means the top level has no border setting of its own and takes over the pop-up
// border. 0 is a setting and means no border. `size` and `colour` are filled in even when the
// result is false, so callers must go by the return value.
bool GetTopBorder(const MenuSettings& settings, int& size, std::string& colour) {
  if (settings.topBorderSize != -1) {
    size = settings.topBorderSize;
    colour = settings.topBorderColor;
    return size > 0;
  }
  size = settings.popupBorderSize;
  colour = settings.popupBorderColor;
  const bool bitmapScheme = settings.hasBitmapScheme != 0 && !settings.skinName.empty();
  return size > 0 && settings.topNoInheritedBorder == 0 && !bitmapScheme;
}

// Writes a complete style attribute, or nothing if there is no opacity, border or extra text. Each
// part but the first brings its own leading semicolon, and `extra` has to do the same. When the
// opacity is left out, the value therefore starts with an empty declaration, which CSS skips.
void WriteBarStyle(const MenuSettings& settings, std::ostream& out, std::string_view extra) {
  int borderSize = 0;
  std::string borderColour;
  const bool border = settings.verticalNoPopups != 0 && GetTopBorder(settings, borderSize, borderColour);
  const bool opacity = settings.topOpacity != 100;
  if (!opacity && !border && extra.empty()) return;
  out << "style=\"";
  if (opacity) {
    // Numbers are turned into text before they reach the stream, because its locale could write a
    // decimal comma. An opacity of 75 gives "0.75".
    out << "Filter:Alpha(Opacity=" << std::to_string(settings.topOpacity) << ")"
        << ";-moz-opacity:" << FormatFixed(settings.topOpacity / 100.0, 2);
  }
  if (border) {
    out << ";border-style:solid;border-color:" << CssValue(borderColour) << ";border-width:"
        << std::to_string(borderSize) << "px";
    // `border` implies a size of at least 1, so the bottom width cannot go below 0: a size of 1
    // gives 0px.
    if (settings.topItemSeparators != 0) out << ";border-bottom-width:" << std::to_string(borderSize - 1) << "px";
  }
  out << extra << "\"";
}

bool PopupsUseBitmaps(const MenuSettings& settings) {
  return settings.popupBitmapBackground != 0 && settings.hasBitmapScheme != 0;
}

// Writes one quoted script argument with its leading comma. The icon comes first without a key,
// then the entries in the form ";key:value". An icon is also registered in `context` through
// AddSiteFile, and the name returned there goes into the output, so the call does more than write.
void WriteItemAttributes(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                         const OutputItem& item) {
  Put(out, ",\"");
  if (!item.leftIcon.empty()) {
    const std::string name =
        AddSiteFile(context, kPictureFile, ItemIconOption(ItemIcon::Left), item.leftIcon.str());
    // The order matters: the name is escaped as a URL segment before the slash is added, and
    // script escaping comes last because the whole result stands inside a string literal.
    Put(out, EscapeJsString(JoinPath("(imgdir)", UrlPathSegment(name), PathSeparator::Slash)));
  }
  // The runtime splits these at ';' and sets each as a style: CssValue keeps
  // a colour from adding entries of its own.
  if (!item.bgColor.empty() && !PopupsUseBitmaps(settings)) {
    Put(out, ";b:");
    Put(out, EscapeJsString(CssValue(item.bgColor)));
  }
  if (!item.textColor.empty()) {
    Put(out, ";c:");
    Put(out, EscapeJsString(CssValue(item.textColor)));
  }
  if (!item.statusText.empty()) {
    Put(out, ";s:");
    Put(out, EscapeJsString(item.statusText));
  }
  if (item.textStyle.find("Bold") != std::string::npos) Put(out, ";h:bold");
  if (item.textStyle.find("Italic") != std::string::npos) Put(out, ";i:italic");
  // Prefix and suffix are empty because the pop-up entries continue the argument that is still
  // open here.
  WritePopupAttributes(out, settings, context, item, {}, {});
  Put(out, "\"");
}

// Writes the pop-up width and colour of an item between `prefix` and `suffix`, and returns false
// without writing anything if there is neither or if bitmaps draw the pop-ups. Callers can thus
// pass a whole statement as the frame and never get an empty one.
bool WritePopupAttributes(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                          const OutputItem& item, std::string_view prefix, std::string_view suffix) {
  (void)context;
  if (PopupsUseBitmaps(settings)) return false;
  if (item.popupWidth.empty() && item.popupBgColor.empty()) return false;
  out << prefix;
  if (!item.popupWidth.empty()) out << ";w:" << EscapeJsString(CssValue(item.popupWidth));
  if (!item.popupBgColor.empty()) out << ";p:" << EscapeJsString(CssValue(item.popupBgColor));
  out << suffix;
  return true;
}

// The text goes out as it is, so the caller must have escaped quotes and backslashes already.
void WriteQuotedArgument(std::ostream& out, std::string_view text) {
  Put(out, ",\"");
  Put(out, text);
  Put(out, "\"");
}

// Hands the bytes straight to the stream buffer, so field width and fill play no part. The
// stream's state has to be kept by hand: a failed stream gets nothing more, and a short write sets
// badbit.
void Put(std::ostream& out, std::string_view text) {
  if (!out.good()) return;
  const auto size = static_cast<std::streamsize>(text.size());
  if (out.rdbuf()->sputn(text.data(), size) != size) out.setstate(std::ios_base::badbit);
}

const char* GetAlignmentName(int alignment) {
  if (alignment == 1) return "right";
  if (alignment == 2) return "left";
  return "center";
}

std::string GetExpandImageName(int arrowStyle, bool vertical) {
  static const char* const kFixed[4][2] = {
      {"exp2sm.gif", "exp2dsm.gif"},
      {"exp2.gif", "exp2d.gif"},
      {"exp2smw.gif", "exp2dsmw.gif"},
      {"exp2w.gif", "exp2dw.gif"},
  };
  if (arrowStyle >= 0 && arrowStyle <= 3) return kFixed[arrowStyle][vertical ? 0 : 1];
  // Negative styles never come from the options; they read as style 0.
  if (arrowStyle < 0) return kFixed[0][vertical ? 0 : 1];
  // Numbering starts at style 4, so style 5 gives "expn2sm.gif". In the second format the "d"
  // after "%d" is a letter of the file name.
  char name[48];
  std::snprintf(name, sizeof name, vertical ? "expn%dsm.gif" : "expn%ddsm.gif", arrowStyle - 3);
  return name;
}

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Red sits in the lowest
// byte.
double Luminance(ColourRef c) {
  auto channel = [](unsigned v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel((c >> 16) & 0xFF);
}

// Yields 1 for equal colours and up to 21 for black on white, whichever comes first. The 0.05 also
// keeps black from dividing by zero.
double Contrast(ColourRef a, ColourRef b) {
  const double x = Luminance(a);
  const double y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

// Text that contrasts less with white than with the dark grey counts as light. Styles 0 and 2 are
// one size in two colours, as are 1 and 3, so the choice keeps the size and swaps the colour.
int LegibleArrowStyle(int arrowStyle, ColourRef textColour) {
  // The colours of the dark and the white arrow pictures.
  const bool light = Contrast(textColour, MakeColour(0xFF, 0xFF, 0xFF)) < Contrast(textColour, MakeColour(0x33, 0x33, 0x33));
  switch (arrowStyle) {
    case 0: case 2: return light ? 2 : 0;
    case 1: case 3: return light ? 3 : 1;
    // The numbered shapes come dark only: light text takes the small white arrow.
    default: return light ? 2 : arrowStyle;
  }
}

// The results are reset before the early return, so a caller never keeps an old path. `found` says
// that an arrow is wanted; no test here tells whether the file exists.
void GetExpandImagePath(bool skip, const MenuSettings& settings, std::string& path, bool& found) {
  path.clear();
  found = false;
  if (skip || settings.topShowArrows == 0) return;
  path = GetProgramFilePath(JoinPath(GraphicsFolderName(), GetExpandImageName(settings.arrowStyle, settings.orientation != 0)));
  found = true;
}

// Doubles each backslash. One that stands before a quote becomes three, so that the quote stays
// escaped: \" turns into \\\". Quotes without a backslash before them are copied unchanged.
std::string EscapeBackslashes(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      const bool beforeQuote = i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\'');
      out += beforeQuote ? "\\\\\\" : "\\\\";
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// There are two ways to need the icon column, both for vertical menus. Either the scan flag is set
// and the column has a width, or arrows are shown, the text alignment is not 1 and no bitmap
// scheme draws the top level.
bool ShowsIcons(const MenuSettings& settings, const OutputContext& context) {
  const bool vertical = settings.orientation == 1;
  if (context.scanFlag && vertical && settings.iconColumnWidth >= 1) return true;
  const bool bitmapTop = settings.topGenerationMethod != 0 && settings.hasBitmapScheme != 0;
  return vertical && settings.topTextAlignment != 1 && settings.topShowArrows != 0 && !bitmapTop;
}

bool HasSounds(const MenuSettings& settings) {
  return !settings.hoverSound.empty() || !settings.clickSound.empty() || !settings.popupOpenSound.empty();
}

bool TouchFile(const std::string& path) {
  const platform::fs::Path native = platform::fs::ToNative(path);
  const auto before = platform::fs::ModificationTime(native);
  const auto now = std::chrono::system_clock::now();
  if (!platform::fs::SetModificationTime(native, now)) return false;
  // File systems may keep times coarsely, so "now" can read back equal to the old time. One second
  // less then makes the change visible. If the old time could not be read, there is nothing to
  // compare.
  if (before && platform::fs::ModificationTime(native) == before) {
    return platform::fs::SetModificationTime(native, now - std::chrono::seconds(1));
  }
  return true;
}

}  // namespace OutputCreator
