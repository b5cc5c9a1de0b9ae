// The desktop's text size as a zoom of the whole layer. Our windows lay out
// fixed pixel boxes, so growing only the text would clip it; instead the
// layer keeps its own coordinates and the backend shows them `zoom` times
// larger: the native windows, their sizes and limits, the pointer, the
// caret given to input methods and the parts shown to screen readers all
// pass through these conversions. The pictures are made at an integer
// scale at least as dense as the screen's and drawn down to it.
#pragma once

#include "platform/window/Geometry.h"

namespace platform::window::desktop_zoom {

// The zoom for a font resolution in dots per inch (96 is 1) on a screen
// whose work area is `screen` (empty: unknown): in quarter steps, between 1
// and kMaxZoom, and no more than leaves kLeastScreen of the layer's pixels
// on the screen, so that every window stays whole and reachable. No
// resolution (zero or less) is 1; text smaller than our layouts were made
// for is not followed.
double FromResolution(double dpi, Size screen);
constexpr double kMaxZoom = 3.0;
constexpr Size kLeastScreen{800, 600};

// The desktop's now, from GTK's font resolution (Xft/DPI, the desktop's
// text-scaling factor, GDK_DPI_SCALE) and the work area of the primary
// monitor. GTK must be initialised; GUI thread.
double Read();

// The zoom the layer is shown at: Read() when first asked, then whatever
// the backend last set as it follows the desktop. Everything that turns
// layer pixels into the desktop's (input methods, screen readers) asks
// here, so that all of it changes at once.
double Current();
void SetCurrent(double zoom);

// Where a top-level window at `bounds` goes when the work area, in the
// layer's pixels, shrank to `work` under a larger zoom: unchanged if it is
// still inside; else moved in, and made smaller where it is larger than
// the work area, though never below `least`.
Rect Reachable(const Rect& bounds, const Rect& work, Size least);

// The integer picture scale for a zoom on a screen of `deviceScale`.
int PictureScale(double zoom, int deviceScale);

// Layer pixels to the desktop's; rectangles grow outwards.
int ToDesktop(int v, double zoom);
Point ToDesktop(Point p, double zoom);
Size ToDesktop(Size s, double zoom);
Rect ToDesktop(const Rect& r, double zoom);
// The desktop's pixels to the layer's (a point: the layer pixel it lies in).
Point ToLayer(double x, double y, double zoom);
Size ToLayer(Size s, double zoom);
Rect ToLayer(const Rect& r, double zoom);

}  // namespace platform::window::desktop_zoom
