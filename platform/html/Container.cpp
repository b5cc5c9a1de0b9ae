/*
 * Draws and measures for litehtml: its callbacks arrive here and are answered with pango for text
 * and cairo for everything painted. A layout first makes fonts and asks for text widths and image
 * sizes; drawing then passes a cairo context as hdc together with the font handles from
 * create_font. Clips pushed by set_clip stay on a stack that the litehtml drawing callbacks apply
 * inside their own cairo_save and cairo_restore. Images and style sheets are resolved to full
 * addresses, loaded through the page and kept until FlushCaches, while text widths and font
 * measures outlive it because they depend only on the container's own font map and context.
 */
#include "platform/html/Container.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageFile.h"
#include "platform/graphics/Palette.h"
#include "platform/html/Page.h"
#include "platform/html/Url.h"

namespace platform::html {

// What a font handle points to. create_font hands the pointer to litehtml as an integer, and
// delete_font takes it back.
struct Container::Font {
  // Owned, but the struct has no destructor to free it: delete_font does so before it deletes the
  // struct.
  PangoFontDescription* description = nullptr;
  // The description as text: the key of the measures kept for this font.
  std::string key;
  // Kept beside the description, which has no place for underline or strikethrough; draw_text
  // turns these bits into pango attributes.
  unsigned decoration = 0;
  // The descent is needed again when drawing, to find the baseline in litehtml's box.
  litehtml::font_metrics metrics;
};

namespace {

constexpr int kDefaultFontSize = 13;

// "Verdana, 'Segoe UI', sans-serif" as pango reads families: names without
// quotes, separated by commas.
std::string PangoFamilies(const char* faceName) {
  std::string out;
  std::string name;
  // Ends one name: trims blanks and quotes from both ends and appends what is left. A name with
  // nothing left is dropped, so "A, ,B" gives "A,B" without an empty family.
  auto flush = [&] {
    const auto b = name.find_first_not_of(" \t\"'");
    const auto e = name.find_last_not_of(" \t\"'");
    if (b != std::string::npos) {
      if (!out.empty()) out += ',';
      out += name.substr(b, e - b + 1);
    }
    name.clear();
  };
  for (const char* p = faceName != nullptr ? faceName : ""; *p != 0; ++p) {
    if (*p == ',') {
      flush();
    } else {
      name += *p;
    }
  }
  // The last name has no comma after it, so it is still waiting in the buffer here.
  flush();
  return out.empty() ? std::string("sans-serif") : out;
}

// In the desktop's palette, where its theme has one (a dark theme).
void SetColor(cairo_t* cr, const litehtml::web_color& c) {
  // Only the three colour channels go through the palette, packed as 0xRRGGBB. The alpha bypasses
  // it and is applied unchanged below, so a translucent colour stays equally translucent in a dark
  // theme.
  const platform::graphics::Argb shown = platform::graphics::DesktopColour(
      (platform::graphics::Argb{c.red} << 16) | (platform::graphics::Argb{c.green} << 8) | c.blue);
  cairo_set_source_rgba(cr, ((shown >> 16) & 0xFF) / 255.0, ((shown >> 8) & 0xFF) / 255.0, (shown & 0xFF) / 255.0,
                        c.alpha / 255.0);
}

// Adds the outline to the current path without filling or clipping it, so callers can combine two
// outlines or clip to one. Corners run clockwise from the top right, and each is rounded only when
// both of its radii are above zero.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r) {
  if (r.top_left_x == 0 && r.top_right_x == 0 && r.bottom_right_x == 0 && r.bottom_left_x == 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Elliptical corners drawn as scaled arcs.
  auto corner = [&](double cx, double cy, double rx, double ry, double from, double to) {
    if (rx <= 0 || ry <= 0) {
      cairo_line_to(cr, cx, cy);
      return;
    }
    // The scale turns a unit circle into the ellipse. The path is not part of what cairo saves, so
    // the restore undoes the scaling but keeps the arc.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  // Without a new sub-path, cairo_arc would first draw a line from wherever the path last ended to
  // the first corner.
  cairo_new_sub_path(cr);
  const double tlx = r.top_left_x, tly = r.top_left_y, trx = r.top_right_x, try_ = r.top_right_y;
  const double brx = r.bottom_right_x, bry = r.bottom_right_y, blx = r.bottom_left_x, bly = r.bottom_left_y;
  // With y pointing down, -90 degrees is the top and angles grow clockwise. In a 100 by 50 box at
  // the origin with radius 10, the centre is (90, 10) and the arc runs from (90, 0) to (100, 10).
  // The straight edges need no calls of their own, since each later arc or line is joined to the
  // point before it.
  if (trx > 0 && try_ > 0) corner(x + w - trx, y + try_, trx, try_, -M_PI / 2, 0); else cairo_move_to(cr, x + w, y);
  if (brx > 0 && bry > 0) corner(x + w - brx, y + h - bry, brx, bry, 0, M_PI / 2); else cairo_line_to(cr, x + w, y + h);
  if (blx > 0 && bly > 0) corner(x + blx, y + h - bly, blx, bly, M_PI / 2, M_PI); else cairo_line_to(cr, x, y + h);
  if (tlx > 0 && tly > 0) corner(x + tlx, y + tly, tlx, tly, M_PI, 3 * M_PI / 2); else cairo_line_to(cr, x, y);
  cairo_close_path(cr);
}

}  // namespace

// A picture 200 pixels wide with a device scale of 2 counts as 100, and one of 101 pixels as 51,
// since halves round away from zero. Scales below 1 are treated as 1.
Container::Size Container::LogicalSize(cairo_surface_t* image) {
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(image, &sx, &sy);
  return {static_cast<int>(std::lround(cairo_image_surface_get_width(image) / std::max(1.0, sx))),
          static_cast<int>(std::lround(cairo_image_surface_get_height(image) / std::max(1.0, sy)))};
}

void Container::SurfaceFree::operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }

// Makes a font map of its own instead of sharing pango's default one, so the cached measures hold
// for as long as the container lives. Changing the font options later would make those caches
// stale.
Container::Container(Page& page) : page_(page) {
  fontMap_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap_);
  // Measuring and drawing share these options, so text drawn by the host on
  // a window and headless on a picture breaks its lines alike.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context_, options);
  // The context keeps its own copy of the options, so this one can go.
  cairo_font_options_destroy(options);
}

