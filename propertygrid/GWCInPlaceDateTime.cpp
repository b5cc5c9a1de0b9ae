/*
 * Edits a row's date and time in a picker and stores the result in the row's value when the focus
 * leaves. LoadValue copies the value into the picker and clears changed_; a change reported by the
 * picker sets it, and CommitValue writes only while it is set. The open calendar counts as part of
 * the editor, so moving the focus into it commits nothing.
 */
#include "propertygrid/GWCInPlaceDateTime.h"

#include "platform/window/Keys.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace desk = pw::desktop;
namespace vk = pw::vk;

namespace {
// Compares down to the second; a finer difference does not count as a change.
bool SameSecond(const desk::DateTime& a, const desk::DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}
}  // namespace

std::optional<desk::DateTime> GWCInPlaceDateTime::DateTimeOf(const GWCDateTimeValue& value) {
  const GWCDateTime held = value.GetDateTime();
  // A status other than 0 means there is no date to show, so the date number is not looked at.
  if (held.status != 0) return std::nullopt;
  return desk::FromOleDay(held.date);
}

void GWCInPlaceDateTime::Bind(const GWCDeepIterator& row) {
  // The calendar belongs to the row it was opened on.
  if (IsDroppedDown() && row != row_) CloseCalendar(false);
  // The calendar has to be closed before this call, because OnCloseUp finds the item it must
  // release through row_.
  GWCInPlaceBase::Bind(row);
}

void GWCInPlaceDateTime::LoadValue() {
  // Without a date in the value the picker keeps the one it shows.
  if (auto* value = dynamic_cast<GWCDateTimeValue*>(Value())) SetTime(DateTimeOf(*value));
  // Cleared after SetTime, so a freshly loaded value counts as unedited whatever loading did to
  // the flag.
  changed_ = false;
  Invalidate();
}

void GWCInPlaceDateTime::OnDateTimeChange() {
  changed_ = true;
  BeginEdit();
}

void GWCInPlaceDateTime::OnDropDown() {
  // The row window keeps the editor while its calendar is open.
  if (GWCPropertyItem* item = *row_) item->SetEditorWindow(this);
}

void GWCInPlaceDateTime::OnCloseUp() {
  GWCPropertyItem* item = *row_;
  // Clears the item's editor window only if it is this picker; another window set there meanwhile
  // stays.
  if (item && item->GetEditorWindow() == this) item->SetEditorWindow(nullptr);
}

DateTimePickerControl::Colour GWCInPlaceDateTime::BackgroundColour() const {
  if (PropertiesCtrl* control = Control()) {
    if (GWCPainter* painter = control->GetPainter()) return painter->GetBackgroundColor();
  }
  return DateTimePickerControl::BackgroundColour();
}

void GWCInPlaceDateTime::DrawDropButton(pw::Canvas& canvas, const Rect& r, bool pressed) {
  PropertiesCtrl* control = Control();
  if (GWCPainter* painter = control ? control->GetPainter() : nullptr) {
    painter->DrawDropDownButton(canvas, r, pressed);
  } else {
    DateTimePickerControl::DrawDropButton(canvas, r, pressed);
  }
}

bool GWCInPlaceDateTime::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Down || event.action == pw::KeyAction::SysDown) {
    switch (event.vk) {
      case vk::kTab:
        CloseCalendar(false);
        PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
        return true;
      case vk::kEscape:
        // An open calendar leaves Escape to the picker. Otherwise LoadValue clears changed_ before
        // the focus moves, so the commit on leaving stores nothing.
        if (IsDroppedDown()) break;
        LoadValue();
        EndEdit();
        FocusToList();
        return true;
      case vk::kReturn:
        if (IsDroppedDown()) break;
        FocusToList();  // leaving commits
        return true;
      default:
        break;
    }
  }
  return DateTimePickerControl::OnKey(event);
}

void GWCInPlaceDateTime::OnSetFocus(pw::Window* other) {
  DateTimePickerControl::OnSetFocus(other);
  if (GWCPropertyList* list = ListWindow()) list->Post(GWCMsg().inplaceGainFocus, reinterpret_cast<std::intptr_t>(this));
}

void GWCInPlaceDateTime::OnKillFocus(pw::Window* other) {
  // Lets the code below find out whether the picker still exists after the base call and again
  // after the commit.
  const pw::WindowHandle self = Handle();
  DateTimePickerControl::OnKillFocus(other);
  if (self.Get() != this || IsCalendar(other)) return;
  CommitValue();
  if (self.Get() != this) return;
  FocusLeft(other);
}

void GWCInPlaceDateTime::CommitValue() {
  EndEdit();
  auto* value = dynamic_cast<GWCDateTimeValue*>(Value());
  if (!value || !changed_) return;
  changed_ = false;
  const std::optional<DateTime> picked = GetTime();
  const std::optional<DateTime> held = DateTimeOf(*value);
  // Picking another date and then the old one again stores and reports nothing; the same goes for
  // a picker and a value that are both empty.
  if (picked.has_value() == held.has_value() && (!picked || SameSecond(*picked, *held))) return;
  // Starts from the held value so that clearing the picker changes the status alone: {45291, 0}
  // becomes {45291, 1}.
  GWCDateTime next = value->GetDateTime();
  if (picked) {
    const std::optional<double> day = desk::ToOleDay(*picked);
    // A date without an OLE day number leaves the value as it was.
    if (!day) return;
    next = {*day, 0};
  } else {
    next.status = 1;
  }
  value->SetDateTime(next);
  value->NotifyChanged();
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  PostRowMessage(GWCMsg().propertyChanged, 0);
}

std::intptr_t GWCInPlaceDateTime::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  // Zero lets a key typed on the row come to the picker; Ctrl or Shift by itself gets -1.
  if (id == m.wantFocus) return a == vk::kControl || a == vk::kShift ? -1 : 0;
  if (id == m.updateValue) {
    LoadValue();
    return 0;
  }
  return DateTimePickerControl::OnMessage(id, a, b);
}
