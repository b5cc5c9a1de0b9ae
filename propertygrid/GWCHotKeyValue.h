// A hot key: a virtual key with modifier bits, shown as key names joined by
// " + " ("Ctrl + Shift + F5").
#pragma once

#include <cstdint>
#include <memory>

#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"

extern int kindHotKey;

struct GWCHotKey {
  std::uint16_t key = 0;        // virtual key; 0 for none
  std::uint16_t modifiers = 0;  // GWCHotKey::kShift ...
  static constexpr std::uint16_t kShift = 1;
  static constexpr std::uint16_t kControl = 2;
  static constexpr std::uint16_t kAlt = 4;
  static constexpr std::uint16_t kExtended = 8;
};

class GWCHotKeyValue : public GWCPropertyValue {
 public:
  GWCHotKeyValue(int datum, int kind);

  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;
  std::string GetText(int* datum = nullptr) const override;
  void SetData(void* data, bool own) override;

  GWCHotKey GetHotKey() const { return data_ ? *data_ : GWCHotKey{}; }
  void SetHotKey(const GWCHotKey& key);

 private:
  GWCHotKey* data_ = nullptr;
  std::unique_ptr<GWCHotKey> own_;
};

class GWCHotKeyValueType : public GWCValueType {
 public:
  static GWCHotKeyValueType* Instance();
  ~GWCHotKeyValueType() override;
  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  GWCHotKeyValueType() = default;
  int kind_ = -1;
};

// The name of a key on a US keyboard by its scan code (with the extended
// flag), at most 20 characters; empty for an unknown code.
std::string KeyNameOf(int scanCode, bool extended);
