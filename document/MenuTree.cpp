/*
 * Edits, searches and replays changes on a tree of items kept in one map by id, where every item
 * holds its parent's id and an ordered list of child ids. Both directions must agree, so an edit
 * changes the parent's list and the item's parent id together. While recording is on, text,
 * property, insert, move and remove edits also leave entries in the model's undo stack. Undo and
 * redo feed these entries to Apply, whose helpers change the tree directly and so record nothing
 * themselves. Walks down a subtree use explicit stacks instead of recursion.
 */
#include "document/MenuTree.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <vector>

#include "document/BulkHistory.h"
#include "document/MenuModel.h"
#include "document/MenuTreeListener.h"
#include "platform/text/Collate.h"

namespace MenuTree {
namespace {

// The slot for `position` in a list of `count`: -1 and -2 mean the end, so
// does any position outside the list.
int Slot(int position, std::size_t count) {
  // The result lies in 0..count, so it is a valid insertion index. With three children, 1 stays 1,
  // while 3, 99 and -2 all become 3.
  return (position >= 0 && static_cast<std::size_t>(position) < count) ? position : static_cast<int>(count);
}

// Hands ownership of the entry to the undo stack. Edits ask Recording first, so no entry, and no
// copy of old data, is built while recording is off.
void Record(MenuModel& model, std::unique_ptr<UndoEntry> entry) { model.undo.Record(std::move(entry)); }

bool Recording(const MenuModel& model) { return model.undo.recording != 0; }

bool Taken(ItemId id, const ItemMap& items) { return items.count(id) != 0; }

// Takes a childless item out of its parent's list and the map.
bool UnlinkLeaf(ItemId id, MenuModel& model, MenuTreeListener* listener) {
  MenuItem* item = GetItem(id, model.items);
  // An item with children is refused because erasing it would leave them in the map with a parent
  // that no longer exists.
  if (item == nullptr || !item->children.empty() || id == kRootId) return false;
  MenuItem* parent = GetItem(item->parent, model.items);
  if (parent == nullptr) return false;
  const int k = parent->children.IndexOf(id);
  if (k < 0) return false;
  // Copied now, since `item` dangles once the map entry is erased and the listener still needs the
  // parent's id.
  const ItemId parentId = item->parent;
  parent->children.EraseAt(static_cast<std::size_t>(k));
  model.items.erase(id);
  if (listener) listener->ItemRemoved(id, parentId, k);
  return true;
}

// Puts an item with a known id into the tree.
bool Link(ItemId id, const MenuItemData& data, ItemId parentId, int position, MenuModel& model) {
  // Replay brings an item back under its recorded id rather than a new one, so that other history
  // entries naming this id still find it.
  if (id <= 0 || model.items.count(id) != 0) return false;
  MenuItem* parent = GetItem(parentId, model.items);
  if (parent == nullptr) return false;
  parent->children.InsertAt(Slot(position, parent->children.size()), id);
  MenuItem& item = model.items[id];
  item.id = id;
  item.parent = parentId;
  item.data = data;
  return true;
}

// Moves an item to `position` of `newParent` without the refusal rules of a
// user move, keeping the tree sound.
bool Relink(ItemId id, ItemId newParentId, int position, MenuModel& model, MenuTreeListener* listener) {
  MenuItem* item = GetItem(id, model.items);
  MenuItem* newParent = GetItem(newParentId, model.items);
  // Hanging an item below itself would cut the whole subtree off from the root in a closed loop.
  if (item == nullptr || newParent == nullptr || id == newParentId || IsInSubtreeOf(newParentId, id, model.items)) {
    return false;
  }
  MenuItem* oldParent = GetItem(item->parent, model.items);
  if (oldParent == nullptr || !oldParent->children.Remove(id)) return false;
  // The slot is worked out after the removal, so `position` counts the list without the item.
  // MoveItem records its indexes to match: reinserting at the old index restores the old order.
  newParent->children.InsertAt(Slot(position, newParent->children.size()), id);
  item->parent = newParentId;
  if (listener) listener->ItemMoved(id);
  return true;
}

// An empty name stands for the item's text, which is how SetItemText records its entries; other
// names are properties.
void SetValue(MenuItem& item, const std::string& name, const std::string& value, MenuTreeListener* listener) {
  if (name.empty()) {
    item.data.text = value;
    if (listener) listener->TextChanged(item.id);
  } else {
    item.data.SetProperty(name, value);
    if (listener) listener->PropertyChanged(item.id);
  }
}

// Applies one entry backwards (undo) or forwards (redo).
void Apply(const UndoEntry& entry, bool forward, MenuModel& model, MenuTreeListener* listener) {
  switch (entry.kind) {
    case UndoEntry::kInsert:
    case UndoEntry::kRemove: {
      const auto& e = static_cast<const UndoEntryItem&>(entry);
      // Redoing an insertion and undoing a removal both put the item in; the other two
      // combinations take it out. For a removal entry in undo, (false == false) gives true, so
      // Link runs.
      const bool insert = (entry.kind == UndoEntry::kInsert) == forward;
      if (insert) {
        Link(e.itemId, e.data, e.parentId, e.position, model);
      } else {
        // Undo runs backwards, so children inserted later under this item have already been taken
        // out and it is a leaf again by now.
        UnlinkLeaf(e.itemId, model, listener);
      }
      break;
    }
    case UndoEntry::kMove: {
      const auto& e = static_cast<const UndoEntryMove&>(entry);
      if (forward) {
        Relink(e.itemId, e.newParentId, e.newPosition, model, listener);
      } else {
        Relink(e.itemId, e.oldParentId, e.oldIndex, model, listener);
      }
      break;
    }
    case UndoEntry::kValue: {
      const auto& e = static_cast<const UndoEntryValue&>(entry);
      if (MenuItem* item = GetItem(e.itemId, model.items)) {
        SetValue(*item, e.name, forward ? e.newValue : e.oldValue, listener);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// ---- lookup and navigation ----------------------------------------------------

const MenuItem* GetItem(ItemId id, const ItemMap& items) {
  // Shares the single lookup below. The cast is harmless to callers because the result goes back
  // out as a pointer to const.
  return GetItem(id, const_cast<ItemMap&>(items));
}

MenuItem* GetItem(ItemId id, ItemMap& items) { return items.Get(id); }

// `text` keeps its former content when the item is missing, so callers must look at the result.
bool GetItemText(ItemId id, const ItemMap& items, std::string& text) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr) return false;
  text = item->data.text;
  return true;
}

bool GetItemProperty(ItemId id, std::string_view name, const ItemMap& items, std::string& value) {
  const MenuItem* item = GetItem(id, items);
  return item != nullptr && item->data.GetProperty(name, value);
}

bool IsPlaceholder(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  return item != nullptr && item->IsPlaceholder();
}

bool IsTopLevel(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  return item != nullptr && item->parent == kRootId;
}

ItemId GetParentId(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  return item == nullptr ? kNoItem : item->parent;
}

bool IsInSubtreeOf(ItemId id, ItemId ancestor, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr) return false;
  ItemId current = item->parent;
  // Bounded by the map's size, so even a damaged parent chain ends.
  for (std::size_t steps = 0; steps <= items.size(); ++steps) {
    if (current == ancestor) return true;
    const MenuItem* next = GetItem(current, items);
    if (next == nullptr) return false;
    current = next->parent;
  }
  return false;
}

ItemId GetChild(ItemId id, int n, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr || n < 0 || static_cast<std::size_t>(n) >= item->children.size()) return kNoItem;
  return item->children[static_cast<std::size_t>(n)];
}

int IndexInList(ItemId id, const MenuIdList& list) { return list.IndexOf(id); }

// -1 covers three cases: no such item, no such parent, or a parent whose list does not hold the
// id.
int IndexInParent(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr) return -1;
  const MenuItem* parent = GetItem(item->parent, items);
  return parent == nullptr ? -1 : parent->children.IndexOf(id);
}

ItemId GetPrevSibling(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr || item->parent == kNoItem) return kNoItem;
  const MenuItem* parent = GetItem(item->parent, items);
  if (parent == nullptr) return kNoItem;
  const int k = parent->children.IndexOf(id);
  // Testing k > 0 rules out both the first child (0) and an item absent from the list (-1).
  return k > 0 ? parent->children[static_cast<std::size_t>(k - 1)] : kNoItem;
}

