#include "platform/window/InputMethodText.h"

#include <algorithm>

#include "platform/graphics/Palette.h"
#include "platform/text/Utf8.h"
#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"

namespace platform::window {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The characters of the surrounding window, as the method counts them.
struct Walk {
  std::vector<std::size_t> stops;  // byte offsets in the window's text: before each character, and the end
  std::vector<char32_t> chars;
  std::size_t caret = 0;           // index into `stops`
};

Walk WalkAround(std::string_view text, int caretAt) {
  const std::size_t size = text.size();
  const std::size_t caret = static_cast<std::size_t>(std::clamp<long long>(caretAt, 0, static_cast<long long>(size)));
  std::size_t start = caret > kSurroundingBytes ? caret - kSurroundingBytes : 0;
  const std::size_t end0 = std::min(size, caret + kSurroundingBytes);
  bool cut = start > 0;
  for (std::size_t i = caret; i > start; --i) {
    if (IsLineBreak(text[i - 1])) {
      start = i;
      cut = false;
      break;
    }
  }
  // Cut inside a character: its first bytes stay out. Every byte that is
  // no continuation starts a character however the bytes before it read.
  for (int i = 0; cut && i < 3 && start < caret && IsContinuation(text[start]); ++i) ++start;
  std::size_t end = end0;
  for (std::size_t i = caret; i < end0; ++i) {
    if (IsLineBreak(text[i])) {
      end = i;
      break;
    }
  }
  Walk w;
  std::size_t at = start;
  bool caretSet = false;
  while (at < end) {
    if (!caretSet && at >= caret) {
      w.caret = w.stops.size();
      caretSet = true;
    }
    std::size_t next = at;
    const char32_t c = text::NextCodePoint(text, next);
    if (next > end) break;  // a character the window's end would split
    w.stops.push_back(at);
    w.chars.push_back(c);
    at = next;
  }
  w.stops.push_back(at);
  if (!caretSet) w.caret = w.stops.size() - 1;
  return w;
}

// The underline of one clause, from `left` to `right` on the rows ending at
// `bottom`.
void Underline(Canvas& canvas, CompositionUnderline kind, int left, int right, int bottom, Colour c) {
  switch (kind) {
    case CompositionUnderline::None:
      return;
    case CompositionUnderline::Single:
      canvas.FillSolidRect({left, bottom - 1, right, bottom}, c);
      return;
    case CompositionUnderline::Low:
      canvas.FillSolidRect({left, bottom, right, bottom + 1}, c);
      return;
    case CompositionUnderline::Double:
      canvas.FillSolidRect({left, bottom - 2, right, bottom - 1}, c);
      canvas.FillSolidRect({left, bottom, right, bottom + 1}, c);
      return;
    case CompositionUnderline::Error:
      // A zigzag two pixels a step, told apart from a plain line at a glance.
      for (int x = left; x < right; ++x) {
        const int row = ((x - left) / 2) % 2 == 0 ? bottom : bottom - 1;
        canvas.FillSolidRect({x, row, x + 1, row + 1}, c);
      }
      return;
  }
}

// Whether two colours look the same once the desktop's palette has them.
bool SameOnScreen(Colour a, Colour b) {
  auto shown = [](Colour c) {
    const graphics::Argb v = graphics::DesktopColour(c.ToArgb());
    return Colour::Rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  constexpr double kApart = 1.05;
  return ContrastRatio(shown(a), shown(b)) < kApart;
}

// A background the theme turns into the field's own (a high-contrast
// theme keeps little more than its text and background colours) would hide
// the clause being converted: it shows as selected text instead.
void Shown(CompositionRun& r, Colour background) {
  if (r.background && SameOnScreen(*r.background, background)) {
    r.background = SysColour(SystemColour::Highlight);
    r.foreground = SysColour(SystemColour::HighlightText);
  }
}

}  // namespace

SurroundingText SurroundingOf(std::string_view text, int caret) {
  const Walk w = WalkAround(text, caret);
  SurroundingText out;
  for (std::size_t i = 0; i < w.chars.size(); ++i) {
    if (i == w.caret) out.caret = static_cast<int>(out.text.size());
    // A zero byte would end the text early for whoever reads it as a C string.
    text::AppendUtf8(out.text, w.chars[i] == 0 ? U'\uFFFD' : w.chars[i]);
  }
  if (w.caret == w.chars.size()) out.caret = static_cast<int>(out.text.size());
  return out;
}

std::optional<std::pair<int, int>> SurroundingDeletion(std::string_view text, int caret, int offset, int count) {
  if (count < 0) return std::nullopt;
  const Walk w = WalkAround(text, caret);
  const long long from = static_cast<long long>(w.caret) + offset;
  const long long to = from + count;
  if (from < 0 || to > static_cast<long long>(w.stops.size()) - 1) return std::nullopt;
  return std::make_pair(static_cast<int>(w.stops[static_cast<std::size_t>(from)]),
                        static_cast<int>(w.stops[static_cast<std::size_t>(to)]));
}

Composition Checked(Composition c) {
  // A composition is a few words; anything longer is cut, between characters.
  constexpr std::size_t kMaxComposition = 4096;
  if (!text::IsValidUtf8(c.text)) {
    // Repairing moves the bytes the styles were given for.
    c.text = text::RepairUtf8(c.text);
    c.runs.clear();
  }
  c.text.resize(text::Utf8Prefix(c.text, kMaxComposition));
  const int n = static_cast<int>(c.text.size());
  auto boundary = [&](int i) {
    i = std::clamp(i, 0, n);
    while (i < n && IsContinuation(c.text[static_cast<std::size_t>(i)])) ++i;
    return i;
  };
  c.cursor = boundary(c.cursor);
  std::stable_sort(c.runs.begin(), c.runs.end(),
                   [](const CompositionRun& a, const CompositionRun& b) { return a.start < b.start; });
  std::vector<CompositionRun> runs;
  int done = 0;
  for (CompositionRun r : c.runs) {
    r.start = std::max(boundary(r.start), done);
    r.end = boundary(r.end);
    const bool styled = r.underline != CompositionUnderline::None || r.foreground || r.background;
    if (r.end <= r.start || !styled) continue;
    done = r.end;
    runs.push_back(r);
  }
  c.runs = std::move(runs);
  return c;
}

void PaintComposition(Canvas& canvas, Point at, const Composition& c, Colour text, Colour background) {
  if (c.text.empty()) return;
  std::vector<CompositionRun> runs = c.runs;
  if (runs.empty()) {
    CompositionRun all;
    all.end = static_cast<int>(c.text.size());
    all.underline = CompositionUnderline::Single;
    runs.push_back(all);
  }
  const int height = std::max(2, canvas.TextMetrics().height);
  const int bottom = at.y + height - 1;
  auto xOf = [&](int i) {
    return at.x + (i <= 0 ? 0 : canvas.TextExtent(std::string_view(c.text).substr(0, static_cast<std::size_t>(i))).width);
  };
  for (CompositionRun r : runs) {
    Shown(r, background);
    const int xa = xOf(r.start), xb = xOf(r.end);
    const Colour back = r.background.value_or(background);
    const Colour ink = LegibleOn(back, r.foreground.value_or(text));
    if (r.background || r.foreground) {
      const Rect box{xa, at.y, xb, at.y + height};
      if (r.background) canvas.FillSolidRect(box, back);
      canvas.Save();
      canvas.IntersectClip(box);
      canvas.SetBackgroundMode(BackgroundMode::Transparent);
      canvas.SetTextColour(ink);
      canvas.TextOut(at, c.text);
      canvas.Restore();
    }
    // A line stands out from what is behind it at 3:1.
    constexpr double kVisibleLine = 3.0;
    Colour line = ink;
    const std::optional<Colour> wanted =
        r.underlineColour ? r.underlineColour
                          : (r.underline == CompositionUnderline::Error ? std::optional<Colour>(Colour::Rgb(255, 0, 0))
                                                                         : std::nullopt);
    if (wanted && ContrastRatio(*wanted, back) >= kVisibleLine) line = *wanted;
    Underline(canvas, r.underline, r.start > 0 ? xa + 1 : xa, xb, bottom, line);
  }
}

Colour CompositionCaretColour(const Composition& c, Colour text, Colour background) {
  for (CompositionRun r : c.runs) {
    if (c.cursor < r.start || c.cursor >= r.end) continue;
    Shown(r, background);
    return LegibleOn(r.background.value_or(background), r.foreground.value_or(text));
  }
  return text;
}

}  // namespace platform::window
