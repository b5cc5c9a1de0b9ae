/*
 * Runs the in-place button of a row, with an edit part beside it when editable. A mouse click, a
 * key, the row and a screen reader all end in ButtonAction, which asks the row window to act and
 * reports a change if the answer is not zero. The font button overrides that step with the font
 * dialog. Either call may end with the control destroyed, so its handle is compared on return. A
 * mouse press lasts from button down to release or loss of capture.
 */
#include "propertygrid/GWCInPlaceButton.h"

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/dialogs/DialogService.h"
#include "propertygrid/GWCFontValue.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {

// The button as a reader meets it: a part of the control, named for what
// it chooses, with the keyboard while the control has it (the edit part
// has its own). The control itself stays unnamed: the edit says the row.
class ButtonReading : public pw::AccessibleSource {
 public:
  explicit ButtonReading(GWCInPlaceButton& button) : button_(button) {}
  pw::AccessibleNode AccessibleSelf() override { return {}; }
  std::vector<pw::AccessibleNode> AccessibleNodes() override {
    pw::AccessibleNode part;
    // The same key that AccessibleActivate accepts.
    part.key = 1;
    part.role = pw::AccessibleRole::PushButton;
    const GWCPropertyItem* item = *button_.Row();
    part.name = item != nullptr ? "Choose " + item->GetName() : "Choose";
    part.bounds = button_.ButtonRect();
    part.states = pw::accessible_state::kFocusable | (button_.HasFocus() ? pw::accessible_state::kFocused : 0u);
    return {part};
  }
  bool AccessibleActivate(std::uintptr_t key) override {
    if (key != 1) return false;
    // Nothing of this object is used afterwards: the action may destroy the button, which owns
    // this source.
    button_.ButtonAction();
    return true;
  }

 private:
  GWCInPlaceButton& button_;
};

}  // namespace

GWCInPlaceButton::GWCInPlaceButton(bool editable, bool popup) : GWCInPlaceComposite(editable), popup_(popup) {}

// The window goes while the object is still a GWCInPlaceButton, so virtual calls made during the
// teardown still reach this class.
GWCInPlaceButton::~GWCInPlaceButton() { Destroy(); }

pw::AccessibleSource* GWCInPlaceButton::Accessibility() {
  if (!accessibility_) accessibility_ = std::make_unique<ButtonReading>(*this);
  return accessibility_.get();
}

bool GWCInPlaceButton::OpenFromRow() {
  SetFocus();
  ButtonAction();
  return true;
}

bool GWCInPlaceButton::TakesKey(int) const { return editable_; }

void GWCInPlaceButton::SetPressed(bool pressed) {
  // Moves within the button repeat the same state while the mouse is held; only a real change
  // repaints.
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  Invalidate(ButtonRect());
}

void GWCInPlaceButton::ButtonAction() {
  GWCPropertyList* list = ListWindow();
  if (!list) return;
  // Cleared just before the message, since OnMessage sets it if the row is deleted while the
  // message is being handled.
  rowDeleted_ = false;
  const pw::WindowHandle self = Handle();
  const std::intptr_t changed = list->Send(GWCMsg().propertyButtonClicked, reinterpret_cast<std::intptr_t>(&row_));
  if (self.Get() != this) return;
  // A row deleted by the program meanwhile is reported no more.
  if (changed != 0 && !rowDeleted_ && *row_) {
    Invalidate();
    if (edit_) {
      if (GWCPropertyValue* value = Value()) edit_->SetText(value->GetEditText());
    }
    // A change made by the button goes out as a whole edit, begun, changed and ended, so the next
    // one is announced again.
    BeginEdit();
    SendChanged(0);
    EndEdit();
  }
  if (self.Get() == this) FocusToList();
}

bool GWCInPlaceButton::OnMouse(const pw::MouseEvent& event) {
  // Only the left button counts, but moves pass whatever button they carry, as tracking needs
  // them.
  if (event.button != pw::MouseButton::Left && event.action != pw::MouseAction::Move) return false;
  switch (event.action) {
    case pw::MouseAction::Down:
    // A double click presses like a single one, so the second of two quick clicks is not lost.
    case pw::MouseAction::DoubleClick:
      if (!ButtonRect().Contains(event.point)) {
        if (GWCPropertyList* list = ListWindow()) {
          list->Send(GWCMsg().propertyButtonBkgClicked, reinterpret_cast<std::intptr_t>(&row_));
        }
        return true;
      }
      FocusToList();
      tracking_ = true;
      SetPressed(true);
      // With the capture, moves and the release arrive even when the pointer is outside the
      // control.
      SetCapture();
      return true;
    case pw::MouseAction::Move:
      if (tracking_) SetPressed(ButtonRect().Contains(event.point));
      return tracking_;
    case pw::MouseAction::Up: {
      if (!tracking_) return false;
      const bool over = ButtonRect().Contains(event.point);
      // The press is undone before the capture is released, so OnCaptureChanged finds nothing left
      // to do. ButtonAction comes last because it may destroy the control. A release outside the
      // button does nothing more.
      tracking_ = false;
      SetPressed(false);
      ReleaseCapture();
      if (over) ButtonAction();
      return true;
    }
    default:
      return false;
  }
}

