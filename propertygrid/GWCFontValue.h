// A font (face and size, with an optional colour) shown as "Face (9 pts)".
// The font is chosen in the font dialog, never typed.
#pragma once

#include <memory>
#include <optional>

#include "platform/window/Font.h"
#include "propertygrid/GWCColorValue.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"

extern int kindFont;
extern int kindFontColor;

// No font yet: nothing.
using GWCFontData = std::optional<platform::window::LogicalFont>;

class GWCFontValue : public GWCPropertyValue {
 public:
  GWCFontValue(int datum, int kind);

  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;
  std::string GetText(int* datum = nullptr) const override;
  void SetData(void* data, bool own) override;

  // Repaints the row.
  void SetColor(GWCColorRef colour);
  GWCColorRef GetColor() const { return colour_; }
  bool WithColor() const { return withColour_; }
  const GWCFontData& GetFontData() const;
  void SetFontData(const GWCFontData& font);

 private:
  GWCColorRef colour_ = 0;
  bool withColour_;
  GWCFontData* font_ = nullptr;
  std::unique_ptr<GWCFontData> own_;
};

class GWCFontValueType : public GWCValueType {
 public:
  static GWCFontValueType* Instance();
  ~GWCFontValueType() override;
  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  GWCFontValueType() = default;
  int first_ = -1;
};

// Points of a font height at 96 dots per inch, halves away from zero.
int FontPoints(int height);
