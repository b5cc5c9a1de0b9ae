/*
 * Draws the standard parts of controls by giving GTK's render functions style contexts built from
 * CSS node names, with no real widgets behind them. Draw fetches the part's chain of contexts,
 * which ChainOf builds on first use and keeps until the destructor, sets the states on it, clips
 * to the rectangle and renders mostly with the last context. As the contexts are reused, their
 * states are set again on each draw before anything is measured or painted.
 */
#include "platform/window/gtk/GtkTheme.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/window/Canvas.h"

namespace platform::window {
namespace {

// The nodes of the widgets that show each part, as GTK's theme sheets name
// them: "node.class.class", outermost first.
struct Path {
  // Unused places are null and end the list; a path of four nodes fills the array and has no null
  // at its end, so readers must also check the bound.
  const char* nodes[4];
};

// Opposite scroll arrows share a path, as they differ just in the angle Draw gives the arrow.
Path PathOf(ThemePart part) {
  switch (part) {
    case ThemePart::CheckBox:
      return {{"checkbutton", "check"}};
    case ThemePart::RadioButton:
      return {{"radiobutton", "radio"}};
    case ThemePart::PushButton:
      return {{"button.text-button"}};
    case ThemePart::DropDownButton:
      return {{"combobox", "box.linked", "button.combo", "arrow"}};
    case ThemePart::SpinUp:
      return {{"spinbutton.vertical", "button.up"}};
    case ThemePart::SpinDown:
      return {{"spinbutton.vertical", "button.down"}};
    case ThemePart::TreeGlyph:
      return {{"treeview.view", "expander"}};
    case ThemePart::ScrollArrowUp:
    case ThemePart::ScrollArrowDown:
      return {{"scrollbar.vertical", "contents", "button"}};
    case ThemePart::ScrollArrowLeft:
    case ThemePart::ScrollArrowRight:
      return {{"scrollbar.horizontal", "contents", "button"}};
    case ThemePart::ScrollTrackVertical:
      return {{"scrollbar.vertical", "contents", "trough"}};
    case ThemePart::ScrollTrackHorizontal:
      return {{"scrollbar.horizontal", "contents", "trough"}};
    case ThemePart::ScrollThumbVertical:
      return {{"scrollbar.vertical", "contents", "trough", "slider"}};
    case ThemePart::ScrollThumbHorizontal:
      return {{"scrollbar.horizontal", "contents", "trough", "slider"}};
  }
  // Reached for a value outside the cases above, which is then styled as a plain button.
  return {{"button"}};
}

// Makes the context for one node below `parent`, or a root when that is null. The path is copied
// from the parent and extended, so selectors that name ancestors can match, and the parent link
// lets inherited properties come through. The caller owns the returned reference.
GtkStyleContext* Node(GtkStyleContext* parent, const std::string& selector) {
  GtkWidgetPath* path = parent != nullptr ? gtk_widget_path_copy(gtk_style_context_get_path(parent)) : gtk_widget_path_new();
  gtk_widget_path_append_type(path, G_TYPE_NONE);
  std::size_t dot = selector.find('.');
  gtk_widget_path_iter_set_object_name(path, -1, selector.substr(0, dot).c_str());
  // Each turn adds one class: "button.text-button" gives the name "button" and the class
  // "text-button". At the last class `next` is npos, and substr cuts the huge count at the end of
  // the string.
  while (dot != std::string::npos) {
    const std::size_t next = selector.find('.', dot + 1);
    gtk_widget_path_iter_add_class(path, -1, selector.substr(dot + 1, next - dot - 1).c_str());
    dot = next;
  }
  GtkStyleContext* context = gtk_style_context_new();
  gtk_style_context_set_path(context, path);
  gtk_style_context_set_parent(context, parent);
  gtk_widget_path_unref(path);
  return context;
}

GtkStateFlags FlagsOf(unsigned state) {
  unsigned flags = GTK_STATE_FLAG_NORMAL;
  if (state & theme_state::kChecked) flags |= GTK_STATE_FLAG_CHECKED;
  // GTK's themes style an open expander through the checked state, so expanded and checked share
  // one flag.
  if (state & theme_state::kExpanded) flags |= GTK_STATE_FLAG_CHECKED;
  if (state & theme_state::kPressed) flags |= GTK_STATE_FLAG_ACTIVE;
  if (state & theme_state::kDisabled) flags |= GTK_STATE_FLAG_INSENSITIVE;
  return static_cast<GtkStateFlags>(flags);
}

// The background goes first, as the frame is painted over its edge. An empty box is skipped, which
// can happen after Inset.
void Box(GtkStyleContext* c, cairo_t* cr, double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  gtk_render_background(c, cr, x, y, w, h);
  gtk_render_frame(c, cr, x, y, w, h);
}

// `r` less the part's margin, as the theme asks for.
void Inset(GtkStyleContext* c, double& x, double& y, double& w, double& h) {
  // The margin is read for the state the context has now, so Draw must have set it. A width of 14
  // with margins of 3 on both sides leaves 8; margins larger than the box leave 0, not a negative
  // size.
  GtkBorder m{};
  gtk_style_context_get_margin(c, gtk_style_context_get_state(c), &m);
  x += m.left;
  y += m.top;
  w = std::max(0.0, w - m.left - m.right);
  h = std::max(0.0, h - m.top - m.bottom);
}

// Centres a square arrow, 2 pixels in from the shorter side and between 4 and 12 pixels in size. A
// box of 20 by 12 gives size 8, at x + 6 and y + 2. Angle 0 points up and grows clockwise, in
// radians.
void Arrow(GtkStyleContext* c, cairo_t* cr, double angle, double x, double y, double w, double h) {
  const double size = std::max(4.0, std::min({w, h, 16.0}) - 4);
  gtk_render_arrow(c, cr, angle, x + (w - size) / 2, y + (h - size) / 2, size);
}

}  // namespace

GtkTheme::~GtkTheme() {
  for (Chain& chain : chains_) {
    // Releases the last node first, then its ancestors. Chains never used, and the tail of short
    // ones, hold nulls and are skipped.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (*it != nullptr) g_object_unref(*it);
    }
  }
}