ItemId GetNextSibling(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr || item->parent == kNoItem) return kNoItem;
  const MenuItem* parent = GetItem(item->parent, items);
  if (parent == nullptr) return kNoItem;
  const int k = parent->children.IndexOf(id);
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= parent->children.size()) return kNoItem;
  return parent->children[static_cast<std::size_t>(k) + 1];
}

ItemId GetNextSiblingOrFirst(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr) return kNoItem;
  const MenuItem* parent = GetItem(item->parent, items);
  if (parent == nullptr) return kNoItem;
  const int k = parent->children.IndexOf(id);
  if (k < 0) return parent->children.empty() ? kNoItem : parent->children.front();
  // The last child has no successor here; the search does not wrap round to the first child.
  if (static_cast<std::size_t>(k) + 1 >= parent->children.size()) return kNoItem;
  return parent->children[static_cast<std::size_t>(k) + 1];
}

bool IsLastChild(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr) return false;
  const MenuItem* parent = GetItem(item->parent, items);
  if (parent == nullptr) return false;
  // An empty list counts as true, even though the item is then not in it.
  return parent->children.empty() || parent->children.back() == id;
}

bool HasChildren(ItemId id, const ItemMap& items) {
  const MenuItem* item = GetItem(id, items);
  return item != nullptr && !item->children.empty();
}

