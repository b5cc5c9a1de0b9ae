/*
 * Answers questions about colours, sizes and the default font from constants in the code, so the
 * results don't depend on the machine's settings. Other code, such as the scroll bar's layout,
 * builds on these numbers, and changing one moves the pixels its tests expect.
 */
#include "platform/window/SystemMetrics.h"

#include <array>

namespace platform::window {

Colour SysColour(SystemColour which) {
  // Indexed by the enum's value, so the rows must keep the order of SystemColour: ScrollBar is row
  // 0 and InfoBackground row 24. A new colour needs a row at the same place and a larger array
  // size.
  static constexpr std::array<Colour, 25> kClassic = {
      Colour::Rgb(212, 208, 200),  // ScrollBar
      Colour::Rgb(58, 110, 165),   // Desktop
      Colour::Rgb(10, 36, 106),    // ActiveCaption
      Colour::Rgb(128, 128, 128),  // InactiveCaption
      Colour::Rgb(212, 208, 200),  // Menu
      Colour::Rgb(255, 255, 255),  // Window
      Colour::Rgb(0, 0, 0),        // WindowFrame
      Colour::Rgb(0, 0, 0),        // MenuText
      Colour::Rgb(0, 0, 0),        // WindowText
      Colour::Rgb(255, 255, 255),  // CaptionText
      Colour::Rgb(212, 208, 200),  // ActiveBorder
      Colour::Rgb(212, 208, 200),  // InactiveBorder
      Colour::Rgb(128, 128, 128),  // AppWorkspace
      Colour::Rgb(10, 36, 106),    // Highlight
      Colour::Rgb(255, 255, 255),  // HighlightText
      Colour::Rgb(212, 208, 200),  // ButtonFace
      Colour::Rgb(128, 128, 128),  // ButtonShadow
      Colour::Rgb(128, 128, 128),  // GrayText
      Colour::Rgb(0, 0, 0),        // ButtonText
      Colour::Rgb(212, 208, 200),  // InactiveCaptionText
      Colour::Rgb(255, 255, 255),  // ButtonHighlight
      Colour::Rgb(64, 64, 64),     // DarkShadow3D
      Colour::Rgb(212, 208, 200),  // Light3D
      Colour::Rgb(0, 0, 0),        // InfoText
      Colour::Rgb(255, 255, 225),  // InfoBackground
  };
  // A negative value becomes a huge one when made unsigned, so the single comparison below catches
  // both ends.
  const auto i = static_cast<std::size_t>(which);
  return i < kClassic.size() ? kClassic[i] : Colour{};
}

int Metric(SystemMetric which) {
  switch (which) {
    case SystemMetric::VScrollWidth:
    case SystemMetric::HScrollHeight:
    case SystemMetric::VScrollArrowHeight:
    case SystemMetric::HScrollArrowWidth:
      return 17;
    case SystemMetric::MinThumb:
      return 8;
    case SystemMetric::BorderWidth:
    case SystemMetric::BorderHeight:
      return 1;
    case SystemMetric::EdgeWidth:
    case SystemMetric::EdgeHeight:
      return 2;
    case SystemMetric::DoubleClickWidth:
    case SystemMetric::DoubleClickHeight:
    case SystemMetric::DragWidth:
    case SystemMetric::DragHeight:
      return 4;
    case SystemMetric::CheckBoxSize:
      return 13;
    case SystemMetric::CursorSize:
      return 32;
  }
  // Reached only by a value outside the enum, as each enumerator has a case above.
  return 0;
}

// Sets the height and face only; the other fields keep the defaults of LogicalFont.
LogicalFont IconTitleFont() {
  LogicalFont f;
  f.height = -11;
  f.face = "DejaVu Sans";
  return f;
}

}  // namespace platform::window
