/*
 * Builds the table of behaviours once, at first use, and searches it by name from then on. The
 * handlers are shared, so entries point to the same object for each element that uses them.
 */
#include "app/BehaviorRegistry.h"

#include "app/AccessKeysBehavior.h"
#include "app/CommandBehavior.h"
#include "app/HyperlinkBehavior.h"
#include "app/SplitterBehavior.h"
#include "app/TabsBehavior.h"

const std::vector<BehaviorRegistry::Entry>& BehaviorRegistry::Entries() {
  // Each behaviour asks for the groups it was made with.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    auto add = [&e](const char* name, std::shared_ptr<EventHandler> behavior) {
      // Read before the pointer is moved into the entry, after which `behavior` is empty.
      const unsigned groups = behavior->Subscription();
      e.push_back({name, groups, std::move(behavior)});
    };
    add("accesskeys", std::make_shared<AccessKeysBehavior>());
    add("command", std::make_shared<CommandBehavior>());
    add("hyperlink", std::make_shared<HyperlinkBehavior>());
    add("splitter", std::make_shared<SplitterBehavior>());
    add("tabs", std::make_shared<TabsBehavior>());
    return e;
  }();
  return entries;
}

const BehaviorRegistry::Entry* BehaviorRegistry::Find(std::string_view name) {
  for (const Entry& e : Entries()) {
    if (name == e.name) return &e;
  }
  return nullptr;
}
