// GDK key values as virtual keys of a US keyboard.
#pragma once

namespace platform::window {

// The virtual key of a GDK key value; 0 for keys the program has no use for.
int VirtualKeyFromKeyval(unsigned keyval);

}  // namespace platform::window
