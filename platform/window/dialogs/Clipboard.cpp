/*
 * Keeps one process-wide pointer per board and falls back to an in-memory clipboard while that
 * pointer is null. ScopedClipboard swaps the pointer and puts the old one back, so nested scopes
 * must end in reverse order.
 */
#include "platform/window/dialogs/Clipboard.h"

#include <atomic>

namespace platform::window::desktop {
namespace {

std::atomic<Clipboard*> g_currentClipboards[2] = {nullptr, nullptr};

std::size_t IndexOf(Board board) { return board == Board::Primary ? 1 : 0; }

Clipboard& DefaultClipboard(Board board) {
  static MemoryClipboard clipboards[2];
  return clipboards[IndexOf(board)];
}

}  // namespace

bool MemoryClipboard::HasText() {
  std::lock_guard<std::mutex> hold(lock_);
  return text_.has_value();
}

// The copy is made under the lock, so a concurrent SetText cannot change it.
std::optional<std::string> MemoryClipboard::Text() {
  std::lock_guard<std::mutex> hold(lock_);
  return text_;
}

bool MemoryClipboard::SetText(const std::string& text) {
  std::lock_guard<std::mutex> hold(lock_);
  text_ = text;
  return true;
}

Clipboard& CurrentClipboard(Board board) {
  Clipboard* c = g_currentClipboards[IndexOf(board)].load();
  return c != nullptr ? *c : DefaultClipboard(board);
}

// One atomic exchange both installs the new clipboard and yields the one to restore.
ScopedClipboard::ScopedClipboard(Clipboard& clipboard, Board board)
    : board_(board), previous_(g_currentClipboards[IndexOf(board)].exchange(&clipboard)) {}

ScopedClipboard::~ScopedClipboard() { g_currentClipboards[IndexOf(board_)].store(previous_); }

}  // namespace platform::window::desktop
