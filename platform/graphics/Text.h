// Fonts and text: which families the system has, measuring text in boxes and
// drawing it anti-aliased into a Surface. Measuring and drawing share one
// fixed set of font options, so text drawn in its measured box keeps its
// measured line breaks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

struct Font {
  std::string family;  // UTF-8
  double pixelSize = 0;  // the em size in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class FontStatus {
  Ok,
  InvalidSize,     // not a size text can be drawn at
  FamilyNotFound,  // no such family, nor one the system treats as the same
  StyleNotFound,   // the family has no face that gives this style
};

// Whether `font` can be made. A family counts as present when a font of that
// name is installed or the system's configuration names an installed family
// as its equal (a metric-compatible substitute); a mere generic fallback does
// not count. "Arial" always counts, so a fallback to it ends. A regular face
// is needed for the regular style; bold and italic may be synthesised from a
// regular face (bold italic also from a bold or an italic one).
FontStatus CheckFont(const Font& font);

enum class TextAlign { Near, Centre, Far };

struct TextSize {
  float width = 0;
  float height = 0;
};

// Where the ink of a text lies from the point it is drawn at: glyphs may
// reach past the measured box (an italic's slant, stacked accents).
struct TextInk {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The box `text` (UTF-8, taken literally) needs when its lines wrap at word
  // boundaries within `layoutWidth` pixels (a width of 0 or less: no
  // wrapping). Spaces at the end of a line are not measured; an empty text
  // measures 0 x 0.
  TextSize Measure(std::string_view text, const Font& font, float layoutWidth) const;
  // The same, and where its ink lies when drawn at (0, 0) by Draw with the
  // same width; an empty text has none.
  TextSize Measure(std::string_view text, const Font& font, float layoutWidth, TextInk& ink) const;

  // Draws `text` in opaque `colour` with the same line breaks as Measure
  // gives for `width`, lines aligned within that width, the first line's top
  // at `y`. Nothing is clipped to the box; the picture's edges clip.
  void Draw(Surface& target, std::string_view text, const Font& font, float x, float y, float width,
            TextAlign align, Argb colour) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::graphics
