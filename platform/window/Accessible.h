// What a screen reader is told about the layer's windows and the parts a
// window draws itself (a page's tabs and buttons, the rows of a tree or a
// grid, the cells of a gallery). A window that draws such parts answers
// with an AccessibleSource; the backend turns it into the desktop's
// accessibility objects, and the window tells of changes through the
// Announce functions, which cost nothing when no backend listens.
//
// Nodes are listed parents first; a node's `parent` is the index of its
// parent in the same list, or -1 for the window itself. `key` stays the same
// for the same part as long as the part exists (an item's address, an
// element's), so that a reader keeps its place when the list is made again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Geometry.h"

namespace platform::window {

class Window;

enum class AccessibleRole {
  Panel,
  PushButton,
  CheckBox,
  RadioButton,
  PageTabList,
  PageTab,
  TreeTable,
  TreeItem,
  Table,
  TableRow,
  TableCell,
  Entry,
  Label,
  Dialog,
  List,
  ListItem,
  Image,
  Link,
  ProgressBar,  // tells how far a task went: `current` of `maximum`, none while unknown
};

namespace accessible_state {
constexpr unsigned kFocusable = 0x1;
constexpr unsigned kFocused = 0x2;
constexpr unsigned kSelectable = 0x4;
constexpr unsigned kSelected = 0x8;
constexpr unsigned kExpandable = 0x10;
constexpr unsigned kExpanded = 0x20;
constexpr unsigned kCheckable = 0x40;
constexpr unsigned kChecked = 0x80;
constexpr unsigned kDisabled = 0x100;
constexpr unsigned kEditable = 0x200;
constexpr unsigned kInvisible = 0x400;  // scrolled out or hidden, but still there
}  // namespace accessible_state

struct AccessibleNode {
  std::uintptr_t key = 0;
  int parent = -1;
  AccessibleRole role = AccessibleRole::Panel;
  std::string name;   // UTF-8, what the part is called
  std::string value;  // UTF-8, what it holds (an edit field's text, a grid row's value)
  int caret = -1;     // an edit field's caret, a byte offset into `value`; -1: at its end
  unsigned states = 0;
  Rect bounds;  // client coordinates of the window
  int level = 0;  // tree items: depth, 0 for the top
  // A table whose children are its cells (a gallery): cells per row; 0 for
  // a table made of rows.
  int columns = 0;
  // A part that holds a number within a range (a pager's page); it has
  // one when `maximum` is at least `minimum`.
  int current = 0;
  int minimum = 0;
  int maximum = -1;
  bool HasRange() const { return maximum >= minimum; }
};

class AccessibleSource {
 public:
  virtual ~AccessibleSource() = default;
  // How the window itself shows (role and name); bounds and parent unused.
  virtual AccessibleNode AccessibleSelf() = 0;
  // Its parts, parents before children.
  virtual std::vector<AccessibleNode> AccessibleNodes() { return {}; }
  // Does what a click or Enter on the part with `key` would; false when
  // the part is gone or has no action.
  virtual bool AccessibleActivate(std::uintptr_t key) { (void)key; return false; }
  // Gives the part the keyboard; false when it cannot take it.
  virtual bool AccessibleFocus(std::uintptr_t key) { (void)key; return false; }
  // Puts a new value into an editable part; false when it refused.
  virtual bool AccessibleSetValue(std::uintptr_t key, const std::string& value) {
    (void)key, (void)value;
    return false;
  }
};

// How a window shows itself: its source's answer, or a panel named by its
// text for windows that give no source.
AccessibleNode AccessibleSelfOf(Window& window);
// What a reader calls the window: its own name, or for a child window
// without one (an editor opened over a grid's cell) the name of the
// deepest named part of the nearest parent with parts that holds it whole.
// A window without a name that holds child windows stays unnamed.
std::string AccessibleNameOf(Window& window);

// Tell the listening backend (if any) that the parts of `window` changed
// (added, removed, renamed, states), or that the keyboard is on the part
// with `key` (0: on the window itself).
void AnnounceAccessibleChange(Window& window);
void AnnounceAccessibleFocus(Window& window, std::uintptr_t key);

}  // namespace platform::window
