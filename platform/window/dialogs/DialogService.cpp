#include "platform/window/dialogs/DialogService.h"

#include <atomic>

namespace platform::window::desktop {
namespace {

std::atomic<DialogService*> g_current{nullptr};

DialogService& DefaultDialogs() {
  static HeadlessDialogs dialogs;
  return dialogs;
}

}  // namespace

DialogService& CurrentDialogs() {
  DialogService* s = g_current.load();
  return s != nullptr ? *s : DefaultDialogs();
}

ScopedDialogs::ScopedDialogs(DialogService& service) : previous_(g_current.exchange(&service)) {}

ScopedDialogs::~ScopedDialogs() { g_current.store(previous_); }

}  // namespace platform::window::desktop
