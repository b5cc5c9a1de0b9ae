/*
 * Paints a property value as a framed colour swatch with its text to the right, and measures the
 * same layout. SwatchRect and GetDisplayText feed both Draw and GetGraphicRect, so the measured
 * area matches the painted one. The gap between swatch and text is computed separately in each, so
 * a change to it must be made in both.
 */
#include "propertygrid/ColorSwatchRenderer.h"

#include "document/HtmlColour.h"
#include "platform/graphics/Palette.h"
#include "platform/window/Canvas.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/HtmlColorValue.h"
#include "propertygrid/ValueText.h"

namespace tf = platform::window::text_format;
using platform::window::Canvas;
using platform::window::Rect;

namespace {

constexpr int kTextGap = 5;

// Gives null for a missing value as well as for one that is not a colour; callers handle both
// alike.
const GWCColorValue* ColourOf(const GWCPropertyValue* value) { return dynamic_cast<const GWCColorValue*>(value); }

}  // namespace

Rect ColorSwatchRenderer::SwatchRect(const Rect& cell) {
  const int top = cell.top + 2;
  const int bottom = cell.bottom - 3;
  const int left = cell.left + TextIndent;
  const int height = bottom - top;
  // A cell from 10 to 31 gives a swatch from 12 to 28, 16 high and 24 wide. A cell too low for a
  // swatch gets width 0 instead of a negative one.
  return {left, top, left + (height > 0 ? height * 3 / 2 : 0), bottom};
}

std::string ColorSwatchRenderer::GetDisplayText() const {
  const GWCColorValue* colour = ColourOf(GetValue());
  if (!colour) return GetValue() ? GetValue()->GetText() : std::string();
  const auto* html = dynamic_cast<const HtmlColorValue*>(colour);
  // The empty text also makes Draw leave out the swatch.
  if (html && html->IsNone()) return {};
  const GWCColorRef c = colour->GetColor();
  if (html && html->IsNamed()) {
    std::string name;
    if (FindColourName(c, name)) return name;
  }
  // Red is in the low byte: 0x0080FF is split into FF, 80 and 00.
  return "#" + gwc::HexTriplet(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void ColorSwatchRenderer::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool drawText) {
  const Rect swatch = SwatchRect(cell);
  const std::string text = GetDisplayText();
  const platform::window::Colour background = canvas.BackgroundColour();
  if (!text.empty() && !swatch.IsEmpty()) {
    const GWCColorValue* colour = ColourOf(GetValue());
    {
      // The value itself, not the look: never carried into a theme.
      platform::graphics::LiteralColours literal;
      // A value that has text but is no colour gets a black swatch.
      canvas.FillSolidRect(swatch, ToScreenColour(colour ? colour->GetColor() : 0));
    }
    canvas.FrameRect(swatch, platform::window::Brush::Solid(platform::window::Colour::Rgb(0, 0, 0)));
  }
  if (drawText) {
    Rect r{swatch.right + TextIndent + kTextGap, cell.top, cell.right, cell.bottom};
    if (!r.IsEmpty()) {
      canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
      canvas.DrawText(text, r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
    }
  }
  canvas.SetBackgroundColour(background);
}

Rect ColorSwatchRenderer::GetGraphicRect(Canvas& canvas, const platform::window::Font& font, const Rect& cell) {
  const Rect swatch = SwatchRect(cell);
  canvas.Save();
  canvas.SetFont(font);
  const int width = canvas.TextExtent(GetDisplayText()).width;
  canvas.Restore();
  // The width is not clipped to the cell, so long text can reach past its right edge.
  return {swatch.left, cell.top, swatch.right + TextIndent + kTextGap + width, cell.bottom};
}
