/*
 * Turns a mouse drag into new sizes for the panes on either side. Pressing captures the mouse and
 * notes the position, moves count only while the capture is held, and releasing ends it.
 */
#include "app/SplitterBehavior.h"

#include "platform/html/Page.h"

namespace html = platform::html;

bool SplitterBehavior::HandleMouse(const html::ElementPtr& element, html::MouseParams& params) {
  html::Page* page = element->OwnerPage();
  if (page == nullptr) return false;
  switch (params.cmd) {
    case html::kMouseDown:
      pressed_ = params.pos;
      page->SetCapture(element);
      return true;
    case html::kMouseUp:
      if (page->Capture() != element) return false;
      page->ReleaseCapture();
      return true;
    case html::kMouseMove:
      break;
    default:
      return false;
  }
  if (page->Capture() != element) return false;
  const html::ElementPtr parent = element->Parent();
  const html::ElementPtr before = element->PreviousSibling();
  const html::ElementPtr after = element->NextSibling();
  if (!parent || !before || !after) return true;
  const bool horizontal = parent->ComputedStyle("flow") == "horizontal";
  const int offset = horizontal ? params.pos.x - pressed_.x : params.pos.y - pressed_.y;
  if (offset == 0) return true;
  const char* property = horizontal ? "width" : "height";
  auto size = [horizontal](const html::ElementPtr& e) {
    const html::Rect box = e->ContentBox();
    return horizontal ? box.width : box.height;
  };
  // Only the smaller pane gets pixels. With a parent of 500, a pane before of 200, a press at 3
  // and a move to 13, the offset is 10 and the pane becomes 210px. A size below 0 is ignored, so
  // the last one stays.
  if (2 * size(before) < size(parent)) {
    const int wanted = size(before) + offset;
    if (wanted < 0) return true;
    before->SetStyle(property, std::to_string(wanted) + "px");
    after->SetStyle(property, "100%");
  } else {
    const int wanted = size(after) - offset;
    if (wanted < 0) return true;
    after->SetStyle(property, std::to_string(wanted) + "px");
    before->SetStyle(property, "100%");
  }
  parent->Update();
  return true;
}