GtkTheme::Chain& GtkTheme::ChainOf(ThemePart part) {
  // The part's value is the index, so kParts in the header must still cover the last part when the
  // enum grows.
  Chain& chain = chains_[static_cast<std::size_t>(part)];
  // A filled first slot marks the chain as built, since the root is made first.
  if (chain[0] != nullptr) return chain;
  const Path path = PathOf(part);
  GtkStyleContext* parent = nullptr;
  // Each new context becomes the parent of the next one, which is why the nodes are listed
  // outermost first.
  for (std::size_t i = 0; i < kDepth && path.nodes[i] != nullptr; ++i) parent = chain[i] = Node(parent, path.nodes[i]);
  return chain;
}

void GtkTheme::Draw(Canvas& canvas, const Rect& r, ThemePart part, unsigned state) {
  if (r.IsEmpty()) return;
  Chain& chain = ChainOf(part);
  std::size_t depth = 0;
  while (depth < kDepth && chain[depth] != nullptr) ++depth;
  if (depth == 0) return;
  GtkStyleContext* leaf = chain[depth - 1];
  // A pressed and disabled part gets both flags on its last node, while its ancestors get just the
  // insensitive one.
  const GtkStateFlags flags = FlagsOf(state);
  for (std::size_t i = 0; i < depth; ++i) {
    // Insensitivity holds for the whole widget; the rest for the part.
    gtk_style_context_set_state(chain[i], i + 1 == depth ? flags
                                                         : static_cast<GtkStateFlags>(flags & GTK_STATE_FLAG_INSENSITIVE));
  }
  cairo_t* cr = canvas.Cairo();
  // The clip and antialiasing set here are undone by the restore below. The current path is not
  // part of what cairo saves, so it is cleared by hand: before the rectangle, lest an old path
  // join the clip, and again at the end.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  double x = r.left, y = r.top, w = r.Width(), h = r.Height();
  switch (part) {
    case ThemePart::CheckBox:
    case ThemePart::RadioButton: {
      // Check and radio marks are square: in a box of 20 by 14 the side is 14 and x moves right by
      // 3.
      const double side = std::min(w, h);
      x += (w - side) / 2;
      y += (h - side) / 2;
      Box(leaf, cr, x, y, side, side);
      if (part == ThemePart::CheckBox) {
        gtk_render_check(leaf, cr, x, y, side, side);
      } else {
        gtk_render_option(leaf, cr, x, y, side, side);
      }
      break;
    }
    case ThemePart::PushButton:
      Box(leaf, cr, x, y, w, h);
      break;
    case ThemePart::DropDownButton:
      // The button under the arrow takes the pressed look too.
      gtk_style_context_set_state(chain[depth - 2], flags);
      // This path has four nodes, so depth - 2 is "button.combo" and the leaf is "arrow". The
      // state loop gave the button just the insensitive flag, hence the second call above.
      Box(chain[depth - 2], cr, x, y, w, h);
      Arrow(leaf, cr, G_PI, x, y, w, h);
      break;
    case ThemePart::SpinUp:
    case ThemePart::SpinDown:
      Box(leaf, cr, x, y, w, h);
      Arrow(leaf, cr, part == ThemePart::SpinUp ? 0 : G_PI, x, y, w, h);
      break;
    case ThemePart::TreeGlyph: {
      const double side = std::min(w, h);
      gtk_render_expander(leaf, cr, x + (w - side) / 2, y + (h - side) / 2, side, side);
      break;
    }
    case ThemePart::ScrollArrowUp:
    case ThemePart::ScrollArrowDown:
    case ThemePart::ScrollArrowLeft:
    case ThemePart::ScrollArrowRight: {
      // The scrollbar's own background goes under the button, which may not cover the whole
      // rectangle or may be partly transparent in the theme.
      gtk_render_background(chain[0], cr, x, y, w, h);
      Box(leaf, cr, x, y, w, h);
      const double angle = part == ThemePart::ScrollArrowUp     ? 0
                           : part == ThemePart::ScrollArrowRight ? G_PI / 2
                           : part == ThemePart::ScrollArrowDown  ? G_PI
                                                                 : 3 * G_PI / 2;
      Arrow(leaf, cr, angle, x, y, w, h);
      break;
    }
    case ThemePart::ScrollTrackVertical:
    case ThemePart::ScrollTrackHorizontal:
      gtk_render_background(chain[0], cr, x, y, w, h);
      Box(leaf, cr, x, y, w, h);
      break;
    case ThemePart::ScrollThumbVertical:
    case ThemePart::ScrollThumbHorizontal:
      // The slider keeps its margin inside the rectangle, so it can look thinner than the track.
      // No scrollbar background is painted here, which leaves what is already on the canvas
      // visible around it.
      Inset(leaf, x, y, w, h);
      Box(leaf, cr, x, y, w, h);
      break;
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

}  // namespace platform::window
