/*
 * A list box that keeps its own lines, selection and top line and draws them itself. Changes to
 * the lines, font or size go through UpdateScrollBar, and scrolling goes through SetTopIndex,
 * which keeps the top line in range. The mouse and keys select by way of SetCurSel and then notify
 * the parent; a program calling SetCurSel directly causes no notification.
 */
#include "propertygrid/ListBoxControl.h"

#include <algorithm>

#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"

namespace vk = platform::window::vk;
using platform::window::Canvas;
using platform::window::ScrollBarKind;
using platform::window::ScrollCode;
using platform::window::SysColour;
using platform::window::SystemColour;

ListBoxControl::ListBoxControl() = default;

void ListBoxControl::SetFont(const platform::window::Font& font) {
  font_ = font;
  // A negative height means not measured yet; GetItemHeight measures again at its next use.
  itemHeight_ = -1;
  UpdateScrollBar();
  Invalidate();
}

int ListBoxControl::MeasureItem() { return std::max(1, font_.Metrics().height); }

int ListBoxControl::GetItemHeight() {
  // At least 1, because VisibleLines and ItemFromPoint divide by it.
  if (itemHeight_ < 0) itemHeight_ = std::max(1, MeasureItem());
  return itemHeight_;
}

int ListBoxControl::AddString(const std::string& text) {
  lines_.push_back(text);
  UpdateScrollBar();
  Invalidate();
  return GetCount() - 1;
}

void ListBoxControl::ResetContent() {
  lines_.clear();
  selected_ = -1;
  // Has to be reset before UpdateScrollBar, which passes it to the scroll bar as the position.
  top_ = 0;
  UpdateScrollBar();
  Invalidate();
}

std::string ListBoxControl::GetText(int index) const {
  return index >= 0 && index < GetCount() ? lines_[static_cast<std::size_t>(index)] : std::string();
}

int ListBoxControl::FindStringExact(int start, const std::string& text) const {
  const int n = GetCount();
  if (n == 0) return -1;
  // The search starts after `start` and wraps round, testing `start` itself last. With 5 lines and
  // a start of 3 the order is 4, 0, 1, 2, 3; a start out of range begins at 0.
  const int first = start < 0 || start >= n ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (lines_[static_cast<std::size_t>(i)] == text) return i;
  }
  return -1;
}

int ListBoxControl::VisibleLines() { return std::max(0, ClientRect().Height() / GetItemHeight()); }

void ListBoxControl::SetTopIndex(int index) {
  // The highest top line that still fills the window: 10 lines with 4 visible give 6. Counting at
  // least one visible line keeps the last line reachable in a very low window.
  const int last = std::max(0, GetCount() - std::max(1, VisibleLines()));
  const int top = std::clamp(index, 0, last);
  if (top == top_) return;
  top_ = top;
  SetScrollPosition(ScrollBarKind::Vertical, top_);
  Invalidate();
}

void ListBoxControl::SetCurSel(int index) {
  selected_ = index >= 0 && index < GetCount() ? index : -1;
  if (selected_ >= 0) {
    const int visible = std::max(1, VisibleLines());
    if (selected_ < top_) SetTopIndex(selected_);
    if (selected_ >= top_ + visible) SetTopIndex(selected_ - visible + 1);
  }
  Invalidate();
}

std::pair<int, bool> ListBoxControl::ItemFromPoint(Point p) {
  const int h = GetItemHeight();
  const Rect client = ClientRect();
  const int n = GetCount();
  if (n == 0) return {0, true};
  // Division rounds toward zero, so a point just above the window would otherwise count as the
  // first visible row.
  const int row = p.y < 0 ? -1 : p.y / h;
  const int index = top_ + row;
  const bool outside = p.y < 0 || p.x < 0 || p.x >= client.right || index >= n || p.y >= client.bottom;
  // The index is the nearest valid line even for a point outside, so callers must look at the flag
  // too. Blank space below the last line counts as outside.
  return {std::clamp(index, 0, n - 1), outside};
}

