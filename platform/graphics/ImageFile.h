// Pictures read from files: PNG, GIF (first frame), JPEG, BMP, ICO (its
// largest picture) and WebP (still pictures).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

// No picture file may be larger: its header is read first, and a side above
// kMaxPictureSide or more than kMaxPicturePixels in all is refused before
// any pixel is allocated (a file of a few bytes can claim gigabytes).
constexpr int kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;
// Nor may a picture file itself be larger than this.
constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{256} << 20;

// Decoding costs what the header claims, not what the file weighs: a GIF of
// a few dozen bytes may claim millions of pixels, which the decoder and every
// step after it then fill. A picture is decoded only within this budget,
// which no skin picture or icon comes near: its pixels (the larger of a GIF's
// screen and its first frame; 16 MB as ARGB), and the processor time its
// decoder may take.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 22;
constexpr int kMaxDecodeMilliseconds = 1000;
// A picture file to be decoded is read whole, so it is held to twice what
// the budget's pixels take as ARGB: more than any format needs for them.
constexpr std::int64_t kMaxDecodedFileBytes = kMaxDecodedPixels * 8;

struct DecodeBudget {
  std::int64_t pixels = kMaxDecodedPixels;
  int milliseconds = kMaxDecodeMilliseconds;
};
// The budget of every decoding that names none, for the rest of the process,
// lowered to `budget` (it is never raised): for a process that must decode
// quickly, such as a fuzz target.
void LowerDecodeBudget(const DecodeBudget& budget);

// Thrown for a picture refused by the size its header claims.
class PictureTooLarge : public Error {
 public:
  using Error::Error;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size the header of the PNG, GIF, JPEG, BMP, ICO or WebP picture in
// `bytes` claims (for a GIF, its screen; its first frame must fit the limits
// too; for an ICO, its largest picture), read
// without decoding. Throws PictureTooLarge beyond the limits above, and Error for
// another format or a header that is cut or damaged; `name` stands for the
// picture in both.
PictureSize ReadPictureSize(std::string_view bytes, const std::string& name);
// The same for the picture file `path` (a native path or one with
// backslashes), which is read whole.
PictureSize ReadPictureFileSize(const std::string& path);
// The size of the picture file `path` that LoadImage would decode, read from
// its header alone: PictureTooLarge beyond the decoding budget too.
PictureSize ReadDecodablePictureFileSize(const std::string& path);

// The picture in `path` (a native path or one with backslashes, its names
// matched without regard to case when spelt otherwise on disk) as straight
// ARGB; a GIF's transparent colour has alpha 0. Throws Error naming the file
// when it cannot be read, is of another format or damaged, and
// PictureTooLarge when its header claims more than the limits above or the
// decoding budget, or when its decoder runs past that budget's time.
Surface LoadImage(const std::string& path);
// The same for a picture held in memory; `name` stands for it in the errors.
// `budget`, when given, replaces the process's.
Surface DecodeImage(std::string_view bytes, const std::string& name);
Surface DecodeImage(std::string_view bytes, const std::string& name, const DecodeBudget& budget);

enum class ScaleQuality { Nearest, Smooth };
// `picture` scaled to width x height: nearest neighbour, or a smooth
// (bicubic-like) filter whose colours are weighted by alpha. Throws Error for
// a size a Surface may not have.
Surface ScaleImage(const Surface& picture, int width, int height, ScaleQuality quality);

}  // namespace platform::graphics
