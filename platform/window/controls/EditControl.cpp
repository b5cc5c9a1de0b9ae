/*
 * Provides an editable text field that can have one line, many lines or hidden characters. The
 * text lives in the window as UTF-8, and anchor_ and caret_ are byte offsets into it that span the
 * selection, the caret being the end that moves. Typing, pasting and deleting go through Edit,
 * which saves a snapshot for undo, stores the new text and calls Changed to scroll, repaint and
 * notify. Painting, hit testing and the input method share the same layout functions and scroll
 * offsets, so a change of text, font or size has to be followed by ScrollToCaret.
 */
#include "platform/window/controls/EditControl.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/text/Utf8.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TextCursor.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/dialogs/Clipboard.h"

namespace platform::window::controls {

namespace {

// Counted in bytes, not characters.
constexpr std::size_t kMaxText = 32767;  // an edit's classic limit
constexpr std::size_t kMaxUndo = 100;
constexpr int kCaretTimer = 0x7EDC;

enum class CharClass { Blank, LineBreak, Word, Other };

// The class of the character that starts at byte `i` of UTF-8 text.
CharClass ClassAt(std::string_view t, std::size_t i) {
  // `i` must lie within the text; the advanced position is not used here, only the character.
  std::size_t next = i;
  const char32_t c = platform::text::NextCodePoint(t, next);
  // The no-break space 0xA0 has to be caught here, or the rule for everything from 0x80 up would
  // make it a letter.
  if (c == ' ' || c == '\t' || c == 0xA0) return CharClass::Blank;
  if (c == '\r' || c == '\n') return CharClass::LineBreak;
  // Every letter and sign beyond ASCII counts as a letter, which keeps
  // accented words and words of other scripts whole.
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80) {
    return CharClass::Word;
  }
  return CharClass::Other;
}

// Where the character after the one at `i` starts; a line break of CR LF is
// one step.
int NextIndex(std::string_view t, int i) {
  const auto n = static_cast<int>(t.size());
  // Stopping at the end lets callers loop without a check of their own.
  if (i >= n) return n;
  // In "a\r\nb" the step from 1 goes to 3.
  if (t.compare(static_cast<std::size_t>(i), 2, "\r\n") == 0) return i + 2;
  std::size_t at = static_cast<std::size_t>(i);
  platform::text::NextCodePoint(t, at);
  return static_cast<int>(at);
}

// Where the character before `i` starts.
int PreviousIndex(std::string_view t, int i) {
  if (i <= 0) return 0;
  if (i >= 2 && t.compare(static_cast<std::size_t>(i - 2), 2, "\r\n") == 0) return i - 2;
  // Back over continuation bytes to a lead byte, then make sure its
  // sequence really ends at `i`; otherwise the byte before `i` is a
  // character of its own.
  int start = i - 1;
  // Goes back at most four bytes, the longest UTF-8 sequence. For a two-byte letter ending at 2,
  // byte 1 is a continuation and byte 0 the lead; decoding from 0 ends at 2, so 0 is the answer.
  while (start > 0 && i - start < 4 && (static_cast<unsigned char>(t[static_cast<std::size_t>(start)]) & 0xC0) == 0x80) {
    --start;
  }
  std::size_t at = static_cast<std::size_t>(start);
  platform::text::NextCodePoint(t, at);
  return static_cast<int>(at) == i ? start : i - 1;
}

// A typed character as UTF-8; empty for control characters and for values
// that are no character.
std::string Utf8Of(char32_t c) {
  // Surrogates and values above 0x10FFFF have no UTF-8 form. OnKey reports a key as unused when it
  // gets the empty string.
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::string();
  std::string out;
  platform::text::AppendUtf8(out, c);
  return out;
}

}  // namespace

// measure_ serves only to measure text, so one pixel is enough.
EditControl::EditControl() : measure_(Size{1, 1}) {}

bool EditControl::OnCreate() {
  // Whoever makes the field, it hears double clicks and shows the I-beam.
  ModifyStyle(0, style::kDoubleClicks);
  SetClassCursor(CursorShape::IBeam);
  return true;
}

