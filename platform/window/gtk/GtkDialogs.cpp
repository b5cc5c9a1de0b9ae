/*
 * Shows native GTK dialogs for picking a file, a colour or a font and turns the answers back into
 * the program's own types. Each of the three methods hands a lambda to OnGuiThread, which builds a
 * ModalDialog over the owner's window, fills it from the request, runs it and writes an optional
 * local of the method. That optional stays empty unless the person confirms. The helpers above the
 * methods convert in both directions: colours between bytes and fractions, fonts between pixels
 * and Pango points, and filters between list positions and GTK objects.
 */
#include "platform/window/gtk/GtkDialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/Utf8.h"
#include "platform/window/dialogs/FileDialog.h"
#include "platform/window/gtk/GtkModal.h"

namespace platform::window::desktop {
namespace {

// The program measures fonts at 96 pixels to the inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Alpha is fixed at 1.0, since the dialogs here turn alpha off.
GdkRGBA ToRgba(Colour c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }

// Clamping comes before the cast because a negative channel would wrap to a huge unsigned value.
// Rounding to nearest makes 0.5 become 128 (127.5 rounded up), and a byte sent through ToRgba
// comes back unchanged.
Colour FromRgba(const GdkRGBA& c) {
  const auto channel = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return Colour::Rgb(channel(c.red), channel(c.green), channel(c.blue));
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The filters of the request on the chooser, in order; the one whose
// pattern the initial name gives ("*.tws") is selected, else the first.
std::vector<GtkFileFilter*> AddFilters(GtkFileChooser* chooser, const FileDialogRequest& r) {
  // The chooser owns the filters once they are added; this vector only borrows the pointers, so it
  // must not outlive the chooser's hold on them. Its order is that of ParseFilters, which lets
  // SelectedFilter turn a pointer back into an index.
  std::vector<GtkFileFilter*> added;
  GtkFileFilter* selected = nullptr;
  for (const FileFilter& f : ParseFilters(r.filters)) {
    GtkFileFilter* g = gtk_file_filter_new();
    gtk_file_filter_set_name(g, text::RepairUtf8(f.description).c_str());
    for (const std::string& p : f.patterns) {
      gtk_file_filter_add_pattern(g, CaseFoldedGlob(p).c_str());
      // The first match wins, ignoring ASCII case. A name without a wildcard selects nothing here,
      // even if it equals a pattern, because it is a real file name.
      if (selected == nullptr && HasWildcard(r.initialName) && g_ascii_strcasecmp(p.c_str(), r.initialName.c_str()) == 0) {
        selected = g;
      }
    }
    gtk_file_chooser_add_filter(chooser, g);
    added.push_back(g);
  }
  if (selected == nullptr && !added.empty()) selected = added.front();
  if (selected != nullptr) gtk_file_chooser_set_filter(chooser, selected);
  return added;
}

// Finds the current filter by pointer identity and gives its zero-based position. With no filters,
// or a current one that is not in the list, the answer is 0.
std::size_t SelectedFilter(GtkFileChooser* chooser, const std::vector<GtkFileFilter*>& filters) {
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  const auto it = std::find(filters.begin(), filters.end(), current);
  return it == filters.end() ? 0 : static_cast<std::size_t>(it - filters.begin());
}

GtkWidget* CheckBox(const char* label, const char* name, bool on) {
  GtkWidget* box = gtk_check_button_new_with_mnemonic(label);
  gtk_widget_set_name(box, name);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), on ? TRUE : FALSE);
  return box;
}

// The caller owns the result and must free it with pango_font_description_free.
PangoFontDescription* DescriptionOf(const LogicalFont& logical) {
  const Font font(logical);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.Family().c_str());
  // Pango sizes are points times PANGO_SCALE (1024): an em of 16 pixels is 12 points, so 12288 is
  // stored.
  pango_font_description_set_size(d, static_cast<gint>(std::lround(font.EmPixels() * kPointsPerPixel * PANGO_SCALE)));
  // A weight of 0 would become 100 here, as the clamp keeps to the 100 to 900 range.
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(logical.weight, 100, 900)));
  pango_font_description_set_style(d, logical.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// The chosen font in the program's terms; the face keeps the name the
// program gave it while the person kept the family it stands for.
LogicalFont LogicalOf(const PangoFontDescription* d, const LogicalFont& initial) {
  // Starting from the initial font carries over every field that the description does not set,
  // underline and strike-out among them.
  LogicalFont f = initial;
  if (const char* family = pango_font_description_get_family(d)) {
    // The comparison is with the resolved family, not with the face, because DescriptionOf put the
    // resolved family in the dialog.
    if (g_ascii_strcasecmp(family, Font(initial).Family().c_str()) != 0) f.face = family;
  }
  const gint size = pango_font_description_get_size(d);
  // A size of 0 means none was set, so the initial height stays.
  if (size > 0) {
    // An absolute size is already in pixels, while any other is in points: 12288 gives 12 points,
    // then 16 pixels and a height of -16.
    const double pixels = pango_font_description_get_size_is_absolute(d)
                              ? static_cast<double>(size) / PANGO_SCALE
                              : static_cast<double>(size) / PANGO_SCALE / kPointsPerPixel;
    // The minimum of 1 keeps a tiny size from rounding to a height of 0.
    f.height = -std::max(1, static_cast<int>(std::lround(pixels)));
  }
  f.weight = std::clamp(static_cast<int>(pango_font_description_get_weight(d)), 100, 900);
  // Oblique counts as italic too, so it comes back as PANGO_STYLE_ITALIC the next time.
  f.italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
  return f;
}

}  // namespace

