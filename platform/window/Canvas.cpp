/*
 * Draws with cairo by whole pixels: fills, lines, frames and image copies, clipped and shifted to
 * a logical origin. Antialiasing is off, and most shapes end in FillPixels, which takes its colour
 * through SetSource and so through the desktop's palette. Drawing settings live in state_ while
 * cairo keeps the clip and the transform; Save and Restore move both together. Code that changes a
 * cairo setting for one call puts it back before returning, because later calls count on the
 * winding fill rule and the default operator. Destroying the canvas finishes the drawing and then
 * reports the touched area.
 */
#include "platform/window/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/graphics/Palette.h"
#include "platform/graphics/Surface.h"

namespace platform::window {
namespace {

// Memory canvases are never larger than this on a side.
constexpr int kMaxCanvasSide = 16384;

// Pen patterns in pixels: on, off.
constexpr int kDashOn = 18, kDashOff = 6;
constexpr int kDotOn = 3, kDotOff = 3;

// A null surface counts as scale 1. Only the horizontal scale is used, since MakeSurface sets both
// alike.
int ScaleOf(cairo_surface_t* surface) {
  double x = 1, y = 1;
  if (surface != nullptr) cairo_surface_get_device_scale(surface, &x, &y);
  return std::max(1, static_cast<int>(std::lround(x)));
}

// `size` in logical pixels, `scale` device pixels to each.
cairo_surface_t* MakeSurface(Size size, int scale) {
  // The limits apply to device pixels, after scaling: an empty size still gives a 1 x 1 surface,
  // and 10000 pixels at scale 2 are cut to 16384 device pixels, which is 8192 logical ones.
  scale = std::max(1, scale);
  const int w = std::clamp(size.width * scale, 1, kMaxCanvasSide);
  const int h = std::clamp(size.height * scale, 1, kMaxCanvasSide);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_scale(surface, scale, scale);
  return surface;
}

}  // namespace

std::uint32_t SurfacePixel(cairo_surface_t* surface, int x, int y) {
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  // Cairo may still hold back drawing; the flush brings the pixel memory up to date before it is
  // read directly.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int scale = ScaleOf(surface);
  // The bounds check comes after scaling because width and height are in device pixels.
  x *= scale;
  y *= scale;
  if (data == nullptr || x < 0 || y < 0 || x >= w || y >= h) return 0;
  const int stride = cairo_image_surface_get_stride(surface);
  const auto p = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
  const unsigned a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 +
  // 64) / 128 = 128. The cap keeps a channel larger than its alpha from spilling into the
  // neighbouring byte.
  auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// Takes its own reference to the target, which the destructor gives back. The initialisers need
// surface_ declared before cr_, as the context is created on it.
Canvas::Canvas(cairo_surface_t* target, Point origin, const Region& clip)
    : surface_(cairo_surface_reference(target)), cr_(cairo_create(surface_)), origin_(origin) {
  // The clip is set before the translation, so its rectangles are read in surface coordinates.
  // Winding makes overlapping rectangles add up, and a region without rectangles leaves an empty
  // path, which clips everything away.
  for (const Rect& r : clip.Rects()) cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
  cairo_translate(cr_, origin.x, origin.y);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

// The canvas keeps the reference that came with the new surface, so the destructor's one release
// fits both constructors. The origin stays at (0, 0) and nothing is clipped but the surface's own
// edges.
Canvas::Canvas(Size size, int scale) : surface_(MakeSurface(size, scale)), cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

Canvas::~Canvas() {
  // A canvas that was moved from has neither context nor surface, and must not call the listener
  // either.
  if (cr_ == nullptr) return;
  if (released_) {
    double x1, y1, x2, y2;
    // Cairo gives clip extents in the current coordinates; without the translation they are
    // surface coordinates. What is reported is the bounds of the clip in force now, not a record
    // of what was painted.
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    Rect changed{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)), static_cast<int>(std::ceil(x2)),
                 static_cast<int>(std::ceil(y2))};
    // The context goes first and the surface is flushed, so the listener finds finished pixels.
    // The surface itself is released only after the call.
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_flush(surface_);
    // A listener may throw; a destructor must not.
    try {
      released_(changed);
    } catch (...) {
    }
  } else {
    cairo_destroy(cr_);
  }
  cairo_surface_destroy(surface_);
}

// Emptying the other canvas's pointers leaves its destructor nothing to do, so the surface is
// released once and the listener runs once.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      origin_(other.origin_),
      state_(std::move(other.state_)),
      saved_(std::move(other.saved_)),
      released_(std::move(other.released_)) {}

// Replaces a listener set earlier; there is only one.
void Canvas::OnRelease(std::function<void(const Rect&)> released) { released_ = std::move(released); }

int Canvas::Scale() const { return ScaleOf(surface_); }

void Canvas::Save() {
  // saved_ and cairo's own stack must stay equally deep: each push here goes with one cairo_save,
  // and each pop in Restore with one cairo_restore.
  saved_.push_back(state_);
  cairo_save(cr_);
}

void Canvas::Restore() {
  // A cairo_restore without a matching save would put the context into an error state, after which
  // it draws nothing more.
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
  cairo_restore(cr_);
}

// Cairo can only narrow a clip, so what is cut off here comes back only through a Restore to a
// state saved before.
void Canvas::IntersectClip(const Rect& r) {
  const Rect c = r.Clamped();
  cairo_new_path(cr_);
  cairo_rectangle(cr_, c.left, c.top, c.Width(), c.Height());
  cairo_clip(cr_);
}

void Canvas::ExcludeClip(const Rect& r) {
  const Rect c = r.Clamped();
  if (c.IsEmpty()) return;
  // The clip's bounds with a hole: even-odd filling leaves the hole out.
  const Rect b = ClipBounds().Union(c);
  // The hole lies wholly inside the outer rectangle, so its points are covered twice and count as
  // outside. With bounds from 0 to 100 and a hole from 20 to 40, a point at 30 is in both and is
  // dropped, while one at 50 is in one and stays.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, b.left, b.top, b.Width(), b.Height());
  cairo_rectangle(cr_, c.left, c.top, c.Width(), c.Height());
  cairo_clip(cr_);
  // Back to winding, which the other fills expect; under even-odd, overlapping rectangles in one
  // path would cancel out.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

// Rounded outwards, so a pixel the clip covers only in part still counts.
Rect Canvas::ClipBounds() const {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return Rect{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)), static_cast<int>(std::ceil(x2)),
              static_cast<int>(std::ceil(y2))};
}

