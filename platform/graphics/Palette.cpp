#include "platform/graphics/Palette.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform::graphics {
namespace {

struct Rgb {
  double r, g, b;  // 0..1
};

Rgb Split(Argb c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}

Argb Join(const Rgb& c, Argb alpha) {
  auto byte = [](double v) { return static_cast<Argb>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return (alpha & 0xFF000000u) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

double Linear(double s) { return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

double Luminance(Argb c) {
  const Rgb v = Split(c);
  return 0.2126 * Linear(v.r) + 0.7152 * Linear(v.g) + 0.0722 * Linear(v.b);
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Palettes once set are kept to the end, so that a reader on another
// thread never holds one that was freed.
std::mutex paletteMutex;
std::vector<std::shared_ptr<const Palette>> kept;
std::atomic<const Palette*> current{nullptr};
// Initial-exec, as the file counters that the image plug-in also holds.
thread_local int literalDepth __attribute__((tls_model("initial-exec"))) = 0;

// High contrast: lightness (the square root of luminance) below this is
// text, from the second on background, between them the middle grey.
constexpr double kTextBelow = 0.5;
constexpr double kBackgroundFrom = 0.75;

}  // namespace

Palette::Palette(Kind kind, Argb text, Argb background) : kind_(kind), text_(text), background_(background) {
  // The grey between the theme's text and background that stands out from
  // both alike (by 4.5:1 when they are black and white): what is neither
  // text nor background (borders, greyed-out text) keeps showing.
  const double want =
      std::sqrt((Luminance(text) + 0.05) * (Luminance(background) + 0.05)) - 0.05;
  double low = 0, high = 1;  // along the line from the text to the background
  const bool rising = Luminance(background) > Luminance(text);
  for (int i = 0; i < 24; ++i) {
    const double t = (low + high) / 2;
    const double l = Luminance(Join(Mix(Split(text), Split(background), t), 0xFF000000u));
    if ((l < want) == rising) {
      low = t;
    } else {
      high = t;
    }
  }
  middle_ = Join(Mix(Split(text), Split(background), (low + high) / 2), 0xFF000000u);
}

Argb Palette::Map(Argb colour) const {
  const Argb alpha = colour & 0xFF000000u;
  // Every colour goes the same way, a selection's too: text and what it
  // stands on are drawn apart, so only a rule that keeps their order of
  // lightness keeps them readable together.
  // Where a colour lies between the light look's text (black) and its
  // background (white), by the lightness readers see.
  const double light = std::sqrt(Luminance(colour));
  if (kind_ == Kind::HighContrast) {
    const Argb to = light < kTextBelow ? text_ : light < kBackgroundFrom ? middle_ : background_;
    return (to & 0xFFFFFFu) | alpha;
  }
  // Dark: light becomes dark along the theme's own text-to-background
  // line, and a colour keeps what it has beyond grey (its hue), scaled
  // down so that it cannot undo the contrast.
  const Rgb v = Split(colour);
  const double grey = 0.2126 * v.r + 0.7152 * v.g + 0.0722 * v.b;
  const Rgb base = Mix(Split(background_), Split(text_), 1.0 - light);
  const double keep = 0.5;
  return Join({base.r + (v.r - grey) * keep, base.g + (v.g - grey) * keep, base.b + (v.b - grey) * keep}, alpha);
}

void SetDesktopPalette(std::shared_ptr<const Palette> p) {
  std::lock_guard<std::mutex> lock(paletteMutex);
  if (p) {
    // A desktop switched back and forth keeps as many palettes as it has themes.
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return *k == *p; });
    if (same != kept.end()) {
      p = *same;
    } else {
      kept.push_back(p);
    }
  }
  current.store(p.get(), std::memory_order_release);
}

const Palette* DesktopPalette() { return current.load(std::memory_order_acquire); }

Argb DesktopColour(Argb colour) {
  const Palette* p = current.load(std::memory_order_acquire);
  return p == nullptr || literalDepth > 0 ? colour : p->Map(colour);
}

LiteralColours::LiteralColours() { ++literalDepth; }
LiteralColours::~LiteralColours() { --literalDepth; }

}  // namespace platform::graphics