int EditControl::DefaultMargin(const Font& font) {
  // A quarter of the average width, but at least one pixel: 8 gives 2 and 3 gives 1.
  return std::max(1, font.Metrics().averageCharWidth / 4);
}

void EditControl::SetFont(const Font& font, bool redraw) {
  font_ = font;
  // The measuring canvas must carry the font used for painting, or caret places would not match
  // the drawn letters.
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
  // Any character but zero hides the text. The stored text stays as it is; only what Shown returns
  // changes.
  passwordChar_ = c;
  Invalidate();
}

void EditControl::SetText(std::string text) {
  // Cut before storing, which keeps the limit that Edit relies on when it works out the room left.
  text.resize(platform::text::Utf8Prefix(text, kMaxText));
  Window::SetText(std::move(text));
  anchor_ = caret_ = 0;
  scroll_ = 0;
  // The snapshots belong to the replaced text, so neither undo nor redo may bring them back.
  // Unlike an edit, this call does not run OnChange.
  undo_.clear();
  redo_.clear();
  typing_ = false;
  Invalidate();
  TextCaretChanged(CaretChange::Reset);
}

void EditControl::SetSel(int start, int end) {
  const int n = static_cast<int>(Text().size());
  if (start < 0) {
    // Like the classic edit: a negative start takes the selection away.
    anchor_ = caret_;
  } else {
    // Both ends are brought into the text, and a negative end means its end, so SetSel(0, -1)
    // selects everything. An end before the start is allowed and leaves the caret in front.
    anchor_ = std::clamp(start, 0, n);
    caret_ = end < 0 ? n : std::clamp(end, 0, n);
  }
  // Ends the run of typing, so that the next typed character starts a new undo step.
  typing_ = false;
  ScrollToCaret();
  RestartCaret();
  Invalidate();
  TextCaretChanged(CaretChange::Reset);
}

std::pair<int, int> EditControl::GetSel() const { return {std::min(anchor_, caret_), std::max(anchor_, caret_)}; }

void EditControl::ReplaceSel(const std::string& text) { Edit(text, false); }

// Replaces the selection by as much of the text as fits. Typed characters in a row share one undo
// step, while any other edit gets its own.
void EditControl::Edit(const std::string& text, bool typed) {
  std::string t = Text();
  const auto [a, b] = GetSel();
  std::string insert = text;
  // The selected bytes count as free, since they are about to go: a full text with 10 bytes
  // selected has room for 10.
  const std::size_t room = kMaxText - (t.size() - static_cast<std::size_t>(b - a));
  insert.resize(platform::text::Utf8Prefix(insert, room));
  // With nothing to remove and nothing that fits, no undo step is made and the redo list survives.
  if (a != b || !insert.empty()) {
    // A run of typing saved its snapshot with its first character, so undo after typing "abc"
    // removes all three.
    if (!(typed && typing_)) {
      undo_.push_back({t, anchor_, caret_});
      // The oldest step gives way once there are more than kMaxUndo.
      if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
    }
    // After a new edit the undone states no longer follow from the text.
    redo_.clear();
  }
  // Set before Changed, which reads it to choose what the input method is told.
  typing_ = typed;
  t.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
  Window::SetText(t);
  anchor_ = caret_ = a + static_cast<int>(insert.size());
  Changed();
}

