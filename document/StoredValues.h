// The check of the typed values a file brings into the menu settings: a
// skin's scheme, a menu document or a hand-over file. Each value is checked
// against the kind of the option it belongs to (the scheme option
// catalogue); a value that fails is replaced by the option's default, so a
// file from anyone cannot put script or rules into the pages the generator
// writes.
#pragma once

#include <string>
#include <vector>

#include "document/MenuItem.h"

struct MenuSettings;
class MenuModel;

namespace Document {

struct RefusedValue {
  std::string option;  // "Top-level menu > Fonts & Colors > Text color"
  std::string reason;  // "it is not a color (...)"
};

// Checks every typed field of `settings`: the fields the catalogue binds and
// the per-level colours, sizes and font names of every level. Each refused
// field takes its option's default (a level without an option: not set).
std::vector<RefusedValue> RefuseInvalidValues(MenuSettings& settings);

// Checks the colour properties of every item ("TextColor", "BgColor",
// "PopupBgColor"). A refused one is removed: the item then takes the colour
// of its level, as an item that never had one of its own.
std::vector<RefusedValue> RefuseInvalidItemValues(ItemMap& items);

// One line a refused value: the file, the option and why.
std::string DescribeRefusedValues(const std::string& file, const std::vector<RefusedValue>& refused);

// Checks `settings` as read from `file` and reports what was refused: a
// warning box of the first few unless `quiet`, otherwise every one on
// standard error. True when nothing was refused.
bool CheckStoredValues(MenuSettings& settings, const std::string& file, bool quiet);
// The same for a whole menu read from `file`: its settings and its items,
// reported together.
bool CheckStoredValues(MenuModel& model, const std::string& file, bool quiet);

}  // namespace Document
