// "accesskeys": keyboard access to elements by their "accesskey" or
// "accesskey-alt" attribute. A key gets a name ("!A", "^F5", or with Alt the
// character typed), and the first enabled and visible element carrying that
// name is clicked.
#pragma once

#include <string>

#include "app/EventHandler.h"

namespace platform::html {
class Page;
}

class AccessKeysBehavior : public EventHandler {
 public:
  AccessKeysBehavior() : EventHandler(platform::html::kKeyEvents) {}

  // The name of a key event; empty for keys that have none.
  static std::string KeyName(unsigned cmd, unsigned keyCode, unsigned modifiers);

 protected:
  bool HandleKey(const platform::html::ElementPtr& element, platform::html::KeyParams& params) override;

 private:
  static bool Activate(platform::html::Page& page, const platform::html::ElementPtr& root, const std::string& name);
};