void EditControl::Copy() {
  const auto [a, b] = GetSel();
  // With nothing selected the clipboard keeps what it had, and hidden text is not handed out.
  if (a == b || passwordChar_) return;
  desktop::CurrentClipboard().SetText(Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

void EditControl::Cut() {
  // Copy would do nothing for hidden text, and Clear would then delete it without a copy, so the
  // whole step stops here.
  if (passwordChar_) return;
  Copy();
  Clear();
}

std::string EditControl::Pasteable(std::string text) const {
  // A field of one line takes the text up to the first break: "ab\r\ncd" gives "ab".
  const std::size_t stop = multiLine_ ? std::string::npos : text.find_first_of("\r\n");
  if (stop != std::string::npos) text.resize(stop);
  return text;
}

void EditControl::Paste() {
  desktop::Clipboard& clipboard = desktop::CurrentClipboard();
  if (!clipboard.HasText()) return;
  ReplaceSel(Pasteable(clipboard.Text().value_or(std::string())));
}

void EditControl::PasteSelection() {
  // The primary board is the one filled by selecting and pasted with the middle button, separate
  // from the ordinary clipboard.
  const std::optional<std::string> text = desktop::CurrentClipboard(desktop::Board::Primary).Text();
  if (!text || text->empty()) return;
  // The selection goes in where the caret is; what is selected here stays.
  anchor_ = caret_;
  ReplaceSel(Pasteable(*text));
}

void EditControl::OfferSelection() {
  const auto [a, b] = GetSel();
  if (a == b || passwordChar_) return;
  desktop::CurrentClipboard(desktop::Board::Primary)
      .SetText(Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

void EditControl::Clear() {
  const auto [a, b] = GetSel();
  // Without the check an empty selection would still run Changed and notify the parent.
  if (a != b) ReplaceSel("");
}

void EditControl::Undo() { Restore(undo_, redo_); }

void EditControl::Redo() { Restore(redo_, undo_); }

// Undo and redo are the same step with the two lists swapped: the present state goes onto one
// before the newest of the other replaces it.
void EditControl::Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
  if (from.empty()) return;
  to.push_back({Text(), anchor_, caret_});
  // Moved out first, since pop_back destroys the entry.
  Snapshot back = std::move(from.back());
  from.pop_back();
  Window::SetText(std::move(back.text));
  anchor_ = back.anchor;
  caret_ = back.caret;
  typing_ = false;
  Changed();
}

// Passes the run of one class at the index and then the blanks after it. In "foo, bar" the stops
// from 0 are 3, at the comma, and then 5, at the "b".
int EditControl::WordRight(int index) const {
  const std::string& t = Text();
  const int n = static_cast<int>(t.size());
  // A hidden text shows no words.
  if (passwordChar_) return n;
  auto at = [&](int i) { return ClassAt(t, static_cast<std::size_t>(i)); };
  if (index >= n) return n;
  const CharClass c = at(index);
  if (c == CharClass::LineBreak) {
    // The end of a line is a stop of its own, and CR LF is one step.
    index = NextIndex(t, index);
  } else if (c != CharClass::Blank) {
    while (index < n && at(index) == c) index = NextIndex(t, index);
  }
  while (index < n && at(index) == CharClass::Blank) index = NextIndex(t, index);
  return index;
}

// Passes blanks first and then one run, so it lands on the start of a word: in "foo  bar" 8 leads
// to 5, and 5 leads to 0.
int EditControl::WordLeft(int index) const {
  const std::string& t = Text();
  if (passwordChar_) return 0;
  index = std::clamp(index, 0, static_cast<int>(t.size()));
  auto before = [&](int i) { return ClassAt(t, static_cast<std::size_t>(PreviousIndex(t, i))); };
  while (index > 0 && before(index) == CharClass::Blank) index = PreviousIndex(t, index);
  if (index == 0) return 0;
  const CharClass c = before(index);
  // A line break is a stop of its own and does not join the word before it.
  if (c == CharClass::LineBreak) return PreviousIndex(t, index);
  while (index > 0 && before(index) == c) index = PreviousIndex(t, index);
  return index;
}

void EditControl::SelectWordAt(Point p) {
  // Works on what is shown: hidden text is a row of equal characters, so a double click takes the
  // whole line and tells nothing about its words.
  const std::string t = Shown();
  const std::vector<Line> lines = Lines();
  const int index = IndexAt(p);
  const Line& line = lines[static_cast<std::size_t>(LineOf(index, lines))];
  // An empty line has no character to select, so only the caret moves.
  if (line.start == line.end) {
    SetSel(index, index);
    return;
  }
  // The character under the point, not the nearest gap between two.
  const int under = XOfIndex(index) > p.x || index >= line.end ? std::max(line.start, PreviousIndex(t, index)) : index;
  const CharClass c = ClassAt(t, static_cast<std::size_t>(under));
  // A line break is kept out of the selection by stopping at line.end.
  int a = under, b = std::min(NextIndex(t, under), line.end);
  while (a > line.start && ClassAt(t, static_cast<std::size_t>(PreviousIndex(t, a))) == c) a = PreviousIndex(t, a);
  while (b < line.end && ClassAt(t, static_cast<std::size_t>(b)) == c) b = NextIndex(t, b);
  SetSel(a, b);
}

void EditControl::RestartCaret() {
  // The caret is visible right after each action and does not vanish in mid-movement.
  caretShown_ = true;
  if (!IsCreated() || !HasFocus()) return;
  const std::chrono::milliseconds blink = System()->GetBackend().CaretBlinkTime();
  // A blink time of zero means a steady caret, so a timer from an earlier setting is stopped.
  if (blink.count() > 0) {
    SetTimer(kCaretTimer, blink);
  } else {
    KillTimer(kCaretTimer);
  }
}

void EditControl::OnTimer(int id) {
  if (id != kCaretTimer) return;
  caretShown_ = !caretShown_;
  Invalidate(false);
}

void EditControl::OnChange() { NotifyParent(kChange); }

Colour EditControl::BackgroundColour() const { return SysColour(SystemColour::Window); }

Colour EditControl::TextColour() const {
  return SysColour(IsEnabled() ? SystemColour::WindowText : SystemColour::GrayText);
}

// Scrolling comes first because the caret rectangle handed to the input method depends on it. The
// parent is told last, when the control's state is settled. Callers set typing_ beforehand: typing
// reports a moved caret, anything else a reset.
void EditControl::Changed() {
  ScrollToCaret();
  RestartCaret();
  Invalidate();
  TextCaretChanged(typing_ ? CaretChange::Moved : CaretChange::Reset);
  OnChange();
}

std::optional<Rect> EditControl::TextCaret() const {
  // A hidden text is typed key by key: no composition shows it.
  if (passwordChar_ || !IsCreated()) return std::nullopt;
  // While text is being composed, the caret stands inside it, so the width up to the composition's
  // cursor is added.
  const int x = XOfIndex(caret_) +
                Width(std::string_view(composition_.text).substr(0, static_cast<std::size_t>(composition_.cursor)));
  const int y = YOfIndex(caret_);
  return Rect{x, y, x + 1, y + font_.Metrics().height};
}

void EditControl::OnComposition(const Composition& composition) {
  // An equal composition changes nothing on screen, so the repaint is saved.
  if (composition == composition_) return;
  // The composition is kept beside the text and only painted at the caret; it enters the text when
  // it is typed.
  composition_ = composition;
  RestartCaret();
  Invalidate();
  TextCaretChanged(CaretChange::Moved);
}

std::optional<CaretText> EditControl::TextAtCaret() const {
  if (passwordChar_ || !IsCreated()) return std::nullopt;
  return CaretText{Text(), caret_};
}

// Removes the bytes from `from` up to `to` and keeps the caret by the same characters. When 1 to 3
// goes from "abcdef", a caret at 5 moves to 3, one at 2 to 1, and one at 0 stays.
bool EditControl::DeleteTypedText(int from, int to) {
  const int n = static_cast<int>(Text().size());
  // Refuses hidden text, a disabled field and an empty or outlying range before anything is
  // changed.
  if (passwordChar_ || !IsEnabled() || from < 0 || to > n || from >= to) return false;
  // The caret keeps its place in the text that stays.
  const int keep = caret_ < from ? caret_ : (caret_ >= to ? caret_ - (to - from) : from);
  // Part of the typing around it: one undo step takes the letters and what
  // the method made of them, and the composition goes on.
  anchor_ = from;
  caret_ = to;
  Edit("", true);
  // Edit leaves the caret at `from`, so it is moved again only when it belongs elsewhere.
  if (caret_ != keep) {
    anchor_ = caret_ = keep;
    ScrollToCaret();
    TextCaretChanged(CaretChange::Moved);
  }
  return true;
}

// One mask character per byte, not per letter, so that offsets into the text fit the shown string
// as well.
std::string EditControl::Shown() const { return passwordChar_ ? std::string(Text().size(), passwordChar_) : Text(); }

int EditControl::Width(std::string_view text) const { return text.empty() ? 0 : measure_.TextExtent(text).width; }

// Gives at least one line, even for empty text, so callers may index the result without a check.
// Ends leave out the break: "ab\r\ncd" gives {0, 2} and {4, 6}.
std::vector<EditControl::Line> EditControl::Lines() const {
  const std::string& t = Text();
  std::vector<Line> lines;
  int start = 0;
  if (multiLine_) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
      if (t[static_cast<std::size_t>(i)] != '\n') continue;
      // The test against `start` keeps the look back from reaching into the line before.
      const int end = i > start && t[static_cast<std::size_t>(i - 1)] == '\r' ? i - 1 : i;
      lines.push_back({start, end});
      start = i + 1;
    }
  }
  // Added in every case, so text that ends in a break has an empty last line for the caret.
  lines.push_back({start, static_cast<int>(t.size())});
  return lines;
}

// Searches from the last line back. An offset within a break belongs to the line before it, as 3
// does in "ab\r\ncd".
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
  // Offsets within the line break are placed at the end of the line.
  const int at = std::min(index, line.end);
  const std::string_view text =
      std::string_view(shown).substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.end - line.start));
  // Caret places depend on the font and the line alone: those of the line
  // asked about last are kept, since one key places the caret, scrolls to
  // it, tells the input method and draws it, and each would lay the line
  // out again.
  struct Places {
    std::optional<Font> font;  // keeps its description, which identifies it, alive
    std::string line;
    std::unordered_map<int, int> x;  // by index in the line
  };
  // Shared by all fields on the thread, which is why font and line are compared and not the
  // object.
  thread_local Places places;
  if (!places.font || places.font->Description() != font_.Description() || places.line != text) {
    places.font = font_;
    places.line.assign(text);
    places.x.clear();
  }
  const int inLine = at - line.start;
  auto known = places.x.find(inLine);
  if (known == places.x.end()) {
    // Right-to-left letters put the caret where the shaper says, not after
    // the text before it.
    const int x = TextCursor::HasRightToLeft(text) ? TextCursor::CaretX(font_, text, inLine)
                                                   : Width(text.substr(0, static_cast<std::size_t>(inLine)));
    known = places.x.emplace(inLine, x).first;
  }
  // Margin and scrolling are added outside the kept places, because they differ between fields and
  // change without a new layout.
  return leftMargin_ - scroll_ + known->second;
}

