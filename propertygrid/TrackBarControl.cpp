/*
 * Turns mouse, key and message input into a position that stays within min_ and max_. User input
 * goes through MoveTo, which repaints and sends kThumbTrack only when the position really changes;
 * kEndTrack then marks the end of the action. SetPos and SetRange change the same state without
 * telling the parent. ThumbRect and PositionAt are the two directions of the mapping between
 * position and pixels.
 */
#include "propertygrid/TrackBarControl.h"

#include <algorithm>
#include <climits>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"

namespace pw = platform::window;
namespace vk = pw::vk;

void TrackBarControl::SetRange(int min, int max) {
  min_ = min;
  // Raising max to min keeps min_ <= max_, which std::clamp requires. SetRange(50, 10) gives the
  // range 50 to 50.
  max_ = std::max(min, max);
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TrackBarControl::SetPos(int position) {
  position_ = std::clamp(position, min_, max_);
  Invalidate();
}

TrackBarControl::Rect TrackBarControl::ThumbRect() const {
  const Rect c = ClientRect();
  const int travel = std::max(0, c.Width() - kThumbSize);
  const long long span = static_cast<long long>(max_) - min_;
  // The product is formed in 64 bits because the span can exceed an int. With a travel of 100
  // pixels and a range of 0 to 10, position 5 puts x at 50; an empty range keeps the thumb at the
  // left.
  const int x = span <= 0 ? 0 : static_cast<int>((static_cast<long long>(position_) - min_) * travel / span);
  return {x, c.top + 2, x + kThumbSize, c.bottom - 2};
}

int TrackBarControl::PositionAt(int x) const {
  const int travel = std::max(1, ClientRect().Width() - kThumbSize);
  const long long span = static_cast<long long>(max_) - min_;
  // Adding half the travel rounds to the nearest position. With a travel of 100 and a range of 0
  // to 10, x = 47 gives 520 / 100 = 5 and x = 44 gives 490 / 100 = 4.
  const long long p = min_ + (static_cast<long long>(std::clamp(x, 0, travel)) * span + travel / 2) / travel;
  return static_cast<int>(std::clamp<long long>(p, min_, max_));
}

void TrackBarControl::MoveTo(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Invalidate();
  NotifyParent(kThumbTrack, position_);
}

bool TrackBarControl::OnMouse(const pw::MouseEvent& event) {
  switch (event.action) {
    case pw::MouseAction::Down:
    case pw::MouseAction::DoubleClick: {
      if (event.button != pw::MouseButton::Left) return false;
      if (!HasFocus()) SetFocus();
      const Rect thumb = ThumbRect();
      if (thumb.Contains(event.point)) {
        dragging_ = true;
        // Remembers where inside the thumb the press fell, so that the first move does not make
        // the thumb jump to the pointer.
        grab_ = event.point.x - thumb.left;
        SetCapture();
      } else {
        MoveTo(position_ + (event.point.x < thumb.left ? -page_ : page_));
        NotifyParent(kEndTrack, position_);
      }
      return true;
    }
    case pw::MouseAction::Move:
      if (!dragging_) return false;
      MoveTo(PositionAt(event.point.x - grab_));
      return true;
    case pw::MouseAction::Up:
      if (!dragging_) return false;
      // Cleared before the capture is released, so that OnCaptureChanged returns early and
      // kEndTrack is not sent twice.
      dragging_ = false;
      ReleaseCapture();
      NotifyParent(kEndTrack, position_);
      return true;
    default:
      return false;
  }
}

void TrackBarControl::OnCaptureChanged(pw::Window* gaining) {
  if (gaining == this || !dragging_) return;
  // Losing the capture in mid-drag ends the drag at the position reached; it does not go back to
  // the start.
  dragging_ = false;
  NotifyParent(kEndTrack, position_);
}

bool TrackBarControl::OnKey(const pw::KeyEvent& event) {
  if (event.action != pw::KeyAction::Down) return false;
  int to = position_;
  switch (event.vk) {
    case vk::kLeft:
    case vk::kUp:
      to -= line_;
      break;
    case vk::kRight:
    case vk::kDown:
      to += line_;
      break;
    case vk::kPageUp:
      to -= page_;
      break;
    case vk::kPageDown:
      to += page_;
      break;
    case vk::kHome:
      to = min_;
      break;
    case vk::kEnd:
      to = max_;
      break;
    default:
      return false;
  }
  MoveTo(to);
  // Sent even when the position was already at its limit and MoveTo sent nothing.
  NotifyParent(kEndTrack, position_);
  return true;
}

std::intptr_t TrackBarControl::OnMessage(pw::MessageId id, std::intptr_t, std::intptr_t b) {
  const int v = static_cast<int>(std::clamp<std::intptr_t>(b, INT_MIN, INT_MAX));
  switch (id) {
    case kGetPos:
      return position_;
    case kGetRangeMin:
      return min_;
    case kGetRangeMax:
      return max_;
    case kSetPos:
      SetPos(v);
      return 0;
    case kSetRangeMin:
      // The other end gives way when the two would cross: a new minimum of 150 on 0 to 100 gives
      // 150 to 150.
      SetRange(v, std::max(v, max_));
      return 0;
    case kSetRangeMax:
      SetRange(std::min(min_, v), v);
      return 0;
    case kSetPageSize:
      page_ = std::max(1, v);
      return 0;
    case kSetLineSize:
      line_ = std::max(1, v);
      return 0;
    default:
      return 0;
  }
}

void TrackBarControl::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect c = ClientRect();
  canvas.FillSolidRect(c, Background().value_or(pw::SysColour(pw::SystemColour::Window)));
  // The channel, then the thumb over it.
  const int mid = (c.top + c.bottom) / 2;
  // Inset by half a thumb, so the channel ends under the middle of the thumb at either extreme.
  Rect channel{c.left + kThumbSize / 2, mid - 2, c.right - kThumbSize / 2, mid + 2};
  if (!channel.IsEmpty()) canvas.DrawEdge(channel, pw::edge::kSunken, pw::edge::kRect);
  Rect thumb = ThumbRect();
  if (!thumb.IsEmpty()) {
    canvas.DrawEdge(thumb, pw::edge::kRaised, pw::edge::kRect | pw::edge::kMiddle);
    if (HasFocus()) canvas.DrawFocusRect(thumb.Inflate(-2, -2));
  }
}
