// The grid as items, values and painters see it, with settable answers; for
// the tests of those parts.
#pragma once

#include "platform/window/Font.h"
#include "propertygrid/GWCControl.h"

// Answers the grid's queries from public fields that a test sets directly, so layout, colours and
// focus can be chosen without a real grid. Calls that report a change are not acted on; refreshes,
// row changes and enable calls are counted from zero, and nothing here resets the counts.
// InvalidateRows leaves no trace for a test to check.
struct TestControl : GWCControl {
  int GetViewMode() const override { return viewMode; }
  int GetNameColumnWidth() const override { return nameColumn; }
  int GetMarginWidth() const override { return margin; }
  int GetRowHeight() override { return rowHeight; }
  platform::window::Colour GetLineColor() const override { return line; }
  platform::window::Colour GetSelectionColor() const override { return selection; }
  platform::window::Colour GetBackgroundColor() const override { return background; }
  const platform::window::Font& GetFont() override { return font; }
  GWCPainter* GetPainter() const override { return painter; }
  bool DrawImage(int, platform::window::Canvas&, int, int) override { return false; }
  bool CategoriesDivided() const override { return divided; }
  bool HasFocusWithin() const override { return focus; }
  platform::window::Rect GetListRect() const override { return listRect; }
  void RefreshItem(const GWCDeepIterator&) override { ++refreshed; }
  void ItemEnabled(const GWCDeepIterator&, bool enabled, bool bound) override {
    // The count covers all calls, but the two flags keep the arguments of the latest one only.
    ++enabledCalls;
    lastEnabled = enabled;
    lastBound = bound;
  }
  void InvalidateRows() override {}
  void RowsChanged() override { ++rowsChanged; }

  int viewMode = kCategorized;
  int nameColumn = 150;
  int margin = 16;
  int rowHeight = 17;
  bool divided = true;
  int refreshed = 0, enabledCalls = 0, rowsChanged = 0;
  bool lastEnabled = false, lastBound = false;
  platform::window::Font font;
  bool focus = false;
  // Null until a test sets it. It is never deleted here, so the test keeps ownership.
  GWCPainter* painter = nullptr;
  platform::window::Rect listRect;
  platform::window::Colour line = platform::window::Colour::Rgb(0xC0, 0xC0, 0xC0);
  platform::window::Colour selection = platform::window::Colour::Rgb(10, 36, 106);
  platform::window::Colour background = platform::window::Colour::Rgb(255, 255, 255);
};
