/*
 * Keeps a scroll bar's numbers consistent and converts between positions and pixels. Set limits
 * the stored values, and LayoutIn turns them into rectangles. HitTest, PositionForThumbOffset and
 * Draw all start from LayoutIn, so the part under the pointer is the part that was drawn. A caller
 * can pass a thumb position of its own to show a dragged thumb away from the stored position.
 */
#include "platform/window/ScrollBar.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Theme.h"

namespace platform::window {
namespace {

// Along the bar, and across it.
int Along(const Rect& r, ScrollBarKind k) { return k == ScrollBarKind::Vertical ? r.Height() : r.Width(); }
int Start(const Rect& r, ScrollBarKind k) { return k == ScrollBarKind::Vertical ? r.top : r.left; }
int AlongOf(Point p, ScrollBarKind k) { return k == ScrollBarKind::Vertical ? p.y : p.x; }

Rect Span(const Rect& bar, ScrollBarKind k, int from, int to) {
  return k == ScrollBarKind::Vertical ? Rect{bar.left, from, bar.right, to} : Rect{from, bar.top, to, bar.bottom};
}

}  // namespace

ScrollInfo ScrollBar::Info() const {
  ScrollInfo i;
  i.min = min_;
  i.max = max_;
  i.page = page_;
  i.position = position_;
  i.trackPosition = trackPosition_;
  return i;
}

// The last position that still shows a full page: for 0 to 99 with a page of 10 it is 90. Pages of
// 0 and 1 both allow the whole range. Computed in long long, since the difference can leave the
// range of int, and never below the minimum.
long long ScrollBar::MaxPosition() const {
  return std::max<long long>(min_, static_cast<long long>(max_) - std::max(page_ - 1, 0));
}

// A reversed range shrinks to its minimum alone. The track position's bit is ignored here;
// SetTrackPosition sets that value.
int ScrollBar::Set(const ScrollInfo& info) {
  if (info.mask & scroll_info::kRange) {
    min_ = info.min;
    max_ = std::max(info.min, info.max);
  }
  if (info.mask & scroll_info::kPage) page_ = info.page;
  if (info.mask & scroll_info::kPosition) position_ = info.position;
  const long long range = static_cast<long long>(max_) - min_ + 1;
  // The page is limited first because MaxPosition depends on it. Both positions are limited even
  // when the mask doesn't name them: at position 90 of 0 to 99, raising the page from 10 to 50
  // moves the position to 50.
  page_ = static_cast<int>(std::clamp<long long>(page_, 0, range));
  position_ = static_cast<int>(std::clamp<long long>(position_, min_, MaxPosition()));
  trackPosition_ = static_cast<int>(std::clamp<long long>(trackPosition_, min_, MaxPosition()));
  return position_;
}

void ScrollBar::SetTrackPosition(int position) {
  trackPosition_ = static_cast<int>(std::clamp<long long>(position, min_, MaxPosition()));
}

// Without a page the bar needs at least two values; comparing the range with a page of 0 would
// call even a single value scrollable.
bool ScrollBar::IsNeeded() const {
  const long long range = static_cast<long long>(max_) - min_ + 1;
  return page_ == 0 ? max_ > min_ : range > page_;
}

ScrollBar::Layout ScrollBar::LayoutIn(const Rect& bar, std::optional<int> thumbPosition) const {
  Layout l;
  const int along = Along(bar, kind_);
  const int start = Start(bar, kind_);
  // In a short bar the arrows share the length: 20 pixels give two arrows of 10 and no track.
  const int arrow = std::min(Metric(kind_ == ScrollBarKind::Vertical ? SystemMetric::VScrollArrowHeight
                                                                       : SystemMetric::HScrollArrowWidth),
                             along / 2);
  l.backArrow = Span(bar, kind_, start, start + arrow);
  l.forwardArrow = Span(bar, kind_, start + along - arrow, start + along);
  l.track = Span(bar, kind_, start + arrow, start + along - arrow);
  const int track = along - 2 * arrow;
  if (track <= 0 || disabledArrows_ == scroll_arrows::kDisableBoth || !IsNeeded()) return l;
  const long long range = static_cast<long long>(max_) - min_ + 1;
  // The thumb takes the page's share of the track, rounded down: a bar of 200 has a track of 166,
  // and a page of 10 in 100 gives 16. Without a page it is as long as an arrow.
  int thumb = page_ == 0 ? arrow : static_cast<int>(static_cast<long long>(track) * page_ / range);
  thumb = std::max(thumb, Metric(SystemMetric::MinThumb));
  // A track shorter than the smallest thumb gets none, which also turns off paging in HitTest.
  if (thumb > track) return l;
  const long long span = MaxPosition() - min_;
  const int pos = thumbPosition.value_or(position_);
  // Spreads the positions over the pixels the thumb can move: with 150 free pixels and positions 0
  // to 90, position 45 lies at 45 * 150 / 90 = 75.
  const int offset =
      span <= 0 ? 0
                : static_cast<int>((std::clamp<long long>(pos, min_, MaxPosition()) - min_) * (track - thumb) / span);
  l.thumb = Span(bar, kind_, start + arrow + offset, start + arrow + offset + thumb);
  return l;
}

ScrollBarPart ScrollBar::HitTest(const Rect& bar, Point p, std::optional<int> thumbPosition) const {
  if (!bar.Contains(p)) return ScrollBarPart::None;
  const Layout l = LayoutIn(bar, thumbPosition);
  // Arrows are reported even when disabled, so the caller has to check DisabledArrows itself.
  if (l.backArrow.Contains(p)) return ScrollBarPart::BackArrow;
  if (l.forwardArrow.Contains(p)) return ScrollBarPart::ForwardArrow;
  if (l.thumb.IsEmpty()) return ScrollBarPart::None;
  if (l.thumb.Contains(p)) return ScrollBarPart::Thumb;
  return AlongOf(p, kind_) < Start(l.thumb, kind_) ? ScrollBarPart::PageBack : ScrollBarPart::PageForward;
}

// The reverse of LayoutIn's placing. The thumb's length doesn't depend on the position, so the
// stored one serves for the layout. Without a thumb the position stays as it is.
int ScrollBar::PositionForThumbOffset(const Rect& bar, int offset) const {
  const Layout l = LayoutIn(bar);
  if (l.thumb.IsEmpty()) return position_;
  const int free = Along(l.track, kind_) - Along(l.thumb, kind_);
  const long long span = MaxPosition() - min_;
  if (free <= 0 || span <= 0) return min_;
  const long long o = std::clamp(offset, 0, free);
  // Adding half the divisor rounds to the nearest position: offset 1 of 150 over a span of 90
  // gives (90 + 75) / 150 = 1.
  return static_cast<int>(min_ + (o * span + free / 2) / free);
}

void ScrollBar::Draw(Canvas& canvas, const Rect& bar, ScrollBarPart pressed, bool enabled,
                     std::optional<int> thumbPosition) const {
  const Layout l = LayoutIn(bar, thumbPosition);
  const bool vertical = kind_ == ScrollBarKind::Vertical;
  const bool usable = enabled && IsNeeded();
  // Works in the classic frame flags, which the themed branch translates into its own. An arrow is
  // inactive when the whole bar is unusable or when its own bit is set.
  auto arrowState = [&](unsigned disabledBit, ScrollBarPart part) {
    unsigned s = 0;
    if (!usable || (disabledArrows_ & disabledBit)) s |= frame_state::kInactive;
    if (pressed == part) s |= frame_state::kPushed;
    return s;
  };
  if (Theme* theme = DesktopTheme()) {
    auto themed = [&](unsigned frame) {
      return ((frame & frame_state::kInactive) ? theme_state::kDisabled : 0u) |
             ((frame & frame_state::kPushed) ? theme_state::kPressed : 0u);
    };
    const unsigned off = usable ? 0u : theme_state::kDisabled;
    if (!l.track.IsEmpty()) {
      theme->Draw(canvas, l.track, vertical ? ThemePart::ScrollTrackVertical : ThemePart::ScrollTrackHorizontal, off);
    }
    if (!l.thumb.IsEmpty()) {
      theme->Draw(canvas, l.thumb, vertical ? ThemePart::ScrollThumbVertical : ThemePart::ScrollThumbHorizontal,
                  off | (pressed == ScrollBarPart::Thumb ? theme_state::kPressed : 0u));
    }
    theme->Draw(canvas, l.backArrow, vertical ? ThemePart::ScrollArrowUp : ThemePart::ScrollArrowLeft,
                themed(arrowState(scroll_arrows::kDisableBack, ScrollBarPart::BackArrow)));
    theme->Draw(canvas, l.forwardArrow, vertical ? ThemePart::ScrollArrowDown : ThemePart::ScrollArrowRight,
                themed(arrowState(scroll_arrows::kDisableForward, ScrollBarPart::ForwardArrow)));
    return;
  }
  canvas.DrawFrameControl(l.backArrow, vertical ? FrameControl::ScrollUp : FrameControl::ScrollLeft,
                          arrowState(scroll_arrows::kDisableBack, ScrollBarPart::BackArrow));
  canvas.DrawFrameControl(l.forwardArrow, vertical ? FrameControl::ScrollDown : FrameControl::ScrollRight,
                          arrowState(scroll_arrows::kDisableForward, ScrollBarPart::ForwardArrow));
  // The track: a fine checker of face and white, darker where it is pressed.
  const Rect& t = l.track;
  if (t.IsEmpty()) return;
  canvas.FillChecker(t, SysColour(SystemColour::ScrollBar), SysColour(SystemColour::ButtonHighlight));
  // Darkens the stretch between the thumb and the arrow on the pressed side.
  if (!l.thumb.IsEmpty() && (pressed == ScrollBarPart::PageBack || pressed == ScrollBarPart::PageForward)) {
    const Rect pageRect =
        pressed == ScrollBarPart::PageBack
            ? Span(t, kind_, Start(t, kind_), Start(l.thumb, kind_))
            : Span(t, kind_, Start(l.thumb, kind_) + Along(l.thumb, kind_), Start(t, kind_) + Along(t, kind_));
    canvas.FillSolidRect(pageRect, SysColour(SystemColour::DarkShadow3D));
  }
  if (!l.thumb.IsEmpty()) canvas.DrawFrameControl(l.thumb, FrameControl::PushButton, 0);
}

}  // namespace platform::window
