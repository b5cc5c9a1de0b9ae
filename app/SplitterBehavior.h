// "splitter": an element between two sibling panes that resizes them while
// dragged. In a parent whose flow is "horizontal" it sets widths, otherwise
// heights: the narrower-than-half pane before it follows the pointer in
// pixels and the pane after it takes the rest ("100%"), or the other way
// round.
#pragma once

#include "app/EventHandler.h"

class SplitterBehavior : public EventHandler {
 public:
  SplitterBehavior() : EventHandler(platform::html::kMouseEvents) {}

 protected:
  bool HandleMouse(const platform::html::ElementPtr& element, platform::html::MouseParams& params) override;

 private:
  // Where the pointer was pressed, relative to the splitter; the splitter
  // moves with the boundary, so this stays the reference for the whole drag.
  platform::html::Point pressed_;
};
