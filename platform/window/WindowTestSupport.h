// Test fixture pieces: a headless system on a fake clock, and a window that
// records what it is told.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window::testing {

// Runs a test on simulated time: clock_ is shared with the window system, so timers come due only
// when the test moves it. The members depend on their declared order, since system_ is built from
// clock_ and input_ from system_, and they are torn down in reverse.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest()
      : clock_(std::make_shared<FakeClock>()),
        system_(std::make_unique<HeadlessBackend>(), clock_),
        input_(system_) {}

  // A failed ASSERT leaves only this function, so the test body carries on after it.
  void Pump() { ASSERT_TRUE(system_.PumpUntilIdle()); }
  // The clock jumps in one step and the loop runs afterwards. Advance(500) therefore shows the
  // system a single late moment, not 500 small ones.
  void Advance(int ms) {
    clock_->Advance(std::chrono::milliseconds(ms));
    Pump();
  }

  std::shared_ptr<FakeClock> clock_;
  WindowSystem system_;
  Injector input_;
};

inline std::string Name(const Window* w) { return w ? w->Text() : std::string("null"); }

// What a top-level window shows in `area` (its picture's pixels, at the
// picture's scale), row by row; what lies outside the picture is left out.
inline std::vector<std::uint32_t> ShownPixels(const Window& topLevel, const Rect& area) {
  std::vector<std::uint32_t> pixels;
  cairo_surface_t* s = topLevel.Surface();
  if (s == nullptr) return pixels;
  // Cairo may hold back drawing, so it must be flushed before the pixels are read straight from
  // memory.
  cairo_surface_flush(s);
  const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Right and bottom are exclusive: with `area` {-5, 0, 3, 1} the loops take x = 0, 1 and 2 of row
  // 0.
  for (int y = std::max(0, area.top); y < std::min(height, area.bottom); ++y) {
    // The stride counts bytes and may exceed four times the width, so the row is found in bytes
    // before the cast to whole pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = std::max(0, area.left); x < std::min(width, area.right); ++x) pixels.push_back(row[x]);
  }
  return pixels;
}

// Records events as text lines into a log shared by several windows; each
// line starts with the window's text.
class Probe : public Window {
 public:
  // The log is kept by pointer and must outlive the probe; with a null log nothing is written.
  explicit Probe(std::vector<std::string>* log = nullptr) : log_(log) {}

  // Each hook may stay empty, and the override that calls it then uses a default answer.
  std::function<void(Canvas&, const Rect&)> paint;
  std::function<bool(InputMessage&)> preTranslate;
  std::function<bool(const MouseEvent&)> mouse;
  std::function<std::intptr_t(MessageId, std::intptr_t, std::intptr_t)> message;
  std::function<void(ScrollBarKind, ScrollCode, int)> scroll;
  std::vector<MouseEvent> mice;
  std::vector<KeyEvent> keys;
  int paints = 0;
  Rect lastDirty;

  bool Make(Window* parent, Rect rect, std::uint32_t styleBits, const std::string& name,
            std::optional<Colour> background = std::nullopt) {
    CreateParams p;
    p.parent = parent;
    p.rect = rect;
    p.style = styleBits;
    p.text = name;
    p.background = background;
    return Create(p);
  }

 protected:
  void Log(const std::string& line) {
    if (log_) log_->push_back(Text() + " " + line);
  }
  void OnDestroy() override { Log("destroy"); }
  // Count, dirty rectangle and log line are set before the hook runs, so the hook can already read
  // them.
  void OnPaint(Canvas& canvas, const Rect& dirty) override {
    ++paints;
    lastDirty = dirty;
    Log("paint");
    if (paint) paint(canvas, dirty);
  }
  void OnSize(Size s) override { Log("size " + std::to_string(s.width) + "x" + std::to_string(s.height)); }
  bool OnMouse(const MouseEvent& e) override {
    mice.push_back(e);
    return mouse ? mouse(e) : false;
  }
  bool OnKey(const KeyEvent& e) override {
    keys.push_back(e);
    return true;
  }
  void OnSetFocus(Window* other) override { Log("setfocus from " + Name(other)); }
  void OnKillFocus(Window* other) override { Log("killfocus to " + Name(other)); }
  void OnCaptureChanged(Window* gaining) override { Log("capturechanged to " + Name(gaining)); }
  void OnTimer(int id) override { Log("timer " + std::to_string(id)); }
  void OnScroll(ScrollBarKind bar, ScrollCode code, int position) override {
    // Indexed by the numeric value of the code, so the names must stand in the order of
    // ScrollCode.
    static const char* kCodes[] = {"lineup", "linedown", "pageup",  "pagedown", "thumbposition",
                                   "thumbtrack", "top", "bottom", "endscroll"};
    // Only the two thumb codes carry a position, as in "scroll thumbtrack 12".
    Log(std::string("scroll ") + kCodes[static_cast<int>(code)] +
        (code == ScrollCode::ThumbTrack || code == ScrollCode::ThumbPosition ? " " + std::to_string(position) : ""));
    if (scroll) scroll(bar, code, position);
  }
  bool PreTranslate(InputMessage& m) override { return preTranslate ? preTranslate(m) : false; }
  std::intptr_t OnMessage(MessageId id, std::intptr_t a, std::intptr_t b) override {
    return message ? message(id, a, b) : 0;
  }

 private:
  std::vector<std::string>* log_;
};

}  // namespace platform::window::testing
