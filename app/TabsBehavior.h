// "tabs": an element holding tabs (each with a "panel" attribute naming its
// panel) and panels (each with a "name"). Clicking a tab, or Home, End,
// Left, Right and Ctrl+(Shift+)Tab, selects a tab and its panel; a tab with
// an id tells the window like a command.
#pragma once

#include "app/EventHandler.h"

class TabsBehavior : public EventHandler {
 public:
  TabsBehavior()
      : EventHandler(platform::html::kMouseEvents | platform::html::kKeyEvents | platform::html::kFocusEvents) {}

 protected:
  bool HandleMouse(const platform::html::ElementPtr& element, platform::html::MouseParams& params) override;
  bool HandleKey(const platform::html::ElementPtr& element, platform::html::KeyParams& params) override;

 private:
  static void Select(const platform::html::ElementPtr& element, const platform::html::ElementPtr& tab);
};
