/*
 * Implements a one-line text edit over a string of code-page bytes. The selection runs between
 * anchor_ and caret_, both byte indexes into the text, and scroll_ is how many pixels the text is
 * shifted left. Typing, deleting and pasting end in ReplaceSel, which stores the text and calls
 * Changed to scroll, repaint and notify the parent. Painting and mouse hits share XOfIndex, so
 * what is drawn and what is clicked agree.
 */
#include "propertygrid/EditControl.h"

#include <algorithm>

#include "platform/text/CodePage.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCMessages.h"

namespace vk = platform::window::vk;
using platform::window::Canvas;
using platform::window::KeyAction;
using platform::window::KeyEvent;
using platform::window::MouseAction;
using platform::window::MouseEvent;
using platform::window::SysColour;
using platform::window::SystemColour;

namespace {

constexpr std::size_t kMaxText = 32767;  // an edit's classic limit

// The code-page byte of a typed character; 0 when it has none.
char ByteOf(char32_t c, unsigned codePage) {
  // Control characters and DEL are not text, so they yield 0 and the caller inserts nothing.
  if (c < 0x20 || c == 0x7F) return 0;
  if (c < 0x80) return static_cast<char>(c);
  std::string utf8;
  // Builds the UTF-8 form by hand for the converter: U+00E9 gives 0xC3 here and 0xA9 from the
  // shared last line. Characters above U+FFFF are given up.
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
  // A '?' here is taken as the converter's substitute for an unmappable character. A typed
  // question mark is not lost, as it returned earlier with the ASCII range. Results longer than
  // one byte are refused too.
  return bytes.size() == 1 && bytes[0] != '?' ? bytes[0] : 0;
}

}  // namespace

// The 1 by 1 surface is never painted on here; it serves to measure text outside of painting.
EditControl::EditControl() : measure_(platform::window::Size{1, 1}) { SetClassCursor(platform::window::CursorShape::IBeam); }

int EditControl::DefaultMargin(const platform::window::Font& font) {
  return std::max(1, font.Metrics().averageCharWidth / 4);
}

void EditControl::SetFont(const platform::window::Font& font, bool redraw) {
  font_ = font;
  // The measuring surface needs the new font before ScrollToCaret, which works from its widths.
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

// Setting the text from code puts the caret at the start and does not go through Changed, so
// OnChange is not called from here. The old indexes could lie past the end of a shorter text,
// hence the reset.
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
    // A negative end means the end of the text, so SetSel(0, -1) selects everything. An end before
    // the start is allowed and leaves the caret on the left.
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
  // Room counts the selected bytes as already gone: a full text of 32767 with 10 selected can take
  // 10 more. The excess of a longer insert is dropped silently.
  const std::size_t room = kMaxText - (t.size() - static_cast<std::size_t>(b - a));
  if (insert.size() > room) insert.resize(room);
  t.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
  // The base setter is called on purpose: this class's own SetText would send the caret and the
  // scroll back to the start.
  Window::SetText(t);
  anchor_ = caret_ = a + static_cast<int>(insert.size());
  Changed();
}

