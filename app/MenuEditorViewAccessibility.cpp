// The structure tree as screen readers see it.
#include <cstdint>
#include <vector>

#include "app/MenuEditorView.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"

namespace win = platform::window;
namespace st = platform::window::accessible_state;

namespace {

// Item ids are positive; the key is never 0, which stands for the window.
std::uintptr_t KeyOf(ItemId id) { return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(id)); }
ItemId IdOf(std::uintptr_t key) { return static_cast<ItemId>(static_cast<std::uint32_t>(key)); }

}  // namespace

win::AccessibleNode MenuEditorView::AccessibleSelf() {
  win::AccessibleNode self;
  self.role = win::AccessibleRole::TreeTable;
  self.name = "Structure";
  return self;
}

std::vector<win::AccessibleNode> MenuEditorView::AccessibleNodes() {
  std::vector<win::AccessibleNode> nodes;
  if (model_ == nullptr) return nodes;
  const ItemMap& items = model_->items;
  const MenuItem* root = MenuTree::GetItem(kRootId, items);
  if (root == nullptr) return nodes;
  // Depth first in display order; a level is listed only where the tree
  // shows it, as a reader can only reach what is on the screen.
  struct Pending {
    ItemId id;
    int parent;
    int level;
  };
  std::vector<Pending> pending;
  const auto& top = root->children;
  for (auto it = top.rbegin(); it != top.rend(); ++it) pending.push_back({*it, -1, 0});
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    const MenuItem* item = MenuTree::GetItem(p.id, items);
    const MenuTreeLayout::HitEntry* shown = layout_.Find(p.id);
    if (item == nullptr || shown == nullptr) continue;
    win::AccessibleNode node;
    node.key = KeyOf(p.id);
    node.parent = p.parent;
    node.role = win::AccessibleRole::TreeItem;
    // The empty slot is read as it is drawn, never as a nameless item.
    node.name = item->IsPlaceholder() ? MenuTreeLayout::kPlaceholderText : item->data.text;
    node.level = p.level;
    node.bounds = shown->rect;
    node.states = st::kSelectable | st::kFocusable;
    if (p.id == state_.currentId) node.states |= st::kSelected | st::kFocused;
    // Every level ends in an empty slot: only an item with items of its own
    // is a branch to a reader, as the tree draws it.
    const bool open = state_.expanded.Contains(p.id);
    if (MenuTree::HasRealChildren(*item, items)) node.states |= st::kExpandable | (open ? st::kExpanded : 0u);
    if (win::Rect::OfSize(Client()).Intersect(shown->rect).IsEmpty()) node.states |= st::kInvisible;
    const int index = static_cast<int>(nodes.size());
    nodes.push_back(std::move(node));
    if (!open) continue;
    const auto& kids = item->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back({*it, index, p.level + 1});
  }
  return nodes;
}

bool MenuEditorView::AccessibleActivate(std::uintptr_t key) {
  const ItemId id = IdOf(key);
  if (model_ == nullptr || layout_.Find(id) == nullptr) return false;
  Select(id);
  return true;
}

bool MenuEditorView::AccessibleFocus(std::uintptr_t key) {
  if (!AccessibleActivate(key)) return false;
  SetFocus();
  return true;
}
