#include "platform/graphics/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/NoCase.h"

namespace platform::graphics {
namespace {

// Beyond this an em size only stands for a broken setting.
constexpr double kMaxPixelSize = 4096;

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Deleter<FcFontSet, FcFontSetDestroy>>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, Deleter<FcObjectSet, FcObjectSetDestroy>>;

// Family names compare as fontconfig compares them: blanks and ASCII case
// do not count.
bool SameFamily(const FcChar8* a, const FcChar8* b) {
  auto skip = [](const FcChar8*& p) {
    while (*p == ' ') ++p;
  };
  for (;;) {
    skip(a);
    skip(b);
    if (*a == 0 || *b == 0) return *a == *b;
    if (text::FoldAscii(static_cast<char>(*a)) != text::FoldAscii(static_cast<char>(*b))) return false;
    ++a, ++b;
  }
}

// A pattern of the family `name` after the configuration's substitutions,
// or null.
PatternPtr Substituted(const std::string& name) {
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The families of `pattern` bound strongly or as "same", with their places
// among its families.
std::vector<std::pair<int, std::string>> StrongFamilies(FcPattern* pattern) {
  std::vector<std::pair<int, std::string>> families;
  FcPatternIter it;
  if (!FcPatternFindIter(pattern, &it, FC_FAMILY)) return families;
  const int n = FcPatternIterValueCount(pattern, &it);
  for (int i = 0; i < n; ++i) {
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) == FcResultMatch && value.type == FcTypeString &&
        binding != FcValueBindingWeak) {
      families.emplace_back(i, reinterpret_cast<const char*>(value.u.s));
    }
  }
  return families;
}

bool SameFamily(const std::string& a, const std::string& b) {
  return SameFamily(reinterpret_cast<const FcChar8*>(a.c_str()), reinterpret_cast<const FcChar8*>(b.c_str()));
}

// The non-weak families fontconfig gives a pattern whatever its family. A
// user's default font bound strongly (a prepended family, a strong alias of
// a generic name) lands among every name's non-weak families, so it is no
// evidence that a name is known. Worked out at each check, against the
// configuration then current: a run checks only a few fonts.
std::vector<std::string> FamiliesOfEveryName() {
  static const std::string kUnknown = "velliard no such family 5c1e";
  std::vector<std::string> families;
  const PatternPtr pattern = Substituted(kUnknown);
  if (!pattern) return families;
  for (auto& [place, family] : StrongFamilies(pattern.get())) {
    if (!SameFamily(family, kUnknown)) families.push_back(std::move(family));
  }
  return families;
}

// The installed family `name` stands for, or nothing. Families the
// configuration binds strongly (or as "same") to this name are equal to it;
// the weak ones, and the strong ones every name gets, are only fallbacks and
// do not make a family present. `always` answers the font fontconfig picks as is.
std::string ResolveFamily(const std::string& name, bool always) {
  const PatternPtr pattern = Substituted(name);
  if (!pattern) return {};
  FcChar8* matched = nullptr;
  if (always) {
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(matched);
  }

  // The families bound to this name; those every name gets leave the
  // pattern too, or they would be matched before the name's own. Each
  // stands for one value only: a family the configuration also binds to
  // this very name (a metric alias that is the default too) stays.
  std::vector<std::string> everyone = FamiliesOfEveryName();
  auto common = [&](const std::string& family) {
    if (SameFamily(family, name)) return false;
    const auto found = std::find_if(everyone.begin(), everyone.end(),
                                    [&](const std::string& e) { return SameFamily(family, e); });
    if (found == everyone.end()) return false;
    everyone.erase(found);
    return true;
  };
  std::vector<std::string> equals;
  std::vector<int> dropped;
  for (auto& [place, family] : StrongFamilies(pattern.get())) {
    if (common(family)) {
      dropped.push_back(place);
    } else {
      equals.push_back(std::move(family));
    }
  }
  for (auto i = dropped.rbegin(); i != dropped.rend(); ++i) FcPatternRemove(pattern.get(), FC_FAMILY, *i);

  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return {};
  for (int k = 0; FcPatternGetString(match.get(), FC_FAMILY, k, &matched) == FcResultMatch; ++k) {
    for (const std::string& e : equals) {
      if (SameFamily(reinterpret_cast<const FcChar8*>(e.c_str()), matched)) {
        FcPatternGetString(match.get(), FC_FAMILY, 0, &matched);
        return reinterpret_cast<const char*>(matched);
      }
    }
  }
  return {};
}

struct Faces {
  bool regular = false, bold = false, italic = false, boldItalic = false;
};

Faces FacesOf(const std::string& family) {
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  ObjectSetPtr objects(FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr));
  FontSetPtr fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  Faces faces;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    const bool heavy = weight >= FC_WEIGHT_DEMIBOLD;
    const bool sloped = slant != FC_SLANT_ROMAN;
    (heavy ? (sloped ? faces.boldItalic : faces.bold) : (sloped ? faces.italic : faces.regular)) = true;
  }
  return faces;
}

