/*
 * Gives each thread its own Pango context, set up on first use with a fixed resolution and fixed
 * font options.
 */
#include "platform/window/TextContext.h"

#include <pango/pangocairo.h>

#include "platform/window/SystemMetrics.h"

namespace platform::window::detail {
namespace {

struct Holder {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;

  Holder() {
    map = pango_cairo_font_map_new();
    context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, kDotsPerInch);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Whole-pixel advances: text widths are integers, as the layouts expect.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    // Pango keeps its own copy of the options, so they can be freed here.
    cairo_font_options_destroy(options);
  }
  ~Holder() {
    g_object_unref(context);
    g_object_unref(map);
  }
};

}  // namespace

PangoContext* TextContext() {
  thread_local Holder holder;
  // The pointer is borrowed: the holder releases it when the thread ends, so callers must not
  // unref it or pass it to another thread.
  return holder.context;
}

}  // namespace platform::window::detail
