/*
 * Turns a press and release on an element into a command record for the host window. The element's
 * "current" state carries the press over to the release, while the page's capture brings the
 * release here even from outside the box.
 */
#include "app/CommandBehavior.h"

#include "app/HostNotification.h"
#include "platform/html/Page.h"

namespace html = platform::html;

bool CommandBehavior::HandleMouse(const html::ElementPtr& element, html::MouseParams& params) {
  html::Page* page = element->OwnerPage();
  if (page == nullptr) return false;
  switch (params.cmd) {
    case html::kMouseDown:
      page->SetCapture(element);
      element->SetState(html::kStateCurrent);
      return true;
    case html::kMouseUp: {
      page->ReleaseCapture();
      const bool pressed = (element->State() & html::kStateCurrent) != 0;
      if (pressed) element->SetState(0, html::kStateCurrent);
      const html::Rect box = element->BorderBox();
      // The position is relative to the element, so the box is tested from the origin. An element
      // without an id sends nothing.
      const bool inside = html::Rect{0, 0, box.width, box.height}.Contains(params.pos);
      const std::string id = element->GetAttribute("id");
      if (pressed && inside && !id.empty()) {
        HostNotification record;
        record.code = HostNotification::kCommand;
        record.text = id;
        HostNotification::Send(element, record);
      }
      return true;
    }
    default:
      // Other events, and every event on its way down to its target.
      return false;
  }
}