// Spaces before a line end are neither measured nor aligned.
std::string TrimLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t spaces = 0;
  for (const char c : text) {
    if (c == ' ') {
      ++spaces;
      continue;
    }
    if (c != '\n' && c != '\r') out.append(spaces, ' ');
    spaces = 0;
    out.push_back(c);
  }
  return out;
}

}  // namespace

FontStatus CheckFont(const Font& font) {
  if (!(font.pixelSize > 0 && font.pixelSize <= kMaxPixelSize)) return FontStatus::InvalidSize;
  if (!FcInit()) return FontStatus::FamilyNotFound;
  const std::string family = ResolveFamily(font.family, text::EqualsNoCase(font.family, "Arial"));
  if (family.empty()) return FontStatus::FamilyNotFound;
  const Faces f = FacesOf(family);
  bool available = false;
  if (font.bold && font.italic) {
    available = f.boldItalic || f.bold || f.italic || f.regular;
  } else if (font.bold) {
    available = f.bold || f.regular;
  } else if (font.italic) {
    available = f.italic || f.regular;
  } else {
    available = f.regular;
  }
  return available ? FontStatus::Ok : FontStatus::StyleNotFound;
}

struct TextRenderer::Impl {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;

  Impl() {
    // The thread's own font map, made once: a new one loads the font
    // configuration again and starts threads of its own, which cost more
    // than drawing a whole bar. A font map serves one thread only.
    fontMap = pango_cairo_font_map_get_default();
    context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Unrounded glyph positions keep widths proportional to the em size.
    pango_context_set_round_glyph_positions(context, FALSE);
  }
  ~Impl() { g_object_unref(context); }

