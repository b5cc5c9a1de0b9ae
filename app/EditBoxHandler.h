// The search box's handler: it hears the box's keys on their way down to it
// and its focus changes, and asks its slots what to do with them.
#pragma once

#include <boost/signals2/signal.hpp>

#include "app/EventHandler.h"

class EditBoxHandler : public EventHandler {
 public:
  enum class KeyState { KeyDown = 0, KeyUp = 1, Character = 2 };
  enum class FocusState { Lost = 0, Got = 1 };

  // Both answer whether the event was handled; without a slot it was not.
  boost::signals2::signal<bool(int keyCode, KeyState kind, int modifiers)> Key;
  boost::signals2::signal<bool(FocusState state)> Focus;

  EditBoxHandler() : EventHandler(platform::html::kKeyEvents | platform::html::kFocusEvents) {}

 protected:
  // Keys on their way down are the slots' to take; on their way back up they
  // stop at the box, so the page around it never sees what was typed.
  bool HandleKey(const platform::html::ElementPtr& element, platform::html::KeyParams& params) override;
  bool HandleFocus(const platform::html::ElementPtr& element, platform::html::FocusParams& params) override;
};
