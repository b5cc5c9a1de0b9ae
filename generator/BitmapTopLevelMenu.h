// The top-level bar drawn as pictures by the image plug-in, and the plug-in's
// size query for item icons.
#pragma once

#include <string>

#include "generator/OutputContext.h"
#include "generator/OutputTree.h"

struct MenuSettings;

namespace OutputCreator {

// Renders the pictures of the top-level items into the image folder and puts
// the HTML of the items into `html`: picture cells, or the image map of the
// whole bar. False when the pictures could not be rendered.
bool WriteBitmapTopLevelMenu(const MenuSettings& settings, OutputContext& context, const OutputMenu& root,
                             const std::string& programFolder, std::string& html);

// The size of a picture file as the image plug-in measures it; false when it
// cannot be measured.
bool GetPlugInImageSize(const std::string& programFolder, const std::string& path, int& width, int& height);

}  // namespace OutputCreator
