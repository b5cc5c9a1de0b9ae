/*
 * Holds a picture as one surface of ARGB pixels and loads, draws, scales, crops, compares and
 * encodes it. Beside the pixels it may keep the PNG bytes they were loaded from. GetDC, Resize and
 * Crop drop those bytes and Load replaces or drops them, so Save can hand them back without
 * encoding. Graphics errors caught here leave as Image::Exception.
 */
#include "skins/Image.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/graphics/ImageFile.h"
#include "platform/graphics/Png.h"

namespace gfx {
namespace {

namespace graphics = platform::graphics;

const char kInternalError[] = "internal error";

int BitsPerPixel(std::int32_t format) {
  switch (format) {
    case kPixelFormat32bppRGB:
    case kPixelFormat32bppARGB:
      return 32;
    case kPixelFormat48bppRGB:
      return 48;
    case kPixelFormat64bppARGB:
      return 64;
    default:
      throw Image::Exception("invalid pixel format");
  }
}

graphics::Surface MakeSurface(int width, int height) {
  try {
    return graphics::Surface(width, height);
  } catch (const graphics::Error&) {
    throw Image::Exception(kInternalError);
  }
}

}  // namespace

Image::Image(int width, int height, std::int32_t format) : format_(format) {
  // Called only for its throw: an unknown format is refused before a surface is made.
  BitsPerPixel(format);
  pixels_ = MakeSurface(width, height);
}

int Image::GetBitsPerPixel(std::int32_t format) const { return BitsPerPixel(format == 0 ? format_ : format); }

Image::DeviceContext Image::GetDC() {
  dcOut_ = true;
  // Drawing through the pointer goes unseen here, so the stored PNG is given up now, even if
  // nothing is drawn afterwards.
  png_.clear();
  return &pixels_;
}

void Image::ReleaseDC(DeviceContext dc) {
  // The handle is the address of this picture's own surface, so one from a copy is refused, and so
  // is a second release.
  if (!dcOut_ || dc != &pixels_) throw Exception(kInternalError);
  dcOut_ = false;
}

bool operator==(const Image& a, const Image& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.format_ != b.format_) return false;
  for (int y = 0; y < a.GetHeight(); ++y) {
    if (!std::equal(a.pixels_.Row(y), a.pixels_.Row(y) + a.GetWidth(), b.pixels_.Row(y))) return false;
  }
  return true;
}

void Image::Resize(int width, int height, int flags) {
  if (GetWidth() <= 0 || GetHeight() <= 0) throw Exception(kInternalError);
  if (width <= 0 || height <= 0) throw Exception("invalid resize");
  if ((flags & kKeepAspect) != 0) {
    // A 200 x 100 picture has the ratio 2. In a 50 x 50 box (ratio 1) the width decides and the
    // height becomes 25; in a 100 x 10 box (ratio 10) the height decides and the width becomes 20.
    const double source = static_cast<double>(GetWidth()) / GetHeight();
    const double box = static_cast<double>(width) / height;
    if (source <= box) {
      width = static_cast<int>(height * source);
    } else {
      height = static_cast<int>(width / source);
    }
  }
  png_.clear();
  try {
    pixels_ = graphics::ScaleImage(pixels_, width, height,
                                   (flags & kHighQuality) != 0 ? graphics::ScaleQuality::Smooth
                                                               : graphics::ScaleQuality::Nearest);
  } catch (const graphics::Error&) {
    throw Exception(kInternalError);
  }
}

void Image::Crop(int x, int y, int width, int height) {
  graphics::Surface cropped = MakeSurface(width, height);
  // The overlap of the requested rectangle with the picture, in 64 bits so
  // that no offset can overflow.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, GetWidth());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, GetHeight());
  // Crop(-3, 2, 5, 4) of a 10 x 10 picture gives left 0, right 2, top 2 and bottom 6: picture row
  // 2 goes to result row 0, two pixels from column 3 on.
  for (std::int64_t row = top; row < bottom; ++row) {
    const graphics::Argb* from = pixels_.Row(static_cast<int>(row)) + left;
    std::copy(from, from + std::max<std::int64_t>(right - left, 0),
              cropped.Row(static_cast<int>(row - y)) + (left - x));
  }
  pixels_ = std::move(cropped);
  png_.clear();
}

void Image::Load(const void* bytes, std::size_t length) {
  const std::string_view file(static_cast<const char*>(bytes), length);
  try {
    pixels_ = graphics::DecodeImage(file, "picture");
  } catch (const graphics::Error&) {
    throw Exception(kInternalError);
  }
  // Set only after decoding has succeeded, so a failed load changes neither the format nor the
  // stored PNG.
  format_ = kPixelFormat32bppARGB;
  static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (file.substr(0, kPngSignature.size()) == kPngSignature) {
    png_.assign(file);
  } else {
    // Without this, Save would return the PNG of the picture held before.
    png_.clear();
  }
}

void Image::Load(const std::string& bytes) { Load(bytes.data(), bytes.size()); }

void Image::Save(std::string& out, const std::string& mimeType) const {
  if (mimeType != "image/png") throw Exception("no apropriate encoder found");
  if (!png_.empty()) {
    out = png_;
    return;
  }
  try {
    out = graphics::EncodePng(pixels_);
  } catch (const graphics::Error&) {
    throw Exception(kInternalError);
  }
}

}  // namespace gfx
