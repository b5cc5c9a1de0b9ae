/*
 * Keeps a font in storage of its own or the caller's and draws its face and point size as one line
 * of text. Register must run first: it sets the two consecutive kinds that Create accepts, and the
 * constructor compares its kind with the second to decide whether the text takes the value's
 * colour.
 */
#include "propertygrid/GWCFontValue.h"

#include <cmath>
#include <cstdlib>

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCPropertyItem.h"

namespace tf = platform::window::text_format;
using platform::window::Canvas;
using platform::window::Rect;

int kindFont = -1;
int kindFontColor = -1;

namespace {
GWCFontValueType* fontInstance = nullptr;
const GWCFontData kNoFont;
}  // namespace

// The sign of the height is dropped after rounding: -12 gives -9.0 and so 9, and -14 gives -10.5,
// rounded to -11 and so 11.
int FontPoints(int height) {
  const double points = static_cast<double>(height) * 72.0 / platform::window::kDotsPerInch;
  return std::abs(static_cast<int>(std::lround(points)));
}

GWCFontValue::GWCFontValue(int datum, int kind) : GWCPropertyValue(datum, kind), withColour_(kind == kindFontColor) {}

// Null data makes the value keep a font of its own, empty at first. A font used in place must
// outlive the value or its next SetData.
void GWCFontValue::SetData(void* data, bool own) {
  own_.reset();
  SetOwnsData(own || data == nullptr);
  if (OwnsData()) {
    own_ = std::make_unique<GWCFontData>();
    font_ = own_.get();
  } else {
    font_ = static_cast<GWCFontData*>(data);
  }
  SetDataPointer(font_);
}

const GWCFontData& GWCFontValue::GetFontData() const { return font_ ? *font_ : kNoFont; }

// Writes into the caller's font when that is in use. Unlike SetColor it gives no notice, so the
// caller repaints.
void GWCFontValue::SetFontData(const GWCFontData& font) {
  if (font_) *font_ = font;
}

void GWCFontValue::SetColor(GWCColorRef colour) {
  colour_ = colour;
  NotifyChanged();
}

std::string GWCFontValue::GetText(int*) const {
  if (!font_ || !*font_) return {};
  const platform::window::LogicalFont& f = **font_;
  return f.face + " (" + std::to_string(FontPoints(f.height)) + " pts)";
}

void GWCFontValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator* row, bool draw) {
  if (!draw) return;
  Rect r{cell.left + TextIndent, cell.top, cell.right, cell.bottom};
  if (r.IsEmpty()) return;
  canvas.Save();
  const GWCPropertyItem* item = row ? **row : nullptr;
  if (withColour_ && item && item->IsEnabled()) canvas.SetTextColour(ToScreenColour(colour_));
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  canvas.DrawText(GetText(), r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
  canvas.Restore();
}

GWCFontValueType* GWCFontValueType::Instance() {
  if (!fontInstance) fontInstance = new GWCFontValueType();
  return fontInstance;
}

GWCFontValueType::~GWCFontValueType() {
  if (fontInstance == this) fontInstance = nullptr;
}

int GWCFontValueType::Register(int firstId) {
  first_ = kindFont = firstId;
  kindFontColor = firstId + 1;
  return 2;
}

std::unique_ptr<GWCPropertyValue> GWCFontValueType::Create(int datum, int kind, void* data) {
  // Before Register first_ is -1, and the range test alone would let kinds -1 and 0 through.
  if (first_ < 0 || kind < first_ || kind > first_ + 1) return nullptr;
  auto value = std::make_unique<GWCFontValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
