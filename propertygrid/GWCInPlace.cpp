/*
 * Links an in-place editor to the row it edits and to the row window above it. Value and Control
 * are looked up through the row at each call and ListWindow through the parents, so nothing is
 * cached that a rebind could leave stale. An edit runs from BeginEdit to Commit or EndEdit, and
 * notices are skipped when there is no row window.
 */
#include "propertygrid/GWCInPlace.h"

#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

GWCPropertyValue* GWCInPlaceBase::Value() const {
  const GWCPropertyItem* item = *row_;
  return item ? item->GetValue() : nullptr;
}

PropertiesCtrl* GWCInPlaceBase::Control() const {
  const GWCPropertyItem* item = *row_;
  return item ? dynamic_cast<PropertiesCtrl*>(item->GetControl()) : nullptr;
}

GWCPropertyList* GWCInPlaceBase::ListWindow() const {
  // The edit part of a composite lies one level deeper.
  for (platform::window::Window* w = self_.Parent(); w; w = w->Parent()) {
    if (auto* list = dynamic_cast<GWCPropertyList*>(w)) return list;
  }
  return nullptr;
}

void GWCInPlaceBase::BeginEdit() {
  if (editing_ || !*row_) return;
  // Set before the message goes out, so that a BeginEdit from within its handling sends nothing
  // more.
  editing_ = true;
  if (GWCPropertyList* list = ListWindow()) list->Send(GWCMsg().beginEdit, reinterpret_cast<std::intptr_t>(&row_));
}

void GWCInPlaceBase::SendChanged(std::intptr_t detail) {
  if (GWCPropertyList* list = ListWindow()) {
    list->Send(GWCMsg().propertyChanged, reinterpret_cast<std::intptr_t>(&row_), detail);
  }
}

bool GWCInPlaceBase::Commit(const std::string& text, std::intptr_t detail) {
  // Cleared even when the text proves unchanged, so that the next change announces a new edit.
  editing_ = false;
  GWCPropertyValue* value = Value();
  if (!value || value->GetText() == text) return false;
  value->SetText(text);
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  SendChanged(detail);
  return true;
}

void GWCInPlaceBase::FocusLeft(platform::window::Window* other, bool always) {
  GWCPropertyList* list = ListWindow();
  if (!list) return;
  if (!always && other) {
    // A window with an owner is judged by that owner, others by their parent. A null `other` skips
    // this test and is reported.
    platform::window::Window* holder = other->Owner() ? other->Owner() : other->Parent();
    if (other == list || holder == list) return;
  }
  list->Send(GWCMsg().inplaceLooseFocus, reinterpret_cast<std::intptr_t>(other));
}

void GWCInPlaceBase::FocusToList() {
  if (GWCPropertyList* list = ListWindow()) list->SetFocus();
}

void GWCInPlaceBase::PostNextControl(bool backwards) {
  if (GWCPropertyList* list = ListWindow()) list->Post(gwcmsg::kNextDlgCtl, backwards ? 1 : 0, 0);
}

void GWCInPlaceBase::PostRowMessage(platform::window::MessageId id, std::intptr_t detail) {
  GWCPropertyList* list = ListWindow();
  if (!list || !list->System() || !*row_) return;
  const platform::window::WindowHandle target = list->Handle();
  // The task runs later, when the editor may be gone or bound elsewhere. It therefore captures a
  // window handle and a copy of the row, never `this`, and checks both on arrival.
  list->System()->PostTask([target, id, detail, row = row_]() mutable {
    auto* receiver = dynamic_cast<GWCPropertyList*>(target.Get());
    if (!receiver || !receiver->Holds(row)) return;
    receiver->Send(id, reinterpret_cast<std::intptr_t>(&row), detail);
  });
}
