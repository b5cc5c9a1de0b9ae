/*
 * Edits a value as text over its cell and hands the text to the value on Enter or when the focus
 * leaves. Both ways first ask the value whether it refuses the text: Enter then shows the reason
 * and keeps the text, while leaving quietly reloads the old one. Escape reloads before it gives up
 * the focus, so the commit on leaving has nothing new to store.
 */
#include "propertygrid/GWCInPlaceEdit.h"

#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace vk = platform::window::vk;
using platform::window::KeyAction;
using platform::window::KeyEvent;
using platform::window::controls::EditControl;

// Adds 2 to the default margin on both sides, so a default of 3 gives 5. The default comes from
// the font set at the time of the call, so a later font change needs another call.
void SetGridEditMargins(EditControl& edit) {
  const int margin = EditControl::DefaultMargin(edit.GetFont()) + 2;
  edit.SetMargins(margin, margin);
}

void GWCInPlaceEdit::LoadValue() {
  if (GWCPropertyValue* value = Value()) SetText(value->GetDisplayText());
}

bool GWCInPlaceEdit::CommitText(std::intptr_t detail) {
  // A derived class may store something other than what was typed; the field is then changed to
  // match before the value gets it.
  const std::string text = TextToCommit();
  if (text != Text()) SetText(text);
  return Commit(text, detail);
}

bool GWCInPlaceEdit::RefuseText() {
  GWCPropertyValue* value = Value();
  const std::string why = value != nullptr ? value->Refusal(TextToCommit()) : std::string();
  // An empty reason means the text is accepted. Without a value there is nothing to refuse it.
  if (why.empty()) return false;
  // The editor may be gone by the time the box closes; the focus and selection are restored only
  // if the handle still leads here.
  const platform::window::WindowHandle self = Handle();
  platform::ui::MessageBox box;
  box.text = why;
  box.caption = "Error";
  box.icon = platform::ui::Icon::Warning;
  platform::ui::Show(box);
  if (self.Get() == this) {
    SetFocus();
    SetSel(0, -1);
  }
  return true;
}

void GWCInPlaceEdit::OnChange() {
  BeginEdit();
  EditControl::OnChange();
}

platform::window::Colour GWCInPlaceEdit::BackgroundColour() const {
  if (PropertiesCtrl* control = Control()) {
    if (GWCPainter* painter = control->GetPainter()) return painter->GetBackgroundColor();
  }
  return EditControl::BackgroundColour();
}

bool GWCInPlaceEdit::OnKey(const KeyEvent& event) {
  if (event.action == KeyAction::Down) {
    const bool shift = (event.modifiers & platform::window::modifier::kShift) != 0;
    switch (event.vk) {
      case vk::kReturn:
        // A refusal uses up the key, so neither the commit nor the move to the list happens and
        // the user stays in the field.
        if (RefuseText()) return true;
        CommitText();
        FocusToList();
        return true;
      case vk::kEscape:
        LoadValue();
        EndEdit();
        FocusToList();
        return true;
      case vk::kTab:
        PostNextControl(shift);
        return true;
      case vk::kUp:
      case vk::kDown:
        // The parent gets the arrow first: a drop-down list answers nonzero once it has used the
        // key to step through its options. On zero the edit control handles it.
        if (Parent() && Parent()->Send(GWCMsg().notifyParentArrowKey, event.vk) != 0) return true;
        break;
      default:
        break;
    }
  }
  return EditControl::OnKey(event);
}

void GWCInPlaceEdit::OnSetFocus(platform::window::Window* other) {
  EditControl::OnSetFocus(other);
  if (other == nullptr) {
    if (GWCPropertyList* list = ListWindow())
      list->Post(GWCMsg().inplaceGainFocus, reinterpret_cast<std::intptr_t>(this));
  }
}

void GWCInPlaceEdit::OnKillFocus(platform::window::Window* other) {
  EditControl::OnKillFocus(other);
  // Taken before the commit, since FocusLeft must be skipped if the editor does not survive it.
  const platform::window::WindowHandle self = Handle();
  // Leaving with a text the value would not take keeps the value as it was
  // (a message box now would take the keyboard from where it went).
  GWCPropertyValue* value = Value();
  if (value != nullptr && !value->Refusal(TextToCommit()).empty()) {
    LoadValue();
    EndEdit();
  } else {
    CommitText();
  }
  if (self.Get() != this) return;
  FocusLeft(other);
}

std::intptr_t GWCInPlaceEdit::OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  if (id == m.wantFocus) {
    if (a == vk::kControl || a == vk::kShift) return -1;
    // A key typed on the row replaces the value, as in other grids.
    if (b != 0 && a != vk::kTab && a != vk::kReturn) SetSel(0, -1);
    return 0;
  }
  if (id == m.updateValue) {
    LoadValue();
    return 0;
  }
  if (id == gwcmsg::kCommand) {
    SetFocus();
    if (a == gwcmsg::kEditCut) Cut();
    if (a == gwcmsg::kEditCopy) Copy();
    if (a == gwcmsg::kEditPaste) Paste();
    return 0;
  }
  return EditControl::OnMessage(id, a, b);
}

bool GWCInPlaceMultiLineEdit::OnKey(const KeyEvent& event) {
  if (event.action == KeyAction::Down) {
    const bool control = (event.modifiers & platform::window::modifier::kControl) != 0;
    // Ctrl+Enter gives a line break character; arrows stay in the text.
    if ((event.vk == vk::kReturn && control) || event.vk == vk::kUp || event.vk == vk::kDown) {
      // Goes past GWCInPlaceEdit::OnKey, where Enter would commit even with Ctrl down and the
      // arrows would be offered to the parent.
      return EditControl::OnKey(event);
    }
  }
  return GWCInPlaceEdit::OnKey(event);
}
