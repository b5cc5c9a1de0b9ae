// The date and time editor: a picker over the value cell. What the user
// picks becomes the value when the picker loses the focus (to anything but
// its own calendar); the report of the change is posted with its own copy
// of the row.
#pragma once

#include <optional>

#include "propertygrid/DateTimePickerControl.h"
#include "propertygrid/GWCDateTimeValue.h"
#include "propertygrid/GWCInPlace.h"

class GWCInPlaceDateTime : public DateTimePickerControl, public GWCInPlaceBase {
 public:
  GWCInPlaceDateTime() : GWCInPlaceBase(static_cast<platform::window::Window&>(*this)) {}
  ~GWCInPlaceDateTime() override { Destroy(); }

  void Bind(const GWCDeepIterator& row) override;
  // The value's date and time into the picker.
  void LoadValue();

  // The date and time a value holds; none when it holds no valid date.
  static std::optional<DateTime> DateTimeOf(const GWCDateTimeValue& value);

 protected:
  void OnDateTimeChange() override;
  void OnDropDown() override;
  void OnCloseUp() override;
  Colour BackgroundColour() const override;
  void DrawDropButton(platform::window::Canvas& canvas, const Rect& r, bool pressed) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  void CommitValue();

  // The user changed the picker since the value was loaded. A value that
  // holds no date keeps none unless the user picks one.
  bool changed_ = false;
};
