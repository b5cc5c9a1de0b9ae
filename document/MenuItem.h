// Menu items: the nodes of a menu's item tree.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/ItemMap.h"
#include "platform/text/NoCase.h"

using ItemId = std::int32_t;

// The root of every item tree; top-level items name it as their parent.
constexpr ItemId kRootId = -1;
// "No item" in every result; also the root's parent.
constexpr ItemId kNoItem = 0;

// An ordered list of item ids (children in display order, open folders).
class MenuIdList {
 public:
  using const_iterator = std::vector<ItemId>::const_iterator;

  bool Contains(ItemId id) const { return IndexOf(id) >= 0; }
  void RemoveAll() { ids_.clear(); }
  // Position of `id`, or -1.
  int IndexOf(ItemId id) const;

  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  ItemId operator[](std::size_t i) const { return ids_[i]; }
  ItemId front() const { return ids_.front(); }
  ItemId back() const { return ids_.back(); }
  const_iterator begin() const { return ids_.begin(); }
  const_iterator end() const { return ids_.end(); }

  void Append(ItemId id) { ids_.push_back(id); }
  // Inserts before `index`; an index outside [0, size) appends.
  void InsertAt(int index, ItemId id);
  void EraseAt(std::size_t index) { ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index)); }
  // Removes the first `count` ids at once.
  void ErasePrefix(std::size_t count) { ids_.erase(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(count)); }
  bool Remove(ItemId id);
  std::vector<ItemId>& ids() { return ids_; }
  const std::vector<ItemId>& ids() const { return ids_; }

  friend bool operator==(const MenuIdList& a, const MenuIdList& b) { return a.ids_ == b.ids_; }

 private:
  std::vector<ItemId> ids_;
};

// Named item properties ("URL", "StatusText", "Frame", ...); names compare
// without regard to case, so "bgcolor" and "BgColor" are one property. A
// map of the few properties an item has, kept as one sorted array: an item
// takes one allocation for all of them rather than one for each, which is
// most of a large menu's memory. Iterators and references go stale when a
// name is added or erased.
class PropertyMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  PropertyMap() = default;
  PropertyMap(std::initializer_list<value_type> entries);

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void reserve(std::size_t count) { entries_.reserve(count); }

  iterator find(std::string_view name);
  const_iterator find(std::string_view name) const;
  std::size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  // The value of the name; throws std::out_of_range when absent.
  const std::string& at(std::string_view name) const;
  // Inserts unless the name is there already (whatever its case), as a map
  // does; the entry of the name either way, and whether it was inserted.
  std::pair<iterator, bool> emplace(std::string name, std::string value);
  // The value of the name, inserted empty when absent.
  std::string& operator[](std::string_view name);
  std::size_t erase(std::string_view name);

  friend bool operator==(const PropertyMap& a, const PropertyMap& b) { return a.entries_ == b.entries_; }
  friend bool operator!=(const PropertyMap& a, const PropertyMap& b) { return !(a == b); }

 private:
  iterator LowerBound(std::string_view name);

  std::vector<value_type> entries_;  // ordered by name without regard to case
};

struct MenuItemData {
  std::string text;  // the caption; empty for a placeholder
  PropertyMap properties;

  // False when the property is absent.
  bool GetProperty(std::string_view name, std::string& value) const;
  // The value, or empty text when absent.
  std::string Property(std::string_view name) const;
  // Inserts or replaces; an existing name keeps its spelling.
  void SetProperty(std::string_view name, const std::string& value);

  friend bool operator==(const MenuItemData& a, const MenuItemData& b) {
    return a.text == b.text && a.properties == b.properties;
  }
};

struct MenuItem {
  MenuIdList children;
  ItemId parent = kNoItem;  // kRootId for a top-level item; kNoItem for the root
  ItemId id = kNoItem;
  MenuItemData data;

  // A placeholder is the empty slot that ends every level.
  bool IsPlaceholder() const { return data.text.empty(); }
};

using ItemMap = BasicItemMap<MenuItem>;
