// The in-place edit: one line over the value cell. Enter commits, Esc puts
// the value's text back, Tab moves on; leaving it commits.
#pragma once

#include "platform/window/controls/EditControl.h"
#include "propertygrid/GWCInPlace.h"

class GWCInPlaceEdit : public platform::window::controls::EditControl, public GWCInPlaceBase {
 public:
  GWCInPlaceEdit() : GWCInPlaceBase(static_cast<platform::window::Window&>(*this)) {}
  ~GWCInPlaceEdit() override { Destroy(); }

  // The value's edit text into the field.
  void LoadValue();
  // The field's text into the value, when it differs.
  bool CommitText(std::intptr_t detail = 0);
  // A text the value would not take: says why and keeps the text, with the
  // keyboard in the field, for correction. False when the text is taken.
  bool RefuseText();

 protected:
  // What the field's text stores; the field then shows it.
  virtual std::string TextToCommit() { return Text(); }
  void OnChange() override;
  platform::window::Colour BackgroundColour() const override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;
};

// The multi-line edit: Enter commits unless Ctrl is down (Ctrl+Enter breaks
// the line); Up and Down move between lines.
class GWCInPlaceMultiLineEdit : public GWCInPlaceEdit {
 public:
  GWCInPlaceMultiLineEdit() { SetMultiLine(true); }

 protected:
  bool OnKey(const platform::window::KeyEvent& event) override;
};

// The margin that lines typed text up with painted text.
void SetGridEditMargins(platform::window::controls::EditControl& edit);
