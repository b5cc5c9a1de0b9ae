// What every in-place editor control shares: the row it edits, the value
// cell it covers, the begin-edit flag, and the messages of the common
// contract towards the row window.
#pragma once

#include <string>

#include "platform/window/Window.h"
#include "propertygrid/GWCDeepIterator.h"

class GWCPropertyList;
class GWCPropertyValue;
class PropertiesCtrl;

class GWCInPlaceBase {
 public:
  explicit GWCInPlaceBase(platform::window::Window& self) : self_(self) {}
  virtual ~GWCInPlaceBase() = default;

  // The control edits `row` from now on (an empty iterator: nothing).
  virtual void Bind(const GWCDeepIterator& row) { row_ = row; }
  const GWCDeepIterator& Row() const { return row_; }
  void SetCell(const platform::window::Rect& cell) { cell_ = cell; }
  const platform::window::Rect& Cell() const { return cell_; }

  GWCPropertyValue* Value() const;
  PropertiesCtrl* Control() const;
  GWCPropertyList* ListWindow() const;

 protected:
  // The first change of an edit tells the row window, once.
  void BeginEdit();
  void EndEdit() { editing_ = false; }
  // Stores `text` into the value when it differs from the value's text,
  // repaints the rows and reports the change with `detail`. True when it
  // stored.
  bool Commit(const std::string& text, std::intptr_t detail = 0);
  // Sends the row window the change of the value, with `detail`.
  void SendChanged(std::intptr_t detail);
  // The focus went to `other`: the row window hears of it unless `other` is
  // the row window or one of its editors.
  void FocusLeft(platform::window::Window* other, bool always = false);
  void FocusToList();
  // Tab and Shift+Tab.
  void PostNextControl(bool backwards);
  // Posts a row message to the row window with its own copy of the row; it
  // is dropped when the row is gone by the time it arrives.
  void PostRowMessage(platform::window::MessageId id, std::intptr_t detail);

  platform::window::Window& self_;
  GWCDeepIterator row_;
  platform::window::Rect cell_;
  bool editing_ = false;
};
