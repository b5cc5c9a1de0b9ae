/*
 * Shows a menu in its own window and runs a nested message loop until something closes it. Track
 * measures the entries, places and creates the View window, takes focus and capture, and waits for
 * open_ to turn false. View's handlers turn input into a moved highlight or a call to Close, which
 * records the command that Track then returns. The state lives in PopupMenu, and View reaches it
 * through a reference. Command 0 marks a separator in an entry and a dismissal in a result.
 */
#include "platform/window/controls/PopupMenu.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window::controls {
namespace {

// Measure and OnPaint share these flags, so the measured width fits the text as it is drawn.
constexpr unsigned kTextFormat = text_format::kLeft | text_format::kVCentre | text_format::kSingleLine |
                                 text_format::kHidePrefix;
// Room left of the text (where a check mark would go) and right of it.
constexpr int kTextLeft = 20;
constexpr int kTextRight = 20;
constexpr int kEntryPadding = 6;  // added to the font height
constexpr int kSeparatorHeight = 9;

}  // namespace

class PopupMenu::View : public Window {
 public:
  explicit View(PopupMenu& menu) : menu_(menu) {}
  // Destroyed here rather than in the base destructor, so that handlers called meanwhile still
  // resolve to View's overrides.
  ~View() override { Destroy(); }

 protected:
  // OnPaint fills the whole client area itself.
  bool OnEraseBackground(Canvas&) override { return true; }

  void OnPaint(Canvas& canvas, const Rect&) override {
    canvas.FillSolidRect(ClientRect(), SysColour(SystemColour::Menu));
    canvas.SetBackgroundMode(BackgroundMode::Transparent);
    for (std::size_t i = 0; i < menu_.entries_.size(); ++i) {
      const Entry& e = menu_.entries_[i];
      // Relies on Measure having made one rectangle per entry, in the same order as entries_.
      const Rect r = menu_.rects_[i];
      if (e.command == 0) {
        // A separator 9 high starting at top 20 gives y = 20 + 4 - 1 = 23: the dark line fills row
        // 23, the light one row 24.
        const int y = r.top + r.Height() / 2 - 1;
        canvas.FillSolidRect({r.left + 1, y, r.right - 1, y + 1}, SysColour(SystemColour::ButtonShadow));
        canvas.FillSolidRect({r.left + 1, y + 1, r.right - 1, y + 2}, SysColour(SystemColour::ButtonHighlight));
        continue;
      }
      const bool hot = static_cast<int>(i) == menu_.highlight_;
      if (hot) canvas.FillSolidRect(r, SysColour(SystemColour::Highlight));
      canvas.SetTextColour(!e.enabled ? SysColour(SystemColour::GrayText)
                           : hot      ? SysColour(SystemColour::HighlightText)
                                      : SysColour(SystemColour::MenuText));
      Rect text{r.left + kTextLeft, r.top, r.right - kTextRight, r.bottom};
      canvas.DrawText(e.text, text, kTextFormat);
    }
  }

  bool OnMouse(const MouseEvent& e) override {
    if (!menu_.open_) return true;
    // With the capture held, points outside the window arrive too; they count as no entry, -1.
    const bool inside = ClientRect().Contains(e.point);
    const int at = inside ? menu_.EntryAt(e.point) : -1;
    switch (e.action) {
      case MouseAction::Move:
        if (e.screen != menu_.openedAt_) menu_.armed_ = true;
        SetHighlight(menu_.IsSelectable(at) ? at : -1);
        break;
      case MouseAction::Down:
      case MouseAction::DoubleClick:
        // Tested against the whole window, so a press on the border keeps the menu open and merely
        // clears the highlight.
        if (!WindowRect().Contains(e.screen)) {
          menu_.Close(0);
          break;
        }
        menu_.armed_ = true;
        SetHighlight(menu_.IsSelectable(at) ? at : -1);
        break;
      case MouseAction::Up:
        if (menu_.armed_ && menu_.IsSelectable(at)) menu_.Close(menu_.entries_[static_cast<std::size_t>(at)].command);
        break;
      default:
        break;
    }
    return true;
  }

