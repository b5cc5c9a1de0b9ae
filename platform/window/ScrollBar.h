// The standard scroll bar of a window's frame: its range, page and position,
// the geometry of its arrows, track and thumb, and its classic drawing.
// Tracking it with the mouse is the window system's work.
#pragma once

#include <optional>

#include "platform/window/Geometry.h"

namespace platform::window {

class Canvas;

enum class ScrollBarKind { Horizontal, Vertical };

// What a scroll bar asks its window to do; up and left share a code, as do
// down and right.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

namespace scroll_info {
constexpr unsigned kRange = 0x1;
constexpr unsigned kPage = 0x2;
constexpr unsigned kPosition = 0x4;
constexpr unsigned kDisableNoScroll = 0x8;  // an unneeded bar is disabled, not hidden
constexpr unsigned kTrackPosition = 0x10;   // read only: the thumb while it is dragged
constexpr unsigned kAll = kRange | kPage | kPosition | kTrackPosition;
}  // namespace scroll_info

struct ScrollInfo {
  unsigned mask = scroll_info::kAll;
  int min = 0;
  int max = 0;
  int page = 0;
  int position = 0;
  int trackPosition = 0;
};

// Arrows that can be disabled on their own.
namespace scroll_arrows {
constexpr unsigned kBoth = 0;
constexpr unsigned kDisableBack = 0x1;     // up or left
constexpr unsigned kDisableForward = 0x2;  // down or right
constexpr unsigned kDisableBoth = kDisableBack | kDisableForward;
}  // namespace scroll_arrows

enum class ScrollBarPart { None, BackArrow, PageBack, Thumb, PageForward, ForwardArrow };

class ScrollBar {
 public:
  explicit ScrollBar(ScrollBarKind kind) : kind_(kind) {}

  ScrollBarKind Kind() const { return kind_; }
  ScrollInfo Info() const;
  int Position() const { return position_; }
  int TrackPosition() const { return trackPosition_; }

  // Takes the parts named by the mask; the page is kept within the range
  // and the position within min .. max - page + 1. Returns the position.
  int Set(const ScrollInfo& info);
  void SetTrackPosition(int position);
  // Whether there is anything to scroll: the range is longer than a page.
  bool IsNeeded() const;
  unsigned DisabledArrows() const { return disabledArrows_; }
  void SetDisabledArrows(unsigned arrows) { disabledArrows_ = arrows & scroll_arrows::kDisableBoth; }

  // Geometry within the bar's rectangle. The thumb is empty when the track
  // is too short for one or the bar is disabled.
  struct Layout {
    Rect backArrow;
    Rect forwardArrow;
    Rect track;  // between the arrows
    Rect thumb;
  };
  Layout LayoutIn(const Rect& bar, std::optional<int> thumbPosition = std::nullopt) const;
  ScrollBarPart HitTest(const Rect& bar, Point p, std::optional<int> thumbPosition = std::nullopt) const;
  // The position whose thumb starts `offset` pixels into the track.
  int PositionForThumbOffset(const Rect& bar, int offset) const;

  // `pressed` is drawn pushed in; while the thumb is dragged it is drawn at
  // `thumbPosition`.
  void Draw(Canvas& canvas, const Rect& bar, ScrollBarPart pressed, bool enabled,
            std::optional<int> thumbPosition = std::nullopt) const;

 private:
  long long MaxPosition() const;

  ScrollBarKind kind_;
  int min_ = 0;
  int max_ = 0;
  int page_ = 0;
  int position_ = 0;
  int trackPosition_ = 0;
  unsigned disabledArrows_ = 0;
};

}  // namespace platform::window
