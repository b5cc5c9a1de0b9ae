// The desktop's GTK theme for the standard parts of the layer's controls,
// drawn with GTK's own rendering over style contexts of the widgets that
// show those parts, so that they follow the user's theme.
#pragma once

#include <array>

#include "platform/window/Theme.h"

typedef struct _GtkStyleContext GtkStyleContext;

namespace platform::window {

class GtkTheme : public Theme {
 public:
  GtkTheme() = default;
  ~GtkTheme() override;
  GtkTheme(const GtkTheme&) = delete;
  GtkTheme& operator=(const GtkTheme&) = delete;

  void Draw(Canvas& canvas, const Rect& r, ThemePart part, unsigned state) override;

 private:
  // The chain of style contexts of a part, outermost first, made on first
  // use; the last is the part itself.
  static constexpr std::size_t kParts = static_cast<std::size_t>(ThemePart::ScrollThumbHorizontal) + 1;
  static constexpr std::size_t kDepth = 4;
  using Chain = std::array<GtkStyleContext*, kDepth>;
  Chain& ChainOf(ThemePart part);

  std::array<Chain, kParts> chains_{};
};

}  // namespace platform::window