int EditControl::YOfIndex(int index) const { return LineOf(index, Lines()) * font_.Metrics().height - scrollY_; }

int EditControl::IndexAt(Point p) const {
  const std::vector<Line> lines = Lines();
  // Guards the division below against a height of zero.
  const int height = std::max(1, font_.Metrics().height);
  // A point above or below the text takes the first or last line.
  const int row = std::clamp((p.y + scrollY_) / height, 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<std::size_t>(row)];
  const std::string shown = Shown();
  const std::string_view text =
      std::string_view(shown).substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.end - line.start));
  // In right-to-left text offsets do not grow with the index, so the search below would not work.
  if (TextCursor::HasRightToLeft(text)) return line.start + TextCursor::IndexAtX(font_, text, p.x - leftMargin_ + scroll_);
  // The caret stands between characters only.
  const TextCursor cursor(Text());
  std::vector<int> stops{line.start};
  while (stops.back() < line.end) stops.push_back(std::min(cursor.Next(stops.back()), line.end));
  // Offsets grow with the index: search for the first at or past x, then
  // take the nearer of it and the one before.
  std::size_t lo = 0, hi = stops.size() - 1;
  // If no stop is at or past the point, the search ends on the last one, the end of the line.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (XOfIndex(stops[mid]) < p.x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // A tie goes to the earlier stop: with stops at 10 and 20, a click at 15 picks the first and one
  // at 16 the second.
  if (lo > 0 && std::abs(XOfIndex(stops[lo - 1]) - p.x) <= std::abs(XOfIndex(stops[lo]) - p.x)) return stops[lo - 1];
  return stops[lo];
}