Container::~Container() {
  images_.clear();
  g_object_unref(context_);
  g_object_unref(fontMap_);
}

// Frees the surfaces too, so a pointer obtained from Image must not be used after this call.
void Container::FlushCaches() {
  images_.clear();
  styleSheets_.clear();
}

// Stores the size that get_client_rect and get_media_features report. It does not start a layout,
// so a new size counts from the next time litehtml asks.
void Container::SetViewSize(int width, int height) {
  viewWidth_ = width;
  viewHeight_ = height;
}

// A base given by the caller, such as the address of a style sheet, wins over the page's own
// address. A null or empty base means the page, and a null source is combined as an empty one.
std::string Container::Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
  const std::string base = baseurl != nullptr && *baseurl != 0 ? std::string(baseurl) : page_.url_;
  return CombineUrl(base, src != nullptr ? src : "");
}

// Returns the picture for a full address, loading it on first use, or null when there is none. The
// surface belongs to images_, so callers must not destroy it. Failures are stored as null as well,
// which keeps a missing picture from being requested again at each layout and drawing until
// FlushCaches.
cairo_surface_t* Container::Image(const std::string& url) {
  auto it = images_.find(url);
  if (it != images_.end()) return it->second.get();
  SurfacePtr surface;
  try {
    bool found = false;
    int scale = 1;
    const std::string bytes = page_.LoadData(url, &found, &scale);
    if (found) {
      const graphics::Surface picture = graphics::DecodeImage(bytes, url);
      surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width(), picture.height()));
      // cairo reports a failed creation through the status of the returned surface, not with a
      // null pointer.
      if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        surface.reset();
      } else {
        // Pixels written directly need a flush before and a mark_dirty after, so that cairo
        // neither overwrites them nor works from an outdated copy.
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < picture.height(); ++y) {
          // Rows are found by the stride in bytes, which cairo chooses and which may exceed four
          // times the width. The cast keeps the product from overflowing an int on large pictures.
          auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
          const graphics::Argb* src = picture.Row(y);
          for (int x = 0; x < picture.width(); ++x) {
            // cairo wants premultiplied alpha.
            const unsigned a = graphics::AlphaOf(src[x]);
            // Red 200 at alpha 128 is stored as 200 * 128 / 255 = 100. A channel can never end up
            // above its alpha, as the format demands.
            const unsigned r = graphics::RedOf(src[x]) * a / 255;
            const unsigned g = graphics::GreenOf(src[x]) * a / 255;
            const unsigned b = graphics::BlueOf(src[x]) * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
          }
        }
        cairo_surface_mark_dirty(surface.get());
        // From here on cairo measures the surface in page pixels, so a picture at scale 2 draws at
        // half its pixel size. LogicalSize reads the same value back.
        cairo_surface_set_device_scale(surface.get(), scale, scale);
      }
    }
  } catch (...) {
    // A missing or broken image leaves its box empty.
    surface.reset();
  }
  // Taken before the move, which leaves the smart pointer empty.
  cairo_surface_t* raw = surface.get();
  images_.emplace(url, std::move(surface));
  return raw;
}

