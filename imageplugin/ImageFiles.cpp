/*
 * Reads pictures through a per-path cache and supplies the block scaling, cutting and name joining
 * that menu composition is built on. Scaling up and then down by the same factor gives an
 * untouched pixel back exactly, since n equal values sum to n times the value and divide evenly.
 * Both cutting functions share one bounds check, made before the target is allocated.
 */
#include "imageplugin/ImageFiles.h"

#include <algorithm>

#include "platform/graphics/ImageFile.h"

namespace imageplugin {

using platform::graphics::Error;

const Surface& ImageCache::Get(const std::string& path) {
  auto it = loaded_.find(path);
  if (it == loaded_.end()) {
    // LoadImage runs before the entry is inserted, so a file that throws leaves no empty entry
    // behind. The returned reference stays valid while the cache lives, because later loads move
    // neither the map node nor the Surface.
    it = loaded_.emplace(path, std::make_unique<Surface>(platform::graphics::LoadImage(path))).first;
  }
  return *it->second;
}

PartSize SizeOf(ImageCache& images, const std::string& name) {
  if (name.empty()) return {};
  const Surface& s = images.Get(name);
  return {s.width(), s.height()};
}

std::string JoinWithBackslash(std::string_view folder, std::string_view name) {
  if (name.empty()) return std::string(folder);
  if (folder.empty()) return std::string(name);
  const bool folderEnds = folder.back() == '\\';
  const bool nameStarts = name.front() == '\\';
  std::string out(folder);
  if (folderEnds && nameStarts) {
    out.append(name.substr(1));
  } else if (folderEnds || nameStarts) {
    out.append(name);
  } else {
    out.push_back('\\');
    out.append(name);
  }
  return out;
}

// Each source row is widened once and then duplicated: with factor 3, source row 2 fills target
// row 6, which is copied to rows 7 and 8.
Surface ScaleUp(const Surface& source, int factor) {
  Surface target(source.width() * factor, source.height() * factor);
  for (int y = 0; y < source.height(); ++y) {
    const Argb* from = source.Row(y);
    Argb* first = target.Row(y * factor);
    for (int x = 0; x < source.width(); ++x) std::fill_n(first + x * factor, factor, from[x]);
    for (int k = 1; k < factor; ++k) std::copy_n(first, target.width(), target.Row(y * factor + k));
  }
  return target;
}

void ScaleDown(const Surface& source, int factor, Surface& target) {
  const unsigned n = static_cast<unsigned>(factor * factor);
  // Only whole blocks count: a source 7 wide at factor 2 gives 3 columns. Target pixels beyond
  // that keep their old value. The factor must be at least 1, as it divides here.
  const int width = std::min(target.width(), source.width() / factor);
  const int height = std::min(target.height(), source.height() / factor);
  for (int y = 0; y < height; ++y) {
    Argb* out = target.Row(y);
    for (int x = 0; x < width; ++x) {
      unsigned a = 0, r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const Argb* in = source.Row(y * factor + dy) + x * factor;
        for (int dx = 0; dx < factor; ++dx) {
          a += platform::graphics::AlphaOf(in[dx]);
          r += platform::graphics::RedOf(in[dx]);
          g += platform::graphics::GreenOf(in[dx]);
          b += platform::graphics::BlueOf(in[dx]);
        }
      }
      out[x] = platform::graphics::MakeArgb(a / n, r / n, g / n, b / n);
    }
  }
}

namespace {

void CheckInside(int sourceWidth, int sourceHeight, int x, int y, int width, int height) {
  // The sums are 64-bit so that a huge x or width cannot wrap around and pass the test.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || std::int64_t{x} + width > sourceWidth ||
      std::int64_t{y} + height > sourceHeight) {
    throw Error("part outside the picture");
  }
}

}  // namespace

IndexedImage CopyRegion(const IndexedImage& source, int x, int y, int width, int height) {
  CheckInside(source.width, source.height, x, y, width, height);
  IndexedImage target(width, height);
  target.palette = source.palette;
  for (int row = 0; row < height; ++row) {
    std::copy_n(source.indices.begin() + static_cast<std::ptrdiff_t>(source.Offset(x, y + row)), width,
                target.indices.begin() + static_cast<std::ptrdiff_t>(target.Offset(0, row)));
  }
  return target;
}

Surface CopyRegion(const Surface& source, int x, int y, int width, int height) {
  CheckInside(source.width(), source.height(), x, y, width, height);
  Surface target(width, height);
  target.Copy(source, x, y, width, height, 0, 0);
  return target;
}

}  // namespace imageplugin
