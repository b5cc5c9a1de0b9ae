#include "app/MenuTreeLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_set>

#include "document/MenuTree.h"
#include "platform/graphics/Palette.h"

namespace {

namespace gfx = platform::graphics;
using Argb = MenuTreeLayout::Argb;
using Point = MenuTreeLayout::Point;
using Rect = MenuTreeLayout::Rect;
using Size = MenuTreeLayout::Size;

const gfx::Font kItemFont{"Verdana", 11, true, false, false};
const gfx::Font kPlaceholderFont{"Verdana", 11, false, true, false};

constexpr int kPadWidth = 8;
constexpr int kPadHeight = 4;
constexpr int kArrowRoom = 16;
constexpr int kTextInsetX = 4;
constexpr int kTextInsetY = 2;
// A child level starts this far left of its parent's right edge, and this
// far below its top.
constexpr int kLevelOverlap = 2;
constexpr int kLevelDrop = 6;
// The band that leads a child level and joins it to its parent.
constexpr int kBandWidth = 8;
constexpr int kFramePen = 4;
constexpr int kMarkerPen = 2;
constexpr int kShadowOffset = 4;
constexpr Argb kShadow = 0x30000000;
constexpr unsigned kFaintArrow = 0x20;
// The sizes measured are kept for this many texts; past it they are
// measured afresh.
constexpr std::size_t kMaxCachedSizes = 4096;

Argb Opaque(Argb c, unsigned alpha) { return (c & 0x00FFFFFFu) | (Argb{alpha} << 24); }

// Pixels of the picture, each drawn over what is there. Rectangles are in
// the layout's pixels, `scale` picture pixels to each; nothing outside
// `clip` (the picture's pixels) is touched.
class Painter {
 public:
  Painter(gfx::Surface& s, int scale, const Rect& clip)
      : s_(s), scale_(scale), clip_(clip.Intersect(Rect{0, 0, s.width(), s.height()})) {}

  // Colours go through the desktop's palette, as the windows' do.
  void Fill(const Rect& logical, Argb colour) {
    const Argb c = gfx::DesktopColour(colour);
    const Rect r{logical.left * scale_, logical.top * scale_, logical.right * scale_, logical.bottom * scale_};
    const Rect clipped = r.Intersect(clip_);
    if (clipped.IsEmpty()) return;
    if (gfx::AlphaOf(c) == 0xFF) {
      s_.FillRect(clipped.left, clipped.top, clipped.Width(), clipped.Height(), c);
      return;
    }
    for (int y = clipped.top; y < clipped.bottom; ++y) {
      Argb* row = s_.Row(y);
      for (int x = clipped.left; x < clipped.right; ++x) row[x] = gfx::BlendOver(row[x], c);
    }
  }

  void Pixel(int x, int y, Argb c) { Fill({x, y, x + 1, y + 1}, c); }

  // A ring `width` pixels wide just inside `r`.
  void Ring(const Rect& r, int width, Argb c) {
    Fill({r.left, r.top, r.right, r.top + width}, c);
    Fill({r.left, r.bottom - width, r.right, r.bottom}, c);
    Fill({r.left, r.top + width, r.left + width, r.bottom - width}, c);
    Fill({r.right - width, r.top + width, r.right, r.bottom - width}, c);
  }

  // A one-pixel line from `from` along one axis for `length` pixels,
  // `on` pixels drawn and `off` left out in turn.
  void Dashed(Point from, bool vertical, int length, int on, int off, Argb c) {
    for (int i = 0; i < length; ++i) {
      if (i % (on + off) >= on) continue;
      Pixel(from.x + (vertical ? 0 : i), from.y + (vertical ? i : 0), c);
    }
  }

  // A dotted one-pixel frame on the edge pixels of `r`.
  void Dotted(const Rect& r, Argb c) {
    if (r.IsEmpty()) return;
    Dashed({r.left, r.top}, false, r.Width(), 1, 1, c);
    Dashed({r.left, r.bottom - 1}, false, r.Width(), 1, 1, c);
    Dashed({r.left, r.top}, true, r.Height(), 1, 1, c);
    Dashed({r.right - 1, r.top}, true, r.Height(), 1, 1, c);
  }

  // The arrow of an item with a child level: a triangle 7 pixels across and
  // 4 deep around (cx, cy), pointing down or right.
  void Arrow(int cx, int cy, bool down, Argb c) {
    for (int k = 0; k < 4; ++k) {
      const int half = 3 - k;
      if (down) {
        Fill({cx - half, cy - 2 + k, cx + half + 1, cy - 1 + k}, c);
      } else {
        Fill({cx - 2 + k, cy - half, cx - 1 + k, cy + half + 1}, c);
      }
    }
  }