void ListBoxControl::UpdateScrollBar() {
  if (!IsCreated()) return;
  platform::window::ScrollInfo info;
  info.mask = platform::window::scroll_info::kRange | platform::window::scroll_info::kPage |
              platform::window::scroll_info::kPosition;
  info.min = 0;
  info.max = std::max(0, GetCount() - 1);
  info.page = VisibleLines();
  info.position = top_;
  SetScrollInfo(ScrollBarKind::Vertical, info);
  // Read back because the scroll bar may hold the position within its range, for instance after
  // the window has grown.
  top_ = ScrollPosition(ScrollBarKind::Vertical);
}

void ListBoxControl::OnSize(platform::window::Size) { UpdateScrollBar(); }

ListBoxControl::Colour ListBoxControl::BackgroundColour() { return SysColour(SystemColour::Window); }

void ListBoxControl::DrawItem(Canvas& canvas, int index, const Rect& r, bool selected) {
  if (selected) canvas.FillSolidRect(r, SysColour(SystemColour::Highlight));
  canvas.SetTextColour(SysColour(selected ? SystemColour::HighlightText : SystemColour::WindowText));
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  Rect text{r.left + 2, r.top, r.right, r.bottom};
  namespace tf = platform::window::text_format;
  canvas.DrawText(GetText(index), text, tf::kSingleLine | tf::kVCentre | tf::kNoPrefix);
}

void ListBoxControl::OnPaint(Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  canvas.FillSolidRect(client, BackgroundColour());
  canvas.SetFont(font_);
  const int h = GetItemHeight();
  // The last row is drawn even if only part of it fits, though VisibleLines counts whole rows
  // only.
  for (int i = top_, y = 0; i < GetCount() && y < client.bottom; ++i, y += h) {
    canvas.Save();
    const Rect r{0, y, client.right, y + h};
    // Keeps a line's drawing out of its neighbours, and the restore below undoes any canvas
    // settings DrawItem made.
    canvas.IntersectClip(r);
    DrawItem(canvas, i, r, i == selected_);
    canvas.Restore();
  }
}

bool ListBoxControl::OnMouse(const platform::window::MouseEvent& event) {
  if (event.action != platform::window::MouseAction::Down || event.button != platform::window::MouseButton::Left) {
    return false;
  }
  const auto [index, outside] = ItemFromPoint(event.point);
  // A press on the line already selected is still handled but sends no notification.
  if (!outside && index != selected_) {
    SetCurSel(index);
    NotifyParent(kSelChange);
  }
  return true;
}

bool ListBoxControl::OnKey(const platform::window::KeyEvent& event) {
  if (event.action != platform::window::KeyAction::Down) return false;
  const int n = GetCount();
  if (n == 0) return false;
  // One line less than a full page, so a line of the old view stays in sight.
  const int page = std::max(1, VisibleLines() - 1);
  int to = selected_;
  switch (event.vk) {
    case vk::kUp:
      to = std::max(0, selected_ - 1);
      break;
    case vk::kDown:
      to = std::min(n - 1, selected_ + 1);
      break;
    case vk::kPageUp:
      to = std::max(0, selected_ - page);
      break;
    case vk::kPageDown:
      to = std::min(n - 1, selected_ + page);
      break;
    case vk::kHome:
      to = 0;
      break;
    case vk::kEnd:
      to = n - 1;
      break;
    default:
      return false;
  }
  if (to != selected_) {
    SetCurSel(to);
    NotifyParent(kSelChange);
  }
  return true;
}

void ListBoxControl::OnScroll(ScrollBarKind bar, ScrollCode code, int position) {
  if (bar != ScrollBarKind::Vertical) return;
  const int page = std::max(1, VisibleLines());
  int top = top_;
  switch (code) {
    case ScrollCode::LineUp:
      --top;
      break;
    case ScrollCode::LineDown:
      ++top;
      break;
    case ScrollCode::PageUp:
      top -= page;
      break;
    case ScrollCode::PageDown:
      top += page;
      break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::ThumbPosition:
      top = position;
      break;
    case ScrollCode::Top:
      top = 0;
      break;
    case ScrollCode::Bottom:
      // One past the last line on purpose simple: SetTopIndex brings it back to the highest
      // allowed top.
      top = GetCount();
      break;
    case ScrollCode::EndScroll:
      // The end of a drag carries no new position, so the top line stays where the earlier codes
      // put it.
      return;
  }
  SetTopIndex(top);
}