// Intersects the context's clip with every clip on the stack. A cairo clip can only shrink until
// it is restored, so callers must call cairo_save first and cairo_restore after drawing.
void Container::ApplyClips(cairo_t* cr) const {
  for (const Clip& c : clips_) {
    const double big = 1e7;
    // An axis that is not valid is not limited: it runs from -1e7 to 1e7. Rounded corners make
    // sense only where both axes have real edges, so otherwise the radii are dropped.
    const double x = c.validX ? c.box.x : -big;
    const double w = c.validX ? c.box.width : 2 * big;
    const double y = c.validY ? c.box.y : -big;
    const double h = c.validY ? c.box.height : 2 * big;
    RoundedRectangle(cr, x, y, w, h, c.validX && c.validY ? c.radius : litehtml::border_radiuses());
    cairo_clip(cr);
  }
}

// Builds a font and returns it as a handle that the caller owns until delete_font. On an exception
// it returns 0, which delete_font, text_width and draw_text accept and ignore. The measures come
// from fontMetrics_ when the same description was measured before.
litehtml::uint_ptr Container::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                          litehtml::font_style italic, unsigned int decoration,
                                          litehtml::font_metrics* fm) {
  try {
    auto font = std::make_unique<Font>();
    font->decoration = decoration;
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, PangoFamilies(faceName).c_str());
    // An absolute size is in device units rather than points, in steps of 1/PANGO_SCALE: 13 pixels
    // become 13 * 1024 = 13312. The clamp turns a zero or negative size into one pixel.
    pango_font_description_set_absolute_size(font->description, std::clamp(size, 1, 4096) * double(PANGO_SCALE));
    pango_font_description_set_weight(font->description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(font->description,
                                     italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    char* key = pango_font_description_to_string(font->description);
    font->key = key;
    g_free(key);
    // Separates the description from the text that text_width appends, so the two cannot run
    // together into the key of another pair.
    font->key += '\n';
    // Spaces must be drawn for these fonts, or the line would break between words.
    font->metrics.draw_spaces = (decoration & litehtml::font_decoration_underline) != 0 ||
                                (decoration & litehtml::font_decoration_linethrough) != 0;
    // Every layout of the page makes its fonts again; the measures of one
    // stay what they were.
    if (const auto known = fontMetrics_.find(font->key); known != fontMetrics_.end()) {
      // Copied one by one rather than as a whole: the key leaves out the decoration, so the stored
      // draw_spaces may belong to a font with other decoration.
      font->metrics.ascent = known->second.ascent;
      font->metrics.descent = known->second.descent;
      font->metrics.height = known->second.height;
      font->metrics.x_height = known->second.x_height;
      if (fm != nullptr) *fm = font->metrics;
      return reinterpret_cast<litehtml::uint_ptr>(font.release());
    }
    PangoFontMetrics* m = pango_context_get_metrics(context_, font->description, nullptr);
    // Rounded up so that no glyph part is cut: an ascent of 12.1 and a descent of 2.9 give 13 and
    // 3. The height is the sum of the rounded values, which keeps the baseline computed in
    // draw_text consistent with it.
    font->metrics.ascent = static_cast<int>(std::ceil(pango_font_metrics_get_ascent(m) / double(PANGO_SCALE)));
    font->metrics.descent = static_cast<int>(std::ceil(pango_font_metrics_get_descent(m) / double(PANGO_SCALE)));
    font->metrics.height = font->metrics.ascent + font->metrics.descent;
    pango_font_metrics_unref(m);
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, "x", 1);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    // The height of the inked "x" serves as the x-height. A font that inks nothing for it gets
    // half the ascent.
    font->metrics.x_height = ink.height > 0 ? ink.height : font->metrics.ascent / 2;
    fontMetrics_.emplace(font->key, font->metrics);
    if (fm != nullptr) *fm = font->metrics;
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
  } catch (...) {
    return 0;
  }
}