 private:
  gfx::Surface& s_;
  int scale_;
  Rect clip_;
};

gfx::Font Scaled(gfx::Font font, int scale) {
  font.pixelSize *= scale;
  return font;
}

bool Intersects(const Rect& a, const Rect& b) { return !a.Intersect(b).IsEmpty(); }

// Where a text's ink lands, in whole pixels: the mask it is drawn through is
// a pixel larger on every side, and a denser picture rounds its ink a pixel
// further at most.
constexpr int kInkMargin = 2;

}  // namespace

Argb MenuTreeLayout::Mix(Argb from, Argb to, double t) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = static_cast<double>((from >> shift) & 0xFF);
    const double b = static_cast<double>((to >> shift) & 0xFF);
    const double v = std::clamp(a + (b - a) * t, 0.0, 255.0);
    out |= static_cast<Argb>(v) << shift;
  }
  return out;
}

MenuTreeLayout::Measured MenuTreeLayout::MeasureText(const std::string& text, bool placeholder) const {
  std::string key;
  key.reserve(text.size() + 1);
  key.push_back(placeholder ? '\1' : '\0');
  key += text;
  if (const auto it = sizes_.find(key); it != sizes_.end()) return it->second;
  Measured measured;
  const gfx::TextSize m = renderer_.Measure(text, placeholder ? kPlaceholderFont : kItemFont, 0, measured.ink);
  Size& s = measured.size;
  s = {static_cast<int>(std::ceil(m.width)), static_cast<int>(std::ceil(m.height))};
  if (s.height == 0) {
    // A caption of blanks still gets a box as high as any other.
    if (!placeholderSize_) placeholderSize_ = TextSize(MenuTreeLayout::kPlaceholderText, true);
    s.height = placeholderSize_->height;
  }
  s.width = std::min(s.width, platform::window::kMaxCoordinate);
  s.height = std::min(s.height, platform::window::kMaxCoordinate);
  if (sizes_.size() >= kMaxCachedSizes) sizes_.clear();
  sizes_.emplace(std::move(key), measured);
  return measured;
}

Size MenuTreeLayout::TextSize(const std::string& text, bool placeholder) const { return MeasureText(text, placeholder).size; }

Size MenuTreeLayout::BoxSize(const MenuItem& item) const {
  const bool placeholder = item.IsPlaceholder();
  const Size text = placeholder ? TextSize(MenuTreeLayout::kPlaceholderText, true) : TextSize(item.data.text, false);
  const bool arrowRoom = !placeholder || !item.children.empty();
  return {text.width + kPadWidth + (arrowRoom ? kArrowRoom : 0), text.height + kPadHeight};
}

void MenuTreeLayout::Compute(const ItemMap& items, const MenuIdList& open, Point origin) {
  hits_.clear();
  levels_.clear();
  int right = origin.x;
  int bottom = origin.y;

  struct Pending {
    ItemId parent;
    Point at;
    bool top;
    bool below = false;  // the level drops down under its parent, led by a band across its top
    Rect joint;            // joins a narrow parent to a level placed past its column's widest item
  };
  std::deque<Pending> pending{{kRootId, origin, true, false, {}}};
  // Each level once, whatever the open list holds.
  std::unordered_set<ItemId> laidOut;
  while (!pending.empty()) {
    const Pending level = pending.front();
    pending.pop_front();
    const MenuItem* parent = MenuTree::GetItem(level.parent, items);
    if (parent == nullptr || parent->children.empty() || !laidOut.insert(level.parent).second) continue;

    const bool row = level.top && horizontal;
    Point at = level.at;
    if (!level.top) (level.below ? at.y : at.x) += kBandWidth;
    Level placed;
    placed.first = hits_.size();
    for (ItemId child : parent->children) {
      const MenuItem* item = MenuTree::GetItem(child, items);
      if (item == nullptr) continue;
      const Rect r = Rect::At(at, BoxSize(*item)).Clamped();
      hits_.push_back({child, r});
      (row ? at.x : at.y) = row ? r.right : r.bottom;
    }
    placed.end = hits_.size();
    if (placed.end == placed.first) continue;
    placed.joint = level.joint;
    if (level.below) {
      int widest = level.at.x;
      for (std::size_t i = placed.first; i < placed.end; ++i) widest = std::max(widest, hits_[i].rect.right);
      placed.band = Rect{level.at.x, level.at.y, widest, level.at.y + kBandWidth}.Clamped();
      right = std::max(right, placed.band.right);
      bottom = std::max(bottom, placed.band.bottom);
    } else if (!level.top) {
      placed.band = Rect{level.at.x, level.at.y, level.at.x + kBandWidth, hits_[placed.end - 1].rect.bottom}.Clamped();
      right = std::max(right, placed.band.right);
      bottom = std::max(bottom, placed.band.bottom);
    }
    // A column's levels open past its widest item, as the menu's pop-ups
    // open beside the whole pop-up: never over an item of the column.
    int columnRight = 0;
    for (std::size_t i = placed.first; i < placed.end; ++i) columnRight = std::max(columnRight, hits_[i].rect.right);
    for (std::size_t i = placed.first; i < placed.end; ++i) {
      const HitEntry& e = hits_[i];
      right = std::max(right, e.rect.right);
      bottom = std::max(bottom, e.rect.bottom);
      if (open.Contains(e.id) && MenuTree::HasChildren(e.id, items)) {
        // An item of the row opens its level downwards, as the menu bar
        // will, so that the level covers none of the items after it.
        if (row) {
          pending.push_back({e.id, {e.rect.left + kLevelDrop, e.rect.bottom - kLevelOverlap}, false, true, {}});
        } else {
          const int x = columnRight - kLevelOverlap;
          const int top = e.rect.top + kLevelDrop;
          const Rect joint = e.rect.right < columnRight
                                ? Rect{e.rect.right - kLevelOverlap, top, x, std::max(top + 1, e.rect.bottom)}.Clamped()
                                : Rect{};
          pending.push_back({e.id, {x, top}, false, false, joint});
        }
      }
    }
    levels_.push_back(placed);
  }
  extent_ = {std::max(0, right - origin.x), std::max(0, bottom - origin.y)};
}