void EditControl::ScrollToCaret() {
  const int width = ClientRect().Width() - leftMargin_ - rightMargin_;
  const std::vector<Line> lines = Lines();
  // Taking margin and scrolling out again gives the caret's place in the text itself, which stays
  // the same while scroll_ is changed below.
  const int caretText = XOfIndex(caret_) - leftMargin_ + scroll_;
  if (width <= 0) {
    scroll_ = 0;
  } else {
    // Scrolls a third of the width further than needed, so the caret does not stick to the edge.
    // With a width of 90 and the caret at 100, scroll_ becomes 40 and the caret shows at 60.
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

// Follows the order on screen, so in right-to-left text a step to the right can lower the index.
int EditControl::StepOnScreen(bool right) const {
  const std::string& t = Text();
  // A hidden text shows no order of its own: its characters go in a row.
  if (passwordChar_) return right ? TextCursor(t).Next(caret_) : TextCursor(t).Previous(caret_);
  const std::vector<Line> lines = Lines();
  const Line& line = lines[static_cast<std::size_t>(LineOf(caret_, lines))];
  const std::string_view text =
      std::string_view(t).substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.end - line.start));
  const int to = line.start + TextCursor::MoveVisually(font_, text, std::min(caret_, line.end) - line.start, right);
  // An unchanged place means that the line has no further stop in that direction.
  if (to != caret_) return to;
  // At the end of a line the step goes over the line break.
  if (!right && caret_ == line.start) return PreviousIndex(t, caret_);
  if (right && caret_ == line.end) return NextIndex(t, caret_);
  return caret_;
}