std::vector<Rect> Canvas::ClipRects() const {
  std::vector<Rect> rects;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr_);
  // Cairo reports a failure status when the clip can't be written as rectangles. The list is to be
  // destroyed in either case.
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const Rect whole{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                       static_cast<int>(std::ceil(r.x + r.width)), static_cast<int>(std::ceil(r.y + r.height))};
      if (!whole.IsEmpty()) rects.push_back(whole);
    }
  } else if (const Rect bounds = ClipBounds(); !bounds.IsEmpty()) {
    rects.push_back(bounds);
  }
  cairo_rectangle_list_destroy(list);
  return rects;
}

// Tests the clip's bounds only: true may also come back for a rectangle that lies wholly in a hole
// made by ExcludeClip, so it serves to skip work and not as proof that something will show.
bool Canvas::IsVisible(const Rect& r) const { return !ClipBounds().Intersect(r).IsEmpty(); }

void Canvas::SetSource(Colour c) const {
  // In the desktop's palette, where its theme has one (a dark theme).
  const graphics::Argb shown = graphics::DesktopColour(c.ToArgb());
  // The alpha is dropped, so every colour set here paints opaque.
  cairo_set_source_rgb(cr_, ((shown >> 16) & 0xFF) / 255.0, ((shown >> 8) & 0xFF) / 255.0, (shown & 0xFF) / 255.0);
}

void Canvas::FillPixels(const Rect& r, Colour c) {
  const Rect q = r.Clamped();
  if (q.IsEmpty()) return;
  SetSource(c);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, q.left, q.top, q.Width(), q.Height());
  cairo_fill(cr_);
}

void Canvas::FillRect(const Rect& r, const Brush& brush) {
  if (!brush.none) FillPixels(r, brush.colour);
}

void Canvas::FillSolidRect(const Rect& r, Colour c) { FillPixels(r, c); }

