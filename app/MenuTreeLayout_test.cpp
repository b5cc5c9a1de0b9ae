/*
 * Checks where the layout puts each item of one small menu, what it draws there, and what it finds
 * at a point. The fixture's Lay works out which levels are open for a given current item and
 * computes the layout, after which R looks up a shown item's rectangle by name, so expected places
 * are built from neighbouring rectangles and measured text sizes instead of fixed font measures.
 * The drawing tests then paint that layout into a Surface and read single pixels back, or compare
 * two pictures pixel by pixel. Rectangles read through R belong to the latest Compute and must be
 * read again once the current item or the direction changes.
 */
#include "app/MenuTreeLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/MenuViewState.h"

namespace {

namespace gfx = platform::graphics;
using Point = MenuTreeLayout::Point;
using Rect = MenuTreeLayout::Rect;
using Argb = MenuTreeLayout::Argb;

// File [Open, Recent [One, _], _], Edit [_], _ ; "_" is a placeholder.
struct SmallMenu {
  MenuModel model;
  // Keyed by the caption for real items. The placeholders go in under made-up names, "_" for the
  // root's and the parent's name plus "_" for the others. A key stays the same when a test later
  // changes the item's text.
  std::map<std::string, ItemId> ids;

  // Parents are added before their children because the child's call reads the parent's id from
  // the map, and operator[] would quietly make a new entry for a name not there yet.
  SmallMenu() {
    auto add = [this](const std::string& text, ItemId parent) {
      return ids[text] = MenuTree::InsertItem(false, 0, MenuItemData{text, {}}, parent, -1, model, nullptr);
    };
    add("File", kRootId);
    add("Edit", kRootId);
    add("Open", ids["File"]);
    add("Recent", ids["File"]);
    add("One", ids["Recent"]);
    // Runs after the real items are in, so that each level's placeholder is its last child and
    // children.back() below finds it.
    MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
    ids["_"] = model.items.at(kRootId).children.back();
    ids["File_"] = model.items.at(ids["File"]).children.back();
    ids["Edit_"] = model.items.at(ids["Edit"]).children.back();
    ids["Recent_"] = model.items.at(ids["Recent"]).children.back();
  }
  // Throws for a name that was never added, so a misspelt name stops the test instead of standing
  // for some other item.
  ItemId operator[](const std::string& name) const { return ids.at(name); }
};

class MenuTreeLayoutTest : public ::testing::Test {
 protected:
  // The current item decides which levels are open. With "Recent" current, the levels of the root,
  // File and Recent are shown but Edit's is not, so "Edit_" has no rectangle then.
  void Lay(bool horizontal, const std::string& current = "Recent") {
    MenuViewState state;
    state.Reset(menu_[current], menu_.model);
    layout_.horizontal = horizontal;
    layout_.Compute(menu_.model.items, state.expanded, {0, 0});
  }
  // An item that is not shown gives an empty rectangle at (0, 0), not a failure, so a test has to
  // make sure that its item lies in an open level.
  Rect R(const std::string& name) const {
    const MenuTreeLayout::HitEntry* e = layout_.Find(menu_[name]);
    return e ? e->rect : Rect{};
  }
  int TextWidth(const std::string& text) const { return layout_.TextSize(text, false).width; }
  int PlaceholderWidth() const { return layout_.TextSize("type here", true).width; }

