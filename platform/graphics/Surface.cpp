/*
 * Implements blending and the copying of rectangles between pictures. FillRect, Draw and Copy
 * first have Clip cut the rectangle to what source and target both hold, so their row loops need
 * no bounds checks. Draw then blends each pixel through BlendOver, while Copy and FillRect
 * overwrite, alpha included. They write through the non-const Row, which also lets go of the
 * derived form.
 */
#include "platform/graphics/Surface.h"

#include <algorithm>
#include <string>

namespace platform::graphics {
namespace {

// Clips a copy of `width` x `height` from (sx, sy) in a source of sw x sh to
// (dx, dy) in a target of tw x th; false when nothing is left.
bool Clip(int sw, int sh, int tw, int th, int& sx, int& sy, int& width, int& height, int& dx, int& dy) {
  // 64-bit arithmetic keeps offsets near the int limits from overflowing. A 3 wide source drawn at
  // x = -2 gives w = 1, x0 = 2, tx = 0: its last column lands in column 0.
  std::int64_t x0 = sx, y0 = sy, w = width, h = height, tx = dx, ty = dy;
  if (x0 < 0) w += x0, tx -= x0, x0 = 0;
  if (y0 < 0) h += y0, ty -= y0, y0 = 0;
  if (tx < 0) w += tx, x0 -= tx, tx = 0;
  if (ty < 0) h += ty, y0 -= ty, ty = 0;
  w = std::min({w, std::int64_t{sw} - x0, std::int64_t{tw} - tx});
  h = std::min({h, std::int64_t{sh} - y0, std::int64_t{th} - ty});
  if (w <= 0 || h <= 0) return false;
  sx = static_cast<int>(x0), sy = static_cast<int>(y0), dx = static_cast<int>(tx), dy = static_cast<int>(ty);
  width = static_cast<int>(w), height = static_cast<int>(h);
  return true;
}

}  // namespace

Argb BlendOver(Argb dst, Argb src) {
  const unsigned sa = AlphaOf(src);
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const unsigned da = AlphaOf(dst);
  // Weights scaled by 255 * 255 so that the straight colours stay exact for
  // an opaque destination.
  const unsigned ws = sa * 255;
  // Red at alpha 128 over opaque white: ws = 32640, wd = 32385, total = 65025, so green becomes
  // (255 * 32385 + 32512) / 65025 = 127. The return for sa == 0 above keeps total from being zero.
  const unsigned wd = da * (255 - sa);
  const unsigned total = ws + wd;
  auto mix = [&](unsigned s, unsigned d) { return (s * ws + d * wd + total / 2) / total; };
  return MakeArgb((total + 127) / 255, mix(RedOf(src), RedOf(dst)), mix(GreenOf(src), GreenOf(dst)),
                  mix(BlueOf(src), BlueOf(dst)));
}

bool IsSaneSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= Surface::kMaxSide && height <= Surface::kMaxSide &&
         width * height <= Surface::kMaxPixels;
}

Surface::Surface(int width, int height, Argb fill) {
  if (!IsSaneSize(width, height)) {
    throw Error("invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Surface::FillRect(int x, int y, int width, int height, Argb colour) {
  int sx = x, sy = y;
  // The rectangle serves as its own source, in a picture of the target's size.
  if (!Clip(width_, height_, width_, height_, sx, sy, width, height, x, y)) return;
  for (int row = 0; row < height; ++row) std::fill_n(Row(y + row) + x, width, colour);
}

void Surface::Draw(const Surface& src, int x, int y) { Draw(src, 0, 0, src.width(), src.height(), x, y); }

void Surface::Draw(const Surface& src, int srcX, int srcY, int width, int height, int x, int y) {
  if (!Clip(src.width(), src.height(), width_, height_, srcX, srcY, width, height, x, y)) return;
  for (int row = 0; row < height; ++row) {
    const Argb* from = src.Row(srcY + row) + srcX;
    Argb* to = Row(y + row) + x;
    for (int col = 0; col < width; ++col) to[col] = BlendOver(to[col], from[col]);
  }
}

void Surface::Copy(const Surface& src, int srcX, int srcY, int width, int height, int x, int y) {
  if (!Clip(src.width(), src.height(), width_, height_, srcX, srcY, width, height, x, y)) return;
  for (int row = 0; row < height; ++row) std::copy_n(src.Row(srcY + row) + srcX, width, Row(y + row) + x);
}

}  // namespace platform::graphics
