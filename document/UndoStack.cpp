/*
 * Keeps edits in a deque in which current_ marks the last applied one and the entries behind it
 * are the redo tail. Recording moves to a fresh state number from a process-wide counter. A replay
 * followed by SetCurrent returns to the number an entry noted.
 */
#include "document/UndoStack.h"

#include <atomic>

#include "platform/ini/IniFile.h"

namespace {

std::uint64_t NextState() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

std::size_t UndoStack::Limit() {
  const int size = platform::ini::SystemProfileInt("Settings", "UndoSize", 200);
  // Compared before the cast, so a negative setting gives 10 rather than a huge size.
  return size < 10 ? 10u : static_cast<std::size_t>(size);
}

void UndoStack::Record(std::unique_ptr<UndoEntry> entry) {
  if (!entry) return;
  if (recording == 0) {
    Touch();
    return;
  }

  if (entry->kind == UndoEntry::kValue && entry->stepStart != 0 && current_ != kNone && !sealed_) {
    auto& last = *entries_[current_];
    if (last.kind == UndoEntry::kValue) {
      auto& previous = static_cast<UndoEntryValue&>(last);
      auto& next = static_cast<UndoEntryValue&>(*entry);
      if (previous.itemId == next.itemId && previous.name == next.name) {
        // The old value stays: typing "a", "ab", "abc" leaves one entry that undoes to the text
        // before "a".
        previous.newValue = std::move(next.newValue);
        previous.after = NextState();
        state_ = previous.after;
        return;
      }
    }
  }

  const std::size_t keep = current_ == kNone ? 0 : current_ + 1;
  while (entries_.size() > keep) entries_.pop_back();

  entry->before = state_;
  entry->after = NextState();
  state_ = entry->after;
  entries_.push_back(std::move(entry));
  current_ = entries_.size() - 1;
  sealed_ = false;

  if (entries_.size() > (heldLimit_ != 0 ? heldLimit_ : Limit()) && current_ != 0) {
    // Dropping the front shifts the indices: current_ 200 becomes 199, floor_ 3 becomes 2, and
    // floor_ 0 becomes kNone.
    entries_.pop_front();
    --current_;
    // The state after the dropped entry is now the oldest one kept.
    if (floor_ != kNone) floor_ = floor_ == 0 ? kNone : floor_ - 1;
  }
}

void UndoStack::SetCurrent(std::size_t index) {
  current_ = index;
  if (index != kNone) {
    state_ = entries_.at(index)->after;
  } else if (!entries_.empty()) {
    state_ = entries_.front()->before;
  }
}

void UndoStack::Touch() { state_ = NextState(); }

// Forgetting the history does not change the items, so state_ stays.
void UndoStack::Clear() {
  entries_.clear();
  current_ = kNone;
  floor_ = kNone;
  sealed_ = false;
}
