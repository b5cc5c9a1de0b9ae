// The desktop's palette from GTK's theme: a dark theme (or a light theme
// asked for in its dark variant) and a high-contrast theme give the
// program's colours a palette of their own; any other theme keeps the
// program's light look as it is.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Palette.h"

namespace platform::window::gtk_palette {

// The palette GTK's current theme asks for; null for a light theme.
std::shared_ptr<const graphics::Palette> FromTheme();

// The theme's name as GTK takes it: GTK_THEME (less a ":dark" variant),
// else the desktop's setting.
std::string ThemeName();

}  // namespace platform::window::gtk_palette