void Container::delete_font(litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  if (font == nullptr) return;
  pango_font_description_free(font->description);
  delete font;
}

// Returns the logical width, which includes the advance of spaces, not just the inked part. It
// uses the same context and description as draw_text, so what was measured is what gets drawn.
int Container::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  if (font == nullptr || text == nullptr) return 0;
  // Every layout of the page measures every word again: shaping dominates
  // a layout, so each width is measured once.
  std::string key = font->key;
  key += text;
  if (const auto known = textWidths_.find(key); known != textWidths_.end()) return known->second;
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, font->description);
  pango_layout_set_text(layout, text, -1);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  // Emptied as a whole instead of evicting single entries; the widths still in use are simply
  // measured again.
  if (textWidths_.size() >= kMaxTextWidths) textWidths_.clear();
  textWidths_.emplace(std::move(key), logical.width);
  return logical.width;
}

void Container::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                          litehtml::web_color color, const litehtml::position& pos) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  auto* font = reinterpret_cast<Font*>(hFont);
  if (cr == nullptr || font == nullptr || text == nullptr) return;
  cairo_save(cr);
  ApplyClips(cr);
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, font->description);
  pango_layout_set_text(layout, text, -1);
  PangoAttrList* attrs = pango_attr_list_new();
  if (font->decoration & litehtml::font_decoration_underline) {
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  }
  if (font->decoration & litehtml::font_decoration_linethrough) {
    pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  }
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);
  // litehtml's box puts the baseline at its bottom less the descent.
  const double baseline = pos.bottom() - font->metrics.descent;
  SetColor(cr, color);
  // pango draws from the top of the layout, so its own baseline offset is subtracted: 23 less 12.5
  // starts the text at 10.5. This keeps fonts substituted for single glyphs from shifting the
  // line.
  cairo_move_to(cr, pos.x, baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

// Multiplies before dividing to keep precision: 12 points give 16 pixels, and 10 give 960 / 72 =
// 13, rounded down. The 96 agrees with the resolution in get_media_features.
int Container::pt_to_px(int pt) const { return pt * 96 / 72; }

int Container::get_default_font_size() const { return kDefaultFontSize; }

const litehtml::tchar_t* Container::get_default_font_name() const { return "sans-serif"; }

void Container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr || marker.pos.width <= 0) return;
  cairo_save(cr);
  ApplyClips(cr);
  SetColor(cr, marker.color);
  const double r = marker.pos.width / 2.0;
  const double cx = marker.pos.x + r;
  const double cy = marker.pos.y + marker.pos.height / 2.0;
  switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
      // The stroke is one unit wide and centred on the path, so half of it is taken off the
      // radius. A marker 6 wide gets radius 2.5, and its outer edge lies exactly at 3.
      cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
      cairo_fill(cr);
      break;
    case litehtml::list_style_type_none:
      break;
    // Types without a case above get a filled disc.
    default:
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Only fills the cache ahead of get_image_size and draw_background. Loading has finished when
// Image returns, so the redraw flag has no use here.
void Container::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
  try {
    Image(Resolve(src, baseurl));
  } catch (...) {
  }
}

// The size is zeroed first, so a missing picture or an exception reports 0 by 0.
void Container::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
  sz.width = 0;
  sz.height = 0;
  try {
    if (cairo_surface_t* s = Image(Resolve(src, baseurl))) {
      const Size logical = LogicalSize(s);
      sz.width = logical.width;
      sz.height = logical.height;
    }
  } catch (...) {
  }
}

