// Menu items: the nodes of a menu's item tree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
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
//
// Most items of a large menu have no children but the placeholder that ends
// their level, so a list keeps up to two ids in itself and takes memory of
// its own only beyond that; it is half the size of a vector.
class MenuIdList {
 public:
  using const_iterator = const ItemId*;

  MenuIdList() : size_(0), capacity_(kInline) {}
  MenuIdList(std::initializer_list<ItemId> ids);
  MenuIdList(const MenuIdList& other);
  MenuIdList& operator=(const MenuIdList& other);
  MenuIdList(MenuIdList&& other) noexcept;
  MenuIdList& operator=(MenuIdList&& other) noexcept;
  ~MenuIdList() { Free(); }

  bool Contains(ItemId id) const { return IndexOf(id) >= 0; }
  // Keeps the room it has, as clearing a vector does.
  void RemoveAll() { size_ = 0; }
  // Position of `id`, or -1.
  int IndexOf(ItemId id) const;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ItemId operator[](std::size_t i) const { return Data()[i]; }
  ItemId front() const { return Data()[0]; }
  ItemId back() const { return Data()[size_ - 1]; }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + size_; }
  std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
  std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

  void Append(ItemId id);
  // Inserts before `index`; an index outside [0, size) appends.
  void InsertAt(int index, ItemId id);
  void EraseAt(std::size_t index);
  // Removes the first `count` ids at once.
  void ErasePrefix(std::size_t count);
  bool Remove(ItemId id);
  // Replaces the id at `index`.
  void Set(std::size_t index, ItemId id) { Data()[index] = id; }

  friend bool operator==(const MenuIdList& a, const MenuIdList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator!=(const MenuIdList& a, const MenuIdList& b) { return !(a == b); }

 private:
  static constexpr std::uint32_t kInline = 2;

  // The ids stand in `local_` while the room is no more than kInline.
  bool OnHeap() const { return capacity_ > kInline; }
  ItemId* Data() { return OnHeap() ? heap_ : local_; }
  const ItemId* Data() const { return OnHeap() ? heap_ : local_; }
  // Room for at least one more id.
  void MakeRoom();
  void Free();

  union {
    ItemId* heap_;
    ItemId local_[kInline];
  };
  std::uint32_t size_;
  std::uint32_t capacity_;
};

// Named item properties ("URL", "StatusText", "Frame", ...); names compare
// without regard to case, so "bgcolor" and "BgColor" are one property.
//
// A large menu is mostly its items' properties, so an item keeps all of its
// own in one packed block, and none at all when it has none: entries ordered
// by name without regard to case, each a name and a value, each length a
// variable-length number. A name spelt exactly as one of the file's
// properties is stored as its number in that table rather than as text (the
// code of a spelt-out name is its length plus the table's size). The block
// begins with the length of its entries. One encoding per content, so two
// maps are equal when their blocks are. Iterators and the views they give go
// stale when the map changes.
class PropertyMap {
 public:
  struct Entry {
    std::string_view first;   // the name as it was first spelt
    std::string_view second;  // the value
  };
  using value_type = Entry;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    reference operator*() const { return entry_; }
    pointer operator->() const { return &entry_; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.at_ != b.at_; }

   private:
    friend class PropertyMap;
    const_iterator(const char* at, const char* end) : at_(at), end_(end) { Decode(); }
    void Decode();

    const char* at_ = nullptr;    // the entry's first byte; end_ when past the last
    const char* end_ = nullptr;
    const char* next_ = nullptr;  // the next entry's first byte
    Entry entry_;
  };
  using iterator = const_iterator;

  PropertyMap() = default;
  PropertyMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);
  PropertyMap(const PropertyMap& other);
  PropertyMap& operator=(const PropertyMap& other);
  PropertyMap(PropertyMap&&) noexcept = default;
  PropertyMap& operator=(PropertyMap&&) noexcept = default;
  ~PropertyMap() = default;

  const_iterator begin() const { return const_iterator(Entries(), EntriesEnd()); }
  const_iterator end() const { return const_iterator(EntriesEnd(), EntriesEnd()); }
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  bool empty() const { return block_ == nullptr; }
  void clear() { block_.reset(); }

  const_iterator find(std::string_view name) const;
  std::size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  // The value of the name; throws std::out_of_range when absent.
  std::string_view at(std::string_view name) const;
  // Inserts unless the name is there already (whatever its case), as a map
  // does; the entry of the name either way, and whether it was inserted.
  std::pair<const_iterator, bool> emplace(std::string_view name, std::string_view value);
  // Inserts or replaces the value; a name already there keeps its spelling.
  void Set(std::string_view name, std::string_view value);
  std::size_t erase(std::string_view name);
  // Replaces the whole map by the entries [first, last), which it reorders,
  // in one allocation; of names equal without regard to case, the first
  // given is kept, as emplace would keep it.
  void Assign(Entry* first, Entry* last);

  friend bool operator==(const PropertyMap& a, const PropertyMap& b);
  friend bool operator!=(const PropertyMap& a, const PropertyMap& b) { return !(a == b); }

 private:
  const char* Entries() const;
  const char* EntriesEnd() const;
  // The first entry whose name is not below `name`.
  const_iterator LowerBound(std::string_view name) const;
  // The entries [begin, at), then `name` and `value` when `insert`, then
  // [resume, end), as the new block.
  void Rebuild(const char* at, const char* resume, bool insert, std::string_view name, std::string_view value);

  std::unique_ptr<char[]> block_;  // null when there are no properties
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
