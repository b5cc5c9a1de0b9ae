/*
 * Keeps a track bar and an optional edit in step with one value's text. LoadValue carries the text
 * to both parts, OnNotify carries thumb moves back to the value and the edit, and OnPartCommit
 * turns typed text into a position. A drag lasts from its first kThumbTrack to kEndTrack; where it
 * began is held in a variable shared by the sliders of the process.
 */
#include "propertygrid/GWCInPlaceSlider.h"

#include <algorithm>
#include <climits>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"
#include "propertygrid/ValueText.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {
// The position a drag started from; -1 while no drag is under way.
int dragStart = -1;
}  // namespace

// Destroy has to run here: once the base destructor is reached, virtual calls made during teardown
// no longer come to this class.
GWCInPlaceSlider::~GWCInPlaceSlider() {
  Destroy();
  track_.reset();
}

bool GWCInPlaceSlider::OnCreate() {
  GWCInPlaceComposite::OnCreate();
  track_ = std::make_unique<TrackBarControl>();
  pw::CreateParams p;
  p.parent = this;
  p.style = pw::style::kChild | pw::style::kVisible;
  if (!track_->Create(p)) track_.reset();
  Layout();
  return true;
}

// The edit is as wide as the longer end of the range plus both margins, and the track gets the
// rest. With a range of 0 to 100, 21 pixels for "100" and margins of 2, the edit takes 25 of 120
// pixels and the track 95.
void GWCInPlaceSlider::Layout() {
  const Rect c = ClientRect();
  int editWidth = 0;
  if (edit_ && track_) {
    pw::Canvas measure(pw::Size{1, 1});
    measure.SetFont(font_);
    const int widest = std::max(measure.TextExtent(std::to_string(track_->RangeMin())).width,
                                measure.TextExtent(std::to_string(track_->RangeMax())).width);
    editWidth = std::min(c.Width(), widest + 2 * edit_->LeftMargin());
    edit_->Move({c.right - editWidth, 0, c.right, c.bottom});
  }
  if (track_) track_->Move({0, 0, c.right - editWidth, c.bottom});
}

void GWCInPlaceSlider::OnSize(pw::Size) { Layout(); }

void GWCInPlaceSlider::LoadValue() {
  GWCPropertyValue* value = Value();
  if (!value) return;
  long long v = 0;
  if (track_ && gwc::ScanSigned(value->GetText(), INT_MIN, INT_MAX, v)) track_->SetPos(static_cast<int>(v));
  // An edit that has the focus keeps its text, so a refresh does not wipe out what is being typed.
  if (edit_ && !edit_->HasFocus()) edit_->SetText(value->GetText());
}

void GWCInPlaceSlider::Place(const Rect& cell) {
  SetCell(cell);
  Layout();
  LoadValue();
  Invalidate();
}

void GWCInPlaceSlider::Bind(const GWCDeepIterator& row) {
  GWCInPlaceComposite::Bind(row);
  LoadValue();
}

void GWCInPlaceSlider::OnSetFocus(pw::Window* other) {
  GWCInPlaceComposite::OnSetFocus(other);
  if (track_) track_->SetFocus();
}

bool GWCInPlaceSlider::OnPartKey(const pw::KeyEvent& event) {
  if (event.vk == vk::kTab && (event.modifiers & pw::modifier::kShift) && track_) {
    track_->SetFocus();
    return true;
  }
  return GWCInPlaceComposite::OnPartKey(event);
}

std::string GWCInPlaceSlider::OnPartCommit(const std::string& text) {
  GWCPropertyValue* value = Value();
  if (!track_) return text;
  long long v = 0;
  // The scan takes the full long long range, so a number too big for an int is still held to the
  // track: with 0 to 100, 5000000000 becomes 100, while "abc" gives back the value's present text.
  if (!gwc::ScanSigned(text, LLONG_MIN, LLONG_MAX, v)) return value ? value->GetText() : text;
  // The ends may come either way round, and std::clamp needs a low that is not above the high.
  const int low = std::min(track_->RangeMin(), track_->RangeMax());
  const int high = std::max(track_->RangeMin(), track_->RangeMax());
  const int position = static_cast<int>(std::clamp<long long>(v, low, high));
  track_->SetPos(position);
  return std::to_string(position);
}

bool GWCInPlaceSlider::OnKey(const pw::KeyEvent& event) {
  // Keys typed on the slider itself; the track bar has its own.
  if (event.action == pw::KeyAction::Char) return edit_ ? ForwardToEdit(event) : true;
  if (event.action != pw::KeyAction::Down) return false;
  if (TakeFocusKey(event.vk)) return true;
  if (event.vk == vk::kTab) {
    const bool backwards = (event.modifiers & pw::modifier::kShift) != 0;
    if (!backwards && edit_ && !edit_->HasFocus()) {
      edit_->SetFocus();
    } else {
      PostNextControl(backwards);
    }
    return true;
  }
  if (event.vk == vk::kEscape || event.vk == vk::kReturn) {
    FocusToList();
    return true;
  }
  return edit_ ? ForwardToEdit(event) : false;
}

std::intptr_t GWCInPlaceSlider::OnNotify(pw::Notification& n) {
  if (track_ && n.from == track_.get()) {
    GWCPropertyValue* value = Value();
    if (!value) return 0;
    if (n.code == TrackBarControl::kThumbTrack) {
      // The first move of a drag reads the old number before the text is overwritten. From 10 over
      // 12 to 15 one change is reported; from 10 over 12 back to 10, none.
      if (dragStart == -1) {
        long long before = 0;
        gwc::ScanSigned(value->GetText(), INT_MIN, INT_MAX, before);
        dragStart = static_cast<int>(before);
        BeginEdit();
      }
      value->SetText(std::to_string(n.data));
      if (edit_) edit_->SetText(value->GetText());
    } else if (n.code == TrackBarControl::kEndTrack) {
      const int start = dragStart;
      // Cleared before the calls below, so whatever they set off finds no drag under way.
      dragStart = -1;
      EndEdit();
      if (start != -1 && start != static_cast<int>(n.data)) SendChanged(0);
    }
    return 0;
  }
  return GWCInPlaceComposite::OnNotify(n);
}

std::intptr_t GWCInPlaceSlider::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  if (id >= pw::message::kUser && id <= pw::message::kUser + 31) {
    const std::intptr_t result = track_ ? track_->Send(id, a, b) : 0;
    // A forwarded message may change the range, and with it the width the edit needs.
    Layout();
    return result;
  }
  if (id == GWCMsg().updateValue) {
    LoadValue();
    return 0;
  }
  return GWCInPlaceComposite::OnMessage(id, a, b);
}

void GWCInPlaceSlider::OnPaint(pw::Canvas& canvas, const Rect&) {
  PropertiesCtrl* control = Control();
  GWCPainter* painter = control ? control->GetPainter() : nullptr;
  canvas.FillSolidRect(ClientRect(), painter ? painter->GetBackgroundColor() : pw::SysColour(pw::SystemColour::Window));
}
