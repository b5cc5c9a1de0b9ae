// In-place controls made of parts: an optional edit over the value cell and
// a button at its right end (the list drop-down and the pop-up button). The
// composite paints off-screen and hands typed keys to its edit part.
#pragma once

#include <memory>

#include "platform/window/Font.h"
#include "platform/window/Window.h"
#include "propertygrid/GWCInPlace.h"
#include "propertygrid/GWCInPlaceEdit.h"

class GWCInPlaceComposite;

// The edit part: Tab and the arrow keys are the composite's.
class GWCPartEdit : public GWCInPlaceEdit {
 public:
  explicit GWCPartEdit(GWCInPlaceComposite& owner) : owner_(owner) {}

 protected:
  bool OnKey(const platform::window::KeyEvent& event) override;
  std::string TextToCommit() override;

 private:
  GWCInPlaceComposite& owner_;
};

class GWCInPlaceComposite : public platform::window::Window, public GWCInPlaceBase {
 public:
  using Rect = platform::window::Rect;

  explicit GWCInPlaceComposite(bool editable);
  ~GWCInPlaceComposite() override;

  void SetFont(const platform::window::Font& font);
  const platform::window::Font& GetFont() const { return font_; }
  void Bind(const GWCDeepIterator& row) override;
  // Lays the parts out over `cell` (the control's own rectangle).
  virtual void Place(const Rect& cell);
  GWCPartEdit* EditPart() const { return edit_.get(); }
  bool IsEditable() const { return editable_; }
  // The button strip at the right end, in client coordinates.
  Rect ButtonRect() const;

  // From the edit part: Tab leaves the edit; Enter and Esc as the part's
  // own, arrows as the composite decides. True when handled.
  virtual bool OnPartKey(const platform::window::KeyEvent& event);
  // The edit part is about to store `text`; returns what it stores.
  virtual std::string OnPartCommit(const std::string& text) { return text; }
  // Return, F4 or Alt+Down on the row: opens the picker or the list, the
  // keyboard's way to what a click on the button does. False when the
  // control has none.
  virtual bool OpenFromRow() { return false; }
  // Whether Tab on the row stops at the control's button before leaving
  // the grid.
  virtual bool HasButtonStop() const { return false; }

 protected:
  bool OnCreate() override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  void OnSize(platform::window::Size client) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;
  // Keys that did not bring the focus: the key that did is remembered from
  // the row window's question and not acted on twice.
  bool TakeFocusKey(int vk);
  // Hands a key on to the edit part and gives it the focus.
  bool ForwardToEdit(const platform::window::KeyEvent& event);
  // The area left of the button, with the value drawn as the value draws
  // itself (selected look when focused and `selectedLook`).
  void DrawValueArea(platform::window::Canvas& canvas, bool selectedLook);
  // Whether a window is one of this control's parts.
  virtual bool IsPart(const platform::window::Window* w) const;
  // Answers "WM_GWC_WANTFOCUS" for keys other than Ctrl, Shift, Tab, Enter.
  virtual bool TakesKey(int vk) const;

  platform::window::Font font_;
  std::unique_ptr<GWCPartEdit> edit_;
  bool editable_;
  int focusKey_ = 0;
};
