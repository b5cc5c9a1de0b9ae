// Editor kinds. A feel owns one in-place control, makes it on first use and
// moves it to whichever row of its kind is selected.
#pragma once

#include <memory>
#include <string>

#include "platform/window/Geometry.h"
#include "platform/window/Window.h"
#include "propertygrid/GWCDeepIterator.h"

class GWCControl;
class GWCPropertyList;
class PropertiesCtrl;

class GWCFeel {
 public:
  using Rect = platform::window::Rect;

  explicit GWCFeel(PropertiesCtrl* owner);
  virtual ~GWCFeel();
  GWCFeel(const GWCFeel&) = delete;
  GWCFeel& operator=(const GWCFeel&) = delete;

  // Gives the control the owner's font.
  void SetFont();
  // Places the control over `cell` for `row` and shows it; the base only
  // shows the control when there is one.
  virtual platform::window::Window* Show(Rect cell, const GWCDeepIterator& row);
  // Height bottom - 1 - top.
  virtual void Move(Rect cell, const GWCDeepIterator& row);
  // The rows are going away: the control lets go of its row.
  virtual void Unbind();
  // Whether the rows of this kind show their value masked (passwords).
  virtual bool MasksValue() const { return false; }
  // The character a masked value shows for each of its own.
  static char MaskChar(const GWCControl* owner);

  platform::window::Window* GetControl() const { return control_.get(); }
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

 protected:
  // Creates `control` hidden as a child of the row window with the feel's
  // id and the owner's font; false when the window could not be made.
  bool CreateControl(std::unique_ptr<platform::window::Window> control, std::uint32_t controlStyle = 0);
  // Tells the row window a control is about to be shown.
  void Announce();

  std::unique_ptr<platform::window::Window> control_;
  int id_ = 0;
  GWCPropertyList* list_;
  PropertiesCtrl* owner_;
  std::string name_;
};

// "edit" and "editpwd".
class GWCFeelEdit : public GWCFeel {
 public:
  GWCFeelEdit(PropertiesCtrl* owner, bool password = false) : GWCFeel(owner), password_(password) {}
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  // Centred on the value's text by the font's height.
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;
  bool MasksValue() const override { return password_; }

 private:
  bool password_;
};

// "multilineedit".
class GWCFeelMultilineEdit : public GWCFeel {
 public:
  using GWCFeel::GWCFeel;
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  // The whole cell below the text's top.
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;
};

// "list", "editlist" and "customlist".
class GWCFeelList : public GWCFeel {
 public:
  GWCFeelList(PropertiesCtrl* owner, bool editable, bool custom)
      : GWCFeel(owner), editable_(editable), custom_(custom) {}
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;

 private:
  bool editable_;
  bool custom_;
};

// "button", "editbutton", "popup" and "editpopup".
class GWCFeelButton : public GWCFeel {
 public:
  GWCFeelButton(PropertiesCtrl* owner, bool editable, bool popup)
      : GWCFeel(owner), editable_(editable), popup_(popup) {}
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;

 private:
  bool editable_;
  bool popup_;
};

// "editspin".
class GWCFeelEditSpin : public GWCFeel {
 public:
  using GWCFeel::GWCFeel;
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;
};

// "checkbox", "multicheckbox" and "radiobutton".
class GWCFeelChoice : public GWCFeel {
 public:
  enum Kind { kCheckBox, kMultiCheckBox, kRadioButton };
  GWCFeelChoice(PropertiesCtrl* owner, Kind kind) : GWCFeel(owner), kind_(kind) {}
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;

 private:
  Kind kind_;
};

// "datetime": the picker is made anew on every Show, so that its date or
// time style follows the row's value.
class GWCFeelDateTime : public GWCFeel {
 public:
  using GWCFeel::GWCFeel;
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;

 private:
  // The picker replaced by the last Show, its window gone; the object lives
  // on until the next Show, as its own handlers may still be running.
  std::unique_ptr<platform::window::Window> retired_;
};

// "hotkey".
class GWCFeelHotKey : public GWCFeel {
 public:
  using GWCFeel::GWCFeel;
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  // Centred by the font's height, one pixel in from the left.
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;
};

// "slider" and "slideredit".
class GWCFeelSlider : public GWCFeel {
 public:
  GWCFeelSlider(PropertiesCtrl* owner, bool withEdit) : GWCFeel(owner), withEdit_(withEdit) {}
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  // Without the edit the track starts one text indent into the cell.
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;

 private:
  bool withEdit_;
};

// "fontbutton".
class GWCFeelFontButton : public GWCFeel {
 public:
  using GWCFeel::GWCFeel;
  platform::window::Window* Show(Rect cell, const GWCDeepIterator& row) override;
  void Move(Rect cell, const GWCDeepIterator& row) override;
  void Unbind() override;
};
