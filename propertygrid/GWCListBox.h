// The list boxes that drop down under list rows: the selection follows the
// mouse and the wheel, a click picks a line and hands the focus back, and
// the background is the grid's. The icon list shows pictures by path.
#pragma once

#include <string>

#include "platform/graphics/Surface.h"
#include "propertygrid/GWCDeepIterator.h"
#include "propertygrid/ListBoxControl.h"

class GWCListBox : public ListBoxControl {
 public:
  GWCListBox() = default;
  ~GWCListBox() override { Destroy(); }

  // The row the list serves; the drop-down sets it each time it places the
  // list.
  void SetRow(const GWCDeepIterator& row) { row_ = row; }
  const GWCDeepIterator& Row() const { return row_; }

 protected:
  bool OnMouse(const platform::window::MouseEvent& event) override;
  Colour BackgroundColour() override;

 private:
  GWCDeepIterator row_;
};

// The pictures an icon list shows, by full path.
class GWCImageSource {
 public:
  virtual ~GWCImageSource() = default;
  // Null when there is no picture under the path.
  virtual const platform::graphics::Surface* Find(const std::string& path) const = 0;
  virtual int MaxHeight() const = 0;
};

class GWCIconListBox : public GWCListBox {
 public:
  static constexpr int kEntries = 5;
  static constexpr int kWidth = 128;

  // `images` is not owned and must outlive the list.
  explicit GWCIconListBox(const GWCImageSource* images) : images_(images) {}

 protected:
  int MeasureItem() override;
  void DrawItem(platform::window::Canvas& canvas, int index, const Rect& r, bool selected) override;
  // Five entries, 128 pixels wide at the proposed right edge, below the row's
  // editor or above it near the bottom of the work area.
  void OnPositionChanging(platform::window::WindowPosition& position) override;

 private:
  const GWCImageSource* images_;
};
