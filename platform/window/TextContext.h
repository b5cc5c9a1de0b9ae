// The pango context all measuring and drawing of text uses: one per thread,
// fixed font options and 96 dots per inch, so that a text measures the same
// wherever it is drawn. Private to the window layer.
#pragma once

typedef struct _PangoContext PangoContext;

namespace platform::window::detail {

PangoContext* TextContext();

}  // namespace platform::window::detail
