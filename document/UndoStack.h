// The history of item edits: enough to invert each edit, with repeated edits
// of one value folded into one entry and the length bounded by "UndoSize".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "document/MenuItem.h"

struct UndoEntry {
  enum Kind : std::int32_t { kInsert = 0, kRemove = 1, kMove = 2, kValue = 3 };

  UndoEntry(Kind k, bool start) : kind(k), stepStart(start ? 1 : 0) {}
  virtual ~UndoEntry() = default;

  std::int32_t kind;
  std::int32_t stepStart;  // 1 on the first entry of one user action
  // The states of the items before and after this entry (see UndoStack::State).
  std::uint64_t before = 0;
  std::uint64_t after = 0;
};

// An inserted (kInsert) or removed (kRemove) item.
struct UndoEntryItem : UndoEntry {
  UndoEntryItem(Kind k, bool start, ItemId parent, std::int32_t pos, MenuItemData d, ItemId id)
      : UndoEntry(k, start), parentId(parent), position(pos), data(std::move(d)), itemId(id) {}

  ItemId parentId;
  std::int32_t position;  // insert: the position as adjusted; remove: the index in the parent
  MenuItemData data;
  ItemId itemId;
};

struct UndoEntryMove : UndoEntry {
  UndoEntryMove(bool start, ItemId oldParent, std::int32_t oldIdx, ItemId newParent, std::int32_t newPos,
                MenuItemData d, ItemId id)
      : UndoEntry(kMove, start),
        oldParentId(oldParent),
        oldIndex(oldIdx),
        newParentId(newParent),
        newPosition(newPos),
        data(std::move(d)),
        itemId(id) {}

  ItemId oldParentId;
  std::int32_t oldIndex;
  ItemId newParentId;
  std::int32_t newPosition;
  MenuItemData data;
  ItemId itemId;
};

// A changed text (empty name) or property.
struct UndoEntryValue : UndoEntry {
  UndoEntryValue(bool start, std::string n, std::string oldV, std::string newV, ItemId id)
      : UndoEntry(kValue, start), name(std::move(n)), oldValue(std::move(oldV)), newValue(std::move(newV)), itemId(id) {}

  std::string name;
  std::string oldValue;
  std::string newValue;
  ItemId itemId;
};

class UndoStack {
 public:
  // Index meaning "no current entry".
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // 1: entries are kept; 0: handed-in entries are discarded. The document
  // switches it off while it rebuilds the whole tree.
  std::int32_t recording = 1;

  // Takes the entry: discards it when not recording, folds a value change
  // into the current entry when it continues one (and the entry is not
  // sealed), else drops the redo tail, appends and trims the oldest entry
  // beyond the depth limit.
  void Record(std::unique_ptr<UndoEntry> entry);
  void Clear();

  // The current entry takes no further value changes: what it leads to
  // stays a state that undo and redo can reach (a saved document, the end
  // of a replayed step).
  void Seal() { sealed_ = true; }
  // Undo stops at the current position from now on: what was recorded
  // before belongs to a document that was replaced (the reader's inserts,
  // a rebuilt tree). Seals the current entry too.
  void SetFloor() {
    floor_ = current_;
    sealed_ = true;
  }
  // The position undo stops at, or kNone when it may undo every entry.
  std::size_t floor() const { return floor_; }
  bool CanUndo() const { return current_ != floor_; }
  bool CanRedo() const { return (current_ == kNone ? 0 : current_ + 1) < entries_.size(); }

  // The depth limit: "UndoSize" of section "Settings" of the system profile
  // (default 200), never below 10.
  static std::size_t Limit();

  // The depth limit in force: the held one during a bulk edit, else Limit().
  std::size_t CurrentLimit() const { return heldLimit_ != 0 ? heldLimit_ : Limit(); }

  // Reads the depth limit once for one bulk edit (a whole file read, the
  // placeholders of a whole tree) in place of once per entry: the setting
  // cannot meaningfully change within one such edit.
  class LimitHold {
   public:
    explicit LimitHold(UndoStack& stack) : stack_(stack), previous_(stack.heldLimit_) { stack.heldLimit_ = Limit(); }
    ~LimitHold() { stack_.heldLimit_ = previous_; }
    LimitHold(const LimitHold&) = delete;
    LimitHold& operator=(const LimitHold&) = delete;

   private:
    UndoStack& stack_;
    std::size_t previous_;
  };

  std::size_t size() const { return entries_.size(); }
  const UndoEntry& at(std::size_t i) const { return *entries_.at(i); }
  // Index of the most recently recorded (or redone) entry, or kNone.
  std::size_t current() const { return current_; }
  // Makes `index` (or kNone) the current entry after a replay: the items
  // are then in the state that entry left them in.
  void SetCurrent(std::size_t index);

  // Names the items' content without looking at it: equal states mean equal
  // items. Every recorded entry and every folded value change makes a new
  // state; undo and redo return to the states the entries noted, so undoing
  // back to a state reaches it again. A change made outside the history must
  // call Touch. States are unique in the process, across documents.
  std::uint64_t State() const { return state_; }
  // The items were changed without an entry (a whole tree rebuilt).
  void Touch();
  // The items are back to what they were in `state` (a failed import undone).
  void RestoreState(std::uint64_t state) { state_ = state; }

 private:
  std::deque<std::unique_ptr<UndoEntry>> entries_;
  std::size_t current_ = kNone;
  std::size_t floor_ = kNone;
  bool sealed_ = false;
  std::uint64_t state_ = 0;
  // The limit while a LimitHold is in force; 0 when none is.
  std::size_t heldLimit_ = 0;
};
