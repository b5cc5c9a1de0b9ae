#include "platform/window/controls/EditControl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/CodePage.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/dialogs/Clipboard.h"

namespace platform::window::controls {

namespace {

constexpr std::size_t kMaxText = 32767;  // an edit's classic limit

// The code-page byte of a typed character; 0 when it has none.
char ByteOf(char32_t c, unsigned codePage) {
  if (c < 0x20 || c == 0x7F) return 0;
  if (c < 0x80) return static_cast<char>(c);
  std::string utf8;
  if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    return 0;
  }
  utf8 += static_cast<char>(0x80 | (c & 0x3F));
  const std::string bytes = platform::text::FromUtf8(utf8, codePage);
  return bytes.size() == 1 && bytes[0] != '?' ? bytes[0] : 0;
}

}  // namespace

EditControl::EditControl() : measure_(Size{1, 1}) {
  SetClassCursor(CursorShape::IBeam);
}

int EditControl::DefaultMargin(const Font& font) {
  return std::max(1, font.Metrics().averageCharWidth / 4);
}

void EditControl::SetFont(const Font& font, bool redraw) {
  font_ = font;
  measure_.SetFont(font_);
  ScrollToCaret();
  if (redraw) Invalidate();
}

void EditControl::SetMargins(int left, int right) {
  leftMargin_ = std::max(0, left);
  rightMargin_ = std::max(0, right);
  ScrollToCaret();
  Invalidate();
}

void EditControl::SetPasswordChar(char c) {
  passwordChar_ = c;
  Invalidate();
}

void EditControl::SetText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  Window::SetText(std::move(text));
  anchor_ = caret_ = 0;
  scroll_ = 0;
  Invalidate();
}

void EditControl::SetSel(int start, int end) {
  const int n = static_cast<int>(Text().size());
  if (start < 0) {
    // Like the classic edit: a negative start takes the selection away.
    anchor_ = caret_;
  } else {
    anchor_ = std::clamp(start, 0, n);
    caret_ = end < 0 ? n : std::clamp(end, 0, n);
  }
  ScrollToCaret();
  Invalidate();
}

std::pair<int, int> EditControl::GetSel() const { return {std::min(anchor_, caret_), std::max(anchor_, caret_)}; }

void EditControl::ReplaceSel(const std::string& text) {
  std::string t = Text();
  const auto [a, b] = GetSel();
  std::string insert = text;
  const std::size_t room = kMaxText - (t.size() - static_cast<std::size_t>(b - a));
  if (insert.size() > room) insert.resize(room);
  t.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
  Window::SetText(t);
  anchor_ = caret_ = a + static_cast<int>(insert.size());
  Changed();
}

void EditControl::Copy() {
  const auto [a, b] = GetSel();
  if (a == b || passwordChar_) return;
  desktop::CurrentClipboard().SetText(Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

void EditControl::Cut() {
  if (passwordChar_) return;
  Copy();
  Clear();
}

void EditControl::Paste() {
  desktop::Clipboard& clipboard = desktop::CurrentClipboard();
  if (!clipboard.HasText()) return;
  std::string text = clipboard.Text().value_or(std::string());
  // One line: the paste ends at the first line break.
  const std::size_t stop = multiLine_ ? std::string::npos : text.find_first_of("\r\n");
  if (stop != std::string::npos) text.resize(stop);
  ReplaceSel(text);
}

void EditControl::Clear() {
  const auto [a, b] = GetSel();
  if (a != b) ReplaceSel("");
}

void EditControl::OnChange() { NotifyParent(kChange); }

Colour EditControl::BackgroundColour() const { return SysColour(SystemColour::Window); }

Colour EditControl::TextColour() const {
  return SysColour(IsEnabled() ? SystemColour::WindowText : SystemColour::GrayText);
}

void EditControl::Changed() {
  ScrollToCaret();
  Invalidate();
  OnChange();
}

std::string EditControl::Shown() const { return passwordChar_ ? std::string(Text().size(), passwordChar_) : Text(); }

int EditControl::Width(std::string_view text) const { return text.empty() ? 0 : measure_.TextExtent(text).width; }

std::vector<EditControl::Line> EditControl::Lines() const {
  const std::string& t = Text();
  std::vector<Line> lines;
  int start = 0;
  if (multiLine_) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
      if (t[static_cast<std::size_t>(i)] != '\n') continue;
      const int end = i > start && t[static_cast<std::size_t>(i - 1)] == '\r' ? i - 1 : i;
      lines.push_back({start, end});
      start = i + 1;
    }
  }
  lines.push_back({start, static_cast<int>(t.size())});
  return lines;
}

