// Names of the keys of a US keyboard as people read them on the key caps
// ("Ctrl", "Page Up", "Num 1"), and shortcuts written with them.
#pragma once

#include <string>

#include "platform/window/Keys.h"

namespace platform::window::desktop {

// The name of the key with this scan code; the extended keys are the ones
// added beside the original keyboard ("Right Ctrl", the arrows). Empty for
// a code no key has.
std::string KeyNameOfScanCode(ScanCode code);

// The name of a virtual key, through its scan code on a US keyboard; keys
// without one (the Windows keys, F13 and above) are named directly.
std::string KeyName(int vk);

// The modifiers set in `modifiers` (modifier::kControl, kShift, kAlt), in
// that order, then the key, joined by " + ": "Ctrl + Shift + F5". Empty
// when the key is 0.
std::string ShortcutName(int vk, unsigned modifiers);

}  // namespace platform::window::desktop