  bool OnKey(const KeyEvent& e) override {
    if (!menu_.open_ || (e.action != KeyAction::Down && e.action != KeyAction::SysDown)) return true;
    switch (e.vk) {
      case vk::kUp:
        menu_.MoveHighlight(-1, false);
        break;
      case vk::kDown:
        menu_.MoveHighlight(1, false);
        break;
      case vk::kHome:
        menu_.MoveHighlight(1, true);
        break;
      case vk::kEnd:
        menu_.MoveHighlight(-1, true);
        break;
      case vk::kReturn:
        // Without a highlight the index is -1, which IsSelectable refuses, so Enter leaves the
        // menu open.
        if (menu_.IsSelectable(menu_.highlight_)) {
          menu_.Close(menu_.entries_[static_cast<std::size_t>(menu_.highlight_)].command);
        }
        break;
      case vk::kEscape:
      case vk::kAlt:
      case vk::kLeftAlt:
      case vk::kRightAlt:
        menu_.Close(0);
        break;
      default:
        break;
    }
    return true;
  }

  // Anything that takes the keyboard or the mouse away ends the menu.
  void OnKillFocus(Window*) override {
    if (menu_.open_) menu_.Close(0);
  }
  void OnCaptureChanged(Window* gaining) override {
    if (menu_.open_ && gaining != this) menu_.Close(0);
  }

 public:
  void SetHighlight(int index) {
    if (index == menu_.highlight_) return;
    menu_.highlight_ = index;
    Invalidate();
  }

 private:
  PopupMenu& menu_;
};

PopupMenu::PopupMenu() = default;

PopupMenu::~PopupMenu() {
  if (open_) Close(0);
}

void PopupMenu::Append(int command, std::string text) {
  if (command == 0) return;
  entries_.push_back({command, std::move(text), true});
  // Empties the cached layout so that the next Measure includes the new entry.
  rects_.clear();
}

void PopupMenu::AppendSeparator() {
  entries_.push_back({0, std::string(), false});
  rects_.clear();
}

void PopupMenu::Enable(int command, bool enabled) {
  for (Entry& e : entries_) {
    // The test for 0 keeps separators from being enabled through their shared command.
    if (e.command == command && command != 0) e.enabled = enabled;
  }
}

// When entries share a command, one enabled entry is enough. Append always adds an enabled one, so
// a duplicate added after Enable(2, false) makes this true again.
bool PopupMenu::IsEnabled(int command) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [command](const Entry& e) { return command != 0 && e.command == command && e.enabled; });
}

bool PopupMenu::IsSelectable(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return false;
  const Entry& e = entries_[static_cast<std::size_t>(index)];
  return e.command != 0 && e.enabled;
}

// Stacks the entries from y = 0 without gaps, all as wide as the widest text plus its margins.
// With a font 13 high, an entry, a separator and an entry span 0-19, 19-28 and 28-47. The result
// is kept until an append clears it.
void PopupMenu::Measure() {
  if (rects_.size() == entries_.size() && !entries_.empty()) return;
  Canvas measure(Size{1, 1});
  const int entryHeight = measure.TextMetrics().height + kEntryPadding;
  int widest = 0;
  for (const Entry& e : entries_) {
    if (e.command == 0) continue;
    Rect r;
    measure.DrawText(e.text, r, kTextFormat | text_format::kCalcRect);
    widest = std::max(widest, r.Width());
  }
  width_ = kTextLeft + widest + kTextRight;
  rects_.clear();
  int y = 0;
  for (const Entry& e : entries_) {
    const int h = e.command == 0 ? kSeparatorHeight : entryHeight;
    rects_.push_back({0, y, width_, y + h});
    y += h;
  }
}

Size PopupMenu::ClientSize() const { return {width_, rects_.empty() ? 0 : rects_.back().bottom}; }

Rect PopupMenu::EntryRect(std::size_t index) const {
  // Measuring here lets callers ask for places before the menu has been shown; the cast changes
  // only the cached layout.
  const_cast<PopupMenu*>(this)->Measure();
  return index < rects_.size() ? rects_[index] : Rect{};
}