// Paints the colour first and the picture over it, both limited to the rounded border box and to
// the clip box.
void Container::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr) return;
  try {
    cairo_save(cr);
    ApplyClips(cr);
    RoundedRectangle(cr, bg.border_box.x, bg.border_box.y, bg.border_box.width, bg.border_box.height,
                     bg.border_radius);
    cairo_clip(cr);
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_clip(cr);
    if (bg.color.alpha != 0) {
      SetColor(cr, bg.color);
      cairo_paint(cr);
    }
    cairo_surface_t* image = bg.image.empty() ? nullptr : Image(Resolve(bg.image.c_str(), bg.baseurl.c_str()));
    const int w = bg.image_size.width;
    const int h = bg.image_size.height;
    // The size check also guards the divisions below against zero.
    if (image != nullptr && w > 0 && h > 0) {
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
      cairo_matrix_t m;
      const Size logical = LogicalSize(image);
      // A pattern matrix maps from the page to the picture, the inverse of what one might expect.
      // A picture 100 wide shown 50 wide needs a scale of 2: ten units right of position_x is 20
      // in the picture. The translation is applied before the scale, so it is given in page units.
      cairo_matrix_init_scale(&m, logical.width / double(w), logical.height / double(h));
      cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
      cairo_pattern_set_matrix(pattern, &m);
      const litehtml::position& c = bg.clip_box;
      switch (bg.repeat) {
        // Repeating patterns tile in both directions, so it is the rectangle that confines the
        // picture to one tile, one row, one column or the whole clip box.
        case litehtml::background_repeat_no_repeat:
          cairo_rectangle(cr, bg.position_x, bg.position_y, w, h);
          break;
        case litehtml::background_repeat_repeat_x:
          cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
          cairo_rectangle(cr, c.x, bg.position_y, c.width, h);
          break;
        case litehtml::background_repeat_repeat_y:
          cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
          cairo_rectangle(cr, bg.position_x, c.y, w, c.height);
          break;
        default:
          cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
          cairo_rectangle(cr, c.x, c.y, c.width, c.height);
      }
      cairo_clip(cr);
      cairo_set_source(cr, pattern);
      cairo_paint(cr);
      cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
  } catch (...) {
    // The save comes first in the try block, so this restore always has its partner and the clips
    // do not leak into later drawing.
    cairo_restore(cr);
  }
}

void Container::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                             const litehtml::position& draw_pos, bool) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr) return;
  const auto shown = [](const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
  };
  const double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
  const double l = borders.left.width, t = borders.top.width, r = borders.right.width, b = borders.bottom.width;
  cairo_save(cr);
  ApplyClips(cr);
  const litehtml::border_radiuses& rad = borders.radius;
  const bool rounded = rad.top_left_x || rad.top_right_x || rad.bottom_left_x || rad.bottom_right_x;
  // The ring below uses the top width for all four sides, so it needs equal widths and four
  // visible sides. Other borders are drawn side by side.
  const bool uniform = borders.left.width == borders.top.width && borders.top.width == borders.right.width &&
                       borders.right.width == borders.bottom.width && shown(borders.top) && shown(borders.left) &&
                       shown(borders.right) && shown(borders.bottom);
  if (rounded && uniform) {
    // Outer and inner outline filled with the even-odd rule: one ring.
    SetColor(cr, borders.top.color);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRectangle(cr, x, y, w, h, rad);
    litehtml::border_radiuses inner = rad;
    // The inner curve is the outer one less the border width: radius 10 with a border of 3 leaves
    // 7, while radius 2 leaves 0 and so a sharp inner corner.
    auto shrink = [&](int& v) { v = std::max(0, v - static_cast<int>(t)); };
    shrink(inner.top_left_x), shrink(inner.top_left_y), shrink(inner.top_right_x), shrink(inner.top_right_y);
    shrink(inner.bottom_left_x), shrink(inner.bottom_left_y), shrink(inner.bottom_right_x), shrink(inner.bottom_right_y);
    RoundedRectangle(cr, x + t, y + t, w - 2 * t, h - 2 * t, inner);
    cairo_fill(cr);
  } else {
    // Each side a trapezoid, so corners meet on the diagonal.
    if (shown(borders.top)) {
      SetColor(cr, borders.top.color);
      cairo_move_to(cr, x, y), cairo_line_to(cr, x + w, y), cairo_line_to(cr, x + w - r, y + t),
          cairo_line_to(cr, x + l, y + t), cairo_close_path(cr), cairo_fill(cr);
    }
    if (shown(borders.bottom)) {
      SetColor(cr, borders.bottom.color);
      cairo_move_to(cr, x, y + h), cairo_line_to(cr, x + w, y + h), cairo_line_to(cr, x + w - r, y + h - b),
          cairo_line_to(cr, x + l, y + h - b), cairo_close_path(cr), cairo_fill(cr);
    }
    if (shown(borders.left)) {
      SetColor(cr, borders.left.color);
      cairo_move_to(cr, x, y), cairo_line_to(cr, x + l, y + t), cairo_line_to(cr, x + l, y + h - b),
          cairo_line_to(cr, x, y + h), cairo_close_path(cr), cairo_fill(cr);
    }
    if (shown(borders.right)) {
      SetColor(cr, borders.right.color);
      cairo_move_to(cr, x + w, y), cairo_line_to(cr, x + w - r, y + t), cairo_line_to(cr, x + w - r, y + h - b),
          cairo_line_to(cr, x + w, y + h), cairo_close_path(cr), cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void Container::set_caption(const litehtml::tchar_t*) {}

void Container::set_base_url(const litehtml::tchar_t*) {}

void Container::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void Container::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

// Null and empty both count as "auto". The host hears only of changes, however often litehtml
// repeats the same cursor.
void Container::set_cursor(const litehtml::tchar_t* cursor) {
  try {
    const std::string name = cursor != nullptr && *cursor != 0 ? cursor : "auto";
    if (name == cursor_) return;
    cursor_ = name;
    page_.host_.SetCursor(name);
  } catch (...) {
  }
}

// Uses the UTF-8 aware functions, whose result may differ in length from the input. Other
// transforms leave the text as it is.
void Container::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  gchar* out = nullptr;
  if (tt == litehtml::text_transform_uppercase) out = g_utf8_strup(text.c_str(), -1);
  if (tt == litehtml::text_transform_lowercase) out = g_utf8_strdown(text.c_str(), -1);
  if (out != nullptr) {
    text = out;
    g_free(out);
  }
}

// Fills in the text of an imported sheet, from styleSheets_ when it was loaded before.
void Container::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  try {
    const std::string full = Resolve(url.c_str(), baseurl.c_str());
    auto it = styleSheets_.find(full);
    if (it == styleSheets_.end()) {
      bool found = false;
      std::string css = page_.LoadData(full, &found);
      it = styleSheets_.emplace(full, std::move(css)).first;
    }
    text = it->second;
    // The sheet's own address becomes the base, so relative addresses inside it resolve against
    // the sheet and not against the page.
    baseurl = full;
  } catch (...) {
    text.clear();
  }
}

