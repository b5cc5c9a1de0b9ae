// The slider: a track bar over the value's whole number and, for
// "slideredit", an edit beside it. Dragging moves the value; one change is
// reported when a move ends somewhere else than it began.
#pragma once

#include <memory>

#include "propertygrid/GWCInPlaceComposite.h"
#include "propertygrid/TrackBarControl.h"

class GWCInPlaceSlider : public GWCInPlaceComposite {
 public:
  explicit GWCInPlaceSlider(bool withEdit) : GWCInPlaceComposite(withEdit) {}
  ~GWCInPlaceSlider() override;

  void Place(const Rect& cell) override;
  void Bind(const GWCDeepIterator& row) override;
  TrackBarControl* TrackBar() const { return track_.get(); }
  bool OnPartKey(const platform::window::KeyEvent& event) override;
  // A number typed in the edit is held to the track's range and moves the
  // thumb; anything else keeps the value.
  std::string OnPartCommit(const std::string& text) override;

 protected:
  bool OnCreate() override;
  void OnSize(platform::window::Size client) override;
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  void OnSetFocus(platform::window::Window* other) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  std::intptr_t OnNotify(platform::window::Notification& n) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  void Layout();
  // The track follows the value's text.
  void LoadValue();

  std::unique_ptr<TrackBarControl> track_;
};
