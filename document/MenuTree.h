// Operations over a model's item tree: lookup and navigation, the edits that
// record undo entries, the placeholder rule, sorting and search, and the
// replay of recorded edits.
//
// Every edit is proportional to the affected subtree or sibling list. Edits
// refuse (false or 0, the model unchanged) what would corrupt the tree: a
// missing id, an id already in use, a move into the item's own subtree.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/MenuItem.h"

class MenuModel;
class MenuTreeListener;

namespace MenuTree {

// ---- lookup and navigation ----------------------------------------------------

const MenuItem* GetItem(ItemId id, const ItemMap& items);
MenuItem* GetItem(ItemId id, ItemMap& items);
bool GetItemText(ItemId id, const ItemMap& items, std::string& text);
bool GetItemProperty(ItemId id, std::string_view name, const ItemMap& items, std::string& value);
bool IsPlaceholder(ItemId id, const ItemMap& items);
bool IsTopLevel(ItemId id, const ItemMap& items);
// The parent id; kNoItem for a missing item.
ItemId GetParentId(ItemId id, const ItemMap& items);
// Walks up from the parent of `id`; an item is not in its own subtree.
bool IsInSubtreeOf(ItemId id, ItemId ancestor, const ItemMap& items);
// The n-th child, or kNoItem.
ItemId GetChild(ItemId id, int n, const ItemMap& items);
int IndexInList(ItemId id, const MenuIdList& list);
// Position among the parent's children, or -1.
int IndexInParent(ItemId id, const ItemMap& items);
ItemId GetPrevSibling(ItemId id, const ItemMap& items);
ItemId GetNextSibling(ItemId id, const ItemMap& items);
// The next sibling; when the item is not in its parent's list, the parent's
// first child.
ItemId GetNextSiblingOrFirst(ItemId id, const ItemMap& items);
bool IsLastChild(ItemId id, const ItemMap& items);
bool HasChildren(ItemId id, const ItemMap& items);
// True when the item is a folder: some child is missing or not a placeholder.
bool HasRealChildren(const MenuItem& item, const ItemMap& items);
// True when the item may be deleted: some other child of its parent is a
// placeholder and the item is not the placeholder that closes its level.
bool CanRemove(ItemId id, const ItemMap& items);
inline bool IsRemovable(ItemId id, const ItemMap& items) { return CanRemove(id, items); }
// Adds to an open-folder list the item's ancestors, root-most first, then the
// item itself, each when it has children and is not yet listed.
void AddAncestorFolders(ItemId id, const ItemMap& items, MenuIdList& list);
// The first id in pre-order from `start` (itself first) that `predicate`
// accepts, or kNoItem.
ItemId FindDepthFirst(ItemId start, const std::function<bool(ItemId, const ItemMap&)>& predicate,
                      const ItemMap& items);

// ---- edits ------------------------------------------------------------------------
// `stepStart` marks the first edit of one user action in the undo history.

bool SetItemText(bool stepStart, ItemId id, const std::string& text, MenuModel& model, MenuTreeListener* listener);
bool SetItemProperty(bool stepStart, ItemId id, std::string_view name, const std::string& value, MenuModel& model,
                     MenuTreeListener* listener);
// Inserts under `parent` before the child at `position` (-1, -2 or any
// position outside the list append). A requested id of 0 takes a new id (used
// up even when the insertion is refused). Returns the id, or 0 when the parent
// is missing or the requested id is in use or not positive.
ItemId InsertItem(bool stepStart, ItemId requestedId, MenuItemData data, ItemId parent, int position,
                  MenuModel& model, MenuTreeListener* listener);
ItemId InsertPlaceholder(bool stepStart, ItemId requestedId, ItemId parent, int position, MenuModel& model,
                         MenuTreeListener* listener);
bool MoveItem(bool stepStart, ItemId id, ItemId newParent, int position, MenuModel& model,
              MenuTreeListener* listener);
// Removes the item with its subtree, children first.
bool RemoveItem(bool stepStart, ItemId id, MenuModel& model, MenuTreeListener* listener);
// Appends a placeholder to every level from `id` down that has none.
void EnsurePlaceholders(ItemId id, MenuModel& model, MenuTreeListener* listener);
// Sorts every child list from `id` down by text, ignoring case.
void SortChildrenRecursive(ItemId id, MenuModel& model);

// ---- replay of the history ---------------------------------------------------------

// Inverts the entries of the most recent step (back to the nearest entry with
// step start set, never past the history's floor); false when there is
// nothing to undo. Both seal the entry they stop at.
bool Undo(MenuModel& model, MenuTreeListener* listener);
// Applies the next step again; false when there is nothing to redo.
bool Redo(MenuModel& model, MenuTreeListener* listener);

}  // namespace MenuTree
