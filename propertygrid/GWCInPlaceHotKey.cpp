/*
 * Records a key combination as it is pressed and shows it as text with a caret behind it. Presses
 * change only key_; the value is compared with it and written when the focus leaves. An
 * updateValue message goes the other way and copies the value into key_.
 */
#include "propertygrid/GWCInPlaceHotKey.h"

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;

// Formats through a temporary GWCHotKeyValue, so the editor and the painted value cannot differ in
// their wording. SetData gets a local copy because the caller's key is const.
std::string HotKeyText(const GWCHotKey& key) {
  GWCHotKeyValue value(0, kindHotKey);
  GWCHotKey copy = key;
  value.SetData(&copy, false);
  return value.GetText();
}

void GWCInPlaceHotKey::SetFont(const pw::Font& font) {
  font_ = font;
  Invalidate();
}

void GWCInPlaceHotKey::SetHotKey(const GWCHotKey& key) {
  key_ = key;
  Invalidate();
}

bool GWCInPlaceHotKey::OnKey(const pw::KeyEvent& event) {
  // The press itself was already handled as a key-down, so the character that follows it is
  // swallowed.
  if (event.action == pw::KeyAction::Char) return true;
  if (event.action == pw::KeyAction::Up || event.action == pw::KeyAction::SysUp) {
    // A release leaves key_ alone and just reports that an edit has begun.
    PostRowMessage(GWCMsg().beginEdit, 0);
    return true;
  }
  switch (event.vk) {
    case vk::kReturn:
      return true;  // Enter is no hot key
    case vk::kTab:
      PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
      return true;
    case vk::kEscape:
      FocusToList();
      return true;
    case vk::kBack:
    case vk::kDelete:
      // Backspace and Delete empty the field whatever modifiers are held, so neither can be
      // recorded as a hot key.
      SetHotKey({});
      return true;
    // A modifier pressed by itself keeps the recorded combination; it counts once another key is
    // pressed with it.
    case vk::kShift:
    case vk::kControl:
    case vk::kAlt:
      return true;
    default:
      break;
  }
  // Translates the event's modifier flags into the hot key's own bits. Ctrl+Shift+F gives kShift |
  // kControl, with the low byte of the key code as the key.
  std::uint16_t modifiers = 0;
  if (event.modifiers & pw::modifier::kShift) modifiers |= GWCHotKey::kShift;
  if (event.modifiers & pw::modifier::kControl) modifiers |= GWCHotKey::kControl;
  if (event.modifiers & pw::modifier::kAlt) modifiers |= GWCHotKey::kAlt;
  if (pw::ScanCodeOf(event.vk).extended) modifiers |= GWCHotKey::kExtended;
  SetHotKey({static_cast<std::uint16_t>(event.vk & 0xFF), modifiers});
  return true;
}

bool GWCInPlaceHotKey::OnMouse(const pw::MouseEvent& event) {
  if (event.action == pw::MouseAction::Down && !HasFocus()) SetFocus();
  return event.action == pw::MouseAction::Down;
}

void GWCInPlaceHotKey::OnSetFocus(pw::Window*) {
  if (GWCPropertyList* list = ListWindow())
    list->Post(GWCMsg().inplaceGainFocus, reinterpret_cast<std::intptr_t>(this));
  Invalidate();
}

void GWCInPlaceHotKey::OnKillFocus(pw::Window* other) {
  Invalidate();
  auto* value = dynamic_cast<GWCHotKeyValue*>(Value());
  if (value) {
    const GWCHotKey old = value->GetHotKey();
    // Either part is enough to make a change: going from Ctrl+F to Ctrl+Shift+F alters only the
    // modifiers and is still stored. Leaving with the same combination writes and reports nothing.
    if (old.key != key_.key || old.modifiers != key_.modifiers) {
      value->SetHotKey(key_);
      value->NotifyChanged();
      PostRowMessage(GWCMsg().propertyChanged, 0);
    }
  }
  FocusLeft(other, true);
}

std::intptr_t GWCInPlaceHotKey::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t) {
  const GWCMessages& m = GWCMsg();
  if (id == m.wantFocus) return a == vk::kControl || a == vk::kShift ? -1 : 0;
  if (id == m.updateValue) {
    // A value of another type leaves the shown key as it is.
    if (auto* value = dynamic_cast<GWCHotKeyValue*>(Value())) SetHotKey(value->GetHotKey());
  }
  return 0;
}

void GWCInPlaceHotKey::OnPaint(pw::Canvas& canvas, const pw::Rect&) {
  const pw::Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // Drawn off-screen and copied in one go. The background erase is suppressed, so the fill below
  // has to cover the whole client area.
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  PropertiesCtrl* control = Control();
  GWCPainter* painter = control ? control->GetPainter() : nullptr;
  memory.FillSolidRect(client, painter ? painter->GetBackgroundColor() : pw::SysColour(pw::SystemColour::Window));
  memory.SetFont(font_);
  // The caret starts where the text does, at 1, and moves right by the text's width: a text 40
  // wide puts it at 41. With no key it stays at 1.
  int caret = 1;
  if (key_.key != 0) {
    const std::string text = HotKeyText(key_);
    memory.SetTextColour(pw::SysColour(pw::SystemColour::WindowText));
    memory.SetBackgroundMode(pw::BackgroundMode::Transparent);
    memory.TextOut({1, 0}, text);
    caret += memory.TextExtent(text).width;
  }
  if (HasFocus())
    memory.FillSolidRect({caret, 0, caret + 1, font_.Metrics().height}, pw::SysColour(pw::SystemColour::WindowText));
  canvas.Blit(client, memory, {0, 0});
}