bool HasRealChildren(const MenuItem& item, const ItemMap& items) {
  for (ItemId child : item.children) {
    const MenuItem* c = GetItem(child, items);
    if (c == nullptr || !c->IsPlaceholder()) return true;
  }
  return false;
}

// Keeps at least one placeholder on each level. With children A, P1, P2, where P1 and P2 are
// placeholders, A and P1 may go but P2 may not, as it closes the level. With A and P1 alone, P1
// must stay. RemoveItem does not ask this itself, so callers have to.
bool CanRemove(ItemId id, const ItemMap& items) {
  if (id == kNoItem) return false;
  const MenuItem* item = GetItem(id, items);
  if (item == nullptr || item->parent == kNoItem) return false;
  const MenuItem* parent = GetItem(item->parent, items);
  if (parent == nullptr) return false;
  bool otherPlaceholder = false;
  for (ItemId child : parent->children) {
    if (child != id && IsPlaceholder(child, items)) otherPlaceholder = true;
  }
  const bool closesLevel = !parent->children.empty() && parent->children.back() == id && item->IsPlaceholder();
  return otherPlaceholder && !closesLevel;
}

void AddAncestorFolders(ItemId id, const ItemMap& items, MenuIdList& list) {
  std::vector<ItemId> chain;
  // Collects ids from the item upwards. The size limit ends the walk even if the parent ids form a
  // loop.
  for (ItemId walk = id; walk != kNoItem && chain.size() <= items.size();) {
    const MenuItem* item = GetItem(walk, items);
    if (item == nullptr) break;
    chain.push_back(walk);
    walk = item->parent;
  }
  // Read backwards to list the outermost folder first: for 9 inside 4 inside 1 the chain is 9, 4,
  // 1 and the ids are added as 1, 4, 9. Folders already listed keep their place.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (HasChildren(*it, items) && !list.Contains(*it)) list.Append(*it);
  }
}

ItemId FindDepthFirst(ItemId start, const std::function<bool(ItemId, const ItemMap&)>& predicate,
                      const ItemMap& items) {
  std::vector<ItemId> pending{start};
  while (!pending.empty()) {
    const ItemId id = pending.back();
    pending.pop_back();
    if (predicate(id, items)) return id;
    if (const MenuItem* item = GetItem(id, items)) {
      // Children go on in reverse so that the first one is on top and is visited next, with its
      // whole subtree before its siblings. Children 2 and 3 are pushed as 3, 2, and 2 is popped
      // first.
      pending.insert(pending.end(), item->children.rbegin(), item->children.rend());
    }
  }
  return kNoItem;
}

// ---- edits ------------------------------------------------------------------------

