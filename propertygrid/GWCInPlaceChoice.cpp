/*
 * Draws and operates the check box, multiple check box and radio editors straight on the bound
 * row's value: paints and input read the value afresh, so no copy of the checked state has to be
 * kept in step. Key and mouse handlers pick a line and pass it to Toggle or Choose, which write
 * the text, begin the edit, repaint and report, in that order. The edit then stays open over
 * further changes until Esc or the loss of focus ends it. Where there are several lines, drawing
 * and hit testing must share LineHeight, or a click would land on another option than the one
 * seen.
 */
#include "propertygrid/GWCInPlaceChoice.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {
// States are compared with these exact strings, case included; any other text, the empty one too,
// counts as unchecked.
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";
}  // namespace

void GWCInPlaceOwnerDrawn::SetFont(const pw::Font& font) {
  font_ = font;
  Invalidate();
}

void GWCInPlaceOwnerDrawn::Bind(const GWCDeepIterator& row) {
  if (row != row_) focusRow_ = 0;
  GWCInPlaceBase::Bind(row);
  Invalidate();
}

// With a 20-pixel line and a metric of 13 the box is 13 wide and starts 3 below `y`. A line of 4
// pixels or less gives an empty box instead of a negative size.
GWCInPlaceOwnerDrawn::Rect GWCInPlaceOwnerDrawn::BoxAt(int y, int line) const {
  const int side = std::max(0, std::min(line - 4, pw::Metric(pw::SystemMetric::CheckBoxSize)));
  const int top = y + (line - side) / 2;
  return {TextIndent, top, TextIndent + side, top + side};
}

void GWCInPlaceOwnerDrawn::DrawLabel(pw::Canvas& canvas, const Rect& box, int y, int line, const std::string& text) {
  Rect r{box.right + TextIndent, y, ClientRect().right, y + line};
  canvas.SetFont(font_);
  canvas.SetTextColour(pw::SysColour(pw::SystemColour::WindowText));
  canvas.SetBackgroundMode(pw::BackgroundMode::Transparent);
  namespace tf = pw::text_format;
  // kNoPrefix shows an ampersand in a label as it is, instead of underlining the character after
  // it.
  canvas.DrawText(text, r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
}

void GWCInPlaceOwnerDrawn::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  PropertiesCtrl* control = Control();
  GWCPainter* painter = control ? control->GetPainter() : nullptr;
  // Filled before Draw, so that an editor whose Draw returns early, for want of a value, shows an
  // empty cell.
  memory.FillSolidRect(client, painter ? painter->GetBackgroundColor() : pw::SysColour(pw::SystemColour::Window));
  Draw(memory);
  canvas.Blit(client, memory, {0, 0});
}

void GWCInPlaceOwnerDrawn::OnSetFocus(pw::Window*) {
  if (GWCPropertyList* list = ListWindow())
    list->Post(GWCMsg().inplaceGainFocus, reinterpret_cast<std::intptr_t>(this));
  Invalidate();
}

void GWCInPlaceOwnerDrawn::OnKillFocus(pw::Window* other) {
  // Ends the edit whichever way the focus goes, so key handlers that merely move the focus need
  // not do it.
  EndEdit();
  Invalidate();
  FocusLeft(other);
}

std::intptr_t GWCInPlaceOwnerDrawn::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t) {
  const GWCMessages& m = GWCMsg();
  // 0 accepts the focus and -1 refuses it: Return and Tab on the row lead into these editors,
  // Space or a typed letter does not.
  if (id == m.wantFocus) return a == vk::kReturn || a == vk::kTab ? 0 : -1;
  if (id == m.updateValue) Invalidate();
  return 0;
}

bool GWCInPlaceOwnerDrawn::CommonKey(const pw::KeyEvent& event) {
  // Characters are swallowed, as the key press before them was the one to act on; releases are
  // left unhandled.
  if (event.action != pw::KeyAction::Down) return event.action == pw::KeyAction::Char;
  if (event.vk == vk::kTab) {
    PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
    return true;
  }
  if (event.vk == vk::kEscape) {
    EndEdit();
    FocusToList();
    return true;
  }
  return false;
}

// Any text but "True" becomes "True", so an option still empty is checked by its first toggle. The
// value is written before BeginEdit and SendChanged, so a handler of either report reads the new
// text.
void GWCInPlaceOwnerDrawn::Toggle(GWCPropertyValue* value) {
  if (!value) return;
  value->SetText(value->GetText() == kTrue ? kFalse : kTrue);
  BeginEdit();
  Invalidate();
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  SendChanged(0);
}

// Check box.

void GWCInPlaceCheckBox::Draw(pw::Canvas& canvas) {
  GWCPropertyValue* value = Value();
  PropertiesCtrl* control = Control();
  if (!value || !control || !control->GetPainter()) return;
  const int line = ClientRect().Height();
  const Rect box = BoxAt(0, line);
  control->GetPainter()->DrawCheckBox(canvas, box, value->GetText() == kTrue, IsEnabled());
  DrawLabel(canvas, box, 0, line, value->GetLabel());
  if (HasFocus()) canvas.DrawFocusRect(box.Inflate(1, 1));
}

bool GWCInPlaceCheckBox::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Down && event.vk == vk::kSpace) {
    Toggle(Value());
    return true;
  }
  if (event.action == pw::KeyAction::Down && event.vk == vk::kReturn) {
    FocusToList();
    return true;
  }
  return CommonKey(event);
}

