// The fixed look of the desktop the program was drawn for: the classic
// colour scheme, the sizes of standard parts, 96 dots per inch. Nothing here
// follows the Linux desktop, so layouts come out the same everywhere.
#pragma once

#include <chrono>

#include "platform/window/Colour.h"
#include "platform/window/Font.h"

namespace platform::window {

enum class SystemColour {
  ScrollBar,
  Desktop,
  ActiveCaption,
  InactiveCaption,
  Menu,
  Window,
  WindowFrame,
  MenuText,
  WindowText,
  CaptionText,
  ActiveBorder,
  InactiveBorder,
  AppWorkspace,
  Highlight,
  HighlightText,
  ButtonFace,  // also the face of 3-D parts
  ButtonShadow,
  GrayText,
  ButtonText,
  InactiveCaptionText,
  ButtonHighlight,  // white edge of 3-D parts
  DarkShadow3D,
  Light3D,
  InfoText,
  InfoBackground,
};

Colour SysColour(SystemColour which);

enum class SystemMetric {
  VScrollWidth,       // width of a vertical scroll bar
  HScrollHeight,      // height of a horizontal scroll bar
  VScrollArrowHeight,
  HScrollArrowWidth,
  MinThumb,           // shortest scroll-bar thumb
  BorderWidth,        // a plain window border
  BorderHeight,
  EdgeWidth,          // a 3-D edge
  EdgeHeight,
  DoubleClickWidth,   // a second click within this box counts as a double click
  DoubleClickHeight,
  DragWidth,          // a move beyond this starts a drag
  DragHeight,
  CheckBoxSize,
  CursorSize,
};

int Metric(SystemMetric which);

constexpr int kDotsPerInch = 96;
constexpr std::chrono::milliseconds kDoubleClickTime{500};

// The font of icon titles and of controls that are given no other.
LogicalFont IconTitleFont();

}  // namespace platform::window