// Losing the capture in mid-press cancels it without an action.
void GWCInPlaceButton::OnCaptureChanged(pw::Window*) {
  tracking_ = false;
  SetPressed(false);
}

bool GWCInPlaceButton::OnPartKey(const pw::KeyEvent& event) {
  if (event.vk == vk::kTab) {
    const bool backwards = (event.modifiers & pw::modifier::kShift) != 0;
    // From the edit forwards to the button, backwards out.
    if (!backwards) {
      SetFocus();
      return true;
    }
  }
  return GWCInPlaceComposite::OnPartKey(event);
}

bool GWCInPlaceButton::OnKey(const pw::KeyEvent& event) {
  // Without an edit part, typed characters are swallowed here.
  if (event.action == pw::KeyAction::Char) return editable_ ? ForwardToEdit(event) : true;
  if (event.action != pw::KeyAction::Down) return false;
  if (TakeFocusKey(event.vk)) return true;
  switch (event.vk) {
    case vk::kTab: {
      const bool backwards = (event.modifiers & pw::modifier::kShift) != 0;
      // Shift+Tab steps from the button back into the edit; otherwise the focus moves on to the
      // next or previous control.
      if (backwards && edit_) {
        edit_->SetFocus();
      } else {
        PostNextControl(backwards);
      }
      return true;
    }
    case vk::kEscape:
      FocusToList();
      return true;
    case vk::kReturn:
    case vk::kSpace:
      // Without an edit both keys press the button. With one, Return gives the focus back to the
      // rows and Space is typed into the edit.
      if (!editable_) {
        ButtonAction();
      } else if (event.vk == vk::kReturn) {
        FocusToList();
      } else {
        return ForwardToEdit(event);
      }
      return true;
    default:
      return editable_ ? ForwardToEdit(event) : false;
  }
}

std::intptr_t GWCInPlaceButton::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  // Return is answered with 0 by a plain button but -1 by a popup. An editable button leaves the
  // question to the composite.
  if (id == m.wantFocus && !editable_) {
    if (a == vk::kTab) return 0;
    if (a == vk::kReturn && !popup_) return 0;
    return -1;
  }
  if (id == m.forbidClickThrough) {
    // The point comes packed, x in the low word and y in the high word, in the control's own
    // coordinates.
    const long packed = static_cast<long>(a);
    return ButtonRect().Contains({gwcmsg::LowWord(packed), gwcmsg::HighWord(packed)}) ? 1 : 0;
  }
  if (id == m.selectedItemDeleted) {
    rowDeleted_ = true;
    return 0;
  }
  return GWCInPlaceComposite::OnMessage(id, a, b);
}

void GWCInPlaceButton::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // Everything is drawn off screen and copied in one go, so the half-drawn cell is never seen.
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  DrawValueArea(memory, false);
  const Rect button = ButtonRect();
  PropertiesCtrl* control = Control();
  if (GWCPainter* painter = control ? control->GetPainter() : nullptr) {
    painter->DrawPushButton(memory, button, pressed_);
  } else {
    memory.DrawFrameControl(button, pw::FrameControl::PushButton, pressed_ ? pw::frame_state::kPushed : 0u);
  }
  // The label moves one pixel right and down with the pressed button.
  Rect label = button.Offset(pressed_ ? 1 : 0, pressed_ ? 1 : 0);
  memory.SetFont(font_);
  memory.SetTextColour(pw::SysColour(pw::SystemColour::ButtonText));
  memory.SetBackgroundMode(pw::BackgroundMode::Transparent);
  namespace tf = pw::text_format;
  memory.DrawText(Text(), label, tf::kSingleLine | tf::kVCentre | tf::kCentre | tf::kNoPrefix);
  canvas.Blit(client, memory, {0, 0});
}

void GWCInPlaceFontButton::ButtonAction() {
  auto* value = dynamic_cast<GWCFontValue*>(Value());
  PropertiesCtrl* control = Control();
  if (value && control) {
    namespace desktop = pw::desktop;
    desktop::FontDialogRequest request;
    if (pw::Window* top = TopLevel()) request.owner = top->Handle();
    // A value with no font yet opens the dialog on the control's font.
    request.font = value->GetFontData().value_or(control->GetFont().Logical());
    request.colour = ToScreenColour(value->GetColor());
    const pw::WindowHandle self = Handle();
    const std::optional<desktop::FontChoice> choice = desktop::CurrentDialogs().ChooseFont(request);
    if (self.Get() != this) return;
    // Cancelling gives no choice. The value was fetched before the dialog opened, so it is written
    // only while the row still has an item.
    if (choice && *row_) {
      value->SetColor(choice->colour.ToBgr());
      value->SetFontData(choice->font);
      BeginEdit();
      Invalidate();
      // SetFontData gives no notice of its own, so the rows are repainted here once both parts are
      // stored.
      if (GWCPropertyList* list = ListWindow()) list->Invalidate();
      SendChanged(0);
      EndEdit();
    }
  }
  FocusToList();
}