bool SetItemText(bool stepStart, ItemId id, const std::string& text, MenuModel& model, MenuTreeListener* listener) {
  MenuItem* item = GetItem(id, model.items);
  // Setting the same text again changes nothing, so it yields neither an undo entry nor a
  // notification.
  if (item == nullptr || item->data.text == text) return false;
  std::string old = std::move(item->data.text);
  item->data.text = text;
  if (Recording(model)) Record(model, std::make_unique<UndoEntryValue>(stepStart, std::string(), std::move(old), text, id));
  if (listener) listener->TextChanged(id);
  return true;
}

bool SetItemProperty(bool stepStart, ItemId id, std::string_view name, const std::string& value, MenuModel& model,
                     MenuTreeListener* listener) {
  MenuItem* item = GetItem(id, model.items);
  if (item == nullptr) return false;
  const auto it = item->data.properties.find(name);
  // A missing property reads as empty, so setting it to an empty value counts as no change. The
  // old value is copied here because Set below may replace what `it` refers to.
  std::string old = it == item->data.properties.end() ? std::string() : std::string(it->second);
  if (old == value) return false;
  item->data.properties.Set(name, value);
  if (Recording(model)) {
    Record(model, std::make_unique<UndoEntryValue>(stepStart, std::string(name), std::move(old), value, id));
  }
  if (listener) listener->PropertyChanged(id);
  return true;
}

// Reports no insertion to the listener; callers whose views must show the new item have to tell
// them.
ItemId InsertItem(bool stepStart, ItemId requestedId, MenuItemData data, ItemId parentId, int position,
                  MenuModel& model, MenuTreeListener* /*listener*/) {
  ItemId id = requestedId;
  if (id == 0) {
    // A new id; ids taken by items inserted with explicit ids are skipped.
    do {
      // Checked before the increment, which would overflow at the largest id. Otherwise, if the
      // last id is 7 and 8 was inserted explicitly, the loop passes over 8 and returns 9.
      if (model.lastId == INT32_MAX) return kNoItem;
      id = ++model.lastId;
    } while (Taken(id, model.items));
  } else if (id < 0 || Taken(id, model.items)) {
    return kNoItem;
  }
  MenuItem* parent = GetItem(parentId, model.items);
  if (parent == nullptr) return kNoItem;

  // The end markers are stored as the index the item really gets, for example 3 in a list of
  // three. Other positions outside the list are stored as given, and Slot turns them into the end
  // again on redo.
  const int recorded = (position == -1 || position == -2) ? static_cast<int>(parent->children.size()) : position;
  parent->children.InsertAt(Slot(position, parent->children.size()), id);
  MenuItem& item = model.items[id];
  item.id = id;
  item.parent = parentId;
  if (Recording(model)) {
    // The tree and the history each need their own copy of the data; without recording, the one
    // copy is simply moved into the tree.
    item.data = data;
    Record(model, std::make_unique<UndoEntryItem>(UndoEntry::kInsert, stepStart, parentId, recorded, std::move(data), id));
  } else {
    item.data = std::move(data);
  }
  return id;
}

ItemId InsertPlaceholder(bool stepStart, ItemId requestedId, ItemId parent, int position, MenuModel& model,
                         MenuTreeListener* listener) {
  return InsertItem(stepStart, requestedId, MenuItemData(), parent, position, model, listener);
}

