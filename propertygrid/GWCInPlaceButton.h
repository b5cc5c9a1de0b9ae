// The pop-up button: a "..." button at the right end of the value cell and,
// for the edit kinds, an edit over the rest. The button asks the program
// (which may open a dialog) and reports a change when it says so.
#pragma once

#include <memory>

#include "platform/window/Accessible.h"
#include "propertygrid/GWCInPlaceComposite.h"

class GWCInPlaceButton : public GWCInPlaceComposite {
 public:
  GWCInPlaceButton(bool editable, bool popup);
  ~GWCInPlaceButton() override;

  // What a click on the button does.
  virtual void ButtonAction();
  bool IsPressed() const { return pressed_; }
  bool OnPartKey(const platform::window::KeyEvent& event) override;
  // What the button does (a colour, a file, a font to choose).
  bool OpenFromRow() override;
  bool HasButtonStop() const override { return true; }
  // Readers: the button is a part of its own, named for its row.
  platform::window::AccessibleSource* Accessibility() override;

 protected:
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;
  bool TakesKey(int vk) const override;

 private:
  void SetPressed(bool pressed);

  std::unique_ptr<platform::window::AccessibleSource> accessibility_;
  bool popup_;
  bool pressed_ = false;
  bool tracking_ = false;
  bool rowDeleted_ = false;
};

// The font button: its button opens the font dialog on the value's font and
// colour; a font chosen replaces both.
class GWCInPlaceFontButton : public GWCInPlaceButton {
 public:
  GWCInPlaceFontButton() : GWCInPlaceButton(false, false) {}
  void ButtonAction() override;
};
