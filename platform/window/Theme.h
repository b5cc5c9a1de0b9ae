// The desktop's look for the standard parts of controls, where the display
// offers one. Without it (no display, or a backend that has none) callers
// keep the classic drawing of the canvas.
#pragma once

#include "platform/window/Geometry.h"

namespace platform::window {

class Canvas;

enum class ThemePart {
  CheckBox,
  RadioButton,
  PushButton,
  DropDownButton,
  SpinUp,
  SpinDown,
  TreeGlyph,
  ScrollArrowUp,
  ScrollArrowDown,
  ScrollArrowLeft,
  ScrollArrowRight,
  ScrollTrackVertical,
  ScrollTrackHorizontal,
  ScrollThumbVertical,
  ScrollThumbHorizontal,
};

// States of a part (combine with |).
namespace theme_state {
constexpr unsigned kChecked = 0x1;
constexpr unsigned kPressed = 0x2;
constexpr unsigned kDisabled = 0x4;
constexpr unsigned kExpanded = 0x8;  // a tree glyph of an open branch
}  // namespace theme_state

class Theme {
 public:
  virtual ~Theme() = default;
  // Draws the part over `r` (logical coordinates of the canvas).
  virtual void Draw(Canvas& canvas, const Rect& r, ThemePart part, unsigned state) = 0;
};

// The theme of the calling thread's display; null when it offers none.
Theme* DesktopTheme();

// Draws the part in the desktop's theme; false, having drawn nothing, when
// there is none.
bool DrawThemed(Canvas& canvas, const Rect& r, ThemePart part, unsigned state);

// The arrows of an up-down control over `pair`, up in the upper half;
// `pressed` is +1 for up, -1 for down, 0 for none. Themed where it can be.
void DrawSpinArrows(Canvas& canvas, const Rect& pair, int pressed);

}  // namespace platform::window
