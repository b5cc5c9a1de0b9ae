// The desktop's colours, when its theme asks for other than the program's
// own light look (a dark or a high-contrast theme): every solid colour the
// program's windows and pages draw is carried over into the theme's, so
// that text keeps standing out from what is behind it. Pictures (skins'
// snapshots, icons) and colours that are data (a colour value shown in the
// grid) stay as they are.
//
// Without a palette (a light theme, no display, every test that compares
// pixels) colours pass unchanged.
#pragma once

#include <memory>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

class Palette {
 public:
  enum class Kind {
    Dark,          // light and dark swap; hues stay
    HighContrast,  // every colour becomes the theme's text, its background, or a grey
                   // that stands out from both
  };
  // `text` and `background` are the theme's.
  Palette(Kind kind, Argb text, Argb background);

  Argb Map(Argb colour) const;
  Kind GetKind() const { return kind_; }
  // The same theme colours map every colour alike.
  bool operator==(const Palette& other) const {
    return kind_ == other.kind_ && text_ == other.text_ && background_ == other.background_;
  }
  bool operator!=(const Palette& other) const { return !(*this == other); }

 private:
  Kind kind_;
  Argb text_, background_, middle_ = 0;
};

// The palette of the process (null: none), set when the desktop's theme is
// known and again whenever it changes; any thread may read it. Palettes set
// stay alive to the end, an equal one set again is taken from those kept.
void SetDesktopPalette(std::shared_ptr<const Palette> palette);
const Palette* DesktopPalette();

// A colour as the desktop's palette shows it (unchanged without one, or
// while a LiteralColours lives on the calling thread).
Argb DesktopColour(Argb colour);

// While alive, colours drawn on this thread are data and pass unchanged.
class LiteralColours {
 public:
  LiteralColours();
  ~LiteralColours();
  LiteralColours(const LiteralColours&) = delete;
  LiteralColours& operator=(const LiteralColours&) = delete;
};

}  // namespace platform::graphics
