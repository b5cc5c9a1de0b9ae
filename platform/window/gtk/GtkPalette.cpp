/*
 * Reads the text and background colours of a text view from GTK's current theme and decides from
 * them, and from the theme's name, whether the program needs a palette of its own. A high-contrast
 * name is tested first, then the two colours are compared by luminance. A null result means the
 * default look stays.
 */
#include "platform/window/gtk/GtkPalette.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::window::gtk_palette {
namespace {

// A style context for a text view ("view" nodes carry the colours of text
// on its background in every theme), in `state`.
GtkStyleContext* ViewContext() {
  // Builds the node path window, then textview, without creating widgets. The context keeps its
  // own hold on the path, and the caller must unref the context.
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  gtk_widget_path_iter_set_object_name(path, -1, "window");
  gtk_widget_path_iter_add_class(path, -1, "background");
  gtk_widget_path_append_type(path, GTK_TYPE_TEXT_VIEW);
  gtk_widget_path_iter_set_object_name(path, -1, "textview");
  gtk_widget_path_iter_add_class(path, -1, "view");
  GtkStyleContext* context = gtk_style_context_new();
  gtk_style_context_set_path(context, path);
  gtk_widget_path_unref(path);
  return context;
}

// Clamps each channel and rounds it to a byte, so 0.5 becomes 128. The alpha of the colour is
// dropped and the result is opaque.
graphics::Argb ArgbOf(const GdkRGBA& c) {
  auto byte = [](double v) { return static_cast<graphics::Argb>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return 0xFF000000u | (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
}

// Relative luminance, from 0 for black to 1 for white: the channels are made linear before
// weighting, as sRGB bytes do not grow evenly with light.
double Luminance(graphics::Argb c) {
  auto linear = [](graphics::Argb v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((c >> 16) & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}

struct Colours {
  graphics::Argb text, background;
};

// The state is set on the context before the lookups that name it. The background comes back as an
// allocated copy to be freed; white stands in if there is none.
Colours Read(GtkStyleContext* c, GtkStateFlags state) {
  gtk_style_context_set_state(c, state);
  GdkRGBA fg{}, *bg = nullptr;
  gtk_style_context_get_color(c, state, &fg);
  gtk_style_context_get(c, state, GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &bg, nullptr);
  Colours out{ArgbOf(fg), bg != nullptr ? ArgbOf(*bg) : 0xFFFFFFFFu};
  if (bg != nullptr) gdk_rgba_free(bg);
  return out;
}

}  // namespace

std::string ThemeName() {
  if (const char* env = g_getenv("GTK_THEME"); env != nullptr && *env != '\0') {
    std::string name(env);
    // "Adwaita:dark" gives "Adwaita"; without a colon, find returns npos and the whole name is
    // kept.
    return name.substr(0, name.find(':'));
  }
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-theme-name", &name, nullptr);
  std::string out = name != nullptr ? name : "";
  g_free(name);
  return out;
}

std::shared_ptr<const graphics::Palette> FromTheme() {
  std::string lower = ThemeName();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  GtkStyleContext* context = ViewContext();
  const Colours normal = Read(context, GTK_STATE_FLAG_NORMAL);
  g_object_unref(context);
  using Kind = graphics::Palette::Kind;
  // Tested before the luminance, since a high-contrast theme may also be dark and would otherwise
  // get the Dark kind.
  if (lower.find("highcontrast") != std::string::npos) {
    return std::make_shared<graphics::Palette>(Kind::HighContrast, normal.text, normal.background);
  }
  // Dark: the text is lighter than what it stands on.
  if (Luminance(normal.background) < Luminance(normal.text)) {
    return std::make_shared<graphics::Palette>(Kind::Dark, normal.text, normal.background);
  }
  return nullptr;
}

}  // namespace platform::window::gtk_palette
