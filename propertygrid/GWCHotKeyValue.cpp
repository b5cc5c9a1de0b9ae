/*
 * Shows a hot key, a key code with modifier bits, as key names found through scan codes. The key
 * lives in the value or with the caller, as SetData decides, and GetText and Draw read it afresh
 * each time. Create makes values only of the one kind that Register was given.
 */
#include "propertygrid/GWCHotKeyValue.h"

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/dialogs/KeyNames.h"
#include "propertygrid/GWCControl.h"

namespace tf = platform::window::text_format;
namespace vk = platform::window::vk;
using platform::window::Canvas;
using platform::window::Rect;

int kindHotKey = -1;

namespace {

GWCHotKeyValueType* hotKeyInstance = nullptr;

}  // namespace

std::string KeyNameOf(int scanCode, bool extended) {
  std::string name = platform::window::desktop::KeyNameOfScanCode({scanCode, extended});
  if (name.size() > 20) name.resize(20);
  return name;
}

GWCHotKeyValue::GWCHotKeyValue(int datum, int kind) : GWCPropertyValue(datum, kind) {}

// With null data the value makes its own hot key, which starts as none. Otherwise it reads and
// writes the caller's, which must stay alive as long as it is in use here.
void GWCHotKeyValue::SetData(void* data, bool own) {
  own_.reset();
  SetOwnsData(own || data == nullptr);
  if (OwnsData()) {
    own_ = std::make_unique<GWCHotKey>();
    data_ = own_.get();
  } else {
    data_ = static_cast<GWCHotKey*>(data);
  }
  SetDataPointer(data_);
}

void GWCHotKeyValue::SetHotKey(const GWCHotKey& key) {
  if (data_) *data_ = key;
}

// The table's order fixes the order of the names, whatever the bit values. Modifiers 3 (kShift 1
// and kControl 2) with F5 put Ctrl first, then Shift, then F5. Modifiers without a key give empty
// text.
std::string GWCHotKeyValue::GetText(int*) const {
  if (!data_ || data_->key == 0) return {};
  std::string text;
  const struct {
    std::uint16_t bit;
    int key;
  } kModifiers[] = {{GWCHotKey::kControl, vk::kControl}, {GWCHotKey::kShift, vk::kShift}, {GWCHotKey::kAlt, vk::kAlt}};
  for (const auto& m : kModifiers) {
    if (data_->modifiers & m.bit) text += KeyNameOf(platform::window::ScanCodeOf(m.key).code, false) + " + ";
  }
  const int scan = platform::window::ScanCodeOf(data_->key).code;
  // The extended flag goes with the main key only; it tells apart keys that share a scan code,
  // such as the arrows and the number pad.
  return text + KeyNameOf(scan, (data_->modifiers & GWCHotKey::kExtended) != 0);
}

void GWCHotKeyValue::Draw(Canvas& canvas, const Rect& cell, const GWCDeepIterator*, bool draw) {
  if (!draw) return;
  Rect r{cell.left + TextIndent, cell.top, cell.right, cell.bottom};
  if (r.IsEmpty()) return;
  canvas.Save();
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  canvas.DrawText(GetText(), r, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
  canvas.Restore();
}

GWCHotKeyValueType* GWCHotKeyValueType::Instance() {
  if (!hotKeyInstance) hotKeyInstance = new GWCHotKeyValueType();
  return hotKeyInstance;
}

GWCHotKeyValueType::~GWCHotKeyValueType() {
  if (hotKeyInstance == this) hotKeyInstance = nullptr;
}

int GWCHotKeyValueType::Register(int firstId) {
  kind_ = kindHotKey = firstId;
  return 1;
}

std::unique_ptr<GWCPropertyValue> GWCHotKeyValueType::Create(int datum, int kind, void* data) {
  // Until Register runs kind_ is -1, so a kind of -1 would otherwise match.
  if (kind_ < 0 || kind != kind_) return nullptr;
  auto value = std::make_unique<GWCHotKeyValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
