// Draws a colour value as a 3:2 swatch followed by its text.
#pragma once

#include "propertygrid/GWCPropertyValue.h"

class ColorSwatchRenderer : public GWCValueRenderer {
 public:
  // Empty without a colour; the colour's name when the text named it;
  // else "#RRGGBB".
  std::string GetDisplayText() const override;
  void Draw(platform::window::Canvas& canvas, const platform::window::Rect& cell, const GWCDeepIterator* row,
            bool drawText) override;
  // The swatch and the text together.
  platform::window::Rect GetGraphicRect(platform::window::Canvas& canvas, const platform::window::Font& font,
                                        const platform::window::Rect& cell) override;
  std::string TranslateText(const std::string& text) override { return text; }

  // The swatch within `cell`.
  static platform::window::Rect SwatchRect(const platform::window::Rect& cell);
};
