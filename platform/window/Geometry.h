// Integer geometry of the window layer: points, sizes and rectangles whose
// right and bottom edges lie outside them, as pixels are counted on screen.
#pragma once

#include <algorithm>

namespace platform::window {

// Coordinates are kept within this many pixels of the origin, so that sums
// and differences of two of them never overflow.
constexpr int kMaxCoordinate = 1 << 24;

constexpr int ClampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }

struct Point {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(Point a, Point b) { return !(a == b); }
  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
  int width = 0;
  int height = 0;

  friend constexpr bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
  friend constexpr bool operator!=(Size a, Size b) { return !(a == b); }
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Rect At(Point p, Size s) { return {p.x, p.y, p.x + s.width, p.y + s.height}; }
  static constexpr Rect OfSize(Size s) { return {0, 0, s.width, s.height}; }

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr Size GetSize() const { return {Width(), Height()}; }
  constexpr Point TopLeft() const { return {left, top}; }
  constexpr Point BottomRight() const { return {right, bottom}; }
  constexpr Point Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Named apart from Contains(Point), so that Contains({x, y}) stays plain.
  constexpr bool Encloses(const Rect& r) const {
    return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }

  constexpr Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr Rect Offset(Point d) const { return Offset(d.x, d.y); }
  constexpr Rect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  // The common part; an empty rectangle (all zero) when there is none.
  constexpr Rect Intersect(const Rect& r) const {
    const Rect out{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
    return out.IsEmpty() ? Rect{} : out;
  }
  // The smallest rectangle holding both; an empty one counts for nothing.
  constexpr Rect Union(const Rect& r) const {
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
  }
  // Sides no longer than kMaxCoordinate away from the origin, and never
  // reversed.
  constexpr Rect Clamped() const {
    const int l = ClampCoordinate(left), t = ClampCoordinate(top);
    return {l, t, std::max(l, ClampCoordinate(right)), std::max(t, ClampCoordinate(bottom))};
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

}  // namespace platform::window
