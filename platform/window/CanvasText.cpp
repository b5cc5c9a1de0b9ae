// Text of the canvas: layout by the text_format flags through pango, with
// integer boxes (widths rounded up, one font height per line).
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>

#include "platform/text/Utf8.h"
#include "platform/window/Canvas.h"
#include "platform/window/TextContext.h"

namespace platform::window {
namespace {

// Longer texts are cut here before layout; no line of a window shows more.
constexpr std::size_t kMaxTextBytes = 1 << 20;

struct Prepared {
  std::string utf8;
  int underlined = -1;  // byte offset of the character the '&' marks
};

// The '&' prefix: "&&" is one '&', "&x" marks x, a lone final '&' goes.
Prepared Prepare(std::string_view bytes, unsigned format, bool singleLine) {
  Prepared out;
  const std::string utf8 = text::RepairUtf8(bytes.substr(0, text::Utf8Prefix(bytes, kMaxTextBytes)));
  const bool prefix = (format & text_format::kNoPrefix) == 0;
  out.utf8.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (prefix && c == '&') {
      if (i + 1 >= utf8.size()) break;
      c = utf8[++i];
      if (c != '&' && (format & text_format::kHidePrefix) == 0) out.underlined = static_cast<int>(out.utf8.size());
    }
    if (singleLine && (c == '\r' || c == '\n')) c = ' ';
    out.utf8.push_back(c);
  }
  return out;
}

int CeilUnits(int units) { return units <= 0 ? 0 : (units + PANGO_SCALE - 1) / PANGO_SCALE; }

PangoLayout* MakeLayout(const Prepared& text, const Font& font) {
  PangoLayout* layout = pango_layout_new(detail::TextContext());
  pango_layout_set_font_description(layout, font.Description());
  pango_layout_set_text(layout, text.utf8.data(), static_cast<int>(text.utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  if (font.Logical().underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.Logical().strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  if (text.underlined >= 0) {
    PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    u->start_index = static_cast<guint>(text.underlined);
    const char* at = text.utf8.c_str() + text.underlined;
    u->end_index = static_cast<guint>(g_utf8_next_char(at) - text.utf8.c_str());
    pango_attr_list_insert(attrs, u);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return layout;
}

// The single lines laid out last on this thread, by font and text: the
// work of one key measures and draws the same line several times (the
// caret placed, scrolled into view, told to the input method, drawn), and a
// long line costs its layout each time. Layouts do not change once made.
class LineLayouts {
 public:
  ~LineLayouts() {
    for (Entry& e : entries_) {
      if (e.layout) g_object_unref(e.layout);
    }
  }

  // A reference to the layout of `text` in `font`; null for no text.
  PangoLayout* Get(std::string_view text, const Font& font) {
    for (Entry& e : entries_) {
      if (e.layout && e.font->Description() == font.Description() && e.text == text) return Ref(e.layout);
    }
    const Prepared p = Prepare(text, text_format::kNoPrefix | text_format::kSingleLine, true);
    if (p.utf8.empty()) return nullptr;
    PangoLayout* layout = MakeLayout(p, font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    if (slot.layout) g_object_unref(slot.layout);
    slot = {font, std::string(text), layout};
    return Ref(layout);
  }

 private:
  struct Entry {
    std::optional<Font> font;  // keeps its description, which identifies it, alive
    std::string text;
    PangoLayout* layout = nullptr;
  };
  static PangoLayout* Ref(PangoLayout* layout) { return static_cast<PangoLayout*>(g_object_ref(layout)); }

  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

PangoLayout* LineLayout(std::string_view text, const Font& font) {
  thread_local LineLayouts layouts;
  return layouts.Get(text, font);
}

}  // namespace

Size Canvas::TextExtent(std::string_view text) const {
  const int height = state_.font.Metrics().height;
  PangoLayout* layout = LineLayout(text, state_.font);
  if (layout == nullptr) return {0, height};
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {CeilUnits(logical.width), height};
}

void Canvas::TextOut(Point at, std::string_view text) {
  const Size extent = TextExtent(text);
  if (state_.backgroundMode == BackgroundMode::Opaque) FillPixels(Rect::At(at, extent), state_.backgroundColour);
  PangoLayout* layout = LineLayout(text, state_.font);
  if (layout == nullptr) return;
  cairo_save(cr_);
  SetSource(state_.textColour);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
  cairo_new_path(cr_);
  cairo_move_to(cr_, at.x, at.y);
  pango_cairo_show_layout(cr_, layout);
  // Showing text leaves a current point, which the next shape would join.
  cairo_new_path(cr_);
  cairo_restore(cr_);
  g_object_unref(layout);
}

int Canvas::DrawText(std::string_view text, Rect& r, unsigned format) {
  using namespace text_format;
  const bool single = (format & kSingleLine) != 0;
  const bool wrap = !single && (format & kWordBreak) != 0;
  const bool ellipsis = (format & kEndEllipsis) != 0;
  const FontMetrics& fm = state_.font.Metrics();
  const Prepared p = Prepare(text, format, single);
  const Rect box = r.Clamped();
  const int boxWidth = std::max(0, box.Width());

  PangoLayout* layout = MakeLayout(p, state_.font);
  if (single) pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_alignment(layout, (format & kRight)    ? PANGO_ALIGN_RIGHT
                                     : (format & kCentre) ? PANGO_ALIGN_CENTER
                                                          : PANGO_ALIGN_LEFT);
  const bool measureOnly = (format & kCalcRect) != 0;
  if (wrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
    if (ellipsis && !measureOnly) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      pango_layout_set_height(layout, std::max(1, box.Height()) * PANGO_SCALE);
    }
  } else if (ellipsis && !measureOnly) {
    // Each line is cut to the box with "..." at its end.
    pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const int width = p.utf8.empty() ? 0 : CeilUnits(logical.width);
  const int height = single ? fm.height : std::max(fm.height, CeilUnits(logical.height));

  if (measureOnly) {
    g_object_unref(layout);
    r.right = r.left + width;
    r.bottom = r.top + height;
    return height;
  }

  // Where the block of lines goes: a layout without a width aligns its
  // lines within the widest one, and the block is placed here.
  const bool hasWidth = wrap || ellipsis;
  int x = box.left;
  if (!hasWidth) {
    if (format & kRight) {
      x = box.right - width;
    } else if (format & kCentre) {
      x = box.left + (boxWidth - width) / 2;
    }
  }
  int y = box.top;
  if (single && (format & kVCentre)) {
    y = box.top + (box.Height() - height) / 2;
  } else if (single && (format & kBottom)) {
    y = box.bottom - height;
  }

  cairo_save(cr_);
  if ((format & kNoClip) == 0) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, box.left, box.top, box.Width(), box.Height());
    cairo_clip(cr_);
  }
  if (state_.backgroundMode == BackgroundMode::Opaque && !p.utf8.empty()) {
    int left = x;
    int w = width;
    if (hasWidth) {
      left = x + logical.x / PANGO_SCALE;
      w = std::min(width, boxWidth);
    }
    FillPixels({left, y, left + w, y + height}, state_.backgroundColour);
  }
  if (!p.utf8.empty()) {
    SetSource(state_.textColour);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_new_path(cr_);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout);
    cairo_new_path(cr_);
  }
  cairo_restore(cr_);
  g_object_unref(layout);
  return height;
}

}  // namespace platform::window
