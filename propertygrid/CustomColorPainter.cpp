/*
 * Fills the parts of a property grid with colours from the public colours array. Each drawing
 * method picks a slot number and passes it through Fill to Slot, which converts the stored value
 * on every call, so a changed slot shows at the next paint. Rows that can be selected use a pair
 * of slots, the odd one for the selected state.
 */
#include "propertygrid/CustomColorPainter.h"

#include "platform/window/Canvas.h"
#include "propertygrid/GWCPropertyItem.h"

namespace {

// A position without an item counts as not selected.
bool Selected(const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  return item && item->IsSelected();
}

constexpr int kSplitterHeight = 6;

}  // namespace

// The index is not checked, so slot must be 0 to 9.
CustomColorPainter::Colour CustomColorPainter::Slot(int slot) const {
  return ToScreenColour(colours[static_cast<std::size_t>(slot)]);
}

void CustomColorPainter::Fill(Canvas& canvas, const Rect& r, int slot) { canvas.FillSolidRect(r, Slot(slot)); }

CustomColorPainter::Colour CustomColorPainter::GetNameBackgroundColor(const GWCDeepIterator& it) const {
  return Slot(Selected(it) ? 9 : 8);
}

// Must use the same pair as DrawSubCategorySelection, or the reported colour differs from the
// painted one.
CustomColorPainter::Colour CustomColorPainter::GetSubCategorySelectionColor(const GWCDeepIterator& it) const {
  return Slot(Selected(it) ? 7 : 6);
}

void CustomColorPainter::DrawBackground(Canvas& canvas, const Rect& r) { Fill(canvas, r, 0); }
void CustomColorPainter::DrawMargin(Canvas& canvas, const Rect& r) { Fill(canvas, r, 1); }
void CustomColorPainter::DrawDescriptionBackground(Canvas& canvas, const Rect& r) { Fill(canvas, r, 2); }

void CustomColorPainter::DrawSplitter(Canvas& canvas, int left, int top, int right) {
  // The caller gives no bottom edge: a top of 100 fills down to 106.
  Fill(canvas, {left, top, right, top + kSplitterHeight}, 3);
}

void CustomColorPainter::DrawCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  Fill(canvas, r, Selected(it) ? 5 : 4);
}

void CustomColorPainter::DrawSubCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  Fill(canvas, r, Selected(it) ? 7 : 6);
}

void CustomColorPainter::DrawNameBackground(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  Fill(canvas, r, Selected(it) ? 9 : 8);
}
