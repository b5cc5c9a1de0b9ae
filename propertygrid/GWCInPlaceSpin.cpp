/*
 * Turns arrow clicks, a held button and the Up and Down keys into calls of Step, which has the
 * list window change the value, holds whole numbers to the range, refreshes the edit and reports a
 * change. held_ names the arrow the press began on and lasts until the hold ends; pressed_ is that
 * arrow while the pointer is over it, otherwise 0, and decides whether a timer tick steps.
 */
#include "propertygrid/GWCInPlaceSpin.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/Theme.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/ValueText.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {
constexpr int kRepeatTimer = 1;
// Like the desktop's spin buttons: a pause, then a steady repeat.
constexpr std::chrono::milliseconds kRepeatDelay{400};
constexpr std::chrono::milliseconds kRepeatInterval{50};

bool IsWholeNumber(int kind) {
  return kind == kindInt || kind == kindUInt || kind == kindShort || kind == kindUShort || kind == kindMappedInt;
}
}  // namespace

void GWCInPlaceSpin::Step(int delta) {
  GWCPropertyValue* value = Value();
  GWCPropertyList* list = ListWindow();
  if (!value || !list) return;
  const std::string before = value->GetText();
  const bool ranged = IsWholeNumber(value->GetValueKind()) && value->GetOptionCount() == 0;
  // The range may be given either way round.
  const long long low = std::min(min_, max_), high = std::max(min_, max_);
  auto keepInRange = [&] {
    long long v = 0;
    if (ranged && gwc::ScanSigned(value->GetText(), LLONG_MIN, LLONG_MAX, v) && (v < low || v > high)) {
      value->SetText(std::to_string(std::clamp(v, low, high)));
    }
  };
  // A value already outside is brought in before the step: with 0 to 10, 50 becomes 10, and a step
  // down then starts from 10, not from 50.
  keepInRange();
  list->Send(GWCMsg().propertyUpDown, reinterpret_cast<std::intptr_t>(&row_), delta);
  // A step at an end of the range stays there.
  keepInRange();
  if (edit_) edit_->SetText(value->GetEditText());
  // At 10 in a range of 0 to 10, a step to 11 is set back to 10; the text equals the one at the
  // start, so nothing is reported.
  if (value->GetText() != before) SendChanged(-1);
}

int GWCInPlaceSpin::HalfAt(pw::Point p) const {
  const Rect pair = ButtonRect();
  if (!pair.Contains(p)) return 0;
  // For an odd height the middle row belongs to the lower arrow: with top 2 and height 17, y 2 to
  // 9 is up and 10 to 18 is down.
  return p.y < pair.top + pair.Height() / 2 ? 1 : -1;
}

bool GWCInPlaceSpin::OnMouse(const pw::MouseEvent& event) {
  const Rect pair = ButtonRect();
  // A quick second press comes as a double click and has to step as well.
  if ((event.action == pw::MouseAction::Down || event.action == pw::MouseAction::DoubleClick) &&
      event.button == pw::MouseButton::Left && pair.Contains(event.point)) {
    pressed_ = held_ = HalfAt(event.point);
    Invalidate(pair);
    SetCapture();
    SetTimer(kRepeatTimer, kRepeatDelay);
    // With the range reversed, say 100 to 0, the up arrow moves toward 0.
    Step(min_ <= max_ ? pressed_ : -pressed_);
    return true;
  }
  if (event.action == pw::MouseAction::Move && held_ != 0) {
    // Off its arrow the button pauses; back on it, it goes on.
    const int over = HalfAt(event.point) == held_ ? held_ : 0;
    if (over != pressed_) {
      pressed_ = over;
      Invalidate(pair);
    }
    return true;
  }
  if (event.action == pw::MouseAction::Up && held_ != 0) {
    StopRepeat();
    return true;
  }
  return false;
}

void GWCInPlaceSpin::StopRepeat() {
  KillTimer(kRepeatTimer);
  const bool captured = HasCapture();
  // held_ is cleared before the capture is released, so the OnCaptureChanged this leads to does
  // not call StopRepeat again.
  held_ = 0;
  if (pressed_ != 0) {
    pressed_ = 0;
    Invalidate(ButtonRect());
  }
  if (captured) ReleaseCapture();
}

void GWCInPlaceSpin::OnTimer(int id) {
  if (id != kRepeatTimer) return;
  if (held_ == 0) {
    KillTimer(kRepeatTimer);
    return;
  }
  // Setting the same timer again replaces the first pause by the short interval: a held button
  // steps at about 0, 400, 450 and 500 ms.
  SetTimer(kRepeatTimer, kRepeatInterval);
  if (pressed_ != 0) Step(min_ <= max_ ? pressed_ : -pressed_);
}

void GWCInPlaceSpin::OnCaptureChanged(pw::Window* gaining) {
  if (gaining != this && held_ != 0) StopRepeat();
}

bool GWCInPlaceSpin::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Char) return ForwardToEdit(event);
  if (event.action != pw::KeyAction::Down) return false;
  if (TakeFocusKey(event.vk)) return true;
  if (event.vk == vk::kReturn) return true;  // keys go to the edit, Enter excepted
  if (event.vk == vk::kTab) {
    PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
    return true;
  }
  return ForwardToEdit(event);
}

std::intptr_t GWCInPlaceSpin::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  if (id == GWCMsg().notifyParentArrowKey) {
    // Up and Down in the edit step like the arrows, from the text typed so far.
    if (edit_) edit_->CommitText();
    // Up gives 1 with the range in order and -1 with it reversed; any other key counts as Down and
    // gives the opposite.
    Step((a == vk::kUp) == (min_ <= max_) ? 1 : -1);
    return 1;
  }
  if (id == kSetRange32) {
    min_ = static_cast<int>(std::clamp<std::intptr_t>(a, INT_MIN, INT_MAX));
    max_ = static_cast<int>(std::clamp<std::intptr_t>(b, INT_MIN, INT_MAX));
    return 0;
  }
  return GWCInPlaceComposite::OnMessage(id, a, b);
}

void GWCInPlaceSpin::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  DrawValueArea(memory, false);
  const Rect pair = ButtonRect();
  pw::DrawSpinArrows(memory, pair, pressed_);
  canvas.Blit(client, memory, {0, 0});
}