int EditControl::LineOf(int index, const std::vector<Line>& lines) const {
  for (int i = static_cast<int>(lines.size()) - 1; i > 0; --i) {
    if (index >= lines[static_cast<std::size_t>(i)].start) return i;
  }
  return 0;
}

int EditControl::XOfIndex(int index) const {
  const std::string shown = Shown();
  index = std::clamp(index, 0, static_cast<int>(shown.size()));
  const std::vector<Line> lines = Lines();
  const Line& line = lines[static_cast<std::size_t>(LineOf(index, lines))];
  const int at = std::min(index, line.end);
  return leftMargin_ - scroll_ +
         Width(std::string_view(shown).substr(static_cast<std::size_t>(line.start),
                                              static_cast<std::size_t>(at - line.start)));
}

int EditControl::YOfIndex(int index) const { return LineOf(index, Lines()) * font_.Metrics().height - scrollY_; }

int EditControl::IndexAt(Point p) const {
  const std::vector<Line> lines = Lines();
  const int height = std::max(1, font_.Metrics().height);
  const int row = std::clamp((p.y + scrollY_) / height, 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<std::size_t>(row)];
  // Offsets grow with the index: search for the first at or past x, then
  // take the nearer of it and the one before.
  int lo = line.start, hi = line.end;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (XOfIndex(mid) < p.x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo > line.start && std::abs(XOfIndex(lo - 1) - p.x) <= std::abs(XOfIndex(lo) - p.x)) return lo - 1;
  return lo;
}

void EditControl::ScrollToCaret() {
  const int width = ClientRect().Width() - leftMargin_ - rightMargin_;
  const std::vector<Line> lines = Lines();
  const Line& line = lines[static_cast<std::size_t>(LineOf(caret_, lines))];
  const std::string shown = Shown();
  const int caretText = Width(std::string_view(shown).substr(
      static_cast<std::size_t>(line.start), static_cast<std::size_t>(std::min(caret_, line.end) - line.start)));
  if (width <= 0) {
    scroll_ = 0;
  } else {
    if (caretText - scroll_ > width) scroll_ = caretText - width + width / 3;
    if (caretText - scroll_ < 0) scroll_ = std::max(0, caretText - width / 3);
    scroll_ = std::max(0, scroll_);
  }
  if (multiLine_) {
    const int height = font_.Metrics().height;
    const int top = LineOf(caret_, lines) * height;
    const int visible = ClientRect().Height();
    if (top < scrollY_) scrollY_ = top;
    if (top + height > scrollY_ + visible) scrollY_ = std::max(0, top + height - visible);
  } else {
    scrollY_ = 0;
  }
}

void EditControl::OnSize(Size) { ScrollToCaret(); }

void EditControl::OnSetFocus(Window*) { Invalidate(); }

void EditControl::OnKillFocus(Window*) {
  selecting_ = false;
  Invalidate();
}

bool EditControl::OnKey(const KeyEvent& event) {
  const int n = static_cast<int>(Text().size());
  const bool shift = (event.modifiers & modifier::kShift) != 0;
  if (event.action == KeyAction::Down) {
    int to = -1;
    switch (event.vk) {
      case vk::kLeft:
        to = !shift && anchor_ != caret_ ? GetSel().first : std::max(0, caret_ - 1);
        // A line break is one step.
        if (to > 0 && Text()[static_cast<std::size_t>(to)] == '\n' && Text()[static_cast<std::size_t>(to - 1)] == '\r')
          --to;
        break;
      case vk::kRight:
        to = !shift && anchor_ != caret_ ? GetSel().second : std::min(n, caret_ + 1);
        if (to < n && to > 0 && Text()[static_cast<std::size_t>(to - 1)] == '\r' &&
            Text()[static_cast<std::size_t>(to)] == '\n')
          ++to;
        break;
      case vk::kHome:
      case vk::kEnd: {
        const std::vector<Line> lines = Lines();
        const Line& line = lines[static_cast<std::size_t>(LineOf(caret_, lines))];
        const bool whole = !multiLine_ || (event.modifiers & modifier::kControl);
        to = event.vk == vk::kHome ? (whole ? 0 : line.start) : (whole ? n : line.end);
        break;
      }
      case vk::kUp:
      case vk::kDown: {
        if (!multiLine_) return false;
        const int height = font_.Metrics().height;
        to = IndexAt({XOfIndex(caret_), YOfIndex(caret_) + (event.vk == vk::kUp ? -height : height) + height / 2});
        break;
      }
      case vk::kDelete:
        if (anchor_ == caret_ && caret_ < n) {
          caret_ = caret_ + 1;
          if (caret_ < n && Text()[static_cast<std::size_t>(caret_ - 1)] == '\r' &&
              Text()[static_cast<std::size_t>(caret_)] == '\n')
            ++caret_;
        }
        if (shift) {
          Cut();
        } else if (anchor_ != caret_) {
          ReplaceSel("");
        }
        return true;
      case vk::kInsert:
        if (shift) Paste();
        if (event.modifiers & modifier::kControl) Copy();
        return true;
      default:
        return false;
    }
    caret_ = to;
    if (!shift) anchor_ = caret_;
    ScrollToCaret();
    Invalidate();
    return true;
  }
  if (event.action == KeyAction::Char) {
    switch (event.character) {
      case 10:
      case 13:
        if (!multiLine_) return false;
        ReplaceSel("\r\n");
        return true;
      case 8:  // Backspace
        if (anchor_ == caret_ && caret_ > 0) anchor_ = caret_ - 1;
        if (anchor_ > 0 && Text()[static_cast<std::size_t>(anchor_)] == '\n' &&
            Text()[static_cast<std::size_t>(anchor_ - 1)] == '\r')
          --anchor_;
        if (anchor_ != caret_) ReplaceSel("");
        return true;
      case 1:  // Ctrl+A
        SetSel(0, -1);
        return true;
      case 3:
        Copy();
        return true;
      case 22:
        Paste();
        return true;
      case 24:
        Cut();
        return true;
      default:
        break;
    }
    const char byte = ByteOf(event.character, measure_.CodePage());
    if (byte == 0) return false;
    ReplaceSel(std::string(1, byte));
    return true;
  }
  return false;
}

