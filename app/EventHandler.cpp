/*
 * Connects handlers to page elements and sorts incoming events by group. Attach hands the element
 * a handler together with that handler's own subscription; events then enter through
 * HandleElementEvent and reach ElementProc, which calls the matching virtual operation and passes
 * its answer back.
 */
#include "app/EventHandler.h"

namespace html = platform::html;

void EventHandler::Attach(const std::shared_ptr<EventHandler>& handler, const html::ElementPtr& element) {
  // A null handler or element is skipped silently, so the caller gets no sign that nothing was
  // attached.
  if (handler && element) element->AttachHandler(handler, handler->Subscription());
}

bool EventHandler::ElementProc(EventHandler* handler, const html::ElementPtr& element, unsigned group,
                               html::EventParams* params) {
  if (handler == nullptr || params == nullptr) return false;
  switch (group) {
    case html::kInitialization:
      if (params->cmd == html::kAttached) handler->Attached(element);
      if (params->cmd == html::kDetached) handler->Detached(element);
      // Other commands of this group also count as handled, though they call nothing.
      return true;
    case html::kMouseEvents:
      // The group alone picks the cast, here and below, with no runtime check: params must really
      // be the type that belongs to the group.
      return handler->HandleMouse(element, static_cast<html::MouseParams&>(*params));
    case html::kKeyEvents:
      return handler->HandleKey(element, static_cast<html::KeyParams&>(*params));
    case html::kFocusEvents:
      return handler->HandleFocus(element, static_cast<html::FocusParams&>(*params));
    case html::kScrollEvents:
      return handler->HandleScroll(element, static_cast<html::ScrollParams&>(*params));
    case html::kTimerEvents:
      return handler->HandleTimer(element, static_cast<html::TimerParams&>(*params));
    case html::kSizeEvents:
      return handler->HandleSize(element);
    case html::kDrawEvents:
      return handler->HandleDraw(element, static_cast<html::DrawParams&>(*params));
    case html::kDataArrivedEvents:
      return handler->HandleDataArrived(element, static_cast<html::DataArrivedParams&>(*params));
    case html::kBehaviorEvents:
      return handler->HandleBehaviorEvent(element, static_cast<html::BehaviorEventParams&>(*params));
    case html::kMethodCalls:
      return handler->HandleMethodCall(element, static_cast<html::MethodParams&>(*params));
    default:
      return false;
  }
}
