// A painter whose fills come from ten colour slots the program sets.
#pragma once

#include <array>

#include "propertygrid/GWCColorValue.h"
#include "propertygrid/GWCPainter.h"

class CustomColorPainter : public GWCPainter {
 public:
  CustomColorPainter() { colours.fill(0xFFFFFF); }

  void DrawBackground(Canvas& canvas, const Rect& r) override;
  void DrawMargin(Canvas& canvas, const Rect& r) override;
  void DrawDescriptionBackground(Canvas& canvas, const Rect& r) override;
  void DrawSplitter(Canvas& canvas, int left, int top, int right) override;
  void DrawCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) override;
  void DrawSubCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) override;
  void DrawNameBackground(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) override;
  Colour GetNameBackgroundColor(const GWCDeepIterator& it) const override;
  Colour GetSubCategorySelectionColor(const GWCDeepIterator& it) const override;

  // 0 rows, 1 margin, 2 description, 3 splitter, 4/5 category, 6/7
  // sub-category, 8/9 names (the second of each pair for the selected row),
  // as 0x00BBGGRR.
  std::array<GWCColorRef, 10> colours;

 private:
  void Fill(Canvas& canvas, const Rect& r, int slot);
  Colour Slot(int slot) const;
};
