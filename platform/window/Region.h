// A set of pixels made of rectangles: update regions, clipping and window
// shapes. Operations are exact (no rounding to a bounding box).
#pragma once

#include <vector>

#include "platform/window/Geometry.h"

typedef struct _cairo_region cairo_region_t;

namespace platform::window {

class Region {
 public:
  Region();
  explicit Region(const Rect& r);
  ~Region();
  Region(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(const Region& other);
  Region& operator=(Region&& other) noexcept;

  // A rectangle with rounded corners, each corner a quarter of an ellipse of
  // `ellipse` pixels, built as one rectangle per run of equal scanlines.
  static Region RoundRect(const Rect& r, Size ellipse);

  bool IsEmpty() const;
  Rect Bounds() const;
  bool Contains(Point p) const;
  // True when some pixel of `r` lies in the region.
  bool Intersects(const Rect& r) const;
  std::vector<Rect> Rects() const;

  Region& Add(const Rect& r);
  Region& Add(const Region& r);
  Region& Subtract(const Rect& r);
  Region& Subtract(const Region& r);
  Region& Intersect(const Rect& r);
  Region& Intersect(const Region& r);
  Region& Offset(int dx, int dy);
  void Clear();

  friend bool operator==(const Region& a, const Region& b);

  const cairo_region_t* Native() const { return region_; }

 private:
  cairo_region_t* region_;
};

}  // namespace platform::window
