// What items, values, painters and renderers ask of the grid that holds them.
// `PropertiesCtrl` answers; the data parts of the grid depend on nothing more,
// so they can be built and tested without a window.
#pragma once

#include "platform/window/Colour.h"
#include "platform/window/Geometry.h"

namespace platform::window {
class Canvas;
class Font;
}  // namespace platform::window

class GWCDeepIterator;
class GWCPainter;

// The left margin of an edit control in the list font plus 2: every text of
// the grid is indented by it, so painted text lines up with edited text. Set
// whenever the list font is set, on the GUI thread only.
extern int TextIndent;

class GWCControl {
 public:
  // View modes.
  static constexpr int kCategorized = 1;
  static constexpr int kFlat = 2;
  static constexpr int kFlatSorted = 3;

  virtual ~GWCControl() = default;

  virtual int GetViewMode() const = 0;
  virtual int GetNameColumnWidth() const = 0;
  // -1 when the margin is hidden.
  virtual int GetMarginWidth() const = 0;
  virtual int GetRowHeight() = 0;
  virtual platform::window::Colour GetLineColor() const = 0;
  virtual platform::window::Colour GetSelectionColor() const = 0;
  virtual platform::window::Colour GetBackgroundColor() const = 0;
  virtual const platform::window::Font& GetFont() = 0;
  virtual GWCPainter* GetPainter() const = 0;
  // Draws picture `index` of the category pictures; false when there is none.
  virtual bool DrawImage(int index, platform::window::Canvas& canvas, int x, int y) = 0;
  // Whether category names end at the name column (with a painter that
  // divides top-level rows).
  virtual bool CategoriesDivided() const = 0;
  // Whether the window with the focus is the control or lies inside it.
  virtual bool HasFocusWithin() const = 0;
  // The band of the control that the list window takes.
  virtual platform::window::Rect GetListRect() const = 0;

  // The value of `row` changed its text: reload its editor, repaint the row.
  virtual void RefreshItem(const GWCDeepIterator& row) = 0;
  // An item's enabled flag was set.
  virtual void ItemEnabled(const GWCDeepIterator& row, bool enabled, bool bound) = 0;
  // Something an item shows changed (its name).
  virtual void InvalidateRows() = 0;
  // Row spans, visibility or the tree changed: count again and lay out.
  virtual void RowsChanged() = 0;
};