  SmallMenu menu_;
  MenuTreeLayout layout_;
};

TEST_F(MenuTreeLayoutTest, TopLevelInARowOrAColumnAndOpenLevelsBesideTheirParents) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "row" : "column");
    Lay(horizontal);
    std::vector<ItemId> order;
    for (const auto& e : layout_.HitList()) order.push_back(e.id);
    // Each level, then the levels opened from it.
    EXPECT_EQ(order, (std::vector<ItemId>{menu_["File"], menu_["Edit"], menu_["_"], menu_["Open"], menu_["Recent"],
                                          menu_["File_"], menu_["One"], menu_["Recent_"]}));

    const Rect file = R("File");
    // A box is 4 pixels higher than its text and 8 wider, plus 16 for the arrow where it has that
    // room: a caption measured at 30 by 15 gives a box of 54 by 19.
    const int h = layout_.TextSize("File", false).height + 4;
    EXPECT_EQ(file, (Rect{0, 0, TextWidth("File") + 8 + 16, h}));
    // Captions get room for the arrow; a placeholder without children not.
    EXPECT_EQ(R("Edit").Width(), TextWidth("Edit") + 24);
    EXPECT_EQ(R("_").Width(), PlaceholderWidth() + 8);
    EXPECT_EQ(R("_").Height(), layout_.TextSize("type here", true).height + 4);
    if (horizontal) {
      EXPECT_EQ(R("Edit").TopLeft(), (Point{file.right, 0}));
      EXPECT_EQ(R("_").TopLeft(), (Point{R("Edit").right, 0}));
    } else {
      EXPECT_EQ(R("Edit").TopLeft(), (Point{0, file.bottom}));
      EXPECT_EQ(R("_").TopLeft(), (Point{0, R("Edit").bottom}));
    }
    // A child level starts 2 pixels inside the right edge of its parent's
    // column (its widest item) and 6 below the parent's top with the
    // 8-pixel band, then its items in a column; an item of the row opens
    // its level below it: 6 pixels in from its left edge, 2 inside its
    // bottom, the band across the level's top.
    auto columnRight = [this](std::initializer_list<const char*> names) {
      // Takes the widest item, not the parent, because the items of a column keep their own
      // widths. If the widest ends at 70, the band starts at 68 and the child level's items at 76.
      int right = 0;
      for (const char* name : names) right = std::max(right, R(name).right);
      return right;
    };
    if (horizontal) {
      EXPECT_EQ(R("Open").TopLeft(), (Point{file.left + 6, file.bottom - 2 + 8}));
    } else {
      EXPECT_EQ(R("Open").TopLeft(), (Point{columnRight({"File", "Edit", "_"}) - 2 + 8, file.top + 6}));
    }
    EXPECT_EQ(R("Recent").TopLeft(), (Point{R("Open").left, R("Open").bottom}));
    EXPECT_EQ(R("File_").TopLeft(), (Point{R("Open").left, R("Recent").bottom}));
    // Holds in both directions, since only the top level can be a row: Recent lies in a column
    // either way, so its level opens to the side.
    EXPECT_EQ(R("One").TopLeft(), (Point{columnRight({"Open", "Recent", "File_"}) - 2 + 8, R("Recent").top + 6}));
    EXPECT_EQ(R("Recent_").TopLeft(), (Point{R("One").left, R("One").bottom}));

    int right = 0, bottom = 0;
    for (const auto& e : layout_.HitList()) {
      right = std::max(right, e.rect.right);
      bottom = std::max(bottom, e.rect.bottom);
    }
    // The origin is (0, 0) here, so the extent equals the largest edges themselves.
    EXPECT_EQ(layout_.ContentExtent(), (MenuTreeLayout::Size{right, bottom}));
  }
}

TEST_F(MenuTreeLayoutTest, TheOriginMovesEverythingButNotTheExtent) {
  Lay(true);
  const auto extent = layout_.ContentExtent();
  // Copied before the second Compute, which replaces the rectangles that R reads.
  const Rect one = R("One");
  MenuViewState state;
  state.Reset(menu_["Recent"], menu_.model);
  // A negative origin puts part of the tree left of and above (0, 0), and the extent must still
  // come out the same because it is measured from the origin.
  layout_.Compute(menu_.model.items, state.expanded, {-30, -7});
  EXPECT_EQ(R("One"), one.Offset(-30, -7));
  EXPECT_EQ(layout_.ContentExtent(), extent);
}

