// PNG files: 32-bit pictures with straight alpha, and palette pictures whose
// palette entries may be transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

// An 8-bit palette picture: one palette index per pixel, rows top down.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<Argb> palette;  // at most 256 entries; the alpha of each is kept

  IndexedImage() = default;
  // Every index 0, no palette; throws Error as Surface does for a bad size.
  IndexedImage(int width, int height);
  std::uint8_t At(int x, int y) const { return indices[Offset(x, y)]; }
  void Set(int x, int y, std::uint8_t index) { indices[Offset(x, y)] = index; }
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  }
};

// Both write a temporary file beside `path` and rename it over the target, so
// a failed save leaves any earlier file as it was. `path` may use
// backslashes. Throw Error naming the file.
//
// Colour type 6 (RGBA).
void SavePng(const Surface& picture, const std::string& path);
// Colour type 3 with exactly the palette's entries, and a transparency chunk
// when an entry is not opaque. Every index must lie inside the palette.
void SavePng(const IndexedImage& picture, const std::string& path);

// The bytes of the PNG file SavePng(Surface) writes; throws Error.
std::string EncodePng(const Surface& picture);

}  // namespace platform::graphics
