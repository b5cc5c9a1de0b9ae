#include "platform/window/dialogs/Clipboard.h"

#include <atomic>

namespace platform::window::desktop {
namespace {

std::atomic<Clipboard*> g_current{nullptr};

Clipboard& DefaultClipboard() {
  static MemoryClipboard clipboard;
  return clipboard;
}

}  // namespace

bool MemoryClipboard::HasText() {
  std::lock_guard<std::mutex> hold(lock_);
  return text_.has_value();
}

std::optional<std::string> MemoryClipboard::Text() {
  std::lock_guard<std::mutex> hold(lock_);
  return text_;
}

bool MemoryClipboard::SetText(const std::string& text) {
  std::lock_guard<std::mutex> hold(lock_);
  text_ = text;
  return true;
}

Clipboard& CurrentClipboard() {
  Clipboard* c = g_current.load();
  return c != nullptr ? *c : DefaultClipboard();
}

ScopedClipboard::ScopedClipboard(Clipboard& clipboard) : previous_(g_current.exchange(&clipboard)) {}

ScopedClipboard::~ScopedClipboard() { g_current.store(previous_); }

}  // namespace platform::window::desktop
