// The colours a colour dialog offers besides its editor: a fixed table of
// basic colours, and the 16 custom colours a person keeps between dialogs.
#pragma once

#include <array>

#include "platform/window/Colour.h"

namespace platform::window::desktop {

// The caller holds the table and hands it to every colour dialog.
using CustomColours = std::array<Colour, 16>;

// A table of white, the state before anything was kept.
CustomColours DefaultCustomColours();

// Six rows of eight: hues from dark to light, then greys.
const std::array<Colour, 48>& BasicColours();

// Keeps a colour chosen in a dialog: one that is neither basic nor kept
// already goes first and the oldest falls off the end. True when the table
// changed.
bool RememberCustomColour(CustomColours& custom, Colour chosen);

}  // namespace platform::window::desktop
