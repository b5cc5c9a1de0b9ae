// Decodes pictures made of the fuzzer's bytes as every path of the program
// loads them (item icons, scheme pictures, snapshots): whatever loads stays
// within the size its header claims and the limits of any picture, and
// nothing larger is ever allocated (libFuzzer's memory limit stops that).
// The decoding budget is a tight one, so that the header readers and the
// budget's checks (our own code, which is instrumented) get the fuzzer's
// time, not the decoders' filling of large pictures.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/graphics/ImageFile.h"

namespace graphics = platform::graphics;

namespace {

constexpr graphics::DecodeBudget kBudget{64 * 64, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  graphics::PictureSize claimed;
  try {
    claimed = graphics::ReadPictureSize(bytes, "fuzz");
  } catch (const graphics::Error&) {
    return 0;  // refused from its header: it must not decode either
  }
  if (claimed.width < 1 || claimed.height < 1 || claimed.width > graphics::kMaxPictureSide ||
      claimed.height > graphics::kMaxPictureSide ||
      std::int64_t{claimed.width} * claimed.height > graphics::kMaxPicturePixels) {
    std::abort();
  }
  try {
    const graphics::Surface picture = graphics::DecodeImage(bytes, "fuzz", kBudget);
    if (picture.width() != claimed.width || picture.height() != claimed.height) std::abort();
  } catch (const graphics::Error&) {
  }
  return 0;
}
