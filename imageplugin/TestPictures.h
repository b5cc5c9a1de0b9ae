// Test helpers: pictures made on the spot, and a reader for the chunks of a
// saved PNG, so tests check the file's own palette and transparency.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imageplugin/PlugInParameters.h"
#include "imageplugin/TestBasics.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/Surface.h"

namespace imageplugin::testing {

using platform::graphics::Argb;
using platform::graphics::MakeArgb;

// A PNG of one colour; returns its path.
inline std::string SolidPng(const platform::fs::Path& folder, const std::string& name, int width, int height, Argb colour) {
  // The caller picks the name, so pictures that must exist side by side in one folder need
  // different names.
  const std::string path = (folder / name).string();
  platform::graphics::SavePng(platform::graphics::Surface(width, height, colour), path);
  return path;
}

// A 1 x 1 GIF whose only pixel is the transparent colour.
inline std::string TransparentGif(const platform::fs::Path& folder) {
  // The element type is unsigned char because values above 0x7F in a braced list would be a
  // narrowing error where plain char is signed.
  static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                       0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  // The name is fixed, so a second call with the same folder writes to the same path.
  const platform::fs::Path path = folder / "clear.gif";
  // The length is passed explicitly because the data contains zero bytes; built from the pointer
  // alone, the string would end at the first of them.
  platform::fs::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(kGif), sizeof kGif));
  return path.string();
}

// The defaults double as the answer for a file that could not be read: a colourType of -1 means no
// IHDR chunk was reached.
struct PngInfo {
  int width = 0;
  int height = 0;
  int colourType = -1;
  int paletteEntries = 0;
  std::vector<std::uint8_t> alphas;  // the tRNS chunk of a palette picture
  int TransparentEntries() const {
    int n = 0;
    // Only fully transparent entries count: alphas of 0, 128, 255 and 0 give 2. PNG lets tRNS be
    // shorter than the palette, and the entries it leaves out are opaque.
    for (const std::uint8_t a : alphas) n += a == 0 ? 1 : 0;
    return n;
  }
};

inline PngInfo ReadPngInfo(const std::string& path) {
  std::string bytes;
  PngInfo info;
  if (!platform::fs::ReadFile(platform::fs::ToNative(path), bytes) || bytes.size() < 8) return info;
  // PNG numbers are big-endian, unlike those of the archive and BMP code. The casts keep bytes
  // above 0x7F from being sign-extended.
  auto u32 = [&](std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
  };
  // Chunks start after the eight-byte signature. IHDR has 13 data bytes from offset 16, so the
  // next chunk begins at 16 + 13 + 4 = 33.
  std::size_t at = 8;
  // Twelve bytes is the smallest chunk: length, type and checksum, with no data.
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = u32(at);
    const std::string type = bytes.substr(at + 4, 4);
    const std::size_t data = at + 8;
    // A chunk cut off by the end of the file stops the walk, and what was gathered so far is
    // returned.
    if (data + length + 4 > bytes.size()) break;
    if (type == "IHDR") {
      info.width = static_cast<int>(u32(data));
      info.height = static_cast<int>(u32(data + 4));
      // Width and height take eight bytes and the bit depth one, which puts the colour type at
      // offset 9.
      info.colourType = static_cast<unsigned char>(bytes[data + 9]);
    } else if (type == "PLTE") {
      info.paletteEntries = static_cast<int>(length / 3);
    } else if (type == "tRNS") {
      info.alphas.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data),
                         bytes.begin() + static_cast<std::ptrdiff_t>(data + length));
    }
    at = data + length + 4;
  }
  return info;
}

}  // namespace imageplugin::testing
