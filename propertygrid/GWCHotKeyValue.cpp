#include "propertygrid/GWCHotKeyValue.h"

#include <array>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "propertygrid/GWCControl.h"

namespace tf = platform::window::text_format;
namespace vk = platform::window::vk;
using platform::window::Canvas;
using platform::window::Rect;

int kindHotKey = -1;

namespace {

GWCHotKeyValueType* hotKeyInstance = nullptr;

// Names of the keys by scan code, as the keyboard's key caps read.
constexpr std::array<const char*, 0x59> kPlain = {
    "",
    "Esc",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "0",
    "-",
    "=",
    "Backspace",
    "Tab",
    "Q",
    "W",
    "E",
    "R",
    "T",
    "Y",
    "U",
    "I",
    "O",
    "P",
    "[",
    "]",
    "Enter",
    "Ctrl",
    "A",
    "S",
    "D",
    "F",
    "G",
    "H",
    "J",
    "K",
    "L",
    ";",
    "'",
    "`",
    "Shift",
    "\\",
    "Z",
    "X",
    "C",
    "V",
    "B",
    "N",
    "M",
    ",",
    ".",
    "/",
    "Right Shift",
    "Num *",
    "Alt",
    "Space",
    "Caps Lock",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "Pause",
    "Scroll Lock",
    "Num 7",
    "Num 8",
    "Num 9",
    "Num -",
    "Num 4",
    "Num 5",
    "Num 6",
    "Num +",
    "Num 1",
    "Num 2",
    "Num 3",
    "Num 0",
    "Num Del",
    "Sys Req",
    "",
    "",
    "F11",
    "F12",
};

struct Extended {
  int code;
  const char* name;
};
constexpr std::array<Extended, 22> kExtended = {{
    {0x1C, "Num Enter"}, {0x1D, "Right Ctrl"},   {0x35, "Num /"},         {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"}, {0x45, "Num Lock"},     {0x46, "Break"},         {0x47, "Home"},
    {0x48, "Up"},        {0x49, "Page Up"},      {0x4B, "Left"},          {0x4D, "Right"},
    {0x4F, "End"},       {0x50, "Down"},         {0x51, "Page Down"},     {0x52, "Insert"},
    {0x53, "Delete"},    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
    {0x2A, "Shift"},     {0x36, "Right Shift"},
}};

}  // namespace

std::string KeyNameOf(int scanCode, bool extended) {
  std::string name;
  if (extended) {
    for (const Extended& e : kExtended) {
      if (e.code == scanCode) name = e.name;
    }
  }
  if (name.empty() && scanCode > 0 && scanCode < static_cast<int>(kPlain.size())) {
    name = kPlain[static_cast<std::size_t>(scanCode)];
  }
  if (name.size() > 20) name.resize(20);
  return name;
}

GWCHotKeyValue::GWCHotKeyValue(int datum, int kind) : GWCPropertyValue(datum, kind) {}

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
  if (kind_ < 0 || kind != kind_) return nullptr;
  auto value = std::make_unique<GWCHotKeyValue>(datum, kind);
  value->SetData(data, data == nullptr);
  return value;
}
