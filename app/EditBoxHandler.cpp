/*
 * Decodes the engine's key and focus commands into signal arguments; the last connected slot's
 * answer decides whether the event counts as handled.
 */
#include "app/EditBoxHandler.h"

namespace html = platform::html;

bool EditBoxHandler::HandleKey(const html::ElementPtr&, html::KeyParams& params) {
  if ((params.cmd & html::kSinking) == 0) return true;
  // Keeps the low two bits, so flags above them do not reach the enum.
  const auto kind = static_cast<KeyState>(params.cmd & 3u);
  return Key(static_cast<int>(params.keyCode), kind, static_cast<int>(params.modifiers)).value_or(false);
}

bool EditBoxHandler::HandleFocus(const html::ElementPtr&, html::FocusParams& params) {
  return Focus(static_cast<FocusState>(params.cmd & 1u)).value_or(false);
}
