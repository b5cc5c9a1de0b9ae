// Tests on a virtual X server: the real pointer of the display GTK uses,
// moved and pressed through the server's test extension, so that the
// program gets the events a person's mouse would give, in their order and
// with their coordinates. GUI thread only, after GTK is initialised.
#pragma once

#include "platform/window/Geometry.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::window::testing {

// False when the display is not X11 or lacks the extension.
bool PointerAvailable();
// Screen coordinates of the layer (the desktop text size applied).
void MovePointer(Point screen);
void PressLeftButton();
void ReleaseLeftButton();
// Where the pointer is.
void ClickMiddleButton();
// Where the X server has the top-level GTK window: its origin on the
// screen in the desktop's pixels, asked of the server itself.
Point ServerOrigin(GtkWidget* gtkWindow);
// The least size the window asks the window manager for, as the server
// holds it; empty when it asks for none.
Size ServerMinimumSize(GtkWidget* gtkWindow);
// Presses and releases the key of an X key symbol, as the keyboard would:
// it goes to the window that has the server's input focus.
void TapKey(unsigned long keysym);
// Makes sure a key gives `keysym` (Compose, a dead key), putting it on a
// spare key code when the keyboard has none; false when it cannot.
bool MapKey(unsigned long keysym);
// The key alone, held or let go (a modifier, for the keys tapped meanwhile).
void PressKey(unsigned long keysym);
void ReleaseKey(unsigned long keysym);

}  // namespace platform::window::testing
