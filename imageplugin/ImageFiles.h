// The plug-in's file and pixel services: loaded pictures, output names, block
// scaling for the text pass and cutting pictures apart.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Png.h"
#include "platform/graphics/Surface.h"

namespace imageplugin {

using platform::graphics::Argb;
using platform::graphics::IndexedImage;
using platform::graphics::Surface;

// Pictures read during one call, each file read once. Throws
// platform::graphics::Error for a file that does not load.
class ImageCache {
 public:
  const Surface& Get(const std::string& path);

 private:
  std::map<std::string, std::unique_ptr<Surface>> loaded_;
};

struct PartSize {
  int width = 0;
  int height = 0;
};

// The size of a named picture; an empty name has size 0 x 0.
PartSize SizeOf(ImageCache& images, const std::string& name);

// `folder` and `name` with exactly one backslash between them; only the
// backslash counts as a separator. An empty side gives the other unchanged.
std::string JoinWithBackslash(std::string_view folder, std::string_view name);

// Every pixel becomes a factor x factor block.
Surface ScaleUp(const Surface& source, int factor);
// Every pixel is the average of its factor x factor block, each channel
// (alpha too) on its own, with integer division.
void ScaleDown(const Surface& source, int factor, Surface& target);

// The (x, y, width, height) part of a palette picture with the same palette;
// throws platform::graphics::Error unless the part lies wholly inside.
IndexedImage CopyRegion(const IndexedImage& source, int x, int y, int width, int height);
// The same for a 32-bit picture.
Surface CopyRegion(const Surface& source, int x, int y, int width, int height);

}  // namespace imageplugin
