// A picture of the program: a skin's snapshot, the target of a page capture,
// the form in which snapshots are stored as PNG bytes. Pixels are held as
// straight 32-bit ARGB whatever the declared pixel format, so a PNG round
// trip keeps every pixel exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/graphics/Surface.h"
#include "skins/SkinsError.h"

namespace gfx {

// Pixel formats, numbered as the picture formats of the Windows program.
enum PixelFormat : std::int32_t {
  kPixelFormat32bppRGB = 0x22009,
  kPixelFormat32bppARGB = 0x26200A,
  kPixelFormat48bppRGB = 0x10300C,
  kPixelFormat64bppARGB = 0x34400D,
};
constexpr std::int32_t kPixelFormatIndexed = 0x10000;

class Image {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("Image", text) {}
  };

  enum ResizeFlags : int { kHighQuality = 1, kKeepAspect = 2 };

  // A picture of that size and format with every pixel zero; "invalid pixel
  // format" for a format other than the four above, "internal error" for a
  // size that cannot be.
  Image(int width, int height, std::int32_t format = kPixelFormat32bppARGB);
  // Copies take the pixels and the format; a drawing handle stays with its own
  // picture.
  Image(const Image& other) : pixels_(other.pixels_), format_(other.format_), png_(other.png_) {}
  Image& operator=(const Image& other) {
    pixels_ = other.pixels_;
    format_ = other.format_;
    png_ = other.png_;
    return *this;
  }
  Image(Image&& other) noexcept
      : pixels_(std::move(other.pixels_)), format_(other.format_), png_(std::move(other.png_)) {}
  Image& operator=(Image&& other) noexcept {
    pixels_ = std::move(other.pixels_);
    format_ = other.format_;
    png_ = std::move(other.png_);
    return *this;
  }

  int GetWidth() const { return pixels_.width(); }
  int GetHeight() const { return pixels_.height(); }
  std::int32_t GetPixelFormat() const { return format_; }

  // The bits per pixel of `format` (0: the picture's own); "invalid pixel
  // format" for an unknown one.
  int GetBitsPerPixel(std::int32_t format = 0) const;

  // The pixels to draw into, until ReleaseDC hands them back (a page capture
  // paints the picture this way). A second GetDC replaces the first.
  using DeviceContext = platform::graphics::Surface*;
  DeviceContext GetDC();
  // "internal error" for a handle that GetDC did not give out.
  void ReleaseDC(DeviceContext dc);

  // Same size, same format and the same pixels.
  friend bool operator==(const Image& a, const Image& b);
  friend bool operator!=(const Image& a, const Image& b) { return !(a == b); }

  // Scales the picture to width x height; with kKeepAspect into the largest
  // size of the same proportions that fits the box (truncated), with
  // kHighQuality smoothly, else nearest neighbour. "invalid resize" for a
  // box side that is not positive. The picture is replaced only on success.
  void Resize(int width, int height, int flags);
  // The part at (x, y) of exactly width x height pixels; what lies outside
  // the picture is zero.
  void Crop(int x, int y, int width, int height);

  // Decodes a PNG, GIF, JPEG or BMP picture; the result is always 32-bit
  // ARGB. "internal error" for bytes that are no picture, the old picture
  // then staying.
  void Load(const void* bytes, std::size_t length);
  void Load(const std::string& bytes);
  // Encodes the picture; "image/png" is the encoder the program has, any
  // other type gives "no apropriate encoder found".
  void Save(std::string& out, const std::string& mimeType) const;

  const platform::graphics::Surface& Pixels() const { return pixels_; }

 private:
  platform::graphics::Surface pixels_;
  std::int32_t format_;
  bool dcOut_ = false;
  // The PNG file the pixels were loaded from, while they are unchanged: saved
  // again as it is, since encoding is the dearest part of storing a skin.
  std::string png_;
};

}  // namespace gfx