void Canvas::FrameRect(const Rect& r, const Brush& brush) {
  if (brush.none || r.IsEmpty()) return;
  // The top and bottom rows take the corners and the sides fit between them: in a 10 x 10 frame
  // the rows are y = 0 and y = 9, and the sides run from y = 1 to 8.
  FillPixels({r.left, r.top, r.right, r.top + 1}, brush.colour);
  FillPixels({r.left, r.bottom - 1, r.right, r.bottom}, brush.colour);
  FillPixels({r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush.colour);
  FillPixels({r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush.colour);
}

void Canvas::DrawRectangle(const Rect& r) {
  const Pen& pen = state_.pen;
  // Without a pen the brush fills the whole rectangle; a width below 1 counts as 1. The fill stops
  // short of the outline by this width.
  const int w = pen.style == PenStyle::None ? 0 : std::max(1, pen.width);
  FillRect(r.Inflate(-w, -w), state_.brush);
  if (w == 0 || r.IsEmpty()) return;
  if (w == 1) {
    // The four strokes run round the frame, each starting at the corner the one before left out.
    // In a 10 x 5 rectangle the first covers x = 0 to 8 and the second begins at (9, 0). A pattern
    // starts afresh on each side.
    Stroke1({r.left, r.top}, {r.right - 1, r.top}, pen.colour, pen.style);
    Stroke1({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, pen.colour, pen.style);
    Stroke1({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, pen.colour, pen.style);
    Stroke1({r.left, r.bottom - 1}, {r.left, r.top}, pen.colour, pen.style);
    return;
  }
  // A wider outline is the rectangle less its inside, filled in the pen's colour whatever the
  // pen's pattern.
  Region ring(r);
  ring.Subtract(r.Inflate(-w, -w));
  for (const Rect& q : ring.Rects()) FillPixels(q, pen.colour);
}

void Canvas::Stroke1(Point from, Point to, Colour c, PenStyle style) {
  // Bresenham over the pixels from `from` up to, not including, `to`.
  const int on = style == PenStyle::Dash ? kDashOn : kDotOn;
  const int off = style == PenStyle::Dash ? kDashOff : kDotOff;
  const bool patterned = style == PenStyle::Dash || style == PenStyle::Dot;
  const bool fillGaps = patterned && state_.backgroundMode == BackgroundMode::Opaque;
  int x = ClampCoordinate(from.x), y = ClampCoordinate(from.y);
  const int x1 = ClampCoordinate(to.x), y1 = ClampCoordinate(to.y);
  const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  // Long straight runs are filled as one rectangle.
  if (!patterned && (dx == 0 || dy == 0)) {
    if (dx == 0 && dy == 0) return;
    // Covers either direction and leaves out the end. From x = 2 to 6 it gives the span [2, 6),
    // pixels 2 to 5; from 6 to 2 it gives [3, 7), pixels 6 down to 3.
    const Rect run = dx == 0 ? Rect{x, std::min(y, y1 + 1), x + 1, std::max(y + 1, y1)}
                             : Rect{std::min(x, x1 + 1), y, std::max(x + 1, x1), y + 1};
    FillPixels(run, c);
    return;
  }
  // dy is kept negative, so err weighs both axes in one number. From (0, 0) to (4, 2) it starts at
  // 4 - 2 = 2, and the loop visits (0, 0), (1, 1), (2, 1) and (3, 2).
  long err = static_cast<long>(dx) + dy;
  long step = 0;
  // Pixels are gathered into one path per colour.
  std::vector<Point> inked, gaps;
  while (x != x1 || y != y1) {
    // The pattern counts pixels, not length, so a slanting dash is longer than a level one. A dash
    // inks steps 0 to 17 of every 24.
    const bool ink = !patterned || (step % (on + off)) < on;
    if (ink) {
      inked.push_back({x, y});
    } else if (fillGaps) {
      gaps.push_back({x, y});
    }
    ++step;
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  auto paint = [&](const std::vector<Point>& pixels, Colour colour) {
    if (pixels.empty()) return;
    cairo_new_path(cr_);
    for (const Point& p : pixels) cairo_rectangle(cr_, p.x, p.y, 1, 1);
    SetSource(colour);
    cairo_fill(cr_);
  };
  paint(inked, c);
  paint(gaps, state_.backgroundColour);
}

void Canvas::LineTo(Point p) {
  const Pen& pen = state_.pen;
  const Point from = state_.position;
  // The position moves even when the pen draws nothing, so that the next line starts in the right
  // place.
  state_.position = p;
  if (pen.style == PenStyle::None) return;
  if (pen.width <= 1) {
    Stroke1(from, p, pen.colour, pen.style);
    return;
  }
  // Cairo's own save is enough here: only its source and line settings change, not state_.
  cairo_save(cr_);
  SetSource(pen.colour);
  cairo_set_line_width(cr_, pen.width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  if (pen.style != PenStyle::Solid) {
    // The pattern grows with the pen, and gaps are as long as dashes: a dashed pen of width 3 has
    // 18 on and 18 off, a dotted one of width 6 has 6 and 6.
    const double on = (pen.style == PenStyle::Dash ? kDashOn : kDotOn) * static_cast<double>(pen.width) / 3;
    const double dashes[] = {on, on};
    // Round caps would lengthen each dash by half the pen's width at both ends; at width 3 that
    // closes the 3-pixel gaps of a dotted line.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr_, dashes, 2, 0);
  }
  cairo_new_path(cr_);
  // Whole coordinates are pixel corners to cairo; the half moves the line onto pixel centres.
  cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr_, p.x + 0.5, p.y + 0.5);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::SetPixel(Point p, Colour c) { FillPixels({p.x, p.y, p.x + 1, p.y + 1}, c); }

void Canvas::FillChecker(const Rect& r, Colour first, Colour second) {
  const Rect q = r.Clamped();
  if (q.IsEmpty()) return;
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  if (data != nullptr) {
    const int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 2; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < 2; ++x) row[x] = ((x + y) % 2 == 0 ? first : second).ToArgb();
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest keeps the two colours unmixed where a tile pixel covers several device pixels.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The pattern is anchored at the device origin, so the checker lines up
    // across separately painted parts.
    cairo_matrix_t m;
    // A pattern's matrix leads from drawing coordinates to the tile's. With the origin at (3, 0),
    // logical (0, 0) becomes tile pixel (3, 0), an odd one, and gets the second colour.
    cairo_matrix_init_translate(&m, origin_.x, origin_.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr_, pattern);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, q.left, q.top, q.Width(), q.Height());
    cairo_fill(cr_);
    cairo_pattern_destroy(pattern);
  }
  cairo_surface_destroy(tile);
}

void Canvas::Draw3dRect(const Rect& r, Colour topLeft, Colour bottomRight) {
  if (r.IsEmpty()) return;
  // Both top-left strips stop one pixel short, so the top-right and bottom-left corners belong to
  // the other colour.
  FillPixels({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillPixels({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillPixels({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  FillPixels({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void Canvas::DrawFocusRect(const Rect& r) {
  if (r.IsEmpty()) return;
  // Every other pixel of the frame, counted from the top-left corner.
  cairo_new_path(cr_);
  for (int x = r.left; x < r.right; x += 2) {
    cairo_rectangle(cr_, x, r.top, 1, 1);
  }
  // The start depends on the height so that the dots go on from the top-left corner: at height 5
  // the last row is an even distance down and starts at the left edge, at height 4 it starts one
  // pixel in.
  for (int x = r.left + ((r.Height() - 1) % 2); x < r.right; x += 2) {
    if (r.Height() > 1) cairo_rectangle(cr_, x, r.bottom - 1, 1, 1);
  }
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    cairo_rectangle(cr_, r.left, y, 1, 1);
  }
  for (int y = r.top + 1 + ((r.Width() - 1) % 2); y < r.bottom - 1; y += 2) {
    if (r.Width() > 1) cairo_rectangle(cr_, r.right - 1, y, 1, 1);
  }
  cairo_save(cr_);
  // The difference from white turns a channel value v into 255 - v, and a second pass turns it
  // back. All dots go into one fill, so each is inverted just once.
  cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::Blit(const Rect& destination, const Canvas& source, Point sourcePosition) {
  const Rect d = destination.Clamped();
  if (d.IsEmpty() || source.surface_ == nullptr) return;
  // Cairo places the source by its surface coordinates, so the source canvas's origin has to be
  // added.
  const Point device = source.origin_ + sourcePosition;
  cairo_surface_t* from = source.surface_;
  cairo_surface_t* copy = nullptr;
  Point at = device;
  // Reading and writing overlapping parts of one surface could pick up pixels already overwritten.
  // The copy holds just the wanted part, which is why reading then starts at (0, 0).
  if (from == surface_) {
    // Copying within one surface goes through a copy of the source part.
    copy = MakeSurface(d.GetSize(), ScaleOf(from));
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, from, -device.x, -device.y);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    from = copy;
    at = {0, 0};
  }
  cairo_save(cr_);
  // Replaces the destination, alpha included, instead of blending over it.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  // Shifts the source so that its point `at` lands on the destination's corner: for left = 10 and
  // at.x = 4 the surface starts at 6, and its pixel 4 falls on 10.
  cairo_set_source_surface(cr_, from, d.left - at.x, d.top - at.y);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, d.left, d.top, d.Width(), d.Height());
  cairo_fill(cr_);
  cairo_restore(cr_);
  if (copy) cairo_surface_destroy(copy);
}

void Canvas::BlitKeyed(const Rect& destination, const Canvas& source, Point sourcePosition, Colour key) {
  const Rect d = destination.Clamped();
  if (d.IsEmpty() || source.surface_ == nullptr || d.Width() > kMaxCanvasSide || d.Height() > kMaxCanvasSide) return;
  const Point device = source.origin_ + sourcePosition;
  cairo_surface_t* part = MakeSurface(d.GetSize(), ScaleOf(source.surface_));
  cairo_t* c = cairo_create(part);
  cairo_set_source_surface(c, source.surface_, -device.x, -device.y);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(part);
  unsigned char* data = cairo_image_surface_get_data(part);
  const int stride = cairo_image_surface_get_stride(part);
  const int partWidth = cairo_image_surface_get_width(part);
  const int partHeight = cairo_image_surface_get_height(part);
  // The key was drawn through the desktop's palette like any colour.
  const std::uint32_t keyPixel = graphics::DesktopColour(key.ToArgb()) | 0xFF000000u;
  for (int y = 0; data && y < partHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < partWidth; ++x) {
      // Only an exact, fully opaque match is taken out. A zero pixel is transparent, so the blend
      // below leaves the destination as it was.
      if (row[x] == keyPixel) row[x] = 0;
    }
  }
  cairo_surface_mark_dirty(part);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, part, d.left, d.top);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, d.left, d.top, d.Width(), d.Height());
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

namespace {

// The part (x, y, width, height) of `picture` as a premultiplied cairo
// picture; null when cairo has no memory for it.
cairo_surface_t* Premultiplied(const graphics::Surface& picture, int x, int y, int width, int height) {
  // Rows are read without a bounds check, so the part must lie within the picture. The caller owns
  // the surface returned.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  unsigned char* data = cairo_image_surface_get_data(image);
  if (data == nullptr) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  const int stride = cairo_image_surface_get_stride(image);
  for (int row = 0; row < height; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    const graphics::Argb* in = picture.Row(y + row) + x;
    for (int col = 0; col < width; ++col) {
      const graphics::Argb p = in[col];
      const unsigned a = graphics::AlphaOf(p);
      if (a == 255) {
        out[col] = p;
        continue;
      }
      // Cairo stores channels already multiplied by alpha. This rounds to nearest: 200 at alpha
      // 128 gives (25600 + 127) / 255 = 100.
      auto pre = [a](unsigned v) { return (v * a + 127) / 255; };
      out[col] = (a << 24) | (pre(graphics::RedOf(p)) << 16) | (pre(graphics::GreenOf(p)) << 8) | pre(graphics::BlueOf(p));
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

void Canvas::PaintImage(cairo_surface_t* image, double x, double y, double width, double height, int scale) {
  // Set on each call, because a kept image may be drawn at another scale next time. At scale 2, an
  // image 32 pixels wide covers 16 of the canvas. The image stays the caller's.
  cairo_surface_set_device_scale(image, scale, scale);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, image, x, y);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x, y, width, height);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::DrawImage(const graphics::Surface& picture, Point at, int scale) {
  if (picture.empty()) return;
  scale = std::max(1, scale);
  // Converted once and kept with the picture until its pixels change.
  auto* image = static_cast<cairo_surface_t*>(const_cast<void*>(picture.Derived().get()));
  if (image == nullptr) {
    image = Premultiplied(picture, 0, 0, picture.width(), picture.height());
    if (image == nullptr) return;
    // From here the picture owns the image and its deleter releases it, so this function must not
    // destroy it.
    picture.SetDerived(std::shared_ptr<const void>(image, [](const void* s) {
      cairo_surface_destroy(static_cast<cairo_surface_t*>(const_cast<void*>(s)));
    }));
  }
  PaintImage(image, at.x, at.y, static_cast<double>(picture.width()) / scale,
             static_cast<double>(picture.height()) / scale, scale);
}

void Canvas::DrawImagePart(const graphics::Surface& picture, const Rect& part, Point at, int scale) {
  // Cut to the picture, since the conversion does not check its reads; a part wholly outside draws
  // nothing.
  const Rect p = part.Intersect(Rect{0, 0, picture.width(), picture.height()});
  if (p.IsEmpty()) return;
  scale = std::max(1, scale);
  cairo_surface_t* image = Premultiplied(picture, p.left, p.top, p.Width(), p.Height());
  if (image == nullptr) return;
  // The part keeps its place: (part.left, part.top) lands on `at`.
  const double x = at.x + static_cast<double>(p.left - part.left) / scale;
  const double y = at.y + static_cast<double>(p.top - part.top) / scale;
  PaintImage(image, x, y, static_cast<double>(p.Width()) / scale, static_cast<double>(p.Height()) / scale, scale);
  // Unlike DrawImage, nothing keeps this conversion, so it is released here.
  cairo_surface_destroy(image);
}

std::uint32_t Canvas::PixelAt(Point p) const { return SurfacePixel(surface_, p.x + origin_.x, p.y + origin_.y); }

}  // namespace platform::window
