// The owner-drawn editors: a check box, a check box per option, and a radio
// button per option. Boxes and buttons are drawn by the grid's painter.
#pragma once

#include "platform/window/Window.h"
#include "propertygrid/GWCInPlace.h"

class GWCInPlaceOwnerDrawn : public platform::window::Window, public GWCInPlaceBase {
 public:
  using Rect = platform::window::Rect;

  GWCInPlaceOwnerDrawn() : GWCInPlaceBase(static_cast<platform::window::Window&>(*this)) {}
  ~GWCInPlaceOwnerDrawn() override { Destroy(); }

  void SetFont(const platform::window::Font& font);
  void Bind(const GWCDeepIterator& row) override;

 protected:
  // Draws the control on an off-screen canvas of its size.
  virtual void Draw(platform::window::Canvas& canvas) = 0;
  // The box or button of a line of `line` height at top `y`.
  Rect BoxAt(int y, int line) const;
  void DrawLabel(platform::window::Canvas& canvas, const Rect& box, int y, int line, const std::string& text);
  // Tab, Esc; true when handled.
  bool CommonKey(const platform::window::KeyEvent& event);
  // Toggles "True"/"False" of `value` and reports it.
  void Toggle(GWCPropertyValue* value);

  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

  platform::window::Font font_;
  int focusRow_ = 0;
};

// "checkbox": Space or a click toggles the value between "True" and "False".
class GWCInPlaceCheckBox : public GWCInPlaceOwnerDrawn {
 protected:
  void Draw(platform::window::Canvas& canvas) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
};

// "multicheckbox": each option holds "True" or "False".
class GWCInPlaceMultiCheck : public GWCInPlaceOwnerDrawn {
 public:
  int FocusRow() const { return focusRow_; }

 protected:
  void Draw(platform::window::Canvas& canvas) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  int LineHeight() const;
};

// "radiobutton": one option is the value.
class GWCInPlaceRadio : public GWCInPlaceOwnerDrawn {
 protected:
  void Draw(platform::window::Canvas& canvas) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  int LineHeight() const;
  int Chosen() const;
  void Choose(int index);
};
