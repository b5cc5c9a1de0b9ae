// The generator's own copy of a menu's items: the records the back-ends read,
// exported once per run from the item tree and freed at its end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OutputMenu;

// One menu item as the back-ends see it. Filled with template tokens, the
// same record describes an item template.
struct OutputItem {
  int level = 0;  // 0 for the top level, 1 for the first pop-up level, ...
  int reserved = 0;
  std::string extraText1;  // empty from the item export; the structure file's icon
  int index = 0;           // position among the exported siblings
  std::string link;
  std::string caption;
  std::string extraText2;  // empty from the item export
  std::string extraText3;  // empty from the item export
  std::string linkCopy;  // the link as typed, before the export quotes it for HTML
  std::string targetFrame;  // "Frame", blanks removed at both ends
  std::string leftIcon;
  std::string rightIcon;
  std::string bgColor;
  std::string textColor;
  std::string popupWidth;
  std::string statusText;
  std::string popupBgColor;
  std::string textStyle;
  int number = -1;  // -1 when unset; the structure file's priority in tenths
  std::string lastModified;
  int changeFrequency = 0;
  OutputMenu* parent = nullptr;  // the menu that holds the item; null at the root
};

// An item with sub-items. The children are kept in two lists, each in item
// order; OutputMenuCursor merges them by index. The root stands for the
// invisible root item and holds the top level. Menus are linked by address,
// so they are neither copied nor moved.
struct OutputMenu : OutputItem {
  OutputMenu() = default;
  OutputMenu(const OutputMenu&) = delete;
  OutputMenu& operator=(const OutputMenu&) = delete;

  std::vector<std::unique_ptr<OutputMenu>> subMenus;
  std::vector<OutputItem> leaves;

  // True when some item at any depth below `menu` has a left icon; false for
  // no menu.
  static bool HasLeftIcons(const OutputMenu* menu);
};

// The children of a menu in item order: the sub-menu and leaf heads are
// compared by index, a sub-menu winning a tie.
class OutputMenuCursor {
 public:
  explicit OutputMenuCursor(const OutputMenu* menu);

  // The next child, or null when both lists are used up; `isMenu` says which
  // list it came from. With `peek` the cursor stays where it is.
  const OutputItem* Next(bool peek, bool* isMenu = nullptr);

 private:
  const OutputMenu* menu_;
  std::size_t nextMenu_ = 0;
  std::size_t nextLeaf_ = 0;
};

namespace OutputCreator {

// The top-level item above a record of level 1 or more; null for a top-level
// record.
const OutputItem* GetTopAncestor(const OutputItem& item);
// True for a non-empty text made only of the digits 0 to 9.
bool IsAllDigits(std::string_view text);

}  // namespace OutputCreator
