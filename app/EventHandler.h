// The base of every element event handler of the program (the behaviours,
// the search box's handler): the element procedure turns each engine call
// into a call of the overridable operation of the event's group.
#pragma once

#include <memory>

#include "platform/html/Element.h"
#include "platform/html/Events.h"

class EventHandler : public platform::html::ElementHandler {
 public:
  explicit EventHandler(unsigned subscription) : subscription_(subscription) {}

  // The event groups the handler asks for when it is attached.
  unsigned Subscription() const { return subscription_; }

  // Attaches `handler` to `element` with its subscription.
  static void Attach(const std::shared_ptr<EventHandler>& handler, const platform::html::ElementPtr& element);

  // The element procedure. Initialisation: command 1 calls Attached,
  // command 0 Detached, and answers handled. The other groups go to their
  // operation. No handler, or a group not known, answers not handled.
  static bool ElementProc(EventHandler* handler, const platform::html::ElementPtr& element, unsigned group,
                          platform::html::EventParams* params);

  bool HandleElementEvent(const platform::html::ElementPtr& element, unsigned group,
                          platform::html::EventParams& params) final {
    return ElementProc(this, element, group, &params);
  }

 protected:
  virtual void Attached(const platform::html::ElementPtr&) {}
  virtual void Detached(const platform::html::ElementPtr&) {}
  virtual bool HandleMouse(const platform::html::ElementPtr&, platform::html::MouseParams&) { return false; }
  virtual bool HandleKey(const platform::html::ElementPtr&, platform::html::KeyParams&) { return false; }
  virtual bool HandleFocus(const platform::html::ElementPtr&, platform::html::FocusParams&) { return false; }
  virtual bool HandleScroll(const platform::html::ElementPtr&, platform::html::ScrollParams&) { return false; }
  virtual bool HandleTimer(const platform::html::ElementPtr&, platform::html::TimerParams&) { return false; }
  virtual bool HandleSize(const platform::html::ElementPtr&) { return false; }
  virtual bool HandleDraw(const platform::html::ElementPtr&, platform::html::DrawParams&) { return false; }
  virtual bool HandleDataArrived(const platform::html::ElementPtr&, platform::html::DataArrivedParams&) {
    return false;
  }
  virtual bool HandleBehaviorEvent(const platform::html::ElementPtr&, platform::html::BehaviorEventParams&) {
    return false;
  }
  virtual bool HandleMethodCall(const platform::html::ElementPtr&, platform::html::MethodParams&) { return false; }

 private:
  unsigned subscription_;
};
