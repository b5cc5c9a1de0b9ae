/*
 * Turns pictures into PNG bytes and puts them on disk. Each SavePng checks its picture, describes
 * it in a zeroed png_image and lets Encode run that through libpng; Write then stores the finished
 * bytes, so bad input or a failed encoding ends before the disk is touched. EncodePng follows the
 * same path as the save of a Surface but stops at the bytes. Failures of libpng and of the file
 * layer both leave as the graphics Error.
 */
#include "platform/graphics/Png.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/fs/Files.h"

namespace platform::graphics {
namespace {

// Encodes through libpng's in-memory writer, which reports errors by result
// rather than by jumping out of our frames.
std::string Encode(png_image& image, const void* pixels, png_int_32 rowBytes, const void* colormap,
                   const std::string& path) {
  png_alloc_size_t size = 0;
  // Given a null buffer, libpng only works out the length, so the picture is encoded twice: once
  // to measure, once into a buffer of that length.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, rowBytes, colormap)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw Error("unable to save \"" + path + "\", " + reason);
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, rowBytes, colormap)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw Error("unable to save \"" + path + "\", " + reason);
  }
  bytes.resize(size);
  return bytes;
}

void Write(const std::string& path, const std::string& bytes) {
  try {
    fs::WriteFileAtomic(fs::ToNative(path), bytes);
  } catch (const fs::Error& e) {
    throw Error(e.what());
  }
}

}  // namespace

IndexedImage::IndexedImage(int w, int h) {
  if (!IsSaneSize(w, h)) throw Error("invalid picture size " + std::to_string(w) + "x" + std::to_string(h));
  width = w;
  height = h;
  indices.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
}

namespace {

std::string EncodeRgba(const Surface& picture, const std::string& name) {
  if (picture.empty()) throw Error("unable to save \"" + name + "\", empty picture");
  std::vector<png_byte> rgba(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 4);
  // PNG_FORMAT_RGBA is an order of bytes in memory, while an Argb is a number with alpha on top:
  // 0x80FF0000 is written as FF 00 00 80.
  png_byte* out = rgba.data();
  for (int y = 0; y < picture.height(); ++y) {
    const Argb* row = picture.Row(y);
    for (int x = 0; x < picture.width(); ++x) {
      *out++ = static_cast<png_byte>(RedOf(row[x]));
      *out++ = static_cast<png_byte>(GreenOf(row[x]));
      *out++ = static_cast<png_byte>(BlueOf(row[x]));
      *out++ = static_cast<png_byte>(AlphaOf(row[x]));
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_RGBA;
  return Encode(image, rgba.data(), picture.width() * 4, nullptr, name);
}

}  // namespace

void SavePng(const Surface& picture, const std::string& path) { Write(path, EncodeRgba(picture, path)); }

std::string EncodePng(const Surface& picture) { return EncodeRgba(picture, "picture"); }

void SavePng(const IndexedImage& picture, const std::string& path) {
  const std::size_t count = picture.palette.size();
  // The fields are public and may have changed since construction. Were indices shorter than width
  // * height, libpng would read past its end.
  if (picture.width <= 0 || picture.height <= 0 || count == 0 || count > 256 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    throw Error("unable to save \"" + path + "\", invalid palette picture");
  }
  // With three palette entries the indices 0 to 2 pass and 3 is refused.
  for (const std::uint8_t i : picture.indices) {
    if (i >= count) throw Error("unable to save \"" + path + "\", index outside the palette");
  }
  std::vector<png_byte> colormap;
  colormap.reserve(count * 4);
  for (const Argb c : picture.palette) {
    colormap.push_back(static_cast<png_byte>(RedOf(c)));
    colormap.push_back(static_cast<png_byte>(GreenOf(c)));
    colormap.push_back(static_cast<png_byte>(BlueOf(c)));
    colormap.push_back(static_cast<png_byte>(AlphaOf(c)));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(count);
  Write(path, Encode(image, picture.indices.data(), picture.width, colormap.data(), path));
}

}  // namespace platform::graphics
