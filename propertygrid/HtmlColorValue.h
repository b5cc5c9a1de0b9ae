// The program's colour cell: a web colour written "#RRGGBB" or as a colour
// name, or no colour at all (the empty text).
#pragma once

#include <memory>

#include "propertygrid/GWCColorValue.h"
#include "propertygrid/GWCValueType.h"

// The kind of the program's colour, given when HtmlColorValueType registers.
extern int kindHtmlColor;

class HtmlColorValue : public GWCColorValue {
 public:
  HtmlColorValue(int datum, int kind);

  // The swatch, or nothing without a colour.
  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool draw) override;
  // Empty without a colour; the name when the colour came from one; else
  // "#RRGGBB".
  std::string GetText(int* datum = nullptr) const override;
  // "#RRGGBB", "RRGGBB", "#R G B", "R G B" (hexadecimal fields), then a
  // colour name; anything else leaves no colour and the stored colour alone.
  void ParseText(const std::string& text) override;
  // A text that is none of those (and not empty) would leave no colour.
  std::string Refusal(const std::string& text) const override;
  // Either way the value starts without a colour.
  void SetData(void* data, bool own) override;
  virtual bool IsNamed() const { return named_; }

  bool IsNone() const { return none_; }
  // Stores the colour and refreshes the row.
  void SetColor(GWCColorRef colour);

 private:
  bool named_ = false;
  bool none_ = true;
};

// Shown when a colour cell is given a text it cannot read.
inline constexpr const char* kInvalidColourText =
    "Invalid color. Type a color name, such as navy, or a hexadecimal value, such as #FF8000.";

class HtmlColorValueType : public GWCValueType {
 public:
  static HtmlColorValueType* Instance();
  ~HtmlColorValueType() override;
  int Register(int firstId) override;
  std::unique_ptr<GWCPropertyValue> Create(int datum, int kind, void* data) override;

 private:
  HtmlColorValueType() = default;
  int kind_ = -1;
};