TEST_F(MenuTreeLayoutTest, OpenLevelsCoverNoItemOfAnotherLevel) {
  const char* const shown[] = {"File", "Edit", "_", "Open", "Recent", "File_", "One", "Recent_"};
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "row" : "column");
    Lay(horizontal, "One");
    for (const char* a : shown) {
      for (const char* b : shown) {
        // Compares addresses, not text. That is enough here, because both loops run over the same
        // array and an item meets itself at the same element.
        if (a == b) continue;
        // Neighbours in a level share an edge, as Edit's left is File's right in the row, so this
        // also relies on rectangles that merely touch having an empty intersection.
        EXPECT_TRUE(R(a).Intersect(R(b)).IsEmpty()) << a << " and " << b;
      }
      EXPECT_EQ(layout_.HitTest(R(a).Centre()), menu_[a]);
    }
    const auto extent = layout_.ContentExtent();
    // A point beyond both the right and the bottom edge of the whole content cannot lie in an
    // item.
    EXPECT_EQ(layout_.HitTest({extent.width + 5, extent.height + 5}), kNoItem);
  }
}

TEST_F(MenuTreeLayoutTest, DropTargets) {
  struct Case {
    const char* name;
    bool horizontal;
    // A function and not a point, because the rectangles it reads exist only once the loop has
    // laid out the menu in the case's own direction.
    std::function<Point()> at;
    const char* target;
    bool before;
    const char* parent;  // null: the root
    int position;
  };
  for (const Case& c : {
           // Positions count among the parent's children. The root holds File, Edit and the
           // placeholder at 0, 1 and 2, so before Edit is 1 and after the placeholder is 3. Past
           // an item that has a next one, the target is named as "before" that next item, so that
           // one gap has one answer.
           Case{"inside a row item", true, [this] { return R("File").Centre(); }, "File", true, nullptr, 0},
           // On the edge the two items share, the first drawn is nearest;
           // after it means before the next one.
           Case{"after a row item", true, [this] { return R("File").BottomRight(); }, "Edit", true, nullptr, 1},
           Case{"on the row's far end", true, [this] { return R("_").TopLeft() + Point{R("_").Width(), 0}; }, "_", false,
                nullptr, 3},
           Case{"in the open level under the row", true, [this] { return R("Open").Centre(); }, "Open", true,
                "File", 0},
           Case{"inside a column item", false, [this] { return R("Edit").Centre(); }, "Edit", true, nullptr,
                1},
           Case{"on the edge below a column item", false,
                [this] { return Point{-1, R("File").bottom}; }, "Edit", true, nullptr, 1},
           // After a placeholder stays after it.
           Case{"just below the last placeholder", false, [this] { return Point{1, R("_").bottom}; }, "_",
                false, nullptr, 3},
           Case{"in a child level", false, [this] { return R("Recent").Centre(); }, "Recent", true, "File",
                1},
       }) {
    SCOPED_TRACE(c.name);
    // Has to come before c.at(), which reads the new layout.
    Lay(c.horizontal);
    const auto t = layout_.FindDropTarget(c.at(), menu_.model.items);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->item, menu_[c.target]);
    EXPECT_EQ(t->before, c.before);
    EXPECT_EQ(t->parent, c.parent ? menu_[c.parent] : kRootId);
    EXPECT_EQ(t->position, c.position);
    const Rect r = R(c.target);
    // Direction alone does not decide: Open hangs below the row but lies in a column, so its
    // marker lies flat even while the top level is a row.
    const bool vertical = c.horizontal && menu_.model.items.at(t->item).parent == kRootId;
    EXPECT_EQ(t->verticalMarker, vertical);
    if (vertical) {
      // The marker is 8 pixels across, centred on the edge where the item would land, and stands
      // out 6 above and below the row. Before an item whose left edge is at 50 it covers x from 46
      // to 54.
      const int x = c.before ? r.left : r.right;
      EXPECT_EQ(t->marker, (Rect{x - 4, r.top - 6, x + 4, r.bottom + 6}));
    } else {
      // In a column the marker lies along the top or bottom edge, 8 pixels high, and stands out 8
      // to the left and 6 to the right.
      const int y = c.before ? r.top : r.bottom;
      EXPECT_EQ(t->marker, (Rect{r.left - 8, y - 4, r.right + 6, y + 4}));
    }
  }
  MenuModel empty;
  MenuTreeLayout nothing;
  nothing.Compute(empty.items, {}, {0, 0});
  EXPECT_FALSE(nothing.FindDropTarget({5, 5}, empty.items).has_value());
}

