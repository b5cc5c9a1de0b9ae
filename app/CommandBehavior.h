// "command": an element that acts as a push button. A press captures the
// pointer and marks the element current; the release inside its box tells
// the window the element's id.
#pragma once

#include "app/EventHandler.h"

class CommandBehavior : public EventHandler {
 public:
  CommandBehavior() : EventHandler(platform::html::kMouseEvents) {}

 protected:
  bool HandleMouse(const platform::html::ElementPtr& element, platform::html::MouseParams& params) override;
};
