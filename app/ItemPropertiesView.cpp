#include "app/ItemPropertiesView.h"

#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"

namespace pw = platform::window;
namespace vk = pw::vk;

// The window goes while this class's notifications and timer still work.
ItemPropertiesView::~ItemPropertiesView() { Destroy(); }

std::string ItemPropertiesView::GetValueText(int id) const {
  const GWCDeepIterator row = FindItem(id);
  const GWCPropertyItem* item = *row;
  const GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  return value ? value->GetText() : std::string();
}

void ItemPropertiesView::SetValueText(int id, const std::string& text) {
  const GWCDeepIterator row = FindItem(id);
  const GWCPropertyItem* item = *row;
  GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  if (value == nullptr) return;
  // A text that stays repaints nothing, unless the row's editor is open: it
  // takes the value again, whatever was typed in it.
  const GWCPropertyList* list = GetListWindow();
  const bool editing = list != nullptr && list->GetInPlaceControl() != nullptr && GetSelectedItem() == row;
  if (!editing && value->GetText() == text) return;
  value->SetText(text);
}

pw::Window* ItemPropertiesView::BeginEdit(const GWCDeepIterator& row) {
  const GWCPropertyItem* item = *row;
  GWCPropertyList* list = GetListWindow();
  if (!item || !item->GetFeel() || !IsCreated() || !list || !list->IsCreated()) return nullptr;
  list->EnsureVisible(row);
  SelectItem(row);
  pw::Window* control = list->GetInPlaceControl();
  if (!control) {
    list->PlaceEditor(row);
    control = list->GetInPlaceControl();
  }
  if (!control) return nullptr;
  control->SetFocus();
  return control;
}

pw::Window* ItemPropertiesView::BeginEditById(int id) { return BeginEdit(FindItem(id)); }

bool ItemPropertiesView::HasFocus() const {
  const pw::Window* focus = System() ? System()->Focus() : nullptr;
  return focus && (focus == this || focus == GetListWindow());
}

void ItemPropertiesView::OnPropertyChanged(GWCDeepIterator it) {
  ++changesReported_;
  PropertyPageView::OnPropertyChanged(it);
}

bool ItemPropertiesView::HandlesKey(int key) { return key == vk::kTab || PropertyPageView::HandlesKey(key); }

void ItemPropertiesView::LeaveEdit(const GWCDeepIterator& selected) {
  KillTimer(kEditTimer);
  const int before = changesReported_;
  // Taking the focus from the editor commits it; the grid reports a changed
  // value itself.
  GWCPropertyList* list = GetListWindow();
  if (list && list->IsCreated() && !HasFocus() && HasFocusWithin()) list->SetFocus();
  // An editor whose text came back to the stored value reports nothing, yet
  // the item may still show what was typed meanwhile.
  if (changesReported_ == before && *selected) OnPropertyChanged(selected);
  EditLeft();
}

void ItemPropertiesView::StepEdit(const GWCDeepIterator& selected, int direction) {
  if (!*selected) return;
  // To the next row with an editor: a category between has none.
  GWCDeepIterator to = selected;
  do {
    if (direction < 0) {
      if (to == GetFirstRow()) return;
      --to;
    } else {
      ++to;
    }
  } while (*to && !(*to)->GetFeel());
  if (!*to) return;
  if (GWCPropertyList* list = GetListWindow()) list->SetFocus();
  SelectItem(to);
  BeginEdit(to);
}

namespace {

// The drop-down list whose control (or edit part) has the focus.
GWCInPlaceList* FocusedDropDown(const pw::Window& view) {
  pw::Window* focus = view.System() ? view.System()->Focus() : nullptr;
  for (pw::Window* w = focus; w != nullptr && w != &view; w = w->Parent()) {
    if (auto* list = dynamic_cast<GWCInPlaceList*>(w)) return list;
  }
  return nullptr;
}

}  // namespace

bool ItemPropertiesView::PreTranslate(pw::InputMessage& message) {
  if (message.kind != pw::InputMessage::Kind::Key) return false;
  const pw::KeyEvent& key = message.key;
  const GWCDeepIterator selected = GetSelectedItem();
  GWCInPlaceList* dropDown = HasFocus() ? nullptr : FocusedDropDown(*this);
  const bool listOpen = dropDown != nullptr && dropDown->IsOpen();
  // Esc is taken on its way down: the editor would otherwise put its old
  // text back before the page commits it. An open list closes on it first.
  // Tab leaves an open editor for the tree; on the rows themselves it goes
  // on to the window's next control, as Shift+Tab goes back.
  pw::Window* focus = System() != nullptr ? System()->Focus() : nullptr;
  const bool inEditor = focus != nullptr && focus != this && focus->IsDescendantOf(this) &&
                        dynamic_cast<GWCPropertyList*>(focus) == nullptr;
  const bool tab = (key.action == pw::KeyAction::Down && key.vk == vk::kTab) ||
                   (key.action == pw::KeyAction::Char && key.character == 9);
  if (tab && !inEditor) return false;
  const bool leave = (key.action == pw::KeyAction::Down && (key.vk == vk::kEscape || key.vk == vk::kTab) &&
                      !(listOpen && key.vk == vk::kEscape)) ||
                     (key.action == pw::KeyAction::Char && key.character == 9);
  if (leave) {
    LeaveEdit(selected);
    return true;
  }
  const bool arrow = key.vk == vk::kUp || key.vk == vk::kDown;
  if (arrow && !HasFocus() && (key.action == pw::KeyAction::Down || key.action == pw::KeyAction::SysDown)) {
    // One press does one thing: it moves in an open list, opens or closes
    // a list with Alt, or, released, moves to the next row. A closed list
    // does not step its value on the way.
    const bool alt = key.alt || (key.modifiers & pw::modifier::kAlt) != 0;
    stepKey_ = listOpen || alt ? 0 : key.vk;
    return dropDown != nullptr && stepKey_ != 0;
  }
  if (arrow && !HasFocus() && (key.action == pw::KeyAction::Up || key.action == pw::KeyAction::SysUp)) {
    const bool step = stepKey_ == key.vk;
    stepKey_ = 0;
    if (step) StepEdit(selected, key.vk == vk::kUp ? -1 : 1);
    return true;
  }
  if (key.action == pw::KeyAction::Char && !HasFocus()) SetTimer(kEditTimer, kEditDelay);
  return false;
}

void ItemPropertiesView::OnTimer(int id) {
  if (id != kEditTimer) return;
  KillTimer(kEditTimer);
  EditChanged();
}
