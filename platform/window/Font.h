// Fonts described the way the program describes them (a height that is
// either the em size or the cell height, a weight, a face name), resolved
// once into a pango font and its integer metrics. A Font is immutable and
// cheap to copy. Fonts, like all drawing, belong to the GUI thread.
#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform::window {

struct LogicalFont {
  int height = 0;  // < 0: the em height in pixels; > 0: the cell height; 0: the default size
  int weight = 400;  // 100..900; 700 is bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string face;  // the classic interface faces become DejaVu Sans; empty: DejaVu Sans

  friend bool operator==(const LogicalFont& a, const LogicalFont& b) {
    return a.height == b.height && a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.face == b.face;
  }
};

// Whole pixels, rounded up where a glyph could otherwise be cut.
struct FontMetrics {
  int height = 0;  // ascent + descent: the height of a line of text
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;  // height less the em size
  int externalLeading = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
};

class Font {
 public:
  // The icon-title font.
  Font();
  explicit Font(const LogicalFont& logical);

  const LogicalFont& Logical() const;
  const FontMetrics& Metrics() const;
  // The em size in pixels the font is drawn at.
  double EmPixels() const;
  // The family pango is asked for.
  const std::string& Family() const;

  const PangoFontDescription* Description() const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform::window
