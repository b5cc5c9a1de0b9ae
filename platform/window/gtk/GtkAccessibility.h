// The layer's windows and the parts they draw, shown to screen readers as
// ATK objects: the drawing area that shows a top-level window gets an
// accessible whose children are that window's parts and child windows,
// each of them an object with its role, name, states, place on the screen,
// its action, and for editable parts its text.
//
// Objects are made only when a reader asks (GTK asks for the area's
// accessible only once its bridge is loaded), so without a reader nothing
// here costs anything. All of it runs on the GUI thread.
#pragma once

#include <cstdint>

#include "platform/window/WindowHandle.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::window {

class Window;

namespace gtk_accessibility {

// A drawing area whose accessible shows the top-level window `topLevel`.
GtkWidget* NewSurfaceArea(WindowHandle topLevel);

// The layer's focus moved to `focus` (null: none of our windows).
void FocusMoved(Window* focus);
// The keyboard is on the part `key` of `window` (0: the window itself).
void PartFocused(Window& window, std::uintptr_t key);
// The parts of `window` changed: states that changed are announced.
void PartsChanged(Window& window);
// The text or caret of `window` (an edit field with the keyboard) changed:
// what was typed or removed and where the caret went are told.
void TextCaretMoved(Window& window);
// The layer did some work: what was read of the windows may be stale.
void LayerWorked();
// Drops the objects of windows that no longer exist.
void ForgetDeadWindows();

}  // namespace gtk_accessibility
}  // namespace platform::window
