// The hot-key editor: the keys pressed in it become the value when it loses
// the focus. Its reports are posted, each with its own copy of the row.
#pragma once

#include "platform/window/Window.h"
#include "propertygrid/GWCHotKeyValue.h"
#include "propertygrid/GWCInPlace.h"

class GWCInPlaceHotKey : public platform::window::Window, public GWCInPlaceBase {
 public:
  GWCInPlaceHotKey() : GWCInPlaceBase(static_cast<platform::window::Window&>(*this)) {}
  ~GWCInPlaceHotKey() override { Destroy(); }

  void SetFont(const platform::window::Font& font);
  void SetHotKey(const GWCHotKey& key);
  GWCHotKey GetHotKey() const { return key_; }

 protected:
  void OnPaint(platform::window::Canvas& canvas, const platform::window::Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  bool OnKey(const platform::window::KeyEvent& event) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  platform::window::Font font_;
  GWCHotKey key_;
};

// The text of a hot key, as its value shows it.
std::string HotKeyText(const GWCHotKey& key);