void EditControl::OnSize(Size) { ScrollToCaret(); }

void EditControl::OnSetFocus(Window*) {
  RestartCaret();
  Invalidate();
}

void EditControl::OnKillFocus(Window*) {
  // Uncommitted composition, a drag and a pending triple click all end with the focus. The
  // selection stays, though OnPaint shows it only with the focus.
  composition_ = Composition();
  selecting_ = false;
  doubleClick_.reset();
  KillTimer(kCaretTimer);
  Invalidate();
}

// Key presses move the caret and delete, while characters insert text and carry the Ctrl+letter
// commands. False means that the field had no use for the key.
bool EditControl::OnKey(const KeyEvent& event) {
  const int n = static_cast<int>(Text().size());
  const bool shift = (event.modifiers & modifier::kShift) != 0;
  const bool control = (event.modifiers & modifier::kControl) != 0;
  if (event.action == KeyAction::Down) {
    int to = -1;
    switch (event.vk) {
      case vk::kLeft:
        if (control) {
          to = WordLeft(caret_);
          break;
        }
        // Without Shift an arrow first takes the selection away and goes to its end on that side:
        // for 2 to 5, Left gives 2 and Right gives 5.
        to = !shift && anchor_ != caret_ ? GetSel().first : StepOnScreen(false);
        break;
      case vk::kRight:
        if (control) {
          to = WordRight(caret_);
          break;
        }
        to = !shift && anchor_ != caret_ ? GetSel().second : StepOnScreen(true);
        break;
      case vk::kHome:
      case vk::kEnd: {
        const std::vector<Line> lines = Lines();
        const Line& line = lines[static_cast<std::size_t>(LineOf(caret_, lines))];
        // With one line, Home and End go to the ends of the text with or without Ctrl.
        const bool whole = !multiLine_ || (event.modifiers & modifier::kControl);
        to = event.vk == vk::kHome ? (whole ? 0 : line.start) : (whole ? n : line.end);
        break;
      }
      case vk::kUp:
      case vk::kDown: {
        if (!multiLine_) return false;
        const int height = font_.Metrics().height;
        // Aims at the middle of the neighbouring line. With a height of 16 and the caret at y =
        // 32, Up looks at 24 and Down at 56; beyond the first or last line IndexAt keeps to that
        // line.
        to = IndexAt({XOfIndex(caret_), YOfIndex(caret_) + (event.vk == vk::kUp ? -height : height) + height / 2});
        break;
      }
      case vk::kDelete:
        // With no selection the caret passes over the next character while the anchor stays, so
        // what follows deals with a selection in either case.
        if (anchor_ == caret_ && caret_ < n) caret_ = TextCursor(Text()).Next(caret_);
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
    // With Shift the anchor stays behind, which is what extends the selection.
    if (!shift) anchor_ = caret_;
    typing_ = false;
    if (shift) OfferSelection();
    ScrollToCaret();
    RestartCaret();
    Invalidate();
    TextCaretChanged(CaretChange::Reset);
    return true;
  }
  if (event.action == KeyAction::Char) {
    switch (event.character) {
      case 10:
      case 13:
        if (!multiLine_) return false;
        // Both Enter codes store CR LF, the pair that the stepping functions take as one.
        ReplaceSel("\r\n");
        return true;
      case 8: {  // Backspace
        if (anchor_ != caret_) {
          ReplaceSel("");
          return true;
        }
        const TextCursor::Deletion d = TextCursor(Text()).Backspace(caret_);
        // An empty range means that there is nothing before the caret to delete.
        if (d.from == d.to) return true;
        anchor_ = d.from;
        caret_ = d.to;
        // What the deletion wants kept is put back in place of the range, in the same undo step.
        ReplaceSel(d.keep);
        return true;
      }
      case 1:  // Ctrl+A
        SetSel(0, -1);
        OfferSelection();
        return true;
      // A Ctrl+letter arrives as the letter's place in the alphabet: 3 is Ctrl+C, 22 is Ctrl+V and
      // 24 is Ctrl+X.
      case 3:
        Copy();
        return true;
      case 22:
        Paste();
        return true;
      case 24:
        Cut();
        return true;
      case 25:  // Ctrl+Y
        Redo();
        return true;
      case 26:  // Ctrl+Z, with Shift Ctrl+Shift+Z
        if (shift) {
          Redo();
        } else {
          Undo();
        }
        return true;
      default:
        break;
    }
    const std::string typed = Utf8Of(event.character);
    if (typed.empty()) return false;
    Edit(typed, true);
    return true;
  }
  return false;
}

bool EditControl::OnMouse(const MouseEvent& event) {
  switch (event.action) {
    case MouseAction::Down: {
      if (event.button == MouseButton::Middle) {
        if (!HasFocus()) SetFocus();
        caret_ = IndexAt(event.point);
        typing_ = false;
        PasteSelection();
        return true;
      }
      if (event.button != MouseButton::Left) return false;
      if (!HasFocus()) SetFocus();
      // A press soon after a double click and close to it counts as the third. The distance is
      // doubled because the metric is a full width: 4 allows 2 pixels to either side.
      const bool third = doubleClick_ && System()->GetClock().Now() - doubleClick_->first <= kDoubleClickTime &&
                         std::abs(event.screen.x - doubleClick_->second.x) * 2 <= Metric(SystemMetric::DoubleClickWidth) &&
                         std::abs(event.screen.y - doubleClick_->second.y) * 2 <= Metric(SystemMetric::DoubleClickHeight);
      // Used up by any left press, so a fourth click is an ordinary one again.
      doubleClick_.reset();
      typing_ = false;
      if (third) {
        const std::vector<Line> lines = Lines();
        const Line& line = lines[static_cast<std::size_t>(LineOf(IndexAt(event.point), lines))];
        SetSel(line.start, line.end);
        OfferSelection();
        return true;
      }
      caret_ = IndexAt(event.point);
      if (!(event.modifiers & modifier::kShift)) anchor_ = caret_;
      selecting_ = true;
      // With the mouse captured, the drag goes on when the pointer leaves the field, and the
      // release still arrives here.
      SetCapture();
      ScrollToCaret();
      RestartCaret();
      Invalidate();
      TextCaretChanged(CaretChange::Reset);
      return true;
    }
    case MouseAction::Move:
      if (!selecting_) return false;
      caret_ = IndexAt(event.point);
      ScrollToCaret();
      RestartCaret();
      Invalidate();
      return true;
    case MouseAction::Up:
      if (!selecting_) return false;
      selecting_ = false;
      ReleaseCapture();
      // Offered once at the end of the drag and not for every move.
      OfferSelection();
      return true;
    case MouseAction::DoubleClick:
      // A quick second press of the middle button arrives as a double click and not as Down, so it
      // has to paste here as well.
      if (event.button == MouseButton::Middle) {
        caret_ = IndexAt(event.point);
        typing_ = false;
        PasteSelection();
        return true;
      }
      if (event.button != MouseButton::Left) return false;
      if (!HasFocus()) SetFocus();
      SelectWordAt(event.point);
      OfferSelection();
      // Time and place are noted for the press that may follow, which then selects the whole line.
      doubleClick_.emplace(System()->GetClock().Now(), event.screen);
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
  // Set after the background is filled, so the margins get their colour while scrolled text stays
  // out of them.
  canvas.IntersectClip({leftMargin_, 0, client.right - rightMargin_, client.bottom});
  const std::string shown = Shown();
  const int height = font_.Metrics().height;
  const auto [a, b] = GetSel();
  const bool focus = HasFocus();
  canvas.SetBackgroundMode(BackgroundMode::Transparent);
  const std::vector<Line> lines = Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = static_cast<int>(i) * height - scrollY_;
    // Lines above the view are skipped, and the first one below it ends the loop.
    if (y + height <= 0) continue;
    if (y >= client.bottom) break;
    const Line& line = lines[i];
    const std::string_view text = std::string_view(shown).substr(static_cast<std::size_t>(line.start),
                                                                 static_cast<std::size_t>(line.end - line.start));
    const int x0 = leftMargin_ - scroll_;
    canvas.SetTextColour(TextColour());
    const bool composing = focus && !composition_.text.empty() && caret_ >= line.start && caret_ <= line.end;
    if (composing) {
      // The composition stands at the caret, styled as the method styles
      // it, until it is committed.
      const auto at = static_cast<std::size_t>(caret_ - line.start);
      canvas.TextOut({x0, y}, std::string(text.substr(0, at)) + composition_.text + std::string(text.substr(at)));
      // XOfIndex knows nothing of the composition, so it gives the place where the composition
      // begins.
      PaintComposition(canvas, {XOfIndex(caret_), y}, composition_, TextColour(), BackgroundColour());
      continue;
    }
    canvas.TextOut({x0, y}, text);
    const int sa = std::max(a, line.start), sb = std::min(b, line.end);
    if (focus && sa < sb) {
      // In right-to-left text the later index can lie further left, hence the minimum and maximum.
      const int xa = std::min(XOfIndex(sa), XOfIndex(sb)), xb = std::max(XOfIndex(sa), XOfIndex(sb));
      canvas.FillSolidRect({xa, y, xb, y + height}, SysColour(SystemColour::Highlight));
      canvas.SetTextColour(SysColour(SystemColour::HighlightText));
      canvas.Save();
      canvas.IntersectClip({xa, y, xb, y + height});
      // The whole line is drawn again, clipped to the selection, so the highlighted letters stand
      // exactly where the plain ones did.
      canvas.TextOut({x0, y}, text);
      canvas.Restore();
    }
  }
  // Drawn after all lines, so that neither text nor highlight covers the caret.
  if (focus && caretShown_) {
    const int x = XOfIndex(caret_) +
                  Width(std::string_view(composition_.text).substr(0, static_cast<std::size_t>(composition_.cursor)));
    const int y = YOfIndex(caret_);
    canvas.FillSolidRect({x, y, x + 1, y + height},
                         CompositionCaretColour(composition_, SysColour(SystemColour::WindowText), BackgroundColour()));
  }
}

}  // namespace platform::window::controls
