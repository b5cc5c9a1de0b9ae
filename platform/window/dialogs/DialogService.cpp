/*
 * Holds the process-wide dialog service, falling back to one that cancels everything while none is
 * installed.
 */
#include "platform/window/dialogs/DialogService.h"

#include <atomic>

namespace platform::window::desktop {
namespace {

std::atomic<DialogService*> g_currentDialogs{nullptr};

DialogService& DefaultDialogs() {
  static HeadlessDialogs dialogs;
  return dialogs;
}

}  // namespace

DialogService& CurrentDialogs() {
  DialogService* s = g_currentDialogs.load();
  return s != nullptr ? *s : DefaultDialogs();
}

// Nested objects must be destroyed in reverse order, or a stale service is put back.
ScopedDialogs::ScopedDialogs(DialogService& service) : previous_(g_currentDialogs.exchange(&service)) {}

ScopedDialogs::~ScopedDialogs() { g_currentDialogs.store(previous_); }

}  // namespace platform::window::desktop
