// The plug-in's process state and the work behind its exports: the kept
// parameter block with its validation, the item list with measured texts,
// and the composition run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "imageplugin/PlugInParameters.h"
#include "platform/graphics/Text.h"

namespace imageplugin {

using platform::graphics::Font;
using platform::graphics::FontStatus;
using platform::graphics::TextRenderer;

struct TextBounds {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct PlugInMenuItem {
  int id = 0;
  bool hasMarker = false;
  std::string text;  // as given, in the block's code page
  std::string utf8;  // the same, converted
  TextBounds textBounds;  // output pixels
  std::vector<std::string> leadingImages;
  std::vector<std::string> trailingImages;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  ColorRef textColour = 0;
  bool hasTextColour = false;
};

// Tells whether a font can be made; replaceable so that the fallback
// sequence can be followed without installing fonts.
using FontChecker = std::function<FontStatus(const Font&)>;

// The block font: the face, made from fontFace, at fontSize x supersampling.
// Families the system lacks fall back to "Arial"; a missing style steps
// through regular, bold, italic and bold italic. On success the block keeps
// the face and style that worked.
bool CreateBlockFont(PlugInParameters& block, const FontChecker& check);

// Limits and defaults of a block, in the order they depend on one another;
// false when the font cannot be made or the marker picture does not load.
bool ValidateParameters(PlugInParameters& block, const FontChecker& check);

// An item text as UTF-8: false when the code page is unknown or the text with
// its terminating NUL exceeds 1,024 UTF-16 units.
bool ConvertItemText(const std::string& bytes, int codePage, std::string& utf8);

// The font an item's text is drawn and measured with: the block font, or one
// with the item's own style when it asks for one the block lacks.
Font ItemFont(const PlugInParameters& block, const PlugInMenuItem& item);

// The size of `utf8` in `font`, wrapped at `layoutWidth` output pixels (0 or
// less: no wrapping), in output pixels. The text is laid out at the drawing
// size, so it breaks exactly as it will be drawn.
TextBounds MeasureText(const TextRenderer& text, const std::string& utf8, const Font& font, float layoutWidth,
                       int supersampling);

class PlugInApp {
 public:
  PlugInApp();
  ~PlugInApp();

  // Back to the state of a freshly loaded library: unloading may leave this
  // copy in memory, and a render must never see the items of the last one.
  void Reset();

  bool Init(const PlugInParameters& block, int* rects, int rectInts);
  bool AddString(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic, int underline,
                 int textColour, int hasTextColour);
  bool AddImage(int kind, const char* file, int id);
  // Throws on any failure; pictures saved before it stay.
  void Run();

  // Frees the text engine (the end of a session); the next use makes it anew.
  void ReleaseText();

  const PlugInParameters& parameters() const { return *block_; }
  const std::vector<PlugInMenuItem>& items() const { return items_; }
  void SetFontChecker(FontChecker check) { check_ = std::move(check); }

 private:
  const TextRenderer& Text();
  // The checker's answer, asked once per font for a session.
  FontStatus Check(const Font& font);

  std::unique_ptr<PlugInParameters> block_;
  bool initialised_ = false;
  std::vector<PlugInMenuItem> items_;
  int* rects_ = nullptr;
  int rectInts_ = 0;
  FontChecker check_;
  std::map<std::tuple<std::string, double, bool, bool>, FontStatus> checked_;
  std::unique_ptr<TextRenderer> text_;
};

// Text fields as strings, up to their NUL.
std::string Field(const char (&field)[kTextField]);

}  // namespace imageplugin