// There is no hit test: a click on the label or the blank part of the cell toggles too.
bool GWCInPlaceCheckBox::OnMouse(const pw::MouseEvent& event) {
  if (event.action != pw::MouseAction::Down || event.button != pw::MouseButton::Left) return false;
  if (!HasFocus()) SetFocus();
  Toggle(Value());
  return true;
}

// Several check boxes.

int GWCInPlaceMultiCheck::LineHeight() const {
  const GWCPropertyValue* value = Value();
  const int n = value ? value->GetOptionCount() : 0;
  // At least 1, since OnMouse divides by it. A height of 41 with two options gives lines of 20;
  // the pixel left over, at y 40, works out as row 2, which OnMouse ignores.
  return n > 0 ? std::max(1, ClientRect().Height() / n) : std::max(1, ClientRect().Height());
}

void GWCInPlaceMultiCheck::Draw(pw::Canvas& canvas) {
  GWCPropertyValue* value = Value();
  PropertiesCtrl* control = Control();
  if (!value || !control || !control->GetPainter()) return;
  const int line = LineHeight();
  for (int i = 0, n = value->GetOptionCount(); i < n; ++i) {
    GWCPropertyValue* option = value->GetOption(i);
    const Rect box = BoxAt(i * line, line);
    control->GetPainter()->DrawCheckBox(canvas, box, option->GetText() == kTrue, IsEnabled());
    DrawLabel(canvas, box, i * line, line, option->GetLabel());
    if (HasFocus() && i == focusRow_) canvas.DrawFocusRect(box.Inflate(1, 1));
  }
}

bool GWCInPlaceMultiCheck::OnKey(const pw::KeyEvent& event) {
  GWCPropertyValue* value = Value();
  const int n = value ? value->GetOptionCount() : 0;
  if (event.action == pw::KeyAction::Down && n > 0) {
    switch (event.vk) {
      case vk::kUp:
        focusRow_ = (focusRow_ + n - 1) % n;
        Invalidate();
        return true;
      case vk::kDown:
        focusRow_ = (focusRow_ + 1) % n;
        Invalidate();
        return true;
      case vk::kSpace:
        // Clamped because the value may have fewer options now than when focusRow_ was set.
        Toggle(value->GetOption(std::clamp(focusRow_, 0, n - 1)));
        return true;
      case vk::kReturn:
        // Return goes back to the first line and stays in the editor, where the single check box
        // gives the focus to the list.
        focusRow_ = 0;
        Invalidate();
        return true;
      default:
        break;
    }
  }
  return CommonKey(event);
}

bool GWCInPlaceMultiCheck::OnMouse(const pw::MouseEvent& event) {
  if (event.action != pw::MouseAction::Down || event.button != pw::MouseButton::Left) return false;
  if (!HasFocus()) SetFocus();
  GWCPropertyValue* value = Value();
  const int n = value ? value->GetOptionCount() : 0;
  const int row = event.point.y / LineHeight();
  if (row >= 0 && row < n) {
    focusRow_ = row;
    Toggle(value->GetOption(row));
  }
  return true;
}

// Radio buttons.

int GWCInPlaceRadio::LineHeight() const {
  const GWCPropertyValue* value = Value();
  const int n = value ? value->GetOptionCount() : 0;
  return n > 0 ? std::max(1, ClientRect().Height() / n) : std::max(1, ClientRect().Height());
}

// Matches by text, so of two options with the same text the first is the chosen one; -1 when the
// value equals none of them.
int GWCInPlaceRadio::Chosen() const {
  GWCPropertyValue* value = Value();
  if (!value) return -1;
  const std::string text = value->GetText();
  for (int i = 0, n = value->GetOptionCount(); i < n; ++i) {
    if (value->GetOption(i)->GetText() == text) return i;
  }
  return -1;
}

// Callers pass unchecked indexes and rely on this test: a step past the last option, a click below
// it or the option already chosen changes nothing and sends no report.
void GWCInPlaceRadio::Choose(int index) {
  GWCPropertyValue* value = Value();
  if (!value || index < 0 || index >= value->GetOptionCount() || index == Chosen()) return;
  focusRow_ = index;
  value->SetText(value->GetOption(index)->GetText());
  BeginEdit();
  Invalidate();
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  SendChanged(0);
}

void GWCInPlaceRadio::Draw(pw::Canvas& canvas) {
  GWCPropertyValue* value = Value();
  PropertiesCtrl* control = Control();
  if (!value || !control || !control->GetPainter()) return;
  const int line = LineHeight();
  const int chosen = Chosen();
  for (int i = 0, n = value->GetOptionCount(); i < n; ++i) {
    const Rect box = BoxAt(i * line, line);
    control->GetPainter()->DrawRadioButton(canvas, box, i == chosen, IsEnabled());
    DrawLabel(canvas, box, i * line, line, value->GetOption(i)->GetText());
  }
}

bool GWCInPlaceRadio::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Down && (event.vk == vk::kUp || event.vk == vk::kDown)) {
    const int chosen = Chosen();
    // With nothing chosen, -1 makes either key pick option 0. Steps stop at the ends instead of
    // wrapping: Up on 0 asks for 0 again, Down on the last asks for one past it, and Choose
    // refuses both.
    Choose(event.vk == vk::kUp ? std::max(0, chosen - 1) : chosen + 1);
    return true;
  }
  return CommonKey(event);
}

bool GWCInPlaceRadio::OnMouse(const pw::MouseEvent& event) {
  if (event.action != pw::MouseAction::Down || event.button != pw::MouseButton::Left) return false;
  if (!HasFocus()) SetFocus();
  Choose(event.point.y / LineHeight());
  return true;
}
