// The time the window layer goes by (timers, double clicks, auto-repeat).
// Tests put a FakeClock in, so that time moves only when they say.
#pragma once

#include <chrono>
#include <mutex>

namespace platform::window {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // False for a clock that waiting does not move.
  virtual bool Runs() const { return true; }
};

class SteadyClock : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

class FakeClock : public Clock {
 public:
  TimePoint Now() const override;
  bool Runs() const override { return false; }
  void Advance(std::chrono::milliseconds by);

 private:
  mutable std::mutex lock_;
  TimePoint now_{std::chrono::hours(1)};
};

}  // namespace platform::window