std::optional<std::string> GtkDialogs::ChooseFile(const FileDialogRequest& r) {
  std::optional<std::string> result;
  // The lambda captures locals by reference and the result is read straight afterwards, so
  // OnGuiThread has to finish the lambda before it returns. The other two methods depend on this
  // as well.
  OnGuiThread(system_, [&] {
    const bool save = r.mode == FileDialogRequest::Mode::Save;
    GtkWindow* parent = DialogParent(system_, r.owner);
    ModalDialog dialog(gtk_file_chooser_dialog_new(DialogTitle(r).c_str(), nullptr,
                                                   save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                   "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                   GTK_RESPONSE_ACCEPT, nullptr),
                       parent);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.Widget());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.Widget()), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The rules ask about replacing, once the extension has been added.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    const std::vector<GtkFileFilter*> filters = AddFilters(chooser, r);
    if (!r.initialFolder.empty()) gtk_file_chooser_set_current_folder(chooser, r.initialFolder.c_str());
    // A wildcard name has already served to pick the filter and is not a file to show. GTK takes
    // the suggested name as UTF-8, so other bytes are left out.
    if (!r.initialName.empty() && !HasWildcard(r.initialName) && g_utf8_validate(r.initialName.c_str(), -1, nullptr)) {
      if (save) {
        gtk_file_chooser_set_current_name(chooser, r.initialName.c_str());
      } else {
        // For opening, "/home/a" and "b.txt" join to "/home/a/b.txt", while an initial name that
        // is itself absolute is used alone. With an empty folder the joined path stays relative
        // and is skipped, as the chooser needs an absolute one.
        gchar* full = g_build_filename(r.initialFolder.c_str(), r.initialName.c_str(), nullptr);
        const char* path = r.initialName.front() == '/' ? r.initialName.c_str() : full;
        if (path[0] == '/') gtk_file_chooser_set_filename(chooser, path);
        g_free(full);
      }
    }
    // A missing or refused name runs the same dialog again, with its folder and filter kept. Any
    // response other than accept ends the loop with the result empty.
    while (dialog.Run() == GTK_RESPONSE_ACCEPT) {
      gchar* name = gtk_file_chooser_get_filename(chooser);
      if (name == nullptr) continue;
      const std::string chosen(name);
      g_free(name);
      result = AcceptFileName(r, chosen, SelectedFilter(chooser, filters));
      if (result) break;
    }
  });
  return result;
}

