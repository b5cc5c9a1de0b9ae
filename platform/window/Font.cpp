/*
 * Resolves a logical font into a pango description and whole-pixel metrics, all in the
 * constructor. The face is first mapped to a family, then the height is turned into an em size,
 * and the description made from both is measured in the thread's text context. The result is held
 * as a shared constant Impl, so copies of a Font share it and the getters only read.
 */
#include "platform/window/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/text/NoCase.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TextContext.h"

namespace platform::window {
namespace {

constexpr int kMaxPixels = 4096;
constexpr int kDefaultEm = 11;
constexpr const char* kInterfaceFamily = "DejaVu Sans";

// Faces of the desktop the program was drawn for; none exists here, and
// DejaVu Sans has the closest proportions. Other names go to fontconfig.
std::string FamilyFor(const std::string& face) {
  // Compared without regard to case below, so "tahoma" is mapped as well.
  static constexpr std::array<const char*, 8> kInterfaceFaces = {
      "Tahoma", "Verdana", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI",
      "System"};
  if (face.empty()) return kInterfaceFamily;
  for (const char* f : kInterfaceFaces) {
    if (text::EqualsNoCase(face, f)) return kInterfaceFamily;
  }
  return face;
}

// The caller owns the returned description and has to free it.
PangoFontDescription* Describe(const std::string& family, const LogicalFont& f, double em) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
  // A weight of zero or less means 400; others are held within 100 to 1000, so 50 becomes 100.
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(std::clamp(f.weight <= 0 ? 400 : f.weight, 100, 1000)));
  pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

// Rounds up to whole pixels for units that are not negative: with 1024 units to the pixel, 1024
// gives 1 and 1025 gives 2.
int CeilMetricUnits(int units) { return (units + PANGO_SCALE - 1) / PANGO_SCALE; }

}  // namespace

// Owns desc and frees it when the last Font sharing this Impl goes.
struct Font::Impl {
  LogicalFont logical;
  std::string family;
  double em = kDefaultEm;
  PangoFontDescription* desc = nullptr;
  FontMetrics metrics;

  ~Impl() {
    if (desc) pango_font_description_free(desc);
  }
};

Font::Font() {
  // Every canvas starts with this font; it is made once per thread.
  thread_local const Font kDefault(IconTitleFont());
  // Sharing the Impl spares a new measurement for each default font.
  impl_ = kDefault.impl_;
}

Font::Font(const LogicalFont& logical) {
  auto impl = std::make_shared<Impl>();
  impl->logical = logical;
  impl->family = FamilyFor(logical.face);
  PangoContext* context = detail::TextContext();
  // The clamp also keeps the negation below from overflowing on the smallest int. A height of 0
  // takes neither branch and leaves em at kDefaultEm.
  const int h = std::clamp(logical.height, -kMaxPixels, kMaxPixels);
  if (h < 0) {
    impl->em = -h;
  } else if (h > 0) {
    // A cell height: scale the em so that ascent + descent come to it.
    PangoFontDescription* probe = Describe(impl->family, logical, 100);
    PangoFontMetrics* m = pango_context_get_metrics(context, probe, nullptr);
    const double cell = static_cast<double>(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
                        PANGO_SCALE;
    pango_font_metrics_unref(m);
    pango_font_description_free(probe);
    // The probe was measured at an em of 100. If its cell came to 125 pixels, a height of 20 gives
    // floor(2000 / 125) = 16. Rounding down keeps the cell from outgrowing the request, and a font
    // that reports no cell height takes h as its em.
    impl->em = cell > 0 ? std::max(1.0, std::floor(h * 100.0 / cell)) : h;
  }
  impl->desc = Describe(impl->family, logical, impl->em);

  PangoFontMetrics* m = pango_context_get_metrics(context, impl->desc, nullptr);
  FontMetrics& fm = impl->metrics;
  fm.ascent = CeilMetricUnits(pango_font_metrics_get_ascent(m));
  fm.descent = CeilMetricUnits(pango_font_metrics_get_descent(m));
  fm.height = fm.ascent + fm.descent;
  // With an ascent of 15, a descent of 4 and an em of 16 this is 3; it is held at 0 when the em is
  // larger than the line.
  fm.internalLeading = std::max(0, fm.height - static_cast<int>(std::lround(impl->em)));
  fm.averageCharWidth = std::max(1, static_cast<int>(std::lround(
                                        static_cast<double>(pango_font_metrics_get_approximate_char_width(m)) / PANGO_SCALE)));
  pango_font_metrics_unref(m);

  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, impl->desc);
  pango_layout_set_text(layout, "W", 1);
  PangoRectangle logicalRect;
  pango_layout_get_extents(layout, nullptr, &logicalRect);
  g_object_unref(layout);
  // The width of "W" stands in for the widest character, and is never let below the average.
  fm.maxCharWidth = std::max(fm.averageCharWidth, CeilMetricUnits(logicalRect.width));
  impl_ = std::move(impl);
}

const LogicalFont& Font::Logical() const { return impl_->logical; }
const FontMetrics& Font::Metrics() const { return impl_->metrics; }
double Font::EmPixels() const { return impl_->em; }
const std::string& Font::Family() const { return impl_->family; }
const PangoFontDescription* Font::Description() const { return impl_->desc; }

}  // namespace platform::window
