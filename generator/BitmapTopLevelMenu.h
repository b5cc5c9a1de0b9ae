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

// Why the plug-in could not draw the bar `r` describes from the parts its
// scheme `sbsName` names: the first part the bar needs that the scheme
// leaves out or whose file is not there; empty when none is.
std::string MissingBarPart(const BitmapMenuSettings& r, const std::string& sbsName);

// Why the bar of `settings` could not be drawn: a part it needs that its
// scheme leaves out (MissingBarPart), or the first picture it would be drawn
// from that the plug-in may not decode (an item's icon that is no picture,
// damaged, of an odd kind or too large), with the reason and the file; empty
// when there is none. Draws and writes nothing, so a run can refuse the menu
// before it copies any of its files.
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
