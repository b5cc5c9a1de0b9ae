/*
 * Converts between colour text and packed 0x00BBGGRR values by scanning two constant tables from
 * top to bottom. The long table serves LookupNamedColour and FindColourName, which go from name to
 * value and back and report a miss by returning false. ParseHtmlColour uses the short table
 * instead, then tries six hex digits, and reports a miss with kButtonFaceColour, so its callers
 * can't tell a bad text from that very colour. No function here changes shared state, so calls may
 * come in any order.
 */
#include "document/HtmlColour.h"

#include "platform/text/NoCase.h"

namespace {

// The name's spelling is what FindColourName hands out, so its letter case matters there, while
// lookups by name ignore it. The components are packed by MakeColour at each comparison.
struct NamedColour {
  const char* name;
  std::uint8_t r, g, b;
};

// The extended colour keywords of CSS, in this order; FindColourName takes the
// first of twins (Aqua before Cyan, Fuchsia before Magenta, Gray before Grey).
constexpr NamedColour kNamedColours[] = {
    {"AliceBlue", 240, 248, 255},
    {"AntiqueWhite", 250, 235, 215},
    {"Aqua", 0, 255, 255},
    {"Aquamarine", 127, 255, 212},
    {"Azure", 240, 255, 255},
    {"Beige", 245, 245, 220},
    {"Bisque", 255, 228, 196},
    {"Black", 0, 0, 0},
    {"BlanchedAlmond", 255, 235, 205},
    {"Blue", 0, 0, 255},
    {"BlueViolet", 138, 43, 226},
    {"Brown", 165, 42, 42},
    {"BurlyWood", 222, 184, 135},
    {"CadetBlue", 95, 158, 160},
    {"Chartreuse", 127, 255, 0},
    {"Chocolate", 210, 105, 30},
    {"Coral", 255, 127, 80},
    {"CornflowerBlue", 100, 149, 237},
    {"Cornsilk", 255, 248, 220},
    {"Crimson", 220, 20, 60},
    {"Cyan", 0, 255, 255},
    {"DarkBlue", 0, 0, 139},
    {"DarkCyan", 0, 139, 139},
    {"DarkGoldenrod", 184, 134, 11},
    {"DarkGray", 169, 169, 169},
    {"DarkGreen", 0, 100, 0},
    {"DarkGrey", 169, 169, 169},
    {"DarkKhaki", 189, 183, 107},
    {"DarkMagenta", 139, 0, 139},
    {"DarkOliveGreen", 85, 107, 47},
    {"DarkOrange", 255, 140, 0},
    {"DarkOrchid", 153, 50, 204},
    {"DarkRed", 139, 0, 0},
    {"DarkSalmon", 233, 150, 122},
    {"DarkSeaGreen", 143, 188, 143},
    {"DarkSlateBlue", 72, 61, 139},
    {"DarkSlateGray", 47, 79, 79},
    {"DarkSlateGrey", 47, 79, 79},
    {"DarkTurquoise", 0, 206, 209},
    {"DarkViolet", 148, 0, 211},
    {"DeepPink", 255, 20, 147},
    {"DeepSkyBlue", 0, 191, 255},
    {"DimGray", 105, 105, 105},
    {"DimGrey", 105, 105, 105},
    {"DodgerBlue", 30, 144, 255},
    {"FireBrick", 178, 34, 34},
    {"FloralWhite", 255, 250, 240},
    {"ForestGreen", 34, 139, 34},
    {"Fuchsia", 255, 0, 255},
    {"Gainsboro", 220, 220, 220},
    {"GhostWhite", 248, 248, 255},
    {"Gold", 255, 215, 0},
    {"Goldenrod", 218, 165, 32},
    {"Gray", 128, 128, 128},
    {"Grey", 128, 128, 128},
    {"Green", 0, 128, 0},
    {"GreenYellow", 173, 255, 47},
    {"Honeydew", 240, 255, 240},
    {"HotPink", 255, 105, 180},
    {"IndianRed", 205, 92, 92},
    {"Indigo", 75, 0, 130},
    {"Ivory", 255, 255, 240},
    {"Khaki", 240, 230, 140},
    {"Lavender", 230, 230, 250},
    {"LavenderBlush", 255, 240, 245},
    {"LawnGreen", 124, 252, 0},
    {"LemonChiffon", 255, 250, 205},
    {"LightBlue", 173, 216, 230},
    {"LightCoral", 240, 128, 128},
    {"LightCyan", 224, 255, 255},
    {"LightGoldenrodYellow", 250, 250, 210},
    {"LightGray", 211, 211, 211},
    {"LightGreen", 144, 238, 144},
    {"LightGrey", 211, 211, 211},
    {"LightPink", 255, 182, 193},
    {"LightSalmon", 255, 160, 122},
    {"LightSeaGreen", 32, 178, 170},
    {"LightSkyBlue", 135, 206, 250},
    {"LightSlateGray", 119, 136, 153},
    {"LightSlateGrey", 119, 136, 153},
    {"LightSteelBlue", 176, 196, 222},
    {"LightYellow", 255, 255, 224},
    {"Lime", 0, 255, 0},
    {"LimeGreen", 50, 205, 50},
    {"Linen", 250, 240, 230},
    {"Magenta", 255, 0, 255},
    {"Maroon", 128, 0, 0},
    {"MediumAquamarine", 102, 205, 170},
    {"MediumBlue", 0, 0, 205},
    {"MediumOrchid", 186, 85, 211},
    {"MediumPurple", 147, 112, 219},
    {"MediumSeaGreen", 60, 179, 113},
    {"MediumSlateBlue", 123, 104, 238},
    {"MediumSpringGreen", 0, 250, 154},
    {"MediumTurquoise", 72, 209, 204},
    {"MediumVioletRed", 199, 21, 133},
    {"MidnightBlue", 25, 25, 112},
    {"MintCream", 245, 255, 250},
    {"MistyRose", 255, 228, 225},
    {"Moccasin", 255, 228, 181},
    {"NavajoWhite", 255, 222, 173},
    {"Navy", 0, 0, 128},
    {"OldLace", 253, 245, 230},
    {"Olive", 128, 128, 0},
    {"OliveDrab", 107, 142, 35},
    {"Orange", 255, 165, 0},
    {"OrangeRed", 255, 69, 0},
    {"Orchid", 218, 112, 214},
    {"PaleGoldenrod", 238, 232, 170},
    {"PaleGreen", 152, 251, 152},
    {"PaleTurquoise", 175, 238, 238},
    {"PaleVioletRed", 219, 112, 147},
    {"PapayaWhip", 255, 239, 213},
    {"PeachPuff", 255, 218, 185},
    {"Peru", 205, 133, 63},
    {"Pink", 255, 192, 203},
    {"Plum", 221, 160, 221},
    {"PowderBlue", 176, 224, 230},
    {"Purple", 128, 0, 128},
    {"Red", 255, 0, 0},
    {"RosyBrown", 188, 143, 143},
    {"RoyalBlue", 65, 105, 225},
    {"SaddleBrown", 139, 69, 19},
    {"Salmon", 250, 128, 114},
    {"SandyBrown", 244, 164, 96},
    {"SeaGreen", 46, 139, 87},
    {"Seashell", 255, 245, 238},
    {"Sienna", 160, 82, 45},
    {"Silver", 192, 192, 192},
    {"SkyBlue", 135, 206, 235},
    {"SlateBlue", 106, 90, 205},
    {"SlateGray", 112, 128, 144},
    {"SlateGrey", 112, 128, 144},
    {"Snow", 255, 250, 250},
    {"SpringGreen", 0, 255, 127},
    {"SteelBlue", 70, 130, 180},
    {"Tan", 210, 180, 140},
    {"Teal", 0, 128, 128},
    {"Thistle", 216, 191, 216},
    {"Tomato", 255, 99, 71},
    {"Turquoise", 64, 224, 208},
    {"Violet", 238, 130, 238},
    {"Wheat", 245, 222, 179},
    {"White", 255, 255, 255},
    {"WhiteSmoke", 245, 245, 245},
    {"Yellow", 255, 255, 0},
    {"YellowGreen", 154, 205, 50},
};

struct BasicColour {
  const char* name;
  ColourRef value;
};

// The only names ParseHtmlColour accepts. "Orange" and "grey" stand in kNamedColours but not here,
// so that function turns them into kButtonFaceColour.
constexpr BasicColour kBasicColours[] = {
    {"AQUA", MakeColour(0x00, 0xFF, 0xFF)},   {"BLACK", MakeColour(0x00, 0x00, 0x00)},
    {"BLUE", MakeColour(0x00, 0x00, 0xFF)},   {"FUCHSIA", MakeColour(0xFF, 0x00, 0xFF)},
    {"GRAY", MakeColour(0x80, 0x80, 0x80)},   {"GREEN", MakeColour(0x00, 0x80, 0x00)},
    {"LIME", MakeColour(0x00, 0xFF, 0x00)},   {"MAROON", MakeColour(0x80, 0x00, 0x00)},
    {"NAVY", MakeColour(0x00, 0x00, 0x80)},   {"OLIVE", MakeColour(0x80, 0x80, 0x00)},
    {"PURPLE", MakeColour(0x80, 0x00, 0x80)}, {"RED", MakeColour(0xFF, 0x00, 0x00)},
    {"SILVER", MakeColour(0xC0, 0xC0, 0xC0)}, {"TEAL", MakeColour(0x00, 0x80, 0x80)},
    {"WHITE", MakeColour(0xFF, 0xFF, 0xFF)},  {"YELLOW", MakeColour(0xFF, 0xFF, 0x00)},
};

// The value of one hex digit in either case, 0 to 15, or -1 for any other character. Zero is a
// valid digit, so callers must test for a negative result.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// On a miss `colour` keeps its old value, so only the return value tells whether it was set. Twins
// such as Aqua and Cyan carry equal components, so their order in the table doesn't matter in this
// direction.
bool LookupNamedColour(std::string_view name, ColourRef& colour) {
  for (const NamedColour& c : kNamedColours) {
    if (platform::text::EqualsNoCase(name, c.name)) {
      colour = MakeColour(c.r, c.g, c.b);
      return true;
    }
  }
  return false;
}

bool FindColourName(ColourRef colour, std::string& name) {
  for (const NamedColour& c : kNamedColours) {
    // MakeColour leaves the top byte zero, so the mask drops that byte from the argument too;
    // otherwise a value with any bit set there could never match. For example, 0x01FFFF00 is
    // compared as 0x00FFFF00 and finds Aqua.
    if (MakeColour(c.r, c.g, c.b) == (colour & 0x00FFFFFFu)) {
      name = c.name;
      return true;
    }
  }
  return false;
}

ColourRef ParseHtmlColour(std::string_view text) {
  // Trimming comes before both the name and the length tests, so blanks around "navy" or "#ff8000"
  // don't spoil either.
  const std::string_view t = platform::text::TrimBlanks(text);
  // The names must be tried before the length test: most aren't seven characters long and would be
  // turned away by it, and "FUCHSIA", which is, would then fail as hex digits.
  for (const BasicColour& c : kBasicColours) {
    if (platform::text::EqualsNoCase(t, c.name)) return c.value;
  }
  // Exactly seven characters must remain, which keeps the fixed indexes 1 to 6 below within the
  // text. Short forms such as "#FFF" and the empty text end here.
  if (t.size() != 7) return kButtonFaceColour;
  // "#RRGGBB": the pairs are read in the order BB GG RR as one number.
  const char digits[6] = {t[5], t[6], t[3], t[4], t[1], t[2]};
  // Six digits of four bits fill at most 24 bits, so the value can't overflow and its top byte
  // stays zero.
  ColourRef value = 0;
  for (char d : digits) {
    const int v = HexValue(d);
    // One bad digit rejects the whole text, and nothing of the partly built value gets out:
    // "#12345G" stops at its second digit read, the G.
    if (v < 0) return kButtonFaceColour;
    // Each step shifts the earlier digits up by four bits, so the pair read first ends in the
    // highest place. "#ff8000" is read as 00, 80, ff and gives 0x0080FF: blue 0, green 0x80, and
    // red 0xFF in the low byte.
    value = value * 16 + static_cast<ColourRef>(v);
  }
  return value;
}
