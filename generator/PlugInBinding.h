// The designer's side of the image plug-in: loading the library, handing it
// a bitmap menu through its exports, and writing the HTML that shows the
// pictures it rendered (one picture per item in a table, or one bar picture
// with an image map). The library is loaded afresh for each rendering and
// each size query and freed before the call returns, so nothing of one menu
// carries over to the next.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A COLORREF: 0x00BBGGRR.
using PlugInColour = std::uint32_t;

// Everything the plug-in needs to draw a bitmap bar, filled by the bitmap
// top-level writer from the menu settings and the bitmap scheme. Texts are
// code-page bytes; a text longer than 1,023 bytes reaches the plug-in cut.
// Paths may use '\' or '/'.
struct BitmapMenuSettings {
  std::string barImagePath;  // the whole-bar picture of an image map
  int supersampling = 1;     // 1, or 2 for smoothed text
  int transparent = 0;
  PlugInColour backgroundColour = 0xFFFFFF;
  PlugInColour textColour = 0;
  std::string fontFace;
  int fontSize = 0;  // pixels
  int trueColour = 0;  // 0: pictures reduced to a palette
  int bold = 0;
  int italic = 0;
  std::string beginImage;
  std::string itemImage;
  std::string endImage;
  std::string separatorImage;
  int paddingTop = 0;
  int paddingBottom = 0;
  int paddingLeft = 0;
  int paddingRight = 0;
  int verticalAlign = 1;    // 0 top, 1 middle, 2 bottom
  int horizontalAlign = 1;  // 0 left, 1 centre, 2 right
  int leadingMargin = 0;
  int trailingMargin = 0;
  int horizontal = 1;  // items side by side
  int imageSpacing = 0;
  int fixedItemHeight = 0;
  int itemHeight = 0;
  int unused = 0;
  int minMargins = 0;  // vertical bars: room for `markerImage`
  std::string markerImage;
  int marginLeft = 0;
  int marginRight = 0;
  int layoutKind = 0;  // 0 image map; 1 picture table; 2 picture table with hover bar parts
  int stretchToWidth = 0;
  int barWidth = 0;
  std::string outputFolder;    // where the pictures are saved
  std::string urlFolder;       // the same folder as the page refers to it
  std::string scriptVariable;  // the menu's script object ("m1")
  std::string imagePrefix;     // the start of every picture name ("index_m1")
  std::string beginHoverImage;
  std::string endHoverImage;
  std::string itemHoverImage;
  std::string separatorRightHoverImage;
  std::string separatorLeftHoverImage;
  // The pop-up part pictures recoloured into "<prefix>bg4.png" .. "bg6.png".
  std::string backgroundSources[3];
  PlugInColour hoverTextColour = 0;
  int hueShift = 0;
  int saturationDelta = 0;
  int lightnessDelta = 0;
};

// One top-level item of a bitmap bar.
struct BitmapMenuItem {
  std::string text;  // line breaks as LF
  std::string link;
  std::string mouseOverScript;  // in an image map "$c" stands for the area's coordinates
  std::string mouseOutScript;
  std::string targetFrame;
  std::vector<std::string> leadingImages;
  std::vector<std::string> trailingImages;
  std::string clickScript;  // "$c" as in the mouse-over script
  std::string elementId;    // "m1tlm0"
  // The caption as the name that assistive technology reads, for an
  // attribute: the pictures carry the text only as pixels.
  std::string label;
  int marker = 0;  // the item opens a pop-up: it keeps its highlight on mouse out
  int fixedWidth = 0;
  int bold = 0;
  int italic = 0;
  int underline = 0;
  PlugInColour textColour = 0;
  int hasTextColour = 0;
};

// An item's place in the rendered bar picture, in pixels.
struct PlugInItemRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PlugInItemRect& a, const PlugInItemRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// The plug-in library could not be loaded. Its text is "Ornavel
// initalization failed"; the loader's reason is nested in it.
class PlugInLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The plug-in beside the program: "extensions\Dunmarrow.so" of `programFolder`.
std::string GetPlugInPath(const std::string& programFolder);

// Renders the items' pictures into `settings.outputFolder` and writes the HTML
// that shows them: with layout kind 0 `html` is replaced by the image map
// named `mapName`, otherwise the picture cells are appended to it. With
// `rects`, it receives each item's rectangle in the bar picture once the
// composition succeeded. False, with no HTML written, when an export the
// rendering needs is missing or the plug-in refuses an item or the
// composition; also false when a background picture could not be saved.
// Throws PlugInLoadError when the library cannot be loaded. The plug-in is
// cleaned up and freed on every path.
bool RenderBitmapMenu(const std::string& pluginPath, const BitmapMenuSettings& settings,
                      const std::vector<BitmapMenuItem>& items, const std::string& mapName, std::string& html,
                      std::vector<PlugInItemRect>* rects = nullptr);

// Why the plug-in could not draw from the pictures `settings` and `items`
// name: the error of the first that cannot be decoded, which names its file
// (the plug-in itself answers only 1 or 0); empty when every one can.
// With kSkipped, a picture that is not there is passed over: it is the
// plug-in's to leave out, where a file that is there and no picture it may
// read is refused whatever draws it.
enum class MissingPictures { kUnreadable, kSkipped };
std::string UnreadablePicture(const BitmapMenuSettings& settings, const std::vector<BitmapMenuItem>& items,
                              MissingPictures missing = MissingPictures::kUnreadable);

// The size of a picture file as the plug-in reads it; false when the plug-in
// cannot read it. Throws as RenderBitmapMenu does.
bool GetPlugInImageSize(const std::string& pluginPath, const std::string& file, int& width, int& height);
