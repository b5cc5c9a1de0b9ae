// The row tip: a small window over a row whose name the name column cuts,
// showing the whole name. A click on it goes on to the row window.
#pragma once

#include <string>

#include "platform/window/Font.h"
#include "platform/window/Window.h"

class GWCPropertyList;

class GWCToolTip : public platform::window::Window {
 public:
  explicit GWCToolTip(GWCPropertyList* owner) : owner_(owner) {}
  ~GWCToolTip() override { Destroy(); }

  // Makes the tip, owned by `topLevel`.
  bool Make(platform::window::Window* topLevel, const platform::window::Font& font);
  // The tip's top-left corner on the screen.
  void TrackPosition(platform::window::Point screen);
  // Shows the tip with `text` (or hides it). A tip that would not lie under
  // the pointer is hidden at once.
  void TrackActivate(bool active, const std::string& text = std::string());
  bool IsTracking() const { return tracking_; }
  platform::window::Size BubbleSize(const std::string& text) const;

 protected:
  void OnPaint(platform::window::Canvas& canvas, const platform::window::Rect& dirty) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;

 private:
  void Hide();

  GWCPropertyList* owner_;
  platform::window::Font font_;
  bool tracking_ = false;
  platform::window::Point position_;
};
