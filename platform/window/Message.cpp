/*
 * Hands out message numbers by name from one process-wide table that lives until exit, so a number
 * once given stays valid.
 */
#include "platform/window/Message.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/text/NoCase.h"

namespace platform::window {

MessageId RegisterMessage(std::string_view name) {
  if (name.empty()) return 0;
  static std::mutex lock;
  static auto* names = new std::map<std::string, MessageId, text::NoCaseLess>;
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = names->find(name); it != names->end()) return it->second;
  // The table's size picks the number: the first name gets 0xC000, the second 0xC001.
  const MessageId next = message::kFirstRegistered + static_cast<MessageId>(names->size());
  if (next > message::kLastRegistered) return 0;
  names->emplace(std::string(name), next);
  return next;
}

}  // namespace platform::window
