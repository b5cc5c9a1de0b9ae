// The top-level bar drawn as pictures by the image plug-in: the record the
// plug-in draws the bar from, one record per top-level item, and the
// rendering that puts the pictures into the image folder and gives the HTML
// that shows them (picture cells, or one bar picture with an image map).
#pragma once

#include <string>
#include <vector>

#include "generator/OutputContext.h"
#include "generator/OutputTree.h"
#include "generator/PlugInBinding.h"

struct MenuSettings;

namespace OutputCreator {

// The plug-in's record for the bar of menu `name` ("m1"), from the settings
// and the skin's bitmap scheme. A part picture the scheme does not name, or
// names with a path that leaves the graphics folder, stays empty.
BitmapMenuSettings GetBitmapMenuSettings(const std::string& name, const MenuSettings& settings,
                                         const OutputContext& context, const std::string& programFolder);

// Appends one record per top-level item, in item order. With a hover type
// the scripts name the item's picture; without one they are image-map
// scripts in which "$c" stands for the area's coordinates. An icon file that
// does not exist is logged and left out.
void BuildBitmapItems(const std::string& name, const MenuSettings& settings, const OutputMenu& root,
                      bool horizontal, const std::string& programFolder, std::vector<BitmapMenuItem>& items);

// The first picture the bar of `settings` would be drawn from that the
// plug-in may not read (an item's icon that is no picture, one too large),
// with the reason; empty when there is none. Draws and writes nothing, so a
// run can refuse the menu before it copies any of its files.
std::string RefusedBitmapBarPicture(const MenuSettings& settings, const OutputContext& context,
                                    const OutputMenu& root, const std::string& programFolder);

// Renders the bar's pictures into the image folder through the plug-in of
// `programFolder`, and puts into `html` the picture cells (hover types 1
// and 2) or the image map "<name>map". False when the plug-in drew nothing
// or could not save a picture. Throws PlugInLoadError when the plug-in
// cannot be loaded.
bool WriteBitmapTopLevelBar(const std::string& name, const MenuSettings& settings, OutputContext& context,
                            const OutputMenu& root, const std::string& programFolder, std::string& html);

}  // namespace OutputCreator
