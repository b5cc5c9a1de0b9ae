// The items of a menu by id, in order of id (the root, -1, first).
//
// Ids are handed out one after another, so the items stand in slots indexed
// by id, allocated a block at a time: finding an item is an index rather than
// a walk down a tree, and a large menu takes one allocation per block rather
// than one per item. An item never moves while others come and go, so a
// reference to it stays good until it is erased. The root, and an id that
// does not fit the slots (one before the first slot, or far beyond the last,
// as a replayed edit of an older menu may bring), is kept aside in an
// ordered map; no id is ever in both.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/memory/Pages.h"

template <class Item>
class BasicItemMap {
 public:
  using Id = std::int32_t;
  using key_type = Id;
  using mapped_type = Item;
  using value_type = std::pair<const Id, Item>;

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BasicItemMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using Map = std::conditional_t<Const, const BasicItemMap, BasicItemMap>;
    using AsideIterator =
        std::conditional_t<Const, typename std::map<Id, Item>::const_iterator, typename std::map<Id, Item>::iterator>;

    Iterator() = default;
    // A non-constant iterator converts to a constant one.
    template <bool C = Const, class = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : map_(other.map_), aside_(other.aside_), slot_(other.slot_) {}

    reference operator*() const { return InSlot() ? *map_->SlotAt(slot_) : *aside_; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      if (InSlot()) {
        slot_ = map_->NextUsed(slot_ + 1);
      } else {
        ++aside_;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.aside_ == b.aside_ && a.slot_ == b.slot_; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return !(a == b); }

   private:
    friend class BasicItemMap;
    template <bool>
    friend class Iterator;
    Iterator(Map* map, AsideIterator aside, std::size_t slot) : map_(map), aside_(aside), slot_(slot) {}

    // The slot comes first when its id is below the next id aside.
    bool InSlot() const {
      if (slot_ >= map_->slots_) return false;
      return aside_ == map_->aside_.end() || map_->base_ + static_cast<Id>(slot_) < aside_->first;
    }

    Map* map_ = nullptr;
    AsideIterator aside_{};
    std::size_t slot_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  BasicItemMap() = default;
  BasicItemMap(const BasicItemMap& other) { *this = other; }
  BasicItemMap& operator=(const BasicItemMap& other) {
    if (this == &other) return *this;
    clear();
    for (const value_type& entry : other) (*this)[entry.first] = entry.second;
    return *this;
  }
  BasicItemMap(BasicItemMap&& other) noexcept { Swap(other); }
  BasicItemMap& operator=(BasicItemMap&& other) noexcept {
    BasicItemMap gone(std::move(other));
    Swap(gone);
    return *this;
  }
  ~BasicItemMap() = default;

  std::size_t size() const { return inSlots_ + aside_.size(); }
  bool empty() const { return size() == 0; }

  iterator begin() { return iterator(this, aside_.begin(), NextUsed(0)); }
  iterator end() { return iterator(this, aside_.end(), slots_); }
  const_iterator begin() const { return const_iterator(this, aside_.begin(), NextUsed(0)); }
  const_iterator end() const { return const_iterator(this, aside_.end(), slots_); }

  // The item of `id`, or null.
  Item* Get(Id id) {
    if (InSlotRange(id)) {
      const std::size_t index = Index(id);
      return Used(index) ? &SlotAt(index)->second : nullptr;
    }
    const auto it = aside_.find(id);
    return it == aside_.end() ? nullptr : &it->second;
  }
  const Item* Get(Id id) const { return const_cast<BasicItemMap*>(this)->Get(id); }

  iterator find(Id id) {
    if (InSlotRange(id)) {
      return Used(Index(id)) ? iterator(this, aside_.upper_bound(id), Index(id)) : end();
    }
    const auto it = aside_.find(id);
    return it == aside_.end() ? end() : iterator(this, it, NextUsed(FirstSlotAfter(id)));
  }
  const_iterator find(Id id) const { return const_cast<BasicItemMap*>(this)->find(id); }
  std::size_t count(Id id) const { return Get(id) != nullptr ? 1 : 0; }

  Item& at(Id id) {
    if (Item* item = Get(id)) return *item;
    throw std::out_of_range("no item " + std::to_string(id));
  }
  const Item& at(Id id) const { return const_cast<BasicItemMap*>(this)->at(id); }

  // The item of `id`, made empty when absent.
  Item& operator[](Id id) {
    if (Item* item = Get(id)) return *item;
    if (id > 0 && inSlots_ == 0 && !AsideWithin(id, id)) {
      // The first item in slots sets where they begin.
      base_ = id;
      slots_ = 0;
    }
    if (id > 0 && id >= base_) {
      const std::size_t index = Index(id);
      // Slots grow to take the next ids, not one far ahead: that would leave
      // a long run of empty slots.
      const bool near = index < slots_ + slots_ / 2 + kBlock;
      if (index < slots_ || (near && !AsideWithin(base_ + static_cast<Id>(slots_), id))) {
        if (index >= slots_) Grow(index + 1);
        value_type& slot = blocks_[index / kBlock]->Emplace(index % kBlock, id);
        ++inSlots_;
        return slot.second;
      }
    }
    return aside_[id];
  }

  std::size_t erase(Id id) {
    if (!InSlotRange(id)) return aside_.erase(id);
    const std::size_t index = Index(id);
    if (!Used(index)) return 0;
    blocks_[index / kBlock]->Reset(index % kBlock);
    --inSlots_;
    // The last slot in use is always the highest id in slots.
    while (slots_ > 0 && !Used(slots_ - 1)) --slots_;
    if (inSlots_ == 0) FreeSlots();
    return 1;
  }

  void clear() {
    aside_.clear();
    FreeSlots();
    slots_ = 0;
    inSlots_ = 0;
  }

  // The highest id held; 0 when there is none.
  Id LastId() const {
    const Id aside = aside_.empty() ? 0 : aside_.rbegin()->first;
    const Id slotted = slots_ > 0 ? base_ + static_cast<Id>(slots_ - 1) : 0;
    return aside > slotted ? aside : slotted;
  }

 private:
  static constexpr std::size_t kBlock = 1024;
  static constexpr std::size_t kMaxRunBlocks = 64;

  // The storage of kBlock slots, an item built in a slot only while it is in
  // use: a slot not in use costs its bytes but is never written, and whether
  // it is in use is one bit.
  class Block {
   public:
    struct alignas(value_type) Storage {
      unsigned char bytes[sizeof(value_type)];
    };

    // The slots stand in `storage`, kBlock of them, which outlives the block.
    explicit Block(Storage* storage) : storage_(storage) {}
    ~Block() {
      for (std::size_t i = 0; i < kBlock; ++i) {
        if (used_[i]) At(i)->~value_type();
      }
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool Has(std::size_t i) const { return used_[i]; }
    value_type* At(std::size_t i) const { return std::launder(reinterpret_cast<value_type*>(&storage_[i])); }
    value_type& Emplace(std::size_t i, Id id) {
      auto* item = new (&storage_[i]) value_type(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple());
      used_[i] = true;
      return *item;
    }
    void Reset(std::size_t i) {
      At(i)->~value_type();
      used_[i] = false;
    }

   private:
    Storage* storage_;
    std::bitset<kBlock> used_;
  };
  using Storage = typename Block::Storage;

  bool InSlotRange(Id id) const {
    return slots_ > 0 && id >= base_ && static_cast<std::size_t>(static_cast<std::int64_t>(id) - base_) < slots_;
  }
  std::size_t Index(Id id) const { return static_cast<std::size_t>(static_cast<std::int64_t>(id) - base_); }
  bool Used(std::size_t index) const { return blocks_[index / kBlock]->Has(index % kBlock); }
  value_type* SlotAt(std::size_t index) const { return blocks_[index / kBlock]->At(index % kBlock); }
  std::size_t NextUsed(std::size_t index) const {
    while (index < slots_ && !Used(index)) ++index;
    return index;
  }
  // The first slot whose id is above `id`.
  std::size_t FirstSlotAfter(Id id) const {
    if (slots_ == 0 || id < base_) return 0;
    return std::min(slots_, Index(id) + 1);
  }
  // Whether an id from `from` to `to` is kept aside.
  bool AsideWithin(Id from, Id to) const {
    const auto it = aside_.lower_bound(from);
    return it != aside_.end() && it->first <= to;
  }
  // The blocks' storage is taken in runs of blocks, each run as large as all
  // before it up to kMaxRunBlocks: a large menu's slots then take few runs of
  // memory, each of which the system can back with large pages.
  void Grow(std::size_t slots) {
    while (blocks_.size() * kBlock < slots) {
      if (spareBlocks_ == 0) {
        const std::size_t blocks = std::min(kMaxRunBlocks, std::max<std::size_t>(1, blocks_.size()));
        runs_.emplace_back(blocks * kBlock * sizeof(Storage));
        nextStorage_ = static_cast<Storage*>(runs_.back().data());
        spareBlocks_ = blocks;
      }
      blocks_.push_back(std::make_unique<Block>(nextStorage_));
      nextStorage_ += kBlock;
      --spareBlocks_;
    }
    slots_ = slots;
  }
  // Destroys the items in slots and hands back their storage.
  void FreeSlots() {
    blocks_.clear();
    runs_.clear();
    nextStorage_ = nullptr;
    spareBlocks_ = 0;
  }
  void Swap(BasicItemMap& other) noexcept {
    std::swap(aside_, other.aside_);
    std::swap(runs_, other.runs_);
    std::swap(blocks_, other.blocks_);
    std::swap(nextStorage_, other.nextStorage_);
    std::swap(spareBlocks_, other.spareBlocks_);
    std::swap(base_, other.base_);
    std::swap(slots_, other.slots_);
    std::swap(inSlots_, other.inSlots_);
  }

  std::map<Id, Item> aside_;
  // Before the blocks, which destroy their items in it.
  std::vector<platform::memory::Pages> runs_;
  std::vector<std::unique_ptr<Block>> blocks_;
  Storage* nextStorage_ = nullptr;  // the next block's storage in the last run
  std::size_t spareBlocks_ = 0;     // blocks the last run still has room for
  Id base_ = 1;             // the id of the first slot
  std::size_t slots_ = 0;   // slots in the range, the last one in use
  std::size_t inSlots_ = 0;  // items in slots
};
