// Pictures read from files: PNG, GIF (first frame), JPEG and BMP.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

// The picture in `path` (a native path or one with backslashes, its names
// matched without regard to case when spelt otherwise on disk) as straight
// ARGB; a GIF's transparent colour has alpha 0. Throws Error naming the file
// when it cannot be read, is of another format, is damaged, or is larger than
// a Surface may be.
Surface LoadImage(const std::string& path);
// The same for a picture held in memory; `name` stands for it in the errors.
Surface DecodeImage(std::string_view bytes, const std::string& name);

enum class ScaleQuality { Nearest, Smooth };
// `picture` scaled to width x height: nearest neighbour, or a smooth
// (bicubic-like) filter whose colours are weighted by alpha. Throws Error for
// a size a Surface may not have.
Surface ScaleImage(const Surface& picture, int width, int height, ScaleQuality quality);

}  // namespace platform::graphics