bool MoveItem(bool stepStart, ItemId id, ItemId newParentId, int position, MenuModel& model,
              MenuTreeListener* listener) {
  ItemMap& items = model.items;
  // Checked before anything is touched, because a parent inside the moved subtree would form a
  // loop.
  if (newParentId == id || IsInSubtreeOf(newParentId, id, items)) return false;
  MenuItem* item = GetItem(id, items);
  if (item == nullptr) return false;
  // A placeholder may change its place among its siblings but not leave its level, which might
  // otherwise be left without one.
  if (item->IsPlaceholder() && newParentId != item->parent) return false;
  const ItemId oldParentId = item->parent;
  MenuItem* oldParent = GetItem(oldParentId, items);
  MenuItem* newParent = GetItem(newParentId, items);
  if (oldParent == nullptr || newParent == nullptr) return false;
  const int k = oldParent->children.IndexOf(id);
  if (k < 0) return false;
  // `position` names the child to insert before, counted with the item still in the list. Before
  // itself (k) and before its next sibling (k + 1) both mean where it already stands.
  if (newParentId == oldParentId && k <= position && position <= k + 1) return false;

  oldParent->children.EraseAt(static_cast<std::size_t>(k));
  // Taking the item out shifts later siblings down by one. In A B C D, moving A to position 3
  // erases index 0 and inserts at 2, giving B C A D. Negative end markers are not above k and pass
  // through unchanged.
  const int target = (newParentId == oldParentId && position > k) ? position - 1 : position;
  newParent->children.InsertAt(Slot(target, newParent->children.size()), id);
  item->parent = newParentId;
  if (Recording(model)) {
    // Stores `target`, not `position`, because Relink also removes before it inserts.
    Record(model, std::make_unique<UndoEntryMove>(stepStart, oldParentId, k, newParentId, target, item->data, id));
  }
  if (listener) listener->ItemMoved(id);
  return true;
}

