/*
 * Reads and advances a hand-set time under one mutex, ignoring steps of zero or less.
 */
#include "platform/window/Clock.h"

namespace platform::window {

Clock::TimePoint FakeClock::Now() const {
  std::lock_guard<std::mutex> hold(lock_);
  return now_;
}

void FakeClock::Advance(std::chrono::milliseconds by) {
  std::lock_guard<std::mutex> hold(lock_);
  if (by.count() > 0) now_ += by;
}

}  // namespace platform::window
