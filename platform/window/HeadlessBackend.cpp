/*
 * Sleeps and wakes the loop through a condition variable and one flag, and writes a window's
 * surface to a file. Wake() sets the flag under the lock, so a wake that comes before Wait() is
 * kept, and several before one Wait() count as one.
 */
#include "platform/window/HeadlessBackend.h"

#include <cairo.h>

#include <stdexcept>

#include "platform/window/Window.h"

namespace platform::window {
namespace {

// A clock that waiting does not move is polled this often.
constexpr std::chrono::milliseconds kPoll{20};

}  // namespace

HeadlessBackend::HeadlessBackend(Size screen, Rect workArea) : screen_(screen), workArea_(workArea) {}

void HeadlessBackend::Wake() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
  }
  wake_.notify_all();
}

void HeadlessBackend::Wait(std::optional<Clock::TimePoint> deadline, const Clock& clock) {
  std::unique_lock<std::mutex> hold(lock_);
  if (woken_) {
    woken_ = false;
    return;
  }
  // Without a deadline the sleep still ends after an hour, wake or no wake.
  auto wait = std::chrono::steady_clock::duration(std::chrono::hours(1));
  if (deadline) {
    const auto left = *deadline - clock.Now();
    if (left <= decltype(left)::zero()) return;
    // Time left on a clock that does not run says nothing about real time, so the wait returns
    // after kPoll and the caller can look at the clock again.
    wait = clock.Runs() ? left : std::chrono::duration_cast<std::chrono::steady_clock::duration>(kPoll);
  }
  wake_.wait_for(hold, wait, [this] { return woken_; });
  woken_ = false;
}

void SavePng(const Window& topLevel, const std::string& path) {
  cairo_surface_t* surface = topLevel.Surface();
  if (surface == nullptr) throw std::runtime_error("unable to write \"" + path + "\": no top-level window");
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("unable to write \"" + path + "\"");
  }
}

}  // namespace platform::window
