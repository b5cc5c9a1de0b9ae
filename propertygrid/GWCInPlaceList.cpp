/*
 * Lets the user choose one of a value's options, by stepping through them in place or from a popup
 * list. Open fills and places the popup, registers the editor with the row's item and installs a
 * mouse hook; Close undoes this and, if asked to commit, stores the selected text. A choice is
 * stored at once, not when the focus leaves. The popup is a separate window that the program may
 * supply, so focus and mouse checks have to count it as part of the editor.
 */
#include "propertygrid/GWCInPlaceList.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {
// The editor whose list is open, or null. It is cleared only by the editor it names, so closing
// one list cannot wipe out the entry of another.
GWCInPlaceList* openDropDown = nullptr;
// Opens and closes a list, as Alt+Down and Alt+Up do.
constexpr int kF4 = vk::kF1 + 3;
}

GWCInPlaceList::GWCInPlaceList(bool editable, bool custom) : GWCInPlaceComposite(editable), custom_(custom) {}

GWCInPlaceList::~GWCInPlaceList() {
  // The mouse hook's callback holds this pointer, so it has to be removed while the object is
  // still whole.
  if (open_) Close(false);
  Destroy();
}

GWCInPlaceList* GWCInPlaceList::OpenDropDown() { return openDropDown; }

void GWCInPlaceList::OnDestroy() {
  // Covers a window that is destroyed before its object. A later Close finds open_ false and
  // returns.
  if (open_) Close(false);
  if (openDropDown == this) openDropDown = nullptr;
}

bool GWCInPlaceList::IsPart(const pw::Window* w) const {
  // The popup is owned by this window rather than being its child, so it is tested separately.
  // OnKillFocus relies on this to keep the list open when the focus moves into it.
  return GWCInPlaceComposite::IsPart(w) || (w && listBox_ && (w == listBox_ || w->IsDescendantOf(listBox_)));
}

void GWCInPlaceList::Bind(const GWCDeepIterator& row) {
  // Has to come before the base takes the new row: Close releases the item that row_ names, which
  // must still be the old one.
  if (open_ && row != row_) Close(false);
  GWCInPlaceComposite::Bind(row);
}

bool GWCInPlaceList::EnsureListBox() {
  GWCListBox* wanted = nullptr;
  if (custom_) {
    // A program that supplies no list box gets the control's own.
    if (PropertiesCtrl* control = Control()) {
      wanted =
          reinterpret_cast<GWCListBox*>(control->Send(GWCMsg().requestListBox, reinterpret_cast<std::intptr_t>(&row_)));
    }
  }
  if (!wanted) {
    if (!ownList_) ownList_ = std::make_unique<GWCListBox>();
    wanted = ownList_.get();
  }
  // The program may supply a different box from one call to the next. An open one is closed while
  // listBox_ still points to it; otherwise nothing would hide it.
  if (listBox_ && listBox_ != wanted && open_) Close(false);
  listBox_ = wanted;
  // The window is created on first use and only hidden afterwards. If creation fails, listBox_
  // goes back to null, which the other methods test for.
  if (!listBox_->IsCreated()) {
    pw::CreateParams p;
    p.owner = this;
    p.style = pw::style::kPopup | pw::style::kBorder | pw::style::kVScroll | pw::style::kTopmost |
              pw::style::kToolWindow | pw::style::kNoActivate;
    p.id = kListId;
    p.rect = {0, 0, 0, 0};
    if (!listBox_->Create(p)) {
      listBox_ = nullptr;
      return false;
    }
  }
  listBox_->SetFont(font_);
  listBox_->SetRow(row_);
  return true;
}

void GWCInPlaceList::FillListBox() {
  if (!listBox_) return;
  // Emptied before the value is looked up, so a row without a value does not show the options of
  // the row before.
  listBox_->ResetContent();
  GWCPropertyValue* value = Value();
  if (!value) return;
  const int n = value->GetOptionCount();
  for (int i = 0; i < n; ++i) listBox_->AddString(value->GetOption(i)->GetText());
}

