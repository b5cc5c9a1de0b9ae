/*
 * Holds a set of pixels as one cairo region that each object owns alone. Rectangles are clamped
 * and turned from edges into cairo's corner and size on the way in, and back into edges on the way
 * out. The changing operations work in place and return the object, so calls can be chained.
 */
#include "platform/window/Region.h"

#include <cairo.h>

#include <cmath>
#include <utility>

namespace platform::window {
namespace {

// Clamps before taking the width and height, so both come from the clamped edges. Add, Subtract
// and Intersect still test the size afterwards, because an empty rectangle needs its own handling
// there.
cairo_rectangle_int_t ToCairo(const Rect& r) {
  const Rect c = r.Clamped();
  return {c.left, c.top, c.Width(), c.Height()};
}

}  // namespace

Region::Region() : region_(cairo_region_create()) {}

Region::Region(const Rect& r) : region_(nullptr) {
  const cairo_rectangle_int_t c = ToCairo(r);
  region_ = cairo_region_create_rectangle(&c);
}

Region::~Region() {
  if (region_) cairo_region_destroy(region_);
}

Region::Region(const Region& other) : region_(cairo_region_copy(other.region_)) {}

// The source is left with a new empty region instead of null, so its methods can still be called.
Region::Region(Region&& other) noexcept : region_(std::exchange(other.region_, cairo_region_create())) {}

Region& Region::operator=(const Region& other) {
  if (this != &other) {
    // Copied before the old region is destroyed, so this object never points at a freed region.
    cairo_region_t* copy = cairo_region_copy(other.region_);
    cairo_region_destroy(region_);
    region_ = copy;
  }
  return *this;
}

// The source takes over this object's old region and frees it in its own destructor.
Region& Region::operator=(Region&& other) noexcept {
  std::swap(region_, other.region_);
  return *this;
}

// Walks the scanlines from top to bottom and adds a rectangle whenever the inset changes. The
// ellipse gives full diameters: 24 by 24 means radii of 12. Radii are capped at half the
// rectangle, and one below 1 pixel gives the plain rectangle.
Region Region::RoundRect(const Rect& rect, Size ellipse) {
  const Rect r = rect.Clamped();
  Region out;
  if (r.IsEmpty()) return out;
  const double rx = std::clamp(ellipse.width, 0, r.Width()) / 2.0;
  const double ry = std::clamp(ellipse.height, 0, r.Height()) / 2.0;
  if (rx < 1 || ry < 1) return Region(r);
  // The inset of a scanline at the given distance (pixel centre) from the
  // nearest horizontal edge.
  auto inset = [&](int row) {
    // With both radii 12, row 0 has dy 11.5 and dx about 3.4, so the inset is 9; from row 12 on dy
    // is negative and the inset 0.
    const double dy = ry - (row + 0.5);
    if (dy <= 0) return 0;
    const double dx = rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
    return static_cast<int>(std::lround(rx - dx));
  };
  const int h = r.Height();
  int runStart = 0;
  // No scanline has an inset of -1, so the first row opens a run without adding one.
  int runInset = -1;
  for (int row = 0; row <= h; ++row) {
    // The extra pass at row h closes the last run. The smaller of the distances to top and bottom
    // mirrors the upper corners into the lower ones.
    const int in = row == h ? -1 : inset(std::min(row, h - 1 - row));
    if (in == runInset) continue;
    if (runInset >= 0 && r.left + runInset < r.right - runInset) {
      out.Add(Rect{r.left + runInset, r.top + runStart, r.right - runInset, r.top + row});
    }
    runStart = row;
    runInset = in;
  }
  return out;
}

bool Region::IsEmpty() const { return cairo_region_is_empty(region_); }

Rect Region::Bounds() const {
  cairo_rectangle_int_t e;
  cairo_region_get_extents(region_, &e);
  return {e.x, e.y, e.x + e.width, e.y + e.height};
}

bool Region::Contains(Point p) const { return cairo_region_contains_point(region_, p.x, p.y); }

bool Region::Intersects(const Rect& r) const {
  const cairo_rectangle_int_t c = ToCairo(r);
  return c.width > 0 && c.height > 0 && cairo_region_contains_rectangle(region_, &c) != CAIRO_REGION_OVERLAP_OUT;
}

std::vector<Rect> Region::Rects() const {
  const int n = cairo_region_num_rectangles(region_);
  std::vector<Rect> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(region_, i, &c);
    out.push_back({c.x, c.y, c.x + c.width, c.y + c.height});
  }
  return out;
}

Region& Region::Add(const Rect& r) {
  const cairo_rectangle_int_t c = ToCairo(r);
  if (c.width > 0 && c.height > 0) cairo_region_union_rectangle(region_, &c);
  return *this;
}

Region& Region::Add(const Region& r) {
  cairo_region_union(region_, r.region_);
  return *this;
}

Region& Region::Subtract(const Rect& r) {
  const cairo_rectangle_int_t c = ToCairo(r);
  if (c.width > 0 && c.height > 0) cairo_region_subtract_rectangle(region_, &c);
  return *this;
}

Region& Region::Subtract(const Region& r) {
  cairo_region_subtract(region_, r.region_);
  return *this;
}

// An empty rectangle shares no pixel with the region, so the result is empty; Add and Subtract
// leave the region as it is instead.
Region& Region::Intersect(const Rect& r) {
  const cairo_rectangle_int_t c = ToCairo(r);
  if (c.width > 0 && c.height > 0) {
    cairo_region_intersect_rectangle(region_, &c);
  } else {
    Clear();
  }
  return *this;
}

Region& Region::Intersect(const Region& r) {
  cairo_region_intersect(region_, r.region_);
  return *this;
}

Region& Region::Offset(int dx, int dy) {
  cairo_region_translate(region_, dx, dy);
  return *this;
}

void Region::Clear() {
  cairo_region_t* empty = cairo_region_create();
  cairo_region_destroy(region_);
  region_ = empty;
}

bool operator==(const Region& a, const Region& b) { return cairo_region_equal(a.region_, b.region_); }

}  // namespace platform::window