bool EditControl::OnMouse(const MouseEvent& event) {
  switch (event.action) {
    case MouseAction::Down:
      if (event.button != MouseButton::Left) return false;
      if (!HasFocus()) SetFocus();
      caret_ = IndexAt(event.point);
      if (!(event.modifiers & modifier::kShift)) anchor_ = caret_;
      selecting_ = true;
      SetCapture();
      ScrollToCaret();
      Invalidate();
      return true;
    case MouseAction::Move:
      if (!selecting_) return false;
      caret_ = IndexAt(event.point);
      ScrollToCaret();
      Invalidate();
      return true;
    case MouseAction::Up:
      if (!selecting_) return false;
      selecting_ = false;
      ReleaseCapture();
      return true;
    case MouseAction::DoubleClick:
      SetSel(0, -1);
      return true;
    default:
      return false;
  }
}

std::intptr_t EditControl::OnMessage(MessageId id, std::intptr_t, std::intptr_t) {
  switch (id) {
    case message::kCut:
      Cut();
      return 0;
    case message::kCopy:
      Copy();
      return 0;
    case message::kPaste:
      Paste();
      return 0;
    case message::kClear:
      Clear();
      return 0;
    default:
      return 0;
  }
}

void EditControl::OnPaint(Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  canvas.FillSolidRect(client, BackgroundColour());
  canvas.SetFont(font_);
  canvas.IntersectClip({leftMargin_, 0, client.right - rightMargin_, client.bottom});
  const std::string shown = Shown();
  const int height = font_.Metrics().height;
  const auto [a, b] = GetSel();
  const bool focus = HasFocus();
  canvas.SetBackgroundMode(BackgroundMode::Transparent);
  const std::vector<Line> lines = Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = static_cast<int>(i) * height - scrollY_;
    if (y + height <= 0) continue;
    if (y >= client.bottom) break;
    const Line& line = lines[i];
    const std::string_view text = std::string_view(shown).substr(static_cast<std::size_t>(line.start),
                                                                 static_cast<std::size_t>(line.end - line.start));
    const int x0 = leftMargin_ - scroll_;
    canvas.SetTextColour(TextColour());
    canvas.TextOut({x0, y}, text);
    const int sa = std::max(a, line.start), sb = std::min(b, line.end);
    if (focus && sa < sb) {
      const int xa = XOfIndex(sa), xb = XOfIndex(sb);
      canvas.FillSolidRect({xa, y, xb, y + height}, SysColour(SystemColour::Highlight));
      canvas.SetTextColour(SysColour(SystemColour::HighlightText));
      canvas.Save();
      canvas.IntersectClip({xa, y, xb, y + height});
      canvas.TextOut({x0, y}, text);
      canvas.Restore();
    }
  }
  if (focus) {
    const int x = XOfIndex(caret_);
    const int y = YOfIndex(caret_);
    canvas.FillSolidRect({x, y, x + 1, y + height}, SysColour(SystemColour::WindowText));
  }
}

}  // namespace platform::window::controls
