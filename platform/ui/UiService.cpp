/*
 * Routes message boxes to the service in force and implements the headless and the scripted one.
 * The free Show asks Current, which reads an atomic pointer and falls back to a shared headless
 * service while it is null. ScopedUi swaps that pointer.
 */
#include "platform/ui/UiService.h"

#include <atomic>
#include <cstdio>

#include "platform/text/Utf8.h"

namespace platform::ui {
namespace {

HeadlessUi& DefaultUi() {
  static HeadlessUi ui;
  return ui;
}

std::atomic<UiService*> g_current{nullptr};

}  // namespace

Answer HeadlessUi::Show(const MessageBox& box) {
  const std::string line = text::RepairUtf8(box.caption) + ": " + text::RepairUtf8(box.text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return box.defaultAnswer;
}

void ScriptedUi::QueueAnswer(Answer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back(answer);
}

Answer ScriptedUi::Show(const MessageBox& box) {
  std::lock_guard<std::mutex> hold(lock_);
  // Recorded before the queue is looked at, so boxes answered by default are listed too.
  shown_.push_back(box);
  if (answers_.empty()) return box.defaultAnswer;
  const Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

void ScriptedUi::PostCloseMainWindow() {
  std::lock_guard<std::mutex> hold(lock_);
  ++closeRequests_;
}

std::vector<MessageBox> ScriptedUi::Shown() const {
  // Returns a copy, so the caller can read it after the lock is released.
  std::lock_guard<std::mutex> hold(lock_);
  return shown_;
}

int ScriptedUi::CloseRequests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return closeRequests_;
}

UiService& Current() {
  UiService* s = g_current.load();
  return s != nullptr ? *s : DefaultUi();
}

// Nested scopes must end in reverse order, since each one puts back the pointer it found.
ScopedUi::ScopedUi(UiService& service) : previous_(g_current.exchange(&service)) {}

ScopedUi::~ScopedUi() { g_current.store(previous_); }

Answer Show(const MessageBox& box) { return Current().Show(box); }

}  // namespace platform::ui
