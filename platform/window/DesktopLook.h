// How a backend follows the desktop's look while the program runs. The
// settings that shape it (the theme, its dark variant, the text size, the
// work area) change in bursts, each told on its own; the desktop is read
// once when the burst is over, and only what differs from what the
// windows show is applied, so that a change that changes nothing costs
// nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Palette.h"

namespace platform::window {

class DesktopLook {
 public:
  struct Reading {
    double zoom = 1.0;                                  // desktop pixels per layer pixel
    std::shared_ptr<const graphics::Palette> palette;  // null: the program's own light look
    std::string theme;  // the theme that draws the controls' standard parts
  };

  class Host {
   public:
    virtual ~Host() = default;
    // Calls Check() soon, from the GUI loop, once the changes told now are
    // all in.
    virtual void ScheduleCheck() = 0;
    virtual Reading Read() = 0;
    virtual void ApplyZoom(double zoom) = 0;
    // Another theme or palette: the windows are drawn anew in them.
    virtual void ApplyTheme(std::shared_ptr<const graphics::Palette> palette) = 0;
  };

  // `shown`: what the windows show now.
  DesktopLook(Host& host, Reading shown) : host_(host), shown_(std::move(shown)) {}

  // A setting changed: one check follows, however many are told before it.
  void SettingChanged();
  // Reads the desktop and applies what changed.
  void Check();

  const Reading& Shown() const { return shown_; }

 private:
  Host& host_;
  Reading shown_;
  bool due_ = false;
};

}  // namespace platform::window
