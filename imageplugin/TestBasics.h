// Test helpers that need no picture library, for hosts that link none: the
// block's text fields and a picture made by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "imageplugin/PlugInParameters.h"
#include "platform/fs/Files.h"

namespace imageplugin::testing {

inline void SetField(char (&field)[kTextField], const std::string& text) {
  std::memset(field, 0, kTextField);
  std::memcpy(field, text.data(), std::min(text.size(), kTextField - 1));
}

// An uncompressed 24-bit BMP of one colour.
inline std::string SolidBmp(const platform::fs::Path& folder, int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(rowBytes * height);
  std::string b(size, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  put32(34, size - 54);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<char>(0x80);
  const platform::fs::Path path = folder / "grey.bmp";
  platform::fs::WriteFileAtomic(path, b);
  return path.string();
}

}  // namespace imageplugin::testing