TEST(MenuTreeLayoutColours, MixGoesPartWayInEveryChannelAlphaIncluded) {
  // 0xE8 is 232, and a quarter of the way to 0 leaves 174, which is 0xAE.
  EXPECT_EQ(MenuTreeLayout::Mix(0xFFE8E8E8, 0xFF000000, 0.25), 0xFFAEAEAEu);
  // 232 less 0.33 of 104 is 197.68, cut to 197 or 0xC5. Rounding would give 0xC6, so this line
  // pins the cut.
  EXPECT_EQ(MenuTreeLayout::Mix(0xFFE8E8E8, 0xFF808080, 0.33), 0xFFC5C5C5u);
  // Alpha goes halfway from 0 to 255 as well, and 127.5 is cut to 0x7F.
  EXPECT_EQ(MenuTreeLayout::Mix(0x00000000, 0xFF204060, 0.5), 0x7F102030u);
  EXPECT_EQ(MenuTreeLayout::Mix(0x10203040, 0x10203040, 0.7), 0x10203040u);
}

// Pixels away from any glyph: box edges, frames, bands, arrows and markers.
TEST_F(MenuTreeLayoutTest, DrawsFillsBandsArrowsFramesAndDragDecorations) {
  Lay(false, "Recent");
  gfx::Surface picture(500, 300, 0xFFFFFFFF);
  MenuTreeLayout::Decorations d;
  d.current = menu_["Recent"];
  d.frame = MenuTreeLayout::kOrange;
  layout_.Draw(picture, menu_.model.items, d);
  auto at = [&](int x, int y) { return picture.At(x, y); };
  const Argb light = MenuTreeLayout::kLightGrey;

  const Rect edit = R("Edit");
  EXPECT_EQ(at(edit.left + 1, edit.top + 1), light);
  const Rect ph = R("_");
  EXPECT_EQ(at(ph.left + 1, ph.top + 1), 0xFFF3F3F3u);  // a lighter fill
  EXPECT_EQ(at(ph.left + 4, ph.top + 4), MenuTreeLayout::kGrey);  // dotted, 4 inside
  // Two pixels on from the last check, which is the next dot of the line.
  EXPECT_EQ(at(ph.left + 6, ph.top + 4), MenuTreeLayout::kGrey);

  // The current item's frame: 4 pixels wide, centred on its edge.
  const Rect recent = R("Recent");
  // Halfway down the side, clear of the frame's corners, so that only its vertical stroke is
  // crossed.
  const int mid = (recent.top + recent.bottom) / 2;
  for (int x = recent.left - 2; x < recent.left + 2; ++x) EXPECT_EQ(at(x, mid), 0xFFFF8000u) << x;
  EXPECT_EQ(at(recent.left + 2, mid), light);
  EXPECT_EQ(at(recent.left - 3, mid), light);  // the band beside it

  // The band before File's level: light grey, dashed down its middle; past
  // the column's widest item, a joint leads from File to it.
  const Rect file = R("File");
  // The band is 8 pixels wide and ends where Open begins, so its middle is 4 pixels in from its
  // left edge.
  const int bandX = R("Open").left - 8 + 4;
  const int bandTop = file.top + 6;
  // The joint exists only if File is narrower than its column. Without that, the two pixels
  // checked next would not lie on a joint at all.
  ASSERT_GT(R("_").right, file.right);
  EXPECT_EQ(at(file.right + 1, bandTop), light);
  EXPECT_EQ(at(R("_").right - 3, bandTop), light);
  EXPECT_EQ(at(bandX - 1, bandTop), light);
  // The dash colour is light grey taken 0.33 of the way to grey, the same value as in the Mix
  // test. Offsets 0 and 2 are dark, 3 is light and 4 is dark again, so a dash is three pixels and
  // a gap one.
  EXPECT_EQ(at(bandX, bandTop), 0xFFC5C5C5u);
  EXPECT_EQ(at(bandX, bandTop + 2), 0xFFC5C5C5u);
  EXPECT_EQ(at(bandX, bandTop + 3), light);
  EXPECT_EQ(at(bandX, bandTop + 4), 0xFFC5C5C5u);

  // Arrows pointing right: opaque for real children, none for an item whose
  // only child is its placeholder while that is not current.
  auto arrowTip = [](const Rect& r) { return Point{r.right - 12 - 2, (r.top + r.bottom) / 2}; };
  EXPECT_EQ(at(arrowTip(file).x, arrowTip(file).y), MenuTreeLayout::kBlack);
  // Edit's only child is its placeholder and Recent is current, so the plain fill shows where File
  // has its arrow.
  EXPECT_EQ(at(arrowTip(edit).x, arrowTip(edit).y), light);

  // Faint while the placeholder is current; the frame grey without focus.
  MenuViewState state;
  // Making Edit's placeholder current opens Edit's level, which was closed so far. The layout must
  // be computed again before R can find that placeholder.
  state.Reset(menu_["Edit_"], menu_.model);
  layout_.Compute(menu_.model.items, state.expanded, {0, 0});
  gfx::Surface second(500, 300, 0xFFFFFFFF);
  d.current = menu_["Edit_"];
  d.frame = 0xFFA0A0A0;
  const Rect placeholder = R("Edit_");
  // Dragging Edit: its box follows the pointer with a shadow and a frame,
  // and the marker shows where it would land.
  d.dragged = menu_["Edit"];
  d.draggedAt = {300, 200};
  // The centre of an item counts as before it, which puts the marker on the placeholder's top
  // edge.
  d.drop = layout_.FindDropTarget(placeholder.Centre(), menu_.model.items);
  ASSERT_TRUE(d.drop.has_value());
  layout_.Draw(second, menu_.model.items, d);
  // Black at alpha 0x20, about an eighth, over the box's fill. Edit is still drawn in its own
  // place while its box is being dragged.
  EXPECT_EQ(second.At(arrowTip(R("Edit")).x, arrowTip(R("Edit")).y), gfx::BlendOver(light, 0x20000000));
  EXPECT_EQ(second.At(placeholder.left - 1, placeholder.top + 3), 0xFFA0A0A0u);

  // The dragged box has the size of the item's own box, with its top-left corner at draggedAt.
  const Rect box = Rect::At({300, 200}, R("Edit").GetSize());
  EXPECT_EQ(second.At(box.left, box.top + 3), MenuTreeLayout::kGrey);
  EXPECT_EQ(second.At(box.left + 1, box.top + 1), light);
  // The shadow shows past the right and bottom edges, here over the white that the picture was
  // filled with.
  EXPECT_EQ(second.At(box.right + 2, box.top + 6), gfx::BlendOver(0xFFFFFFFF, 0x30000000));
  EXPECT_EQ(second.At(box.left + 5, box.bottom + 2), gfx::BlendOver(0xFFFFFFFF, 0x30000000));
  const Rect m = d.drop->marker;  // across the top of the placeholder
  ASSERT_EQ(m.top + 4, placeholder.top);
  // Three pixels in from its end the marker is a line two pixels thick, one on either side of the
  // edge, and just below it the level's band shows. At the ends it is black out to the corners of
  // its rectangle.
  EXPECT_EQ(second.At(m.left + 3, placeholder.top - 1), MenuTreeLayout::kBlack);
  EXPECT_EQ(second.At(m.left + 3, placeholder.top), MenuTreeLayout::kBlack);
  EXPECT_EQ(second.At(m.left + 3, placeholder.top + 1), light);
  EXPECT_EQ(second.At(m.left, m.top), MenuTreeLayout::kBlack);
  EXPECT_EQ(second.At(m.right - 1, m.bottom - 1), MenuTreeLayout::kBlack);
}

