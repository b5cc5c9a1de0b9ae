// The menus the benchmarks measure on.
#pragma once

#include "document/MenuModel.h"

// A complete ten-way tree: item i goes below item (i - 10) / 10, the first ten
// at the top level; every item has a link and a status text; then every level
// gets its placeholder. Nothing is recorded for undo.
void BuildTenWayMenu(MenuModel& model, int count);
// One top-level folder holding `count` items with links, then every level's
// placeholder: the longest pop-up a menu of that size can have.
void BuildOnePopupMenu(MenuModel& model, int count);
// `count` items with links side by side on the bar, then its placeholder.
void BuildOneBarMenu(MenuModel& model, int count);