void EditControl::Copy() {
  const auto [a, b] = GetSel();
  if (a == b || passwordChar_) return;
  GWCClipboard::SetText(Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

void EditControl::Cut() {
  // Masked text cannot be copied, so cutting it does nothing rather than delete it without a copy.
  if (passwordChar_) return;
  Copy();
  Clear();
}

void EditControl::Paste() {
  if (!GWCClipboard::HasText()) return;
  std::string text = GWCClipboard::GetText();
  // One line: the paste ends at the first line break.
  const std::size_t stop = text.find_first_of("\r\n");
  if (stop != std::string::npos) text.resize(stop);
  ReplaceSel(text);
}

void EditControl::Clear() {
  const auto [a, b] = GetSel();
  // Without a selection there is no edit, and so no change notification.
  if (a != b) ReplaceSel("");
}

void EditControl::OnChange() { NotifyParent(kChange); }

EditControl::Colour EditControl::BackgroundColour() const { return SysColour(SystemColour::Window); }

void EditControl::Changed() {
  ScrollToCaret();
  Invalidate();
  OnChange();
}

std::string EditControl::Shown() const {
  // One mask character stands for each byte, so an index into the text is also valid in the shown
  // string.
  return passwordChar_ ? std::string(Text().size(), passwordChar_) : Text();
}

int EditControl::Width(std::string_view text) const { return text.empty() ? 0 : measure_.TextExtent(text).width; }

int EditControl::XOfIndex(int index) const {
  const std::string shown = Shown();
  index = std::clamp(index, 0, static_cast<int>(shown.size()));
  // Measures the whole prefix: with a left margin of 2, a scroll of 10 and a prefix 30 wide, the
  // result is 22. It is negative for text scrolled off to the left.
  return leftMargin_ - scroll_ + Width(std::string_view(shown).substr(0, static_cast<std::size_t>(index)));
}

int EditControl::IndexAt(int x) const {
  // Offsets grow with the index: search for the first at or past x, then
  // take the nearer of it and the one before.
  int lo = 0, hi = static_cast<int>(Shown().size());
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (XOfIndex(mid) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // With edges at 0, 8 and 16, x = 5 finds index 1 and keeps it, as 8 is nearer than 0. At x = 4
  // the tie goes to index 0.
  if (lo > 0 && std::abs(XOfIndex(lo - 1) - x) <= std::abs(XOfIndex(lo) - x)) return lo - 1;
  return lo;
}

void EditControl::ScrollToCaret() {
  const int width = ClientRect().Width() - leftMargin_ - rightMargin_;
  const int caretText = Width(std::string_view(Shown()).substr(0, static_cast<std::size_t>(caret_)));
  if (width <= 0) {
    scroll_ = 0;
    return;
  }
  // Jumps a third of the width further than needed, so the caret does not sit at the edge. With a
  // width of 90 and the caret at 120, scroll becomes 60 and the caret appears at 60. The next line
  // does the same towards the left.
  if (caretText - scroll_ > width) scroll_ = caretText - width + width / 3;
  if (caretText - scroll_ < 0) scroll_ = std::max(0, caretText - width / 3);
  scroll_ = std::max(0, std::min(scroll_, Width(Shown())));
}

void EditControl::OnSize(platform::window::Size) { ScrollToCaret(); }

void EditControl::OnSetFocus(platform::window::Window*) { Invalidate(); }

void EditControl::OnKillFocus(platform::window::Window*) {
  // Ends a drag in progress, so later mouse moves no longer extend the selection.
  selecting_ = false;
  Invalidate();
}

bool EditControl::OnKey(const KeyEvent& event) {
  const int n = static_cast<int>(Text().size());
  const bool shift = (event.modifiers & platform::window::modifier::kShift) != 0;
  if (event.action == KeyAction::Down) {
    int to = -1;
    switch (event.vk) {
      case vk::kLeft:
        // Without Shift an existing selection collapses to its near edge instead of moving by one:
        // with 2 to 5 selected, Left goes to 2 and Right to 5.
        to = !shift && anchor_ != caret_ ? GetSel().first : std::max(0, caret_ - 1);
        break;
      case vk::kRight:
        to = !shift && anchor_ != caret_ ? GetSel().second : std::min(n, caret_ + 1);
        break;
      case vk::kHome:
        to = 0;
        break;
      case vk::kEnd:
        to = n;
        break;
      case vk::kDelete:
        // With nothing selected, the next character is selected first, so the same removal code
        // serves both cases.
        if (anchor_ == caret_ && caret_ < n) caret_ = caret_ + 1;
        if (shift) {
          Cut();
        } else if (anchor_ != caret_) {
          ReplaceSel("");
        }
        return true;
      case vk::kInsert:
        if (shift) Paste();
        if (event.modifiers & platform::window::modifier::kControl) Copy();
        return true;
      default:
        return false;
    }
    caret_ = to;
    // Shift leaves the anchor behind, which is what extends the selection.
    if (!shift) anchor_ = caret_;
    ScrollToCaret();
    Invalidate();
    return true;
  }
  if (event.action == KeyAction::Char) {
    switch (event.character) {
      case 8:  // Backspace
        // The mirror of Delete: the anchor steps back over the previous character.
        if (anchor_ == caret_ && caret_ > 0) anchor_ = caret_ - 1;
        if (anchor_ != caret_) ReplaceSel("");
        return true;
      case 1:  // Ctrl+A
        SetSel(0, -1);
        return true;
      // Ctrl with a letter arrives as that letter's place in the alphabet: 3 is Ctrl+C, 22 is
      // Ctrl+V and 24 is Ctrl+X.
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
      if (event.button != platform::window::MouseButton::Left) return false;
      if (!HasFocus()) SetFocus();
      caret_ = IndexAt(event.point.x);
      if (!(event.modifiers & platform::window::modifier::kShift)) anchor_ = caret_;
      selecting_ = true;
      // Capture keeps the moves and the release coming when the pointer leaves the window; IndexAt
      // then gives the first or last index, and scrolling follows the caret.
      SetCapture();
      ScrollToCaret();
      Invalidate();
      return true;
    case MouseAction::Move:
      if (!selecting_) return false;
      caret_ = IndexAt(event.point.x);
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

// The result is 0 whether or not the id was known, so a sender learns nothing from it.
std::intptr_t EditControl::OnMessage(platform::window::MessageId id, std::intptr_t, std::intptr_t) {
  switch (id) {
    case gwcmsg::kCut:
      Cut();
      return 0;
    case gwcmsg::kCopy:
      Copy();
      return 0;
    case gwcmsg::kPaste:
      Paste();
      return 0;
    case gwcmsg::kClear:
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
  const int x0 = leftMargin_ - scroll_;
  const int height = font_.Metrics().height;
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  canvas.SetTextColour(SysColour(IsEnabled() ? SystemColour::WindowText : SystemColour::GrayText));
  canvas.TextOut({x0, 0}, shown);
  const auto [a, b] = GetSel();
  const bool focus = HasFocus();
  // The selection is painted only with the focus. The full string is drawn again at the same
  // origin, clipped to the selected span, so the highlighted letters fall exactly on the plain
  // ones.
  if (a != b && focus) {
    const int xa = XOfIndex(a), xb = XOfIndex(b);
    canvas.FillSolidRect({xa, 0, xb, height}, SysColour(SystemColour::Highlight));
    canvas.SetTextColour(SysColour(SystemColour::HighlightText));
    canvas.Save();
    canvas.IntersectClip({xa, 0, xb, height});
    canvas.TextOut({x0, 0}, shown);
    // Lifts the selection's clip, which would otherwise hide a caret drawn at its right edge.
    canvas.Restore();
  }
  if (focus) {
    const int x = XOfIndex(caret_);
    canvas.FillSolidRect({x, 0, x + 1, height}, SysColour(SystemColour::WindowText));
  }
}
