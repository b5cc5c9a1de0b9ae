// A 32-bit picture in memory: pixels are 0xAARRGGBB with straight (not
// premultiplied) alpha, so colour arithmetic on them is exact, rows top down.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::graphics {

using Argb = std::uint32_t;

// Failures of the graphics layer; the text names the file and the reason.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr Argb MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (Argb{a} << 24) | (Argb{r} << 16) | (Argb{g} << 8) | Argb{b};
}
constexpr unsigned AlphaOf(Argb c) { return c >> 24; }
constexpr unsigned RedOf(Argb c) { return (c >> 16) & 0xFF; }
constexpr unsigned GreenOf(Argb c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(Argb c) { return c & 0xFF; }

// `src` drawn over `dst` (straight alpha on both sides).
Argb BlendOver(Argb dst, Argb src);

class Surface {
 public:
  // No side may exceed this, and no picture may hold more than kMaxPixels.
  static constexpr int kMaxSide = 65535;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

  Surface() = default;
  // Every pixel set to `fill`; throws Error for a side that is not positive,
  // or a picture beyond the limits above.
  Surface(int width, int height, Argb fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Argb At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Argb c) {
    derived_.reset();
    pixels_[Index(x, y)] = c;
  }
  // A row to write: ask again after the picture was drawn somewhere, so that
  // what was made from the old pixels is let go (Derived).
  Argb* Row(int y) {
    derived_.reset();
    return pixels_.data() + Index(0, y);
  }
  const Argb* Row(int y) const { return pixels_.data() + Index(0, y); }

  // The rectangle, clipped to the picture, set to `colour`.
  void FillRect(int x, int y, int width, int height, Argb colour);
  // `src` drawn over this picture 1:1 with its top-left corner at (x, y);
  // whatever falls outside is left out.
  void Draw(const Surface& src, int x, int y);
  // Only the part (srcX, srcY, width, height) of `src`, drawn at (x, y).
  void Draw(const Surface& src, int srcX, int srcY, int width, int height, int x, int y);
  // The pixels of the part of `src` replace those at (x, y), alpha included.
  void Copy(const Surface& src, int srcX, int srcY, int width, int height, int x, int y);

  // What a drawing layer made of these pixels (its own form of the picture),
  // kept so that a picture drawn again and again is converted once. Every
  // change of the pixels through this class lets it go; copies share it.
  const std::shared_ptr<const void>& Derived() const { return derived_; }
  void SetDerived(std::shared_ptr<const void> derived) const { derived_ = std::move(derived); }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Argb> pixels_;
  mutable std::shared_ptr<const void> derived_;
};

// Checks a picture size before anything is allocated for it.
bool IsSaneSize(std::int64_t width, std::int64_t height);

}  // namespace platform::graphics