std::optional<Colour> GtkDialogs::ChooseColour(const ColourDialogRequest& r, CustomColours& custom) {
  std::optional<Colour> result;
  OnGuiThread(system_, [&] {
    GtkWindow* parent = DialogParent(system_, r.owner);
    ModalDialog dialog(gtk_color_chooser_dialog_new("Color", nullptr), parent);
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog.Widget());
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    std::vector<GdkRGBA> basic, kept;
    for (Colour c : BasicColours()) basic.push_back(ToRgba(c));
    for (Colour c : custom) kept.push_back(ToRgba(c));
    // The first added palette removes GTK's default one, so only the basic and custom colours are
    // offered, eight to a row.
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, static_cast<gint>(basic.size()), basic.data());
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, static_cast<gint>(kept.size()), kept.data());
    // The colour being edited, whatever the desktop remembers: GTK selects
    // the last colour chosen in any program (kept in GSettings) when the
    // chooser is made and resets the editor when the dialog is mapped, so
    // both are set again once it is on the screen.
    struct Opening {
      GdkRGBA colour;
      gboolean editor;
    } opening{ToRgba(r.initial), r.fullOpen ? TRUE : FALSE};
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast and
    // which can also be called directly below.
    auto apply = +[](GtkWidget* widget, gpointer data) {
      const Opening* o = static_cast<const Opening*>(data);
      gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(widget), &o->colour);
      g_object_set(widget, "show-editor", o->editor, nullptr);
    };
    apply(dialog.Widget(), &opening);
    // Connecting after the default handler lets these values override the reset done during
    // mapping.
    const gulong mapped = g_signal_connect_after(dialog.Widget(), "map", G_CALLBACK(apply), &opening);
    const int response = dialog.Run();
    // The handler holds a pointer to a local that is destroyed before the dialog, so it must be
    // disconnected first.
    g_signal_handler_disconnect(dialog.Widget(), mapped);
    // This leaves only the lambda: the result stays empty and the custom colours are untouched.
    if (response != GTK_RESPONSE_OK) return;
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(chooser, &chosen);
    result = FromRgba(chosen);
    RememberCustomColour(custom, *result);
  });
  return result;
}

std::optional<FontChoice> GtkDialogs::ChooseFont(const FontDialogRequest& r) {
  std::optional<FontChoice> result;
  OnGuiThread(system_, [&] {
    GtkWindow* parent = DialogParent(system_, r.owner);
    ModalDialog dialog(gtk_font_chooser_dialog_new("Font", nullptr), parent);
    GtkFontChooser* chooser = GTK_FONT_CHOOSER(dialog.Widget());
    PangoFontDescription* initial = DescriptionOf(r.font);
    // The chooser keeps its own copy, so the description can be freed at once.
    gtk_font_chooser_set_font_desc(chooser, initial);
    pango_font_description_free(initial);

    // The effects the font chooser lacks: underline, strike-out and colour.
    GtkWidget* effects = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_name(effects, "effects");
    GtkWidget* underline = CheckBox("_Underline", "underline", r.font.underline);
    GtkWidget* strikeOut = CheckBox("Stri_keout", "strikeout", r.font.strikeOut);
    const GdkRGBA colour = ToRgba(r.colour);
    GtkWidget* colourButton = gtk_color_button_new_with_rgba(&colour);
    gtk_widget_set_name(colourButton, "colour");
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(colourButton), FALSE);
    gtk_box_pack_start(GTK_BOX(effects), underline, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(effects), strikeOut, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(effects), colourButton, FALSE, FALSE, 0);
    // Children packed at the end fill from the right, so the label, packed after the button, lands
    // to its left.
    gtk_box_pack_end(GTK_BOX(effects), gtk_label_new_with_mnemonic("C_olor:"), FALSE, FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(effects), 6);
    gtk_box_pack_end(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog.Widget()))), effects, FALSE, FALSE, 0);
    // New GTK 3 widgets start hidden, and these are added to a dialog that is already built.
    gtk_widget_show_all(effects);

    if (dialog.Run() != GTK_RESPONSE_OK) return;
    FontChoice choice;
    // The returned description belongs to the caller and may be null, in which case the requested
    // font is kept.
    PangoFontDescription* chosen = gtk_font_chooser_get_font_desc(chooser);
    choice.font = chosen != nullptr ? LogicalOf(chosen, r.font) : r.font;
    if (chosen != nullptr) pango_font_description_free(chosen);
    // The check boxes replace the underline and strike-out that LogicalOf copied from the request,
    // so this must follow the assignment of the font.
    choice.font.underline = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(underline)) != FALSE;
    choice.font.strikeOut = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(strikeOut)) != FALSE;
    GdkRGBA picked;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(colourButton), &picked);
    choice.colour = FromRgba(picked);
    result = choice;
  });
  return result;
}

}  // namespace platform::window::desktop