int PopupMenu::EntryAt(Point client) const {
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (rects_[i].Contains(client)) return static_cast<int>(i);
  }
  return -1;
}

Window* PopupMenu::MenuWindow() const { return open_ && view_ ? view_.get() : nullptr; }

// Starts just outside the list when there is no highlight or fromEnd is set, then steps with
// wrapping to the next selectable entry. With four entries of which 1 and 2 are not selectable,
// Down from 0 passes both and stops at 3, and the next Down wraps to 0. At most n steps are tried,
// so a menu with nothing selectable ends the search and keeps its highlight.
void PopupMenu::MoveHighlight(int step, bool fromEnd) {
  const int n = static_cast<int>(entries_.size());
  if (n == 0) return;
  int at = fromEnd || highlight_ < 0 ? (step > 0 ? -1 : n) : highlight_;
  for (int tries = 0; tries < n; ++tries) {
    at += step;
    if (at < 0) at = n - 1;
    if (at >= n) at = 0;
    if (IsSelectable(at)) {
      if (view_) view_->SetHighlight(at);
      return;
    }
  }
}

int PopupMenu::Track(Window& owner, Point screen) {
  WindowSystem* system = owner.System();
  if (open_ || system == nullptr || entries_.empty()) return 0;
  Measure();

  const int border = Metric(SystemMetric::BorderWidth);
  const Size client = ClientSize();
  const Size outer{client.width + 2 * border, client.height + 2 * Metric(SystemMetric::BorderHeight)};
  const Rect work = system->WorkArea();
  Rect r = Rect::At(screen, outer);
  // With a work area ending at 1280, a menu 100 wide opened at x = 1270 would reach 1370, so it
  // moves to 1170-1270. The final shift only goes right and down, so a menu that fits on neither
  // side keeps its top-left corner in view.
  if (r.right > work.right) r = r.Offset(-outer.width, 0);
  if (r.bottom > work.bottom) r = r.Offset(0, -outer.height);
  r = r.Offset(std::max(0, work.left - r.left), std::max(0, work.top - r.top));

  if (!view_) view_ = std::make_unique<View>(*this);
  CreateParams p;
  p.owner = owner.TopLevel();
  p.rect = r;
  p.style = style::kPopup | style::kBorder | style::kTopmost | style::kToolWindow | style::kNoActivate;
  if (!view_->Create(p)) return 0;

  // Set before the window is shown and takes focus and capture, because the handlers ignore
  // everything while open_ is false. The previous focus must also be read before SetFocus, or the
  // menu would record itself.
  open_ = true;
  result_ = 0;
  highlight_ = -1;
  armed_ = false;
  openedAt_ = screen;
  Window* focus = system->Focus();
  previousFocus_ = focus ? focus->Handle() : WindowHandle();
  view_->Show(ShowCommand::ShowNoActivate);
  view_->SetFocus();
  view_->SetCapture();
  // Without both, input could miss the menu and the loop might have nothing to end it.
  if (!view_->HasFocus() || !view_->HasCapture()) {
    Close(0);
    return 0;
  }
  system->RunUntil([this] { return !open_; });
  // The loop can also stop on a request to quit, with the menu still open; this makes the result
  // 0.
  if (open_) Close(0);
  view_->Destroy();
  return result_;
}

void PopupMenu::Close(int command) {
  if (!open_) return;
  // Cleared first because releasing the capture and hiding can call OnCaptureChanged and
  // OnKillFocus. Both would call Close(0) on an open menu and overwrite the picked command.
  open_ = false;
  result_ = command;
  if (!view_) return;
  view_->ReleaseCapture();
  // Read before hiding, which may take the focus away. If another window already has the focus, it
  // keeps it.
  const bool hadFocus = view_->HasFocus();
  // Hidden, not destroyed: this may run inside the window's own handler.
  view_->Show(ShowCommand::Hide);
  if (Window* previous = previousFocus_.Get(); hadFocus && previous && previous->IsEnabled()) previous->SetFocus();
  previousFocus_ = WindowHandle();
}

}  // namespace platform::window::controls