  // A layout owning its text; null for a text with nothing to show.
  PangoLayout* MakeLayout(std::string_view text, const Font& font, double width, TextAlign align) const {
    const std::string trimmed = TrimLineEnds(text);
    if (trimmed.empty()) return nullptr;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family.c_str());
    pango_font_description_set_absolute_size(desc, std::clamp(font.pixelSize, 0.0, kMaxPixelSize) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (font.underline) {
      PangoAttrList* attrs = pango_attr_list_new();
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    }
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    const double units = width * PANGO_SCALE;
    pango_layout_set_width(layout, width > 0 && units < INT_MAX / 2 ? static_cast<int>(std::ceil(units)) : -1);
    pango_layout_set_alignment(layout, align == TextAlign::Near     ? PANGO_ALIGN_LEFT
                                       : align == TextAlign::Centre ? PANGO_ALIGN_CENTER
                                                                    : PANGO_ALIGN_RIGHT);
    pango_layout_set_text(layout, trimmed.data(), static_cast<int>(trimmed.size()));
    return layout;
  }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

TextSize TextRenderer::Measure(std::string_view text, const Font& font, float layoutWidth) const {
  TextInk ink;
  return Measure(text, font, layoutWidth, ink);
}

TextSize TextRenderer::Measure(std::string_view text, const Font& font, float layoutWidth, TextInk& ink) const {
  ink = {};
  PangoLayout* layout = impl_->MakeLayout(text, font, layoutWidth, TextAlign::Near);
  if (layout == nullptr) return {};
  PangoRectangle inked, logical;
  pango_layout_get_extents(layout, &inked, &logical);
  g_object_unref(layout);
  ink = {static_cast<float>(inked.x) / PANGO_SCALE, static_cast<float>(inked.y) / PANGO_SCALE,
         static_cast<float>(inked.x + inked.width) / PANGO_SCALE, static_cast<float>(inked.y + inked.height) / PANGO_SCALE};
  return {static_cast<float>(logical.width) / PANGO_SCALE, static_cast<float>(logical.height) / PANGO_SCALE};
}

void TextRenderer::Draw(Surface& target, std::string_view text, const Font& font, float x, float y, float width,
                        TextAlign align, Argb colour) const {
  // One unit wider than measured, so that rounding never breaks the widest
  // line anew.
  const double layoutWidth = width > 0 ? width + 1.0 / PANGO_SCALE : 0;
  PangoLayout* layout = impl_->MakeLayout(text, font, layoutWidth, align);
  if (layout == nullptr || target.empty()) {
    if (layout) g_object_unref(layout);
    return;
  }
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  auto clampTo = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi))); };
  const int left = clampTo(std::floor(x + static_cast<double>(ink.x) / PANGO_SCALE) - 1, target.width());
  const int top = clampTo(std::floor(y + static_cast<double>(ink.y) / PANGO_SCALE) - 1, target.height());
  const int right = clampTo(std::ceil(x + static_cast<double>(ink.x + ink.width) / PANGO_SCALE) + 1, target.width());
  const int bottom = clampTo(std::ceil(y + static_cast<double>(ink.y + ink.height) / PANGO_SCALE) + 1, target.height());
  if (right <= left || bottom <= top) {
    g_object_unref(layout);
    return;
  }
  // Drawn opaque in the text's colour onto nothing, then blended in
  // straight ARGB below, so that no premultiplied rounding reaches the
  // picture. A glyph of a colour font (an emoji) brings colours of its own.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
  cairo_t* cr = cairo_create(mask);
  const Argb rgb = colour & 0x00FFFFFFu;
  cairo_set_source_rgb(cr, RedOf(rgb) / 255.0, GreenOf(rgb) / 255.0, BlueOf(rgb) / 255.0);
  cairo_move_to(cr, x - left, y - top);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  g_object_unref(layout);
  cairo_surface_flush(mask);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    throw Error("unable to draw text");
  }
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  // Within rounding of the text's colour at that coverage: a plain glyph.
  auto plain = [](unsigned premultiplied, unsigned channel, unsigned alpha) {
    const int expected = static_cast<int>((channel * alpha + 127) / 255);
    return std::abs(static_cast<int>(premultiplied) - expected) <= 1;
  };
  auto straight = [](unsigned premultiplied, unsigned alpha) { return std::min(255u, (premultiplied * 255 + alpha / 2) / alpha); };
  for (int row = 0; row < bottom - top; ++row) {
    const auto* drawn = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    Argb* out = target.Row(top + row) + left;
    for (int col = 0; col < right - left; ++col) {
      const std::uint32_t p = drawn[col];
      const unsigned a = p >> 24;
      if (a == 0) continue;
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (plain(r, RedOf(rgb), a) && plain(g, GreenOf(rgb), a) && plain(b, BlueOf(rgb), a)) {
        out[col] = BlendOver(out[col], (Argb{a} << 24) | rgb);
      } else {
        out[col] = BlendOver(out[col], MakeArgb(a, straight(r, a), straight(g, a), straight(b, a)));
      }
    }
  }
  cairo_surface_destroy(mask);
}

}  // namespace platform::graphics
