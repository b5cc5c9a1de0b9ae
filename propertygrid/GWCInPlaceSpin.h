// The spin edit: an edit with an up-down pair at its right end. A click on
// the pair asks the owner to step the value, and holding it down repeats
// the step; Up and Down in the edit step it too.
#pragma once

#include <climits>

#include "propertygrid/GWCInPlaceComposite.h"

class GWCInPlaceSpin : public GWCInPlaceComposite {
 public:
  // The up-down pair's 32-bit range: minimum, maximum.
  static constexpr platform::window::MessageId kSetRange32 = platform::window::message::kUser + 111;

  GWCInPlaceSpin() : GWCInPlaceComposite(true) {}
  ~GWCInPlaceSpin() override { Destroy(); }

  // What a click on the pair does: +1 up, -1 down.
  void Step(int delta);
  int RangeMin() const { return min_; }
  int RangeMax() const { return max_; }

 protected:
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnTimer(int id) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  int min_ = INT_MIN;
  int max_ = INT_MAX;
  // The arrow at a point: +1 up, -1 down; 0 off the pair.
  int HalfAt(platform::window::Point p) const;
  void StopRepeat();

  int pressed_ = 0;  // +1 up, -1 down
  int held_ = 0;     // the arrow the button went down on, while it is held
};