void GWCInPlaceList::Place(const Rect& cell) {
  if (EnsureListBox()) FillListBox();
  GWCInPlaceComposite::Place(cell);
}

void GWCInPlaceList::Open() {
  if (open_ || !IsCreated() || !EnsureListBox()) return;
  FillListBox();
  GWCPropertyValue* value = Value();
  const std::string text = value ? value->GetText() : std::string();
  listBox_->SetCurSel(listBox_->FindStringExact(0, text));
  const int count = listBox_->GetCount();
  // Shows at least one line, even with no options, and at most rows_. With rows_ at 10, 25
  // options, items 16 high and a border of 1, the height is 162, and the width grows by a scroll
  // bar because 25 exceeds 10.
  const int lines = std::max(1, std::min(rows_, count));
  const int border = pw::Metric(pw::SystemMetric::BorderHeight);
  const int height = listBox_->GetItemHeight() * lines + 2 * border;
  const Rect me = WindowRect();
  const int width = me.Width() + (count > rows_ ? pw::Metric(pw::SystemMetric::VScrollWidth) : 0);
  const Rect work = System()->WorkArea();
  // Opens below the cell if the list fits into the work area, otherwise above it. For a cell from
  // 980 to 1000, a height of 162 and a work area ending at 1040, the bottom would be 1162, so the
  // top becomes 818.
  const int top = me.bottom + height > work.bottom ? me.top - height : me.bottom;
  open_ = true;
  if (GWCPropertyItem* item = *row_) item->SetEditorWindow(this);
  listBox_->SetPosition({me.left, top, me.left + width, top + height}, pw::position::kNoActivate);
  listBox_->SetRow(row_);
  // The first selection was made before the box had its size and place, so it is made again here.
  if (listBox_->GetCurSel() >= 0) listBox_->SetCurSel(listBox_->GetCurSel());
  listBox_->Show(pw::ShowCommand::ShowNoActivate);
  // The popup is shown without being activated, so the hook is what notices presses outside it.
  // Close must remove it, as the callback uses this object.
  hook_ = System()->AddMouseHook([this](const pw::MouseHookInfo& info) { return Hook(info); });
  openDropDown = this;
  Invalidate();
}

void GWCInPlaceList::Close(bool commit) {
  if (!open_) return;
  // Cleared before anything else, so a second Close that arrives while this one is at work returns
  // at once.
  open_ = false;
  if (listBox_ && listBox_->IsCreated()) listBox_->Show(pw::ShowCommand::Hide);
  if (hook_ && System()) System()->RemoveMouseHook(hook_);
  hook_ = 0;
  if (openDropDown == this) openDropDown = nullptr;
  GWCPropertyItem* item = *row_;
  if (item) item->SetEditorWindow(nullptr);
  Invalidate(ButtonRect());
  // Everything above applies to both ways of closing; only a commit goes on to touch the value.
  if (!commit || !listBox_) return;
  const int selected = listBox_->GetCurSel();
  GWCPropertyValue* value = Value();
  if (selected < 0 || !value) return;
  const std::string text = listBox_->GetText(selected);
  // Choosing the text the value already has stores nothing and reports no change.
  if (text == value->GetText()) return;
  value->SetText(text);
  // Read back after the store, so the field shows the value's own edit text and not the list
  // entry.
  if (edit_) edit_->SetText(value->GetEditText());
  Invalidate();
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  SendChanged(selected);
}