// Drawing a part again leaves every pixel of it as a whole drawing does,
// whatever the picture held there before.
TEST_F(MenuTreeLayoutTest, APartDrawnAgainIsAsTheWholeDrawingHasIt) {
  Lay(true, "Recent");
  MenuTreeLayout::Decorations d;
  d.current = menu_["Recent"];
  d.frame = MenuTreeLayout::kOrange;
  const Rect recent = R("Recent");
  for (const int scale : {1, 2}) {
    gfx::Surface whole(300 * scale, 150 * scale, 0xFFFFFFFF);
    layout_.Draw(whole, menu_.model.items, d, scale);
    // The areas are the whole picture, one item, a strip across the current item's frame, a single
    // row of pixels, a piece that cuts through several boxes, and one that runs past the picture's
    // right and bottom edges.
    for (const Rect& area : {Rect{0, 0, 300, 150}, R("Edit"), Rect{recent.left - 3, recent.top, recent.left + 1, recent.bottom},
                             Rect{0, 5, 300, 6}, Rect{R("File").left + 10, 0, R("Open").right - 2, recent.bottom - 5},
                             Rect{290, 140, 400, 200}}) {
      SCOPED_TRACE(std::to_string(scale) + ": " + std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                   std::to_string(area.right) + "," + std::to_string(area.bottom));
      // Magenta stands for whatever the picture held before. A pixel of the area that took its
      // colour from there would differ from the whole drawing.
      gfx::Surface part(300 * scale, 150 * scale, 0xFFFF00FF);
      // The area in picture pixels, cut to the picture so that the loops below stay inside it. At
      // scale 2, {290, 140, 400, 200} becomes {580, 280, 800, 400} and is cut to {580, 280, 600,
      // 300}.
      const Rect pixels = Rect{area.left * scale, area.top * scale, area.right * scale, area.bottom * scale}.Intersect(
          {0, 0, part.width(), part.height()});
      // Draw paints over and does not clear, so the area first gets the same white that the whole
      // picture began with.
      part.FillRect(pixels.left, pixels.top, pixels.Width(), pixels.Height(), 0xFFFFFFFF);
      // The area is passed in layout coordinates, not in pixels, whatever the scale.
      layout_.Draw(part, menu_.model.items, d, scale, area);
      // Counted and checked once for each area, so that a fault gives one message and not one for
      // each pixel.
      int wrong = 0;
      for (int y = pixels.top; y < pixels.bottom; ++y) {
        for (int x = pixels.left; x < pixels.right; ++x) wrong += part.At(x, y) != whole.At(x, y);
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Every pixel that differs between two drawings lies where their shapes
// differ, and a small change makes a small difference.
TEST_F(MenuTreeLayoutTest, TheShapesThatDifferCoverEveryChangedPixel) {
  const Rect visible{0, 0, 360, 200};
  struct State {
    std::string current = "Recent";
    bool horizontal = true;
    Argb frame = MenuTreeLayout::kOrange;
  };
  // Lays out and draws one state, and lists its shapes from the same layout and decorations, so
  // that the list describes exactly the picture returned.
  auto draw = [&](const State& s, std::vector<MenuTreeLayout::Shape>& shapes) {
    Lay(s.horizontal, s.current);
    MenuTreeLayout::Decorations d;
    d.current = menu_[s.current];
    d.frame = s.frame;
    gfx::Surface picture(visible.Width(), visible.Height(), 0xFFFFFFFF);
    layout_.Draw(picture, menu_.model.items, d);
    shapes = layout_.Shapes(menu_.model.items, d, visible);
    return picture;
  };
  auto rename = [this](const char* name, const char* text) {
    // The name and the text are captured by value because the function runs long after rename has
    // returned.
    return [this, name, text] { MenuTree::SetItemText(false, menu_[name], text, menu_.model, nullptr); };
  };
  // Combining accents in UTF-8, piled on the O until its ink rises above the box. The "p" ends the
  // last hex escape, as it is not a hex digit.
  const char* stacked = "O\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81pen";
  struct Case {
    const char* name;
    State before, after;
    std::function<void()> edit;  // between the two drawings
    bool small;                  // less than a quarter of the picture differs
  };
  // The renames stay in the model from case to case, so the order matters: the accents replace
  // "Open the file", the next case starts from the accents, and the last one finds the plain
  // caption again.
  for (const Case& c : {
           Case{"the current item moves down", {}, {"File_"}, nullptr, true},
           Case{"into a level", {}, {"One"}, nullptr, true},
           Case{"the frame loses the focus", {}, {"Recent", true, 0xFFA0A0A0}, nullptr, true},
           Case{"a longer caption", {}, {}, rename("Open", "Open the file"), false},
           Case{"accents reach past the box", {}, {}, rename("Open", stacked), false},
           Case{"and go again", {}, {}, rename("Open", "Open"), false},
           Case{"rotated", {}, {"Recent", false}, nullptr, false},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<MenuTreeLayout::Shape> before, after;
    // The first picture must be finished before the edit runs, because both drawings share one
    // model and one layout.
    const gfx::Surface first = draw(c.before, before);
    if (c.edit) c.edit();
    const gfx::Surface second = draw(c.after, after);
    const std::vector<Rect> differences = MenuTreeLayout::Differences(before, after);
    long changed = 0;
    int uncovered = 0;
    for (int y = 0; y < visible.bottom; ++y) {
      for (int x = 0; x < visible.right; ++x) {
        // Only one direction is checked: a changed pixel must be covered, while a covered pixel
        // may well be unchanged.
        if (first.At(x, y) == second.At(x, y)) continue;
        ++changed;
        const bool covered =
            std::any_of(differences.begin(), differences.end(), [&](const Rect& r) { return r.Contains({x, y}); });
        uncovered += !covered;
      }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(uncovered, 0);
    long area = 0;
    // Overlapping rectangles are counted twice, so the sum is never less than the area really
    // covered. A reach may go past the picture, hence the cut to the visible part. The limit for a
    // small change is 360 x 200 / 4 = 18000 pixels.
    for (const Rect& r : differences) area += static_cast<long>(r.Intersect(visible).Width()) * r.Intersect(visible).Height();
    if (c.small) {
      EXPECT_LT(area, static_cast<long>(visible.Width()) * visible.Height() / 4);
    }
    // A list compared with itself gives nothing. That holds because nothing is dragged here, as a
    // dragged shape never counts as the same.
    EXPECT_TRUE(MenuTreeLayout::Differences(after, after).empty());
  }
  // The one whose accents reach past its box reaches as far as its ink.
  rename("Open", stacked)();
  // The loop left the plain caption in place, so the accents were put back above, and the shapes
  // are now listed for the default state.
  std::vector<MenuTreeLayout::Shape> shapes;
  draw({}, shapes);
  const auto open = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.id == menu_["Open"]; });
  ASSERT_NE(open, shapes.end());
  EXPECT_LT(open->reach.top, open->rect.top);
}

TEST_F(MenuTreeLayoutTest, APictureForADenseScreenHasTheSameLayoutAtFullDetail) {
  Lay(true, "Recent");
  MenuTreeLayout::Decorations d;
  d.current = menu_["Recent"];
  gfx::Surface single(400, 200, 0xFFFFFFFF), dense(800, 400, 0xFFFFFFFF);
  layout_.Draw(single, menu_.model.items, d);
  layout_.Draw(dense, menu_.model.items, d, 2);
  // Fills land at twice the place; text is drawn anew, not enlarged.
  const Rect edit = R("Edit");
  EXPECT_EQ(dense.At(2 * edit.left + 1, 2 * edit.top + 1), MenuTreeLayout::kLightGrey);
  // Dense column 2 x left - 1 is the second half of layout column left - 1: for a left edge at 50,
  // 99 is 2 x 49 + 1. The neighbour's pixel must not be covered by Edit's fill.
  EXPECT_EQ(dense.At(2 * edit.left - 1, 2 * edit.top + 1), single.At(edit.left - 1, edit.top + 1));
  // A picture merely enlarged would have four equal pixels in each 2 by 2 block. One uneven block
  // inside Edit's box is enough to show that the text has finer detail.
  bool finer = false;
  for (int y = edit.top; y < edit.bottom && !finer; ++y) {
    for (int x = edit.left; x < edit.right && !finer; ++x) {
      const Argb p = dense.At(2 * x, 2 * y);
      finer = p != dense.At(2 * x + 1, 2 * y) || p != dense.At(2 * x, 2 * y + 1) || p != dense.At(2 * x + 1, 2 * y + 1);
    }
  }
  EXPECT_TRUE(finer);
}

}  // namespace
