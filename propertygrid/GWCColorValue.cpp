/*
 * Holds a colour property as a pointer to a GWCColorRef, red in the lowest byte, that belongs
 * either to the value or to the caller. Text conversion and swatch drawing go through that
 * pointer, so outside writes to a caller's colour are seen at once. The type object creates values
 * of the kind it was registered with.
 */
#include "propertygrid/GWCColorValue.h"

#include "platform/graphics/Palette.h"
#include "platform/window/Canvas.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/ValueText.h"

using platform::window::Canvas;
using platform::window::Rect;

int kindColor = -1;

namespace {
GWCColorValueType* colourInstance = nullptr;
}

platform::window::Colour ToScreenColour(GWCColorRef colour) { return platform::window::Colour::FromBgr(colour); }

GWCColorValue::GWCColorValue(int datum, int kind) : GWCPropertyValue(datum, kind) {}

void GWCColorValue::SetData(void* data, bool own) {
  // Frees any colour owned earlier. An owned colour starts white and data is not read; a borrowed
  // one must outlive this value.
  own_.reset();
  SetOwnsData(own || data == nullptr);
  if (OwnsData()) {
    own_ = std::make_unique<GWCColorRef>(0xFFFFFF);
    colour_ = own_.get();
  } else {
    colour_ = static_cast<GWCColorRef*>(data);
  }
  SetDataPointer(colour_);
}

std::string GWCColorValue::GetText(int*) const {
  if (!colour_) return {};
  const GWCColorRef c = *colour_;
  return gwc::HexTriplet(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void GWCColorValue::ParseText(const std::string& text) {
  if (!colour_) return;
  // Each field is masked to a byte and packed red first: 12, 34, 56 in hex become 0x563412.
  std::uint32_t f[3] = {0, 0, 0};
  gwc::ScanHexFields(text, false, 2, f);
  *colour_ = (f[0] & 0xFF) | ((f[1] & 0xFF) << 8) | ((f[2] & 0xFF) << 16);
}

Rect GWCColorValue::GetTextRect(Canvas& canvas, const platform::window::Font& font, const Rect& cell) {
  if (GetRenderer()) return GetRenderer()->GetGraphicRect(canvas, font, cell);
  return {cell.left, cell.top, cell.left, cell.bottom};
}

void GWCColorValue::DrawSwatch(Canvas& canvas, const Rect& cell, GWCColorRef colour) {
  const Rect swatch{cell.left + TextIndent, cell.top + 2, cell.right + 1 - TextIndent, cell.bottom - 3};
  // A cell too narrow or too low for the indents gets no swatch and no frame.
  if (swatch.IsEmpty()) return;
  {
    // The value itself, not the look: never carried into a theme.
    platform::graphics::LiteralColours literal;
    canvas.FillSolidRect(swatch, ToScreenColour(colour));
  }
  canvas.FrameRect(swatch, platform::window::Brush::Solid(platform::window::Colour::Rgb(0, 0, 0)));
}

void GWCColorValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool draw) {
  if (!draw || !colour_) return;
  DrawSwatch(canvas, cell, *colour_);
}

GWCColorValueType* GWCColorValueType::Instance() {
  if (!colourInstance) colourInstance = new GWCColorValueType();
  return colourInstance;
}

GWCColorValueType::~GWCColorValueType() {
  // Clearing the pointer lets Instance build a new object after this one is deleted.
  if (colourInstance == this) colourInstance = nullptr;
}

int GWCColorValueType::Register(int firstId) {
  kind_ = kindColor = firstId;
  return 1;
}

std::unique_ptr<GWCPropertyValue> GWCColorValueType::Create(int datum, int kind, void* data) {
  // Refuses while no id is registered, and for a foreign kind. Below, null data makes the value
  // own its colour.
  if (kind_ < 0 || kind != kind_) return nullptr;
  auto value = std::make_unique<GWCColorValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
