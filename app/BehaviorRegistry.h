// The element behaviours pages name in their style ("behavior: command"),
// looked up by exact name. Each is one shared handler object with the event
// groups it asks for; per-element state lives in the elements.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/EventHandler.h"

class BehaviorRegistry {
 public:
  struct Entry {
    const char* name;
    unsigned groups;
    std::shared_ptr<EventHandler> behavior;
  };

  // Null for a name that is not registered.
  static const Entry* Find(std::string_view name);
  static const std::vector<Entry>& Entries();
};
