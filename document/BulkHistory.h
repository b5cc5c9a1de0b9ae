// The undo history of an edit of many items at once: reading a menu, putting
// placeholders into a whole tree. Each item inserted (or property set) is one
// entry of the history, as if edited one by one; but a history holds only
// its last entries (200 by default), and making and dropping an entry for
// every item of a large menu costs more than the edit itself. So the edit
// runs with recording off and notes only which edits it made, the last as
// many as the history holds, and records those at its end from the items as
// they are then: the history comes out entry for entry the same, provided
// the edit changes no item it has noted after noting it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/MenuModel.h"

class BulkHistory {
 public:
  struct Edit {
    ItemId id;
    ItemId parent;
    std::int32_t position;
    int what;  // the caller's: which entry the edit makes
  };

  explicit BulkHistory(MenuModel& model)
      : model_(model),
        recording_(model.undo.recording),
        capacity_(recording_ != 0 ? model.undo.CurrentLimit() : 0) {
    model.undo.recording = 0;
  }
  ~BulkHistory() { model_.undo.recording = recording_; }
  BulkHistory(const BulkHistory&) = delete;
  BulkHistory& operator=(const BulkHistory&) = delete;

  void Note(const Edit& edit) {
    if (capacity_ == 0) return;
    if (edits_.size() < capacity_) {
      edits_.push_back(edit);
    } else {
      edits_[next_] = edit;
      next_ = (next_ + 1) % capacity_;
    }
  }

  // Turns recording back on and records the noted edits, oldest first, each
  // as the entry `make` builds for it (null: none).
  void Record(const std::function<std::unique_ptr<UndoEntry>(const Edit&)>& make) {
    model_.undo.recording = recording_;
    if (recording_ == 0) return;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      if (std::unique_ptr<UndoEntry> entry = make(edits_[(next_ + i) % edits_.size()])) {
        model_.undo.Record(std::move(entry));
      }
    }
    edits_.clear();
    next_ = 0;
  }

 private:
  MenuModel& model_;
  const std::int32_t recording_;
  const std::size_t capacity_;
  std::vector<Edit> edits_;
  std::size_t next_ = 0;  // the oldest edit once the ring is full
};