// Watches the mouse while the list is open. Every path returns false, so no event is claimed here.
bool GWCInPlaceList::Hook(const pw::MouseHookInfo& info) {
  if (!open_ || !listBox_) return false;
  const bool inList = info.target && (info.target == listBox_ || info.target->IsDescendantOf(listBox_));
  // A press on the editor itself is left to OnMouse, which closes an open list. Closing it here as
  // well would make OnMouse find it closed and open it again.
  const bool inControl = info.target && (info.target == this || info.target->IsDescendantOf(this));
  if (info.action == pw::MouseAction::Down || info.action == pw::MouseAction::DoubleClick) {
    if (inList) {
      // Compared on release: a press at top index 0 that ends at 5 was a scroll, so it picks
      // nothing and the list stays open.
      scrollAtPress_ = listBox_->GetTopIndex();
    } else if (!inControl) {
      FocusToList();
      Close(false);
    }
    return false;
  }
  if (info.action == pw::MouseAction::Up && info.button == pw::MouseButton::Left && inList) {
    // A release that ends a scroll of the list, or lies on its frame, picks
    // nothing.
    if (listBox_->GetTopIndex() != scrollAtPress_ || info.hit != pw::HitArea::Client) {
      scrollAtPress_ = listBox_->GetTopIndex();
      return false;
    }
    const pw::Point p = listBox_->ScreenToClient(info.screen);
    if (!listBox_->ClientRect().Contains(p)) return false;
    Close(true);
    return false;
  }
  return false;
}

bool GWCInPlaceList::Step(int key) {
  GWCPropertyValue* value = Value();
  if (!value) return false;
  const int n = value->GetOptionCount();
  if (n == 0) return true;
  // Stays at -1 when the value's text is none of the options.
  int current = -1;
  for (int i = 0; i < n; ++i) {
    if (value->GetOption(i)->GetText() == value->GetText()) {
      current = i;
      break;
    }
  }
  // The ends do not wrap. With three options, Down at 2 stays at 2 and returns without a store or
  // a report. From -1, both Up and Down go to option 0.
  int to = current;
  switch (key) {
    case vk::kUp:
      to = current < 0 ? 0 : std::max(0, current - 1);
      break;
    case vk::kDown:
      to = std::min(n - 1, current + 1);
      break;
    case vk::kHome:
      to = 0;
      break;
    case vk::kEnd:
      to = n - 1;
      break;
    default:
      return false;
  }
  if (to == current) return true;
  value->SetText(value->GetOption(to)->GetText());
  if (edit_) {
    edit_->SetText(value->GetEditText());
    // Selects the whole text, so that typing next replaces it.
    edit_->SetSel(0, -1);
  }
  Invalidate();
  if (GWCPropertyList* list = ListWindow()) list->Invalidate();
  SendChanged(0);
  return true;
}

bool GWCInPlaceList::OpenFromRow() {
  // The keys then go to the open list, not to the rows.
  SetFocus();
  if (!open_) Open();
  return true;
}

bool GWCInPlaceList::OnPartKey(const pw::KeyEvent& event) {
  const bool alt = event.alt;
  if (open_) {
    switch (event.vk) {
      case vk::kEscape:
        Close(false);
        FocusToList();
        return true;
      case vk::kReturn:
        // The commit has to come first: moving the focus runs OnKillFocus, which closes an open
        // list without storing its selection.
        Close(true);
        FocusToList();
        return true;
      case vk::kTab:
        return GWCInPlaceComposite::OnPartKey(event);
      default:
        if ((alt && (event.vk == vk::kUp || event.vk == vk::kDown)) || event.vk == kF4) {
          // Alt+Up, Alt+Down and F4 accept the selected entry, as Enter does; Escape is the key
          // that drops it.
          Close(true);
          FocusToList();
          return true;
        }
        return listBox_ && listBox_->HandleKey(event);
    }
  }
  if ((alt && event.vk == vk::kDown) || event.vk == kF4) {
    Open();
    return true;
  }
  if (event.vk == vk::kUp || event.vk == vk::kDown) return Step(event.vk);
  return GWCInPlaceComposite::OnPartKey(event);
}

