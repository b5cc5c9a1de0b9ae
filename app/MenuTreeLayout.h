// The picture of the structure tree: where each shown item lies, and how it
// is drawn. The top level is laid out in a row or a column from an origin;
// every open item's child level follows as a column beside its own column
// (below the item, for an item of the row), led by a band that joins it to
// its parent, so that no level covers an item of another. The hit list holds the items in drawing
// order; drawing goes into a picture the size of the window's client area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/MenuItem.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/Text.h"
#include "platform/window/Geometry.h"

class MenuTreeLayout {
 public:
  using Argb = platform::graphics::Argb;
  using Point = platform::window::Point;
  using Rect = platform::window::Rect;
  using Size = platform::window::Size;

  static constexpr Argb kLightGrey = 0xFFE8E8E8;
  static constexpr Argb kGrey = 0xFF808080;
  static constexpr Argb kBlack = 0xFF000000;
  static constexpr Argb kOrange = 0xFFFF8000;
  // What the empty slot that ends each level shows.
  static constexpr char kPlaceholderText[] = "type here";

  // `from` + (`to` - `from`) x t in every channel, alpha included; each
  // result is cut to a whole number.
  static Argb Mix(Argb from, Argb to, double t);

  struct HitEntry {
    ItemId id = kNoItem;
    Rect rect;
  };

  // Where a dragged item would land: before or after `item`, which makes it
  // child `position` of `parent`.
  struct DropTarget {
    ItemId item = kNoItem;
    bool before = true;
    bool verticalMarker = false;  // between the items of the row
    Rect marker;
    ItemId parent = kNoItem;
    int position = 0;
  };

  // What is drawn over the items.
  struct Decorations {
    ItemId current = kNoItem;
    Argb frame = 0xFFA0A0A0;    // the current item's frame
    ItemId dragged = kNoItem;   // kNoItem while nothing is dragged
    Point draggedAt;            // the dragged box's top-left corner
    std::optional<DropTarget> drop;
  };

  // Items are laid out in a row at the top level while this is set.
  bool horizontal = true;

  // Lays out the root's children from `origin`, and the child level of each
  // item listed in `open`.
  void Compute(const ItemMap& items, const MenuIdList& open, Point origin);
  // Draws the last layout into `target`, whose top-left pixel is (0, 0) of
  // the layout's coordinates; `scale` pixels of the picture make one of the
  // layout (a picture for a dense screen). With an `area` (layout
  // coordinates) only what shows there is drawn: its pixels come out as a
  // whole drawing leaves them, and of the rest only pixels that text reaches
  // may change. The picture is drawn over, not cleared.
  void Draw(platform::graphics::Surface& target, const ItemMap& items, const Decorations& decorations,
            int scale = 1, const std::optional<Rect>& area = std::nullopt) const;

  // One thing a drawing shows, in drawing order, with all that decides its
  // pixels: two equal shapes leave the same pixels, all within `reach`.
  struct Shape {
    enum class Kind : std::uint8_t { Band, Box, Frame, Dragged };
    Kind kind = Kind::Band;
    Rect reach;
    Rect rect;
    ItemId id = kNoItem;
    std::string text;
    std::uint32_t look = 0;  // what else a box or the frame is drawn with
    bool operator==(const Shape& o) const {
      return kind == o.kind && reach == o.reach && rect == o.rect && id == o.id && look == o.look && text == o.text;
    }
    bool operator!=(const Shape& o) const { return !(*this == o); }
  };
  // The shapes a drawing of the picture `visible` (layout coordinates, from
  // (0, 0)) shows, as Draw would draw them.
  std::vector<Shape> Shapes(const ItemMap& items, const Decorations& decorations, const Rect& visible) const;
  // Where two drawings differ: the reach of the shapes that are not the same
  // at the same place of the two lists. Every other pixel is drawn alike,
  // by the same shapes in the same order. A dragged item's shape (the whole
  // picture) never counts as the same.
  static std::vector<Rect> Differences(const std::vector<Shape>& before, const std::vector<Shape>& after);

  const std::vector<HitEntry>& HitList() const { return hits_; }
  // The largest right and bottom edges reached, less the origin.
  Size ContentExtent() const { return extent_; }
  // The item shown at `p`: where an open level covers another, the one on
  // top. kNoItem over empty space.
  ItemId HitTest(Point p) const;
  const HitEntry* Find(ItemId id) const;
  // Nothing when no item is shown.
  std::optional<DropTarget> FindDropTarget(Point p, const ItemMap& items) const;

  // A text's measured size in the item font or, for a placeholder, in the
  // placeholder font, each side taken up to the next whole pixel.
  Size TextSize(const std::string& text, bool placeholder) const;

 private:
  struct Level {
    Rect band;  // empty for the top level
    Rect joint;  // from a parent narrower than its column to the band; often empty
    std::size_t first = 0;
    std::size_t end = 0;  // items [first, end) of the hit list
  };

  struct Measured {
    Size size;
    platform::graphics::TextInk ink;
  };
  Measured MeasureText(const std::string& text, bool placeholder) const;
  Size BoxSize(const MenuItem& item) const;
  // Where a box's pixels lie: the box, and its text's ink wherever it
  // reaches past it.
  Rect Reach(const MenuItem& item, const Rect& box) const;
  void DrawBox(platform::graphics::Surface& target, const MenuItem& item, const Rect& box, int scale,
               const Rect& clip) const;
  // What a box of the layout is drawn with besides its item's text.
  std::uint32_t BoxLook(const MenuItem& item, const HitEntry& e, const ItemMap& items, ItemId currentParent,
                        bool currentIsPlaceholder) const;

  std::vector<HitEntry> hits_;
  std::vector<Level> levels_;
  Size extent_;
  platform::graphics::TextRenderer renderer_;
  // Measured sizes by text (item font) and the placeholder's.
  mutable std::unordered_map<std::string, Measured> sizes_;
  mutable std::optional<Size> placeholderSize_;
};