ItemId MenuTreeLayout::HitTest(Point p) const {
  // Later entries are drawn over earlier ones.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (it->rect.Contains(p)) return it->id;
  }
  return kNoItem;
}

const MenuTreeLayout::HitEntry* MenuTreeLayout::Find(ItemId id) const {
  for (const HitEntry& e : hits_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

std::optional<MenuTreeLayout::DropTarget> MenuTreeLayout::FindDropTarget(Point p, const ItemMap& items) const {
  if (hits_.empty()) return std::nullopt;
  // The item shown under the point; else the nearest: 0 within a pixel of
  // the box, else the squared distance to its centre (kept doubled, so that
  // it stays whole), the first of equals.
  const HitEntry* best = nullptr;
  for (auto it = hits_.rbegin(); it != hits_.rend() && best == nullptr; ++it) {
    if (it->rect.Contains(p)) best = &*it;
  }
  if (best == nullptr) {
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const HitEntry& e : hits_) {
      std::int64_t d = 0;
      if (!e.rect.Inflate(1, 1).Contains(p)) {
        const std::int64_t dx = 2 * std::int64_t{p.x} - e.rect.left - e.rect.right;
        const std::int64_t dy = 2 * std::int64_t{p.y} - e.rect.top - e.rect.bottom;
        d = dx * dx + dy * dy;
      }
      if (d < bestDistance) {
        bestDistance = d;
        best = &e;
      }
    }
  }

  DropTarget t;
  t.item = best->id;
  t.verticalMarker = horizontal && MenuTree::IsTopLevel(best->id, items);
  t.before = t.verticalMarker ? p.x < best->rect.right : p.y < best->rect.bottom;
  Rect r = best->rect;
  if (!t.before && !MenuTree::IsPlaceholder(best->id, items)) {
    const ItemId next = MenuTree::GetNextSibling(best->id, items);
    if (const HitEntry* shown = next != kNoItem ? Find(next) : nullptr) {
      t.item = next;
      t.before = true;
      r = shown->rect;
    }
  }
  if (t.verticalMarker) {
    const int x = t.before ? r.left : r.right;
    t.marker = {x - 4, r.top - 6, x + 4, r.bottom + 6};
  } else {
    const int y = t.before ? r.top : r.bottom;
    t.marker = {r.left - 8, y - 4, r.right + 6, y + 4};
  }
  t.parent = MenuTree::GetParentId(t.item, items);
  t.position = MenuTree::IndexInParent(t.item, items) + (t.before ? 0 : 1);
  return t;
}

Rect MenuTreeLayout::Reach(const MenuItem& item, const Rect& box) const {
  const bool placeholder = item.IsPlaceholder();
  const Measured m = MeasureText(placeholder ? std::string(MenuTreeLayout::kPlaceholderText) : item.data.text, placeholder);
  if (!(m.ink.right > m.ink.left && m.ink.bottom > m.ink.top)) return box;
  // The text's origin as DrawBox places it.
  const Rect inner{box.left + kTextInsetX, box.top + kTextInsetY, box.right - kTextInsetX, box.bottom - kTextInsetY};
  const double x = inner.left;
  const double y = inner.top + (inner.Height() - m.size.height) / 2.0;
  auto whole = [](double v) {
    return static_cast<int>(std::clamp(v, double{-platform::window::kMaxCoordinate}, double{platform::window::kMaxCoordinate}));
  };
  const Rect ink{whole(std::floor(x + m.ink.left)) - kInkMargin, whole(std::floor(y + m.ink.top)) - kInkMargin,
                 whole(std::ceil(x + m.ink.right)) + kInkMargin, whole(std::ceil(y + m.ink.bottom)) + kInkMargin};
  return box.Union(ink.Clamped());
}

void MenuTreeLayout::DrawBox(gfx::Surface& target, const MenuItem& item, const Rect& box, int scale,
                             const Rect& clip) const {
  Painter paint(target, scale, clip);
  const bool placeholder = item.IsPlaceholder();
  paint.Fill(box, placeholder ? Mix(kLightGrey, 0xFFFFFFFF, 0.5) : kLightGrey);
  const std::string& text = placeholder ? std::string(MenuTreeLayout::kPlaceholderText) : item.data.text;
  const Size size = TextSize(text, placeholder);
  const Rect inner{box.left + kTextInsetX, box.top + kTextInsetY, box.right - kTextInsetX, box.bottom - kTextInsetY};
  const float y = static_cast<float>(inner.top) + static_cast<float>(inner.Height() - size.height) / 2.0f;
  // The text itself at the picture's density, not its pixels enlarged.
  renderer_.Draw(target, text, Scaled(placeholder ? kPlaceholderFont : kItemFont, scale),
                 static_cast<float>(inner.left * scale), y * static_cast<float>(scale), 0, gfx::TextAlign::Near,
                 gfx::DesktopColour(placeholder ? Mix(kLightGrey, kBlack, 0.25) : kBlack));
  if (placeholder) {
    Rect dots = box.Inflate(-4, -4);
    if (!item.children.empty()) dots.right -= kArrowRoom;
    paint.Dotted(dots, kGrey);
  }
}

std::uint32_t MenuTreeLayout::BoxLook(const MenuItem& item, const HitEntry& e, const ItemMap& items,
                                      ItemId currentParent, bool currentIsPlaceholder) const {
  unsigned alpha = 0;
  if (MenuTree::HasRealChildren(item, items)) {
    alpha = 0xFF;
  } else if (!item.children.empty() && currentParent == e.id && currentIsPlaceholder) {
    alpha = kFaintArrow;
  }
  const bool down = horizontal && item.parent == kRootId;
  // The arrow's alpha, its direction, and what the box itself shows.
  return alpha | (down ? 0x100u : 0u) | (item.IsPlaceholder() ? 0x200u : 0u) | (item.children.empty() ? 0u : 0x400u);
}

void MenuTreeLayout::Draw(gfx::Surface& target, const ItemMap& items, const Decorations& d, int scale,
                          const std::optional<Rect>& area) const {
  scale = std::max(1, scale);
  const Rect visible{0, 0, (target.width() + scale - 1) / scale, (target.height() + scale - 1) / scale};
  const Rect part = area ? area->Intersect(visible) : visible;
  if (part.IsEmpty()) return;
  const Rect clip{part.left * scale, part.top * scale, part.right * scale, part.bottom * scale};
  Painter paint(target, scale, clip);
  const ItemId currentParent = MenuTree::GetParentId(d.current, items);
  const bool currentIsPlaceholder = MenuTree::IsPlaceholder(d.current, items);

  for (const Level& level : levels_) {
    for (const Rect& b : {level.joint, level.band}) {
      if (b.IsEmpty() || !Intersects(b, part)) continue;
      paint.Fill(b, kLightGrey);
      const Argb line = Mix(kLightGrey, kGrey, 0.33);
      if (b.Height() >= b.Width()) {
        paint.Dashed({b.left + b.Width() / 2, b.top}, true, b.Height(), 3, 1, line);
      } else {
        paint.Dashed({b.left, b.top + b.Height() / 2}, false, b.Width(), 3, 1, line);
      }
    }
    for (std::size_t i = level.first; i < level.end; ++i) {
      const HitEntry& e = hits_[i];
      const MenuItem* item = MenuTree::GetItem(e.id, items);
      if (item == nullptr || !Intersects(e.rect, visible)) continue;
      if (area && !Intersects(Reach(*item, e.rect), part)) continue;
      DrawBox(target, *item, e.rect, scale, clip);
      const unsigned alpha = BoxLook(*item, e, items, currentParent, currentIsPlaceholder) & 0xFF;
      if (alpha != 0) {
        const bool down = horizontal && item->parent == kRootId;
        paint.Arrow(e.rect.right - kTextInsetX - kArrowRoom / 2, (e.rect.top + e.rect.bottom) / 2, down,
                    Opaque(kBlack, alpha));
      }
    }
  }

  if (const HitEntry* current = d.current != kNoItem ? Find(d.current) : nullptr) {
    paint.Ring(current->rect.Inflate(kFramePen / 2, kFramePen / 2), kFramePen, Opaque(d.frame, 0xFF));
  }

  if (d.dragged == kNoItem) return;
  if (d.drop) {
    const Rect& m = d.drop->marker;
    // An I-beam: the 2-pixel stroke through the marker's middle with caps
    // across its ends.
    if (d.drop->verticalMarker) {
      const int x = m.left + m.Width() / 2;
      paint.Fill({x - kMarkerPen / 2, m.top, x + kMarkerPen / 2, m.bottom}, kBlack);
      paint.Fill({m.left, m.top, m.right, m.top + kMarkerPen}, kBlack);
      paint.Fill({m.left, m.bottom - kMarkerPen, m.right, m.bottom}, kBlack);
    } else {
      const int y = m.top + m.Height() / 2;
      paint.Fill({m.left, y - kMarkerPen / 2, m.right, y + kMarkerPen / 2}, kBlack);
      paint.Fill({m.left, m.top, m.left + kMarkerPen, m.bottom}, kBlack);
      paint.Fill({m.right - kMarkerPen, m.top, m.right, m.bottom}, kBlack);
    }
  }
  if (const MenuItem* dragged = MenuTree::GetItem(d.dragged, items)) {
    const Rect box = Rect::At(d.draggedAt, BoxSize(*dragged)).Clamped();
    paint.Fill(box.Offset(kShadowOffset, kShadowOffset), kShadow);
    DrawBox(target, *dragged, box, scale, clip);
    paint.Ring(box, 1, kGrey);
  }
}

std::vector<MenuTreeLayout::Shape> MenuTreeLayout::Shapes(const ItemMap& items, const Decorations& d,
                                                         const Rect& visible) const {
  std::vector<Shape> shapes;
  const ItemId currentParent = MenuTree::GetParentId(d.current, items);
  const bool currentIsPlaceholder = MenuTree::IsPlaceholder(d.current, items);
  for (const Level& level : levels_) {
    for (const Rect& b : {level.joint, level.band}) {
      if (b.IsEmpty() || !Intersects(b, visible)) continue;
      Shape band;
      band.kind = Shape::Kind::Band;
      band.reach = band.rect = b;
      shapes.push_back(std::move(band));
    }
    for (std::size_t i = level.first; i < level.end; ++i) {
      const HitEntry& e = hits_[i];
      const MenuItem* item = MenuTree::GetItem(e.id, items);
      if (item == nullptr || !Intersects(e.rect, visible)) continue;
      Shape box;
      box.kind = Shape::Kind::Box;
      box.reach = Reach(*item, e.rect);
      box.rect = e.rect;
      box.id = e.id;
      box.text = item->data.text;
      box.look = BoxLook(*item, e, items, currentParent, currentIsPlaceholder);
      shapes.push_back(std::move(box));
    }
  }
  if (const HitEntry* current = d.current != kNoItem ? Find(d.current) : nullptr) {
    Shape frame;
    frame.kind = Shape::Kind::Frame;
    frame.reach = frame.rect = current->rect.Inflate(kFramePen / 2, kFramePen / 2);
    frame.look = d.frame;
    shapes.push_back(std::move(frame));
  }
  if (d.dragged != kNoItem) {
    // The dragged box and the drop marker: the whole picture, every time.
    Shape dragged;
    dragged.kind = Shape::Kind::Dragged;
    dragged.reach = visible;
    dragged.id = d.dragged;
    shapes.push_back(std::move(dragged));
  }
  return shapes;
}

std::vector<MenuTreeLayout::Rect> MenuTreeLayout::Differences(const std::vector<Shape>& before,
                                                              const std::vector<Shape>& after) {
  std::vector<Rect> changed;
  const std::size_t common = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (before[i] == after[i] && before[i].kind != Shape::Kind::Dragged) continue;
    changed.push_back(before[i].reach);
    changed.push_back(after[i].reach);
  }
  for (std::size_t i = common; i < before.size(); ++i) changed.push_back(before[i].reach);
  for (std::size_t i = common; i < after.size(); ++i) changed.push_back(after[i].reach);
  return changed;
}