bool GWCInPlaceList::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Char) {
    // Characters are meant for the text field. They are swallowed while the list is open or when
    // there is no typing.
    if (open_ || !editable_) return true;
    return ForwardToEdit(event);
  }
  if (event.action != pw::KeyAction::Down && event.action != pw::KeyAction::SysDown) return false;
  if (TakeFocusKey(event.vk)) return true;
  // Shares the handling in OnPartKey, so the open list and the Alt keys act alike here and there.
  if (open_ || event.alt) return OnPartKey(event);
  switch (event.vk) {
    case vk::kUp:
    case vk::kDown:
    case vk::kHome:
    case vk::kEnd:
      return Step(event.vk);
    case vk::kEscape:
      FocusToList();
      return true;
    case vk::kTab:
      PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
      return true;
    case vk::kReturn:
      if (editable_) {
        Open();
      } else {
        FocusToList();
      }
      return true;
    case vk::kSpace:
    case kF4:
      // The keyboard's way to the choices of any list.
      Open();
      return true;
    default:
      return editable_ ? ForwardToEdit(event) : false;
  }
}

bool GWCInPlaceList::OnMouse(const pw::MouseEvent& event) {
  if (event.action == pw::MouseAction::Wheel) {
    // An open list takes the wheel itself. With the list closed, a turn goes through Step and
    // stores another option at once, as an arrow key would.
    if (open_ && listBox_) return listBox_->HandleMouse(event);
    if (event.wheelDelta == 0) return true;
    // Away from the user is Down.
    return Step(event.wheelDelta > 0 ? vk::kDown : vk::kUp);
  }
  if ((event.action == pw::MouseAction::Down || event.action == pw::MouseAction::DoubleClick) &&
      event.button == pw::MouseButton::Left) {
    // Focus in the inner text field is good enough, so a click on the button does not take it
    // away.
    if (!HasFocus() && !(edit_ && edit_->HasFocus())) SetFocus();
    if (open_) {
      Close(false);
    } else {
      Open();
    }
    return true;
  }
  return false;
}

void GWCInPlaceList::OnKillFocus(pw::Window* other) {
  // Focus that moves to the popup or another part of the editor is not leaving, so the list stays
  // open.
  if (open_ && !IsPart(other)) Close(false);
  GWCInPlaceComposite::OnKillFocus(other);
}

std::intptr_t GWCInPlaceList::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  if (id == m.feelListSetHeight) {
    // Keeps the row count between 2 and 65536: a request for 1 gives 2, and one for 100000 gives
    // 65536.
    rows_ = std::max<std::intptr_t>(2, std::min<std::intptr_t>(a, 1 << 16));
    return 0;
  }
  if (id == m.forbidClickThrough) {
    // The point arrives packed, x in the low word and y in the high word. The answer is 1 only
    // over the drop button.
    const long packed = static_cast<long>(a);
    return ButtonRect().Contains({gwcmsg::LowWord(packed), gwcmsg::HighWord(packed)}) ? 1 : 0;
  }
  // Sent by the text field for Up and Down; 1 tells it the key was used. Without a value Step
  // returns false, and the field handles the arrow itself.
  if (id == m.notifyParentArrowKey) return Step(static_cast<int>(a)) ? 1 : 0;
  // F4 on the row opens the list, as Alt+Down does.
  if (id == m.wantFocus && a == kF4) return 0;
  return GWCInPlaceComposite::OnMessage(id, a, b);
}

void GWCInPlaceList::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // Off-screen, then one copy.
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  // While the list is open, the value area is drawn as if it had no focus.
  DrawValueArea(memory, HasFocus() && !open_);
  PropertiesCtrl* control = Control();
  if (GWCPainter* painter = control ? control->GetPainter() : nullptr) {
    painter->DrawDropDownButton(memory, ButtonRect(), open_);
  } else {
    memory.DrawFrameControl(ButtonRect(), pw::FrameControl::ScrollDown, open_ ? pw::frame_state::kPushed : 0u);
  }
  canvas.Blit(client, memory, {0, 0});
}