bool RemoveItem(bool stepStart, ItemId id, MenuModel& model, MenuTreeListener* listener) {
  ItemMap& items = model.items;
  MenuItem* top = GetItem(id, items);
  if (top == nullptr) return false;
  MenuItem* topParent = GetItem(top->parent, items);
  if (topParent == nullptr || !topParent->children.Contains(id)) return false;

  // Post-order walk with an explicit stack: deep trees cannot exhaust the
  // call stack. Children are taken out of their parent's list in one go once
  // the parent itself goes, so a wide folder costs no more than its size;
  // each child is recorded at index 0, where it stood when its turn came.
  struct Frame {
    ItemId id;
    bool start;        // the step start this item's removal receives
    std::size_t next;  // children handed out so far
  };
  std::vector<Frame> stack{{id, stepStart, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    MenuItem& item = items.at(frame.id);
    if (frame.next < item.children.size()) {
      const ItemId child = item.children[frame.next];
      // The step start travels down to the first leaf, the first item recorded. Removing folder 1
      // with children 2 and 3 records 2 (start), 3, 1. Undo restores 1, then 3 at index 0, then 2
      // at index 0, which gives the order 2, 3 again.
      const bool childStart = frame.next == 0 && frame.start;
      // Must come before the push below, which may move the stack's storage and leave `frame`
      // dangling.
      ++frame.next;
      const MenuItem* c = GetItem(child, items);
      if (c == nullptr || c->parent != frame.id) {
        // Children already removed stay removed; the rest stays in place.
        for (const Frame& f : stack) items.at(f.id).children.ErasePrefix(f.next - 1);
        return false;
      }
      stack.push_back({child, childStart, 0});
      continue;
    }

    const bool hadChildren = frame.next > 0;
    const bool isTop = stack.size() == 1;
    const ItemId parentId = item.parent;
    int k = 0;
    // Only the top item leaves its parent's list here and needs its true index; the lists below it
    // are cleared whole.
    if (isTop) {
      k = topParent->children.IndexOf(frame.id);
      topParent->children.EraseAt(static_cast<std::size_t>(k));
    }
    item.children.RemoveAll();
    if (Recording(model)) {
      // An item that had children passed its step start on to the first of them, so it must not
      // start a second step.
      Record(model, std::make_unique<UndoEntryItem>(UndoEntry::kRemove, hadChildren ? false : frame.start, parentId, k,
                                                    std::move(item.data), frame.id));
    }
    const ItemId removed = frame.id;
    items.erase(removed);
    // Comes after the erase, so a listener can no longer look the item up and has to work from the
    // ids and index passed in.
    if (listener) listener->ItemRemoved(removed, parentId, k);
    stack.pop_back();
  }
  return true;
}

void EnsurePlaceholders(ItemId id, MenuModel& model, MenuTreeListener* listener) {
  if (GetItem(id, model.items) == nullptr) return;
  // Items stay where they are in the map while others are added, so each
  // frame keeps its item rather than looking it up for every child.
  struct Frame {
    ItemId id;
    const MenuItem* item;
    std::size_t next;
    bool hasPlaceholder;
  };
  // Each placeholder is an entry of the history, as if inserted alone.
  BulkHistory history(model);
  std::vector<Frame> stack{{id, GetItem(id, model.items), 0, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const MenuItem* item = frame.item;
    if (frame.next < item->children.size()) {
      const ItemId child = item->children[frame.next++];
      const MenuItem* c = GetItem(child, model.items);
      // A child id without an item is passed over and does not count as a placeholder.
      if (c == nullptr) continue;
      if (c->IsPlaceholder()) {
        frame.hasPlaceholder = true;
      } else {
        stack.push_back({child, c, 0, false});
      }
      continue;
    }
    // Reached once all children are done, so lower levels get their placeholders first. An item
    // with no children at all gets one too.
    if (!frame.hasPlaceholder) {
      // Read before the insertion makes the list longer: with three children the placeholder lands
      // at index 3.
      const std::int32_t position = static_cast<std::int32_t>(item->children.size());
      const ItemId placeholder = InsertPlaceholder(false, 0, frame.id, -2, model, listener);
      if (placeholder != kNoItem) history.Note({placeholder, frame.id, position, 0});
    }
    stack.pop_back();
  }
  // Builds the entry a single recorded insertion would leave. None starts a step, so undo takes
  // these insertions back together with the edit before them.
  history.Record([](const BulkHistory::Edit& e) {
    return std::make_unique<UndoEntryItem>(UndoEntry::kInsert, false, e.parent, e.position, MenuItemData(), e.id);
  });
}

// Changes only the order within each child list. It records no undo entry and has no listener to
// notify.
void SortChildrenRecursive(ItemId id, MenuModel& model) {
  ItemMap& items = model.items;
  // In the user's language: German puts "Ä" with "A", Swedish "å" after "z".
  // Each caption's key is made once, not at every comparison.
  const platform::text::Collator collator;
  std::vector<ItemId> pending{id};
  while (!pending.empty()) {
    MenuItem* item = GetItem(pending.back(), items);
    pending.pop_back();
    if (item == nullptr) continue;
    std::vector<std::pair<std::string, ItemId>> keyed;
    keyed.reserve(item->children.size());
    for (ItemId child : item->children) {
      const MenuItem* c = GetItem(child, items);
      // A child id without an item gets an empty key and so sorts to the front, but stays in the
      // list.
      keyed.emplace_back(c ? collator.Key(c->data.text) : std::string(), child);
    }
    // Stable, so children with equal keys keep their present order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) item->children.Set(i, keyed[i].second);
    pending.insert(pending.end(), item->children.begin(), item->children.end());
  }
}

// ---- replay of the history ---------------------------------------------------------

bool Undo(MenuModel& model, MenuTreeListener* listener) {
  UndoStack& undo = model.undo;
  if (!undo.CanUndo()) return false;
  // A step never reaches back past the floor, even when the entry after it
  // does not start a step.
  const std::size_t lowest = undo.floor() == UndoStack::kNone ? 0 : undo.floor() + 1;
  std::size_t i = undo.current();
  for (;;) {
    const UndoEntry& entry = undo.at(i);
    Apply(entry, false, model, listener);
    if (entry.stepStart != 0 || i == lowest) break;
    --i;
  }
  // The entry before the step becomes the current one. Undoing entries 5 down to 3 leaves 2, and
  // undoing entry 0 leaves none.
  undo.SetCurrent(i == 0 ? UndoStack::kNone : i - 1);
  undo.Seal();
  return true;
}

bool Redo(MenuModel& model, MenuTreeListener* listener) {
  UndoStack& undo = model.undo;
  if (!undo.CanRedo()) return false;
  std::size_t i = undo.current() == UndoStack::kNone ? 0 : undo.current() + 1;
  // The first entry is applied whatever its flag, then the rest up to the next step start. With 2
  // current and starts at 3 and 5, entries 3 and 4 are replayed and 4 becomes current.
  do {
    Apply(undo.at(i), true, model, listener);
    ++i;
  } while (i < undo.size() && undo.at(i).stepStart == 0);
  undo.SetCurrent(i - 1);
  undo.Seal();
  return true;
}

}  // namespace MenuTree
