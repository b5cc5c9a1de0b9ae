/*
 * Makes an element act as a link. Pointer movement is reported to the host as records, while a
 * completed mouse click or a key release goes through Click. That tries an anchor on the same page
 * first, then a target element to load into, and leaves the address to the host only when neither
 * applies.
 */
#include "app/HyperlinkBehavior.h"

#include "app/HostNotification.h"
#include "platform/html/Page.h"

namespace html = platform::html;

void HyperlinkBehavior::Notify(const html::ElementPtr& element, unsigned kind) {
  html::Page* page = element->OwnerPage();
  // An element on no page has no base address to combine with and no host to tell.
  if (page == nullptr) return;
  HostNotification record;
  record.code = HostNotification::kHyperlink;
  record.kind = kind;
  record.url = page->CombineUrl(element->GetAttribute("href"));
  record.target = element->GetAttribute("target");
  HostNotification::Send(element, record);
}

void HyperlinkBehavior::Click(const html::ElementPtr& element) {
  html::Page* page = element->OwnerPage();
  if (page == nullptr) return;
  // Posted before the destination is chosen, so it is sent for anchors and frames too.
  page->PostEvent(element, html::kHyperlinkClick, element);

  const std::string href = element->GetAttribute("href");
  // For "#top" the name is "top", matched against id or name. If nothing matches, the link goes on
  // to the steps below like any other.
  if (!href.empty() && href[0] == '#') {
    const std::string name = href.substr(1);
    if (html::ElementPtr anchor = page->SelectFirst(page->Root(), "[id='" + name + "'],[name='" + name + "']")) {
      anchor->ScrollIntoView();
      return;
    }
  }
  // Targets that begin with "_" name windows, never elements.
  const std::string target = element->GetAttribute("target");
  if (!target.empty() && target[0] != '_') {
    if (html::ElementPtr frame = page->SelectFirst(page->Root(), "#" + target)) {
      page->LoadInto(frame, page->CombineUrl(href));
      return;
    }
  }
  Notify(element, HostNotification::kClicked);
}

bool HyperlinkBehavior::HandleMouse(const html::ElementPtr& element, html::MouseParams& params) {
  switch (params.cmd) {
    case html::kMouseEnter:
      Notify(element, HostNotification::kPointerEntered);
      return false;
    case html::kMouseLeave:
      Notify(element, HostNotification::kPointerLeft);
      return false;
    case html::kMouseDown:
      if ((params.buttons & html::kMainButton) == 0) return false;
      element->SetState(html::kStateCurrent);
      return true;
    case html::kMouseUp:
      // A release counts only after a press of the main button on this element, which set the
      // current state.
      if ((element->State() & html::kStateCurrent) == 0) return false;
      // Cleared before Click, so the pressed state is gone when the link is followed.
      element->SetState(0, html::kStateCurrent);
      Click(element);
      return true;
    default:
      return false;
  }
}

bool HyperlinkBehavior::HandleKey(const html::ElementPtr& element, html::KeyParams& params) {
  // Acts on release, so holding the key down does not follow the link repeatedly.
  if (params.cmd != html::kKeyUp || (params.keyCode != html::kVkSpace && params.keyCode != html::kVkReturn)) {
    return false;
  }
  Click(element);
  return true;
}

bool HyperlinkBehavior::HandleMethodCall(const html::ElementPtr& element, html::MethodParams& params) {
  if (params.method != html::kMethodClick) return false;
  if (html::Page* page = element->OwnerPage()) page->SetFocus(element);
  return true;
}
