// A colour (0x00BBGGRR) shown as six hexadecimal digits and drawn as a
// framed swatch.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/window/Colour.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"

extern int kindColor;

using GWCColorRef = std::uint32_t;

class GWCColorValue : public GWCPropertyValue {
 public:
  GWCColorValue(int datum, int kind);

  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;
  // "RRGGBB".
  std::string GetText(int* datum = nullptr) const override;
  // Up to three two-digit fields; the fields not given count 0.
  void ParseText(const std::string& text) override;
  // The renderer's, when one is attached; else empty.
  platform::window::Rect GetTextRect(platform::window::Canvas& canvas, const platform::window::Font& font,
                                     const platform::window::Rect& cell) override;
  // Own storage starts white.
  void SetData(void* data, bool own) override;

  GWCColorRef GetColor() const { return colour_ ? *colour_ : 0; }

 protected:
  GWCColorRef* ColourPointer() const { return colour_; }
  // The swatch: TextIndent into the cell, from top + 2 to bottom - 3; drawn
  // in `colour` with a black frame, nothing when it is empty.
  static void DrawSwatch(platform::window::Canvas& canvas, const platform::window::Rect& cell, GWCColorRef colour);

 private:
  GWCColorRef* colour_ = nullptr;
  std::unique_ptr<GWCColorRef> own_;
};

class GWCColorValueType : public GWCValueType {
 public:
  static GWCColorValueType* Instance();
  ~GWCColorValueType() override;
  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  GWCColorValueType() = default;
  int kind_ = -1;
};

platform::window::Colour ToScreenColour(GWCColorRef colour);
