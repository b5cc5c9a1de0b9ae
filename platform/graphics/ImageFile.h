// Pictures read from files: PNG, GIF (first frame), JPEG and BMP.
#pragma once

#include <string>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

// The picture in `path` (a native path or one with backslashes, its names
// matched without regard to case when spelt otherwise on disk) as straight
// ARGB; a GIF's transparent colour has alpha 0. Throws Error naming the file
// when it cannot be read, is of another format, is damaged, or is larger than
// a Surface may be.
Surface LoadImage(const std::string& path);

}  // namespace platform::graphics
