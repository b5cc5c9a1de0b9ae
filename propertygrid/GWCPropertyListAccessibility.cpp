// The grid's rows as screen readers see them.
#include <cstdint>
#include <exception>
#include <vector>

#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace win = platform::window;
namespace st = platform::window::accessible_state;
using Role = platform::window::AccessibleRole;

namespace {

// A row's key is its item's address; its two cells follow it (items are
// aligned, so no other item's key can fall there).
enum Part : std::uintptr_t { kRow = 0, kNameCell = 1, kValueCell = 2 };
// The mask spans the two low bits, which hold the part. The assert therefore requires an alignment
// of at least four, so that those bits are zero in an item's address and clearing them from a key
// gives the address back.
constexpr std::uintptr_t kPartMask = 3;
static_assert(alignof(GWCPropertyItem) > kPartMask, "cell keys must not reach the next item");

// For an item at address 0x1000 the row's key is 0x1000, the name cell's 0x1001 and the value
// cell's 0x1002.
std::uintptr_t KeyOf(const GWCPropertyItem* item, Part part) { return reinterpret_cast<std::uintptr_t>(item) + part; }

// A category shows its caption; its name may be left empty.
std::string NameOf(const GWCPropertyItem* item) {
  if (IsCategoryItem(item) || IsSubCategoryItem(item)) {
    const std::string& caption = static_cast<const GWCCategoryItem*>(item)->GetCaption();
    if (!caption.empty()) return caption;
  }
  return item->GetName();
}

}  // namespace

win::AccessibleNode GWCPropertyList::AccessibleSelf() {
  win::AccessibleNode self;
  self.role = Role::Table;
  // The page that holds the grid names it ("Item properties"), so that a
  // reader entering it hears which grid it is.
  if (owner_ != nullptr) self.name = owner_->Text();
  return self;
}

// Lists the shown rows in order. A category gives one node, while a property gives three: its row,
// then its name cell and value cell, which point back to the row by its index in this list.
std::vector<win::AccessibleNode> GWCPropertyList::AccessibleNodes() {
  std::vector<win::AccessibleNode> nodes;
  const bool focused = HasFocus();
  for (GWCDeepIterator it = GetFirstRow(); !it.IsEnd(); ++it) {
    const GWCPropertyItem* item = *it;
    if (item == nullptr) continue;
    const bool category = IsCategoryItem(item) || IsSubCategoryItem(item);
    Rect row = GetItemRect(it);
    unsigned shown = 0;
    // GetItemRect answers -1 in its fields for a row scrolled out of view. Such a row is still
    // listed, marked invisible, with the place it would have relative to the scroll position.
    if (row.left == -1 && row.right == -1) {
      row = GetItemPosition(it);
      shown = st::kInvisible;
    }
    const unsigned enabled = item->IsEnabled() ? 0u : st::kDisabled;
    win::AccessibleNode r;
    r.key = KeyOf(item, kRow);
    r.role = Role::TableRow;
    r.name = NameOf(item);
    if (!category && item->GetValue() != nullptr) r.value = item->GetValue()->GetDisplayText();
    r.bounds = row;
    r.level = item->GetLevel();
    r.states = shown | enabled | st::kSelectable | st::kFocusable;
    if (it == selected_) r.states |= st::kSelected | (focused ? st::kFocused : 0u);
    if (category || it.ChildrenOf() != nullptr) {
      const GWCItemList* kids = it.ChildrenOf();
      // A parent whose list of children is empty is not announced as expandable.
      if (kids != nullptr && !kids->IsEmpty()) r.states |= st::kExpandable | (item->IsExpanded() ? st::kExpanded : 0u);
    }
    // Taken before the push, so it is the index the row is about to get.
    const int rowIndex = static_cast<int>(nodes.size());
    // The row is copied, not moved, because both cells still read its name and value below.
    nodes.push_back(r);
    if (category) continue;
    win::AccessibleNode name;
    name.key = KeyOf(item, kNameCell);
    name.parent = rowIndex;
    name.role = Role::TableCell;
    name.name = r.name;
    name.bounds = item->GetNameCellRect(row, it);
    name.states = shown | enabled;
    nodes.push_back(std::move(name));
    win::AccessibleNode value;
    value.key = KeyOf(item, kValueCell);
    value.parent = rowIndex;
    value.role = Role::TableCell;
    value.name = r.name;
    value.value = r.value;
    value.bounds = item->GetValueRect(row);
    // These are the conditions AccessibleSetValue checks too; change them together, or readers are
    // offered an edit that is then refused.
    value.states = shown | enabled | (item->IsEnabled() && item->GetValue() != nullptr ? st::kEditable : 0u);
    nodes.push_back(std::move(value));
  }
  return nodes;
}

// The key is only compared with the rows now shown, never turned back into a pointer. A key kept
// from a row that has since been collapsed away finds no match and gives End().
GWCDeepIterator GWCPropertyList::RowOfKey(std::uintptr_t key) const {
  const std::uintptr_t itemKey = key & ~kPartMask;
  for (GWCDeepIterator it = GetFirstRow(); !it.IsEnd(); ++it) {
    if (reinterpret_cast<std::uintptr_t>(*it) == itemKey) return it;
  }
  return End();
}

bool GWCPropertyList::AccessibleActivate(std::uintptr_t key) {
  const GWCDeepIterator it = RowOfKey(key);
  if (it.IsEnd()) return false;
  SelectItem(it);
  EnsureVisible(it);
  return true;
}

bool GWCPropertyList::AccessibleFocus(std::uintptr_t key) {
  // An unknown key returns before SetFocus, so the focus stays where it was.
  if (!AccessibleActivate(key)) return false;
  SetFocus();
  return true;
}

bool GWCPropertyList::AccessibleSetValue(std::uintptr_t key, const std::string& text) {
  if ((key & kPartMask) != kValueCell) return false;
  GWCDeepIterator it = RowOfKey(key);
  // For an unknown key the iterator is End(), which yields a null item; the check below covers
  // that case.
  GWCPropertyItem* item = *it;
  if (item == nullptr || !item->IsEnabled() || item->GetValue() == nullptr) return false;
  GWCPropertyValue* value = item->GetValue();
  // As the in-place editor commits: the value parses the text, the row is
  // drawn again and the owner hears of the change.
  try {
    const std::string parsed = value->GetRenderer() ? value->GetRenderer()->TranslateText(text) : text;
    // Text equal to the current value counts as success, but nothing is redrawn and the owner is
    // not told.
    if (value->GetText() == parsed) return true;
    value->SetText(parsed);
  } catch (const std::exception&) {
    return false;
  }
  Invalidate();
  // The message carries the address of the local iterator, so a receiver may use it only until
  // this call returns.
  Send(GWCMsg().propertyChanged, reinterpret_cast<std::intptr_t>(&it), 0);
  return true;
}
