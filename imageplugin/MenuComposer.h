// The pictures of a bitmap menu: the bar drawn from the skin's parts, the
// items' icons and texts, recoloured, reduced and saved whole or cut into one
// picture per item.
#pragma once

#include <vector>

#include "imageplugin/ImageFiles.h"
#include "imageplugin/PlugInApp.h"

namespace imageplugin {

// Composes and saves every picture of the menu and writes the items'
// rectangles into `rects` (`rectInts` ints). `block` and the items' text
// bounds are updated as the composition goes (colour key, stretched
// paddings, vertical texts measured anew). Throws on the first failure;
// pictures saved before it stay.
void ComposeMenuImages(PlugInParameters& block, std::vector<PlugInMenuItem>& items, int* rects, int rectInts,
                       const TextRenderer& text, ImageCache& images);

}  // namespace imageplugin
