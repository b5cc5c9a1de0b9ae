// A display without a screen: a virtual screen of fixed size, top-level
// surfaces that are only read back, and a sleep that a Wake ends. Tests and
// batch runs use it; nothing in it waits for a person.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/window/Backend.h"

namespace platform::window {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Size screen = {1280, 800}, Rect workArea = {0, 0, 1280, 770});

  Rect ScreenRect() const override { return Rect::OfSize(screen_); }
  Rect WorkArea() const override { return workArea_; }
  int ScaleFactor() const override { return scale_; }
  // Tests: a screen of higher density. The system is told with
  // WindowSystem::ScaleFactorChanged.
  void SetScaleFactor(int scale) { scale_ = scale; }
  void SetCursor(CursorShape shape) override { cursor_ = shape; }
  void Wake() override;
  void Wait(std::optional<Clock::TimePoint> deadline, const Clock& clock) override;

  CursorShape ShownCursor() const { return cursor_; }
  // Tests: a look to offer in place of none (not owned).
  void SetTheme(Theme* theme) { theme_ = theme; }
  Theme* DesktopTheme() override { return theme_; }

 private:
  Size screen_;
  Rect workArea_;
  CursorShape cursor_ = CursorShape::Arrow;
  int scale_ = 1;
  Theme* theme_ = nullptr;
  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
};

class Window;

// Writes the picture of a top-level window as a PNG file; throws
// std::runtime_error naming the file when it cannot.
void SavePng(const Window& topLevel, const std::string& path);

}  // namespace platform::window
