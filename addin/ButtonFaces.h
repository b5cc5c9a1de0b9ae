// The pictures on the add-in's command-bar buttons: 16 by 16 pixels on a
// light grey ground that the button shows in its own face colour.
#pragma once

#include <optional>

#include "addin/Host.h"

namespace addin {

constexpr Rgb kLightGrey{192, 192, 192};

// The pictures 213 (insert), 214 (edit), 215 (remove) and 219 (help).
std::optional<Bitmap> LoadButtonFace(int bitmapId);
// A copy in which every pixel of exactly `from` becomes `to`.
Bitmap ReplaceBitmapColor(const Bitmap& bitmap, Rgb from, Rgb to);

}  // namespace addin
