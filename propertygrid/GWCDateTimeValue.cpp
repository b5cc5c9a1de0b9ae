/*
 * Holds a date or a time of day in a record that is either the value's own or the caller's, and
 * turns it into text and pixels. SetData picks the storage, GetText formats what it holds, and
 * Draw paints that same text. The type object hands out two consecutive kinds, and a value's kind
 * alone decides whether its date or its time is shown.
 */
#include "propertygrid/GWCDateTimeValue.h"

#include "platform/window/Canvas.h"
#include "platform/window/dialogs/DateTime.h"
#include "propertygrid/DateFormat.h"
#include "propertygrid/GWCControl.h"

namespace tf = platform::window::text_format;
using platform::window::Canvas;
using platform::window::Rect;

int kindDate = -1;
int kindTime = -1;

namespace {
GWCDateTimeValueType* dateTimeInstance = nullptr;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

GWCDateTimeValue::GWCDateTimeValue(int datum, int kind) : GWCPropertyValue(datum, kind) {}

void GWCDateTimeValue::SetData(void* data, bool own) {
  own_.reset();
  SetOwnsData(own || data == nullptr);
  if (OwnsData()) {
    own_ = std::make_unique<GWCDateTime>();
    const std::optional<double> now = platform::window::desktop::ToOleDay(platform::window::desktop::LocalTime());
    own_->date = now.value_or(0);
    // When the local time cannot be converted the status becomes 1, so GetText gives an empty text
    // instead of formatting day 0.
    own_->status = now ? 0 : 1;
    data_ = own_.get();
  } else {
    data_ = static_cast<GWCDateTime*>(data);
  }
  SetDataPointer(data_);
}

void GWCDateTimeValue::SetDateTime(const GWCDateTime& value) {
  if (data_) *data_ = value;
}

std::string GWCDateTimeValue::GetText(int*) const {
  if (!data_ || data_->status != 0) return {};
  const auto t = platform::window::desktop::FromOleDay(data_->date);
  if (!t) return {};
  const bool time = GetValueKind() == kindTime;
  return platform::window::desktop::FormatDateTime(time ? gwc::ProcessTimeFormat() : gwc::ProcessDateFormat(), *t);
}

void GWCDateTimeValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool draw) {
  if (!draw) return;
  const std::string text = GetText();
  Rect r{cell.left + TextIndent, cell.top, cell.right, cell.bottom};
  // "9:05" is moved right by the width of one "0", while "10:05" is not because its second
  // character is a digit too.
  if (!text.empty() && IsDigit(text[0]) && (text.size() < 2 || !IsDigit(text[1]))) {
    r.left += canvas.TextExtent("0").width;
  }
  if (r.IsEmpty()) return;
  canvas.Save();
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  canvas.DrawText(text, r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
  canvas.Restore();
}

GWCDateTimeValueType* GWCDateTimeValueType::Instance() {
  if (!dateTimeInstance) dateTimeInstance = new GWCDateTimeValueType();
  return dateTimeInstance;
}

GWCDateTimeValueType::~GWCDateTimeValueType() {
  // Clearing the pointer lets a later Instance build a new object instead of returning a deleted
  // one.
  if (dateTimeInstance == this) dateTimeInstance = nullptr;
}

int GWCDateTimeValueType::Register(int firstId) {
  first_ = kindDate = firstId;
  kindTime = firstId + 1;
  return 2;
}

std::unique_ptr<GWCPropertyValue> GWCDateTimeValueType::Create(int datum, int kind, void* data) {
  // Refuses every kind until Register has run, and afterwards all but the two registered ones.
  if (first_ < 0 || kind < first_ || kind > first_ + 1) return nullptr;
  auto value = std::make_unique<GWCDateTimeValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