// Only records the clip; ApplyClips puts it into effect at each drawing call. Calls pair with
// del_clip in stack order, and a del_clip on an empty stack does nothing.
void Container::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                         bool valid_y) {
  clips_.push_back({pos, bdr_radius, valid_x, valid_y});
}

void Container::del_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void Container::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, viewWidth_, viewHeight_);
}

std::shared_ptr<litehtml::element> Container::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                             const std::shared_ptr<litehtml::document>&) {
  // Null tells litehtml to create its standard element for the tag.
  return nullptr;
}

void Container::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = viewWidth_;
  media.height = viewHeight_;
  // The view stands in for the device too, so queries on device width and on width give the same
  // answer.
  media.device_width = viewWidth_;
  media.device_height = viewHeight_;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

void Container::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "en";
  culture.clear();
}

// Fills the left part of the box: a fraction of 0.25 in a box 200 wide paints 50. Values outside 0
// to 1 are clamped, so the bar cannot leave its box. The clip stack is not applied here or in
// DrawPlainText.
void Container::DrawProgress(cairo_t* cr, const Rect& box, double fraction) {
  if (box.Empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width * std::clamp(fraction, 0.0, 1.0), box.height);
  SetColor(cr, litehtml::web_color(0x37, 0x7a, 0xd4));
  cairo_fill(cr);
  cairo_restore(cr);
}

void Container::DrawPlainText(cairo_t* cr, const Rect& box, const std::string& text) {
  if (box.Empty() || text.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* d = pango_font_description_from_string("sans-serif");
  pango_font_description_set_absolute_size(d, kDefaultFontSize * double(PANGO_SCALE));
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  SetColor(cr, litehtml::web_color(0, 0, 0));
  // Centred vertically: text 16 high in a box 30 high starts 7 below the top. Taller text gets a
  // negative offset and is cut evenly at both ends by the clip.
  cairo_move_to(cr, box.x, box.y + (box.height - logical.height) / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

}  // namespace platform::html
