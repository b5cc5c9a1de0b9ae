/*
 * Works out which folders a tree view shows open when an item becomes current. Reset clears the
 * list, then walks from the item up to the root and opens each folder on the way, so `expanded`
 * starts with the deepest one. SelectTopLevelPlaceholder only picks an item and leaves the rest to
 * Reset.
 */
#include "document/MenuViewState.h"

#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTree.h"

namespace {

// Closes every open folder below `id`, following only folders that are open.
void CloseOpenDescendants(ItemId id, const ItemMap& items, MenuIdList& expanded) {
  std::vector<ItemId> pending{id};
  while (!pending.empty()) {
    const MenuItem* item = MenuTree::GetItem(pending.back(), items);
    pending.pop_back();
    if (item == nullptr) continue;
    for (ItemId child : item->children) {
      // A child is followed only after its removal from the list, so the work ends even if child
      // lists form a loop.
      if (expanded.Remove(child)) pending.push_back(child);
    }
  }
}

void Open(ItemId id, const ItemMap& items, MenuIdList& expanded) {
  if (expanded.Contains(id)) return;
  CloseOpenDescendants(MenuTree::GetParentId(id, items), items, expanded);
  if (MenuTree::HasChildren(id, items)) expanded.Append(id);
}

}  // namespace

void MenuViewState::Reset(ItemId id, const MenuModel& model) {
  const ItemMap& items = model.items;
  currentId = id == kRootId ? MenuTree::GetChild(kRootId, 0, items) : id;
  expanded.RemoveAll();
  // Bounded walk: a damaged parent chain cannot loop.
  ItemId walk = currentId;
  for (std::size_t steps = 0; walk != kNoItem && walk != kRootId && steps <= items.size(); ++steps) {
    Open(walk, items, expanded);
    walk = MenuTree::GetParentId(walk, items);
  }
  // Adds the root when that was asked for, since the walk stops short of it.
  Open(id, items, expanded);
}

void MenuViewState::SelectTopLevelPlaceholder(const MenuModel& model) {
  ItemId last = kNoItem;
  if (const MenuItem* root = MenuTree::GetItem(kRootId, model.items)) {
    for (ItemId child : root->children) {
      if (MenuTree::IsPlaceholder(child, model.items)) last = child;
    }
  }
  Reset(last, model);
}
