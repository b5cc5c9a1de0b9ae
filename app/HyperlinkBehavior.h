// "hyperlink": tells the window when the pointer enters or leaves a link,
// and follows the link on a click or on Space or Enter: an anchor in the
// page is scrolled into view, a named target element gets the page at the
// address, anything else goes to the window.
#pragma once

#include "app/EventHandler.h"

class HyperlinkBehavior : public EventHandler {
 public:
  HyperlinkBehavior()
      : EventHandler(platform::html::kMouseEvents | platform::html::kKeyEvents | platform::html::kFocusEvents |
                     platform::html::kMethodCalls) {}

 protected:
  bool HandleMouse(const platform::html::ElementPtr& element, platform::html::MouseParams& params) override;
  bool HandleKey(const platform::html::ElementPtr& element, platform::html::KeyParams& params) override;
  bool HandleMethodCall(const platform::html::ElementPtr& element, platform::html::MethodParams& params) override;

 private:
  static void Notify(const platform::html::ElementPtr& element, unsigned kind);
  static void Click(const platform::html::ElementPtr& element);
};
