// Input of the window system: hit-testing, double clicks, hooks,
// pre-translation, keyboard state, focus, capture, activation, pointer
// leaving, and tracking of the frame's scroll bars.
#include <algorithm>
#include <cstdlib>

#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {
namespace {

// Set as an internal timer, so a window's own timer with id 1 is a separate entry and neither
// replaces the other.
constexpr int kScrollTimer = 1;
// A held arrow or page scrolls at the press, again after 200 ms, then each 50 ms: at about 0, 200,
// 250 and 300.
constexpr std::chrono::milliseconds kScrollFirstDelay{200};
constexpr std::chrono::milliseconds kScrollRepeat{50};

// 0 means no key; ProcessMouse then leaves the key table alone.
int ButtonKey(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return vk::kLeftButton;
    case MouseButton::Right:
      return vk::kRightButton;
    case MouseButton::Middle:
      return vk::kMiddleButton;
    default:
      return 0;
  }
}

// The generic key a left- or right-hand modifier also stands for.
int GenericKey(int key) {
  switch (key) {
    case vk::kLeftShift:
    case vk::kRightShift:
      return vk::kShift;
    case vk::kLeftControl:
    case vk::kRightControl:
      return vk::kControl;
    case vk::kLeftAlt:
    case vk::kRightAlt:
      return vk::kAlt;
    default:
      return 0;
  }
}

bool IsLockKey(int key) { return key == vk::kCapsLock || key == vk::kNumLock || key == vk::kScrollLock; }

int AlongBar(Point p, ScrollBarKind bar) { return bar == ScrollBarKind::Vertical ? p.y : p.x; }

// The thumb has no code here and would come out as PageDown, so callers sort it out first.
ScrollCode CodeFor(ScrollBarPart part) {
  switch (part) {
    case ScrollBarPart::BackArrow:
      return ScrollCode::LineUp;
    case ScrollBarPart::ForwardArrow:
      return ScrollCode::LineDown;
    case ScrollBarPart::PageBack:
      return ScrollCode::PageUp;
    default:
      return ScrollCode::PageDown;
  }
}

}  // namespace

void WindowSystem::QueueInput(InputEvent event) {
  // Stamped when queued, so double clicks are judged by when the buttons were pressed and not by
  // how long the queue took.
  if (!event.time) event.time = clock_->Now();
  const bool pointer = event.type == InputEvent::Type::MouseMove || event.type == InputEvent::Type::ButtonDown ||
                       event.type == InputEvent::Type::ButtonUp || event.type == InputEvent::Type::Wheel;
  Item item;
  item.kind = Item::Kind::Input;
  item.input = std::move(event);
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Moves ahead of the queue: while older input is still waiting, CursorPosition already gives
    // the newest point. The event was moved into the item, so the point is read from there.
    if (pointer) pointer_ = item.input.screen;
    queue_.push_back(std::move(item));
  }
  backend_->Wake();
}

Point WindowSystem::CursorPosition() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pointer_;
}

bool WindowSystem::IsKeyDown(int key) const { return key >= 0 && key < 256 && (keys_[static_cast<std::size_t>(key)] & 1); }

bool WindowSystem::IsKeyToggled(int key) const {
  return key >= 0 && key < 256 && (keys_[static_cast<std::size_t>(key)] & 2);
}

// Reads the generic Shift, Control and Alt entries, which ProcessKey updates along with the left-
// and right-hand keys.
unsigned WindowSystem::Modifiers() const {
  unsigned m = 0;
  if (IsKeyDown(vk::kShift)) m |= modifier::kShift;
  if (IsKeyDown(vk::kControl)) m |= modifier::kControl;
  if (IsKeyDown(vk::kAlt)) m |= modifier::kAlt;
  if (IsKeyDown(vk::kLeftButton)) m |= modifier::kLeftButton;
  if (IsKeyDown(vk::kRightButton)) m |= modifier::kRightButton;
  if (IsKeyDown(vk::kMiddleButton)) m |= modifier::kMiddleButton;
  return m;
}

void WindowSystem::ProcessInput(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::ButtonUp:
    case InputEvent::Type::Wheel:
      ProcessMouse(e);
      break;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
      ProcessKey(e);
      break;
    case InputEvent::Type::Activate:
      // The backend did it already; only the layer's side is left.
      if (Window* w = e.window.Get()) ActivateImpl(w, false);
      break;
    case InputEvent::Type::Deactivate:
      AppDeactivated();
      break;
    case InputEvent::Type::Composition:
      // Composition text goes to whichever window has the focus when the event is taken, and is
      // dropped when none has.
      if (Window* f = Focus()) f->OnComposition(Checked({e.text, e.cursor, e.runs}));
      break;
    case InputEvent::Type::DeleteSurrounding:
      // In order with the keys before it: counted in the text they made,
      // and only in the window the method saw.
      if (Window* f = Focus(); f != nullptr && (e.window.IsNull() || e.window.Get() == f)) {
        const std::optional<CaretText> t = f->TextAtCaret();
        if (!t) break;
        const auto range = SurroundingDeletion(t->text, t->caret, e.offset, e.count);
        if (range && range->first < range->second) f->DeleteTypedText(range->first, range->second);
      }
      break;
  }
}

// Searches from the front window back, then goes down one child level at a time. Window rectangles
// are relative to the parent's client area, so the point is shifted twice per level: with a
// top-level window at (100,50), its client area at (4,20) and a child at (10,10), screen (120,90)
// becomes (20,40) in the window, (16,20) in its client area and (6,10) in the child.
Window* WindowSystem::WindowFromPoint(Point screen) const {
  for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
    Window* top = *it;
    if (!top->HasStyle(style::kVisible) || !top->rect_.Contains(screen)) continue;
    Point local = screen - top->rect_.TopLeft();
    // A point outside the shape falls through to the windows behind.
    if (top->shape_ && !top->shape_->Contains(local)) continue;
    // A disabled top-level window (under a modal one) takes the point
    // itself, and then drops it. Its resizing edges lie over its children.
    if (!top->IsEnabled() || top->ResizesAt(local)) return top;
    Window* w = top;
    for (;;) {
      // A point on the frame belongs to the window itself; its children are not looked at.
      if (!w->client_.Contains(local)) break;
      const Point inClient = local - w->client_.TopLeft();
      Window* hit = nullptr;
      // Later children lie in front, so the first match from the back of the list wins and
      // siblings under it are not tried.
      for (auto c = w->children_.rbegin(); c != w->children_.rend(); ++c) {
        if ((*c)->HasStyle(style::kVisible) && (*c)->rect_.Contains(inClient)) {
          hit = *c;
          break;
        }
      }
      // A disabled child leaves the point to its parent.
      if (hit == nullptr || !hit->IsEnabled()) break;
      w = hit;
      local = inClient - hit->rect_.TopLeft();
    }
    return w;
  }
  return nullptr;
}

// Settles the target, then lets scroll tracking, cursor, leaving, activation, double-click
// detection and hooks have their turn before delivery. Many of these run window code that can
// destroy the target, so it is kept as a handle and looked up again after them.
void WindowSystem::ProcessMouse(const InputEvent& e) {
  const int buttonKey = ButtonKey(e.button);
  // Recorded before a target is sought, so the table stays right even when no window takes the
  // event, and a press already shows its own button in Modifiers while a release no longer does.
  if (buttonKey && e.type == InputEvent::Type::ButtonDown) keys_[static_cast<std::size_t>(buttonKey)] |= 1;
  if (buttonKey && e.type == InputEvent::Type::ButtonUp) keys_[static_cast<std::size_t>(buttonKey)] &= ~1;

  MouseAction action = MouseAction::Move;
  switch (e.type) {
    case InputEvent::Type::ButtonDown:
      action = MouseAction::Down;
      break;
    case InputEvent::Type::ButtonUp:
      action = MouseAction::Up;
      break;
    case InputEvent::Type::Wheel:
      action = MouseAction::Wheel;
      break;
    default:
      break;
  }

  Window* target = Capture();
  // A captured event counts as a client one wherever the pointer is; only an uncaptured one is
  // tested against the frame.
  HitArea hit = HitArea::Client;
  const bool captured = target != nullptr;
  if (!captured) {
    target = WindowFromPoint(e.screen);
    if (target && target->IsEnabled()) {
      hit = target->OnNonClientHitTest(e.screen - target->WindowRect().TopLeft());
    }
  }
  // The wheel follows the focus, not the pointer or the capture; with no focus it stays with the
  // target found above.
  if (action == MouseAction::Wheel) {
    if (Window* f = Focus()) {
      target = f;
      hit = HitArea::Client;
    }
  }
  // The event is dropped, but the pointer has still left the window being tracked, which must hear
  // of it.
  if (target == nullptr || !target->IsEnabled()) {
    UpdateMouseLeave(nullptr, HitArea::Nowhere);
    return;
  }
  WindowHandle handle = target->handle_;

  // A scroll-bar drag takes its events before the cursor, activation and hook steps. Only the
  // wheel comes back unhandled and goes on below.
  if (scroll_ && scroll_->window == handle) {
    MouseEvent ev;
    ev.action = action;
    ev.button = e.button;
    ev.screen = e.screen;
    if (TrackScroll(*target, ev)) return;
  }

  if (!captured && (action == MouseAction::Move || action == MouseAction::Down)) {
    target->OnSetCursor(target, hit, action);
    if ((target = handle.Get()) == nullptr) return;
  }
  // Leave reaches the old window before the new one gets this event. The wheel is exempt because
  // its target may be the focus window, which says nothing about where the pointer is.
  if (action != MouseAction::Wheel) {
    UpdateMouseLeave(target, hit);
    if ((target = handle.Get()) == nullptr) return;
  }

  if (action == MouseAction::Down) {
    Window* top = target->TopLevel();
    // The window is activated before it sees the press, so its handler already runs in the active
    // window.
    if (top != ActiveWindow() && !top->HasStyle(style::kNoActivate)) {
      Activate(top);
      if ((target = handle.Get()) == nullptr) return;
    }
    const Clock::TimePoint when = e.time.value_or(clock_->Now());
    // Distances are doubled because the metric is the full width of a box centred on the first
    // press: for a width of 4, a press 2 away passes (4 <= 4) and one 3 away does not (6 > 4).
    const bool isDouble = hit == HitArea::Client && target->HasStyle(style::kDoubleClicks) && lastClick_ &&
                          lastClick_->window == handle && lastClick_->button == e.button &&
                          when - lastClick_->time <= kDoubleClickTime &&
                          std::abs(e.screen.x - lastClick_->screen.x) * 2 <= Metric(SystemMetric::DoubleClickWidth) &&
                          std::abs(e.screen.y - lastClick_->screen.y) * 2 <= Metric(SystemMetric::DoubleClickHeight);
    if (isDouble) {
      action = MouseAction::DoubleClick;
      // Forgetting the pair makes a third quick press a plain Down again, so four presses give
      // Down, DoubleClick, Down, DoubleClick.
      lastClick_.reset();
    } else {
      lastClick_ = Click{handle, e.button, when, e.screen};
    }
  }

  if (!hooks_.empty()) {
    MouseHookInfo info{action, e.button, e.screen, target, hit};
    // Walks a copy, so a hook may add or remove hooks while it runs. By now the window is
    // activated and the click recorded, so swallowing a press undoes neither.
    const auto hooks = hooks_;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
      if (it->second(info)) return;
    }
    if ((target = handle.Get()) == nullptr) return;
  }

  MouseEvent ev;
  ev.action = action;
  ev.button = e.button;
  ev.screen = e.screen;
  // Worked out only here, since the handlers above may have moved the window.
  ev.point = target->ScreenToClient(e.screen);
  ev.modifiers = Modifiers();
  ev.wheelDelta = e.wheelDelta;
  ev.hit = hit;
  DeliverMouse(*target, ev);
}

void WindowSystem::DeliverMouse(Window& target, MouseEvent event) {
  InputMessage msg;
  msg.kind = InputMessage::Kind::Mouse;
  msg.target = &target;
  msg.mouse = event;
  // The parents are collected as handles first: PreTranslate may destroy some of them, and those
  // are then skipped.
  std::vector<WindowHandle> chain;
  for (Window* w = &target; w; w = w->parent_) chain.push_back(w->handle_);
  for (const WindowHandle& h : chain) {
    if (Window* w = h.Get(); w && w->PreTranslate(msg)) return;
  }
  Window* to = msg.target;
  if (to == nullptr || !to->IsCreated() || to->system_ != this) return;
  // PreTranslate may have pointed the message at another window; the client point must then be in
  // that window's coordinates.
  if (to != &target) msg.mouse.point = to->ScreenToClient(msg.mouse.screen);
  if (msg.mouse.hit == HitArea::Nowhere || msg.mouse.hit == HitArea::Transparent) return;
  if (msg.mouse.hit != HitArea::Client && msg.mouse.action != MouseAction::Wheel) {
    to->OnNonClientMouse(msg.mouse);
    return;
  }
  // An unhandled wheel turn goes up to the parents.
  WindowHandle h = to->handle_;
  // For other actions the first OnMouse ends the loop, handled or not. A wheel turn climbs until a
  // handler answers true or the parents run out, with the point converted for each parent.
  while (Window* w = h.Get()) {
    if (w->OnMouse(msg.mouse) || msg.mouse.action != MouseAction::Wheel) return;
    w = h.Get();
    if (w == nullptr || w->parent_ == nullptr) return;
    h = w->parent_->handle_;
    msg.mouse.point = w->parent_->ScreenToClient(msg.mouse.screen);
  }
}

void WindowSystem::UpdateMouseLeave(Window* over, HitArea hit) {
  Window* tracked = leaveTracked_.Get();
  if (tracked == nullptr) {
    leaveTracked_ = WindowHandle();
    return;
  }
  // The frame counts as outside: a pointer on the tracked window's border or scroll bar has left
  // its client area.
  if (over == tracked && hit == HitArea::Client) return;
  // Cleared before the handler is called, so each request gives one Leave and the handler can ask
  // for another.
  leaveTracked_ = WindowHandle();
  MouseEvent ev;
  ev.action = MouseAction::Leave;
  ev.screen = CursorPosition();
  ev.point = tracked->ScreenToClient(ev.screen);
  ev.modifiers = Modifiers();
  tracked->OnMouse(ev);
}

// One window is tracked at a time; a new request replaces the one before.
void WindowSystem::TrackMouseLeave(Window* window) {
  if (window == nullptr || !window->IsCreated()) return;
  leaveTracked_ = window->handle_;
  // A pointer already elsewhere leaves at once.
  const WindowHandle h = window->handle_;
  // Checked from a task and not here, so that Leave does not arrive while the caller is still
  // inside this call.
  PostTask([this, h] {
    // The request was cancelled, already answered or replaced by another window in the meantime.
    if (leaveTracked_ != h) return;
    Window* w = h.Get();
    if (w == nullptr) return;
    const Point p = CursorPosition();
    Window* over = Capture() ? Capture() : WindowFromPoint(p);
    const HitArea hit = over ? over->OnNonClientHitTest(p - over->WindowRect().TopLeft()) : HitArea::Nowhere;
    UpdateMouseLeave(over, hit);
  });
}

void WindowSystem::CancelMouseLeave(Window* window) {
  if (window && leaveTracked_ == window->handle_) leaveTracked_ = WindowHandle();
}

void WindowSystem::ProcessKey(const InputEvent& e) {
  // Also keeps the table index below within its 256 entries.
  if (e.vk <= 0 || e.vk > 255) return;
  const bool down = e.type == InputEvent::Type::KeyDown;
  auto& state = keys_[static_cast<std::size_t>(e.vk)];
  const bool wasDown = state & 1;
  // A lock state reported with the event overrides the one counted here, which can drift when the
  // key is pressed while another program has the input.
  if (e.capsLock) {
    auto& caps = keys_[vk::kCapsLock];
    caps = static_cast<std::uint8_t>(*e.capsLock ? (caps | 2) : (caps & ~2));
  }
  // Flips only on the change from up to down, so auto-repeat does not toggle it. With a reported
  // Caps Lock state the flip is left out, as it would undo the value just stored.
  if (down && !wasDown && IsLockKey(e.vk) && !(e.vk == vk::kCapsLock && e.capsLock)) state ^= 2;
  state = static_cast<std::uint8_t>(down ? (state | 1) : (state & ~1));
  if (const int generic = GenericKey(e.vk)) {
    auto& g = keys_[static_cast<std::size_t>(generic)];
    g = static_cast<std::uint8_t>(down ? (g | 1) : (g & ~1));
  }

  const bool alt = IsKeyDown(vk::kAlt);
  const bool control = IsKeyDown(vk::kControl);
  KeyEvent k;
  k.vk = e.vk;
  // Control together with Alt is treated as an ordinary key, since that pair is how AltGr arrives
  // on some keyboards.
  const bool system = alt && !control;
  k.action = down ? (system ? KeyAction::SysDown : KeyAction::Down) : (system ? KeyAction::SysUp : KeyAction::Up);
  // A release reports the key as having been down, whatever the table said.
  k.wasDown = down ? wasDown : true;
  const ScanCode scan = ScanCodeOf(e.vk);
  k.scanCode = scan.code;
  k.extended = scan.extended;
  k.alt = alt;
  k.modifiers = Modifiers();
  // A character given with the event is preferred; without one it is worked out from the key and
  // the state of Shift, Control and Caps Lock.
  if (e.character != 0) {
    k.character = e.character;
    // Text from an input method is what it is, whatever is held.
    if (control && !alt && e.vk != vk::kPacket) {
      const char32_t c = e.character;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        // Control turns letters into control codes: 'c' is 0x63, and 0x63 & 0x1F is 3, the same as
        // for 'C' (0x43).
        k.character = c & 0x1F;
      } else if (c == '[' || c == '\\' || c == ']') {
        // Gives 27 for '[', 28 for the backslash and 29 for ']'.
        k.character = c - '[' + 27;
      } else if (c != 13 && c != 8 && c != 27) {
        k.character = 0;
      }
    }
  } else {
    k.character = CharacterFor(e.vk, IsKeyDown(vk::kShift), control, IsKeyToggled(vk::kCapsLock));
  }

  // With no focus the active window gets the key, so its shortcuts still work.
  Window* target = Focus();
  if (target == nullptr) target = ActiveWindow();
  if (target == nullptr) return;
  DeliverKey(target->handle_, k, true);
}

// Serves both halves of a key: the press or release from ProcessKey and the Char item taken from
// the queue later, which passes false for translate.
void WindowSystem::DeliverKey(WindowHandle targetHandle, const KeyEvent& key, bool translate) {
  Window* target = targetHandle.Get();
  if (target == nullptr) return;
  InputMessage msg;
  msg.kind = InputMessage::Kind::Key;
  msg.target = target;
  msg.key = key;
  std::vector<WindowHandle> chain;
  for (Window* w = target; w; w = w->parent_) chain.push_back(w->handle_);
  for (const WindowHandle& h : chain) {
    if (Window* w = h.Get(); w && w->PreTranslate(msg)) return;
  }
  Window* to = msg.target;
  if (to == nullptr || !to->IsCreated() || to->system_ != this) return;
  // A key that gives a character is followed by the character, addressed
  // to the window the key went to.
  if (translate && msg.key.action == KeyAction::Down && msg.key.character != 0) {
    Item ch;
    ch.kind = Item::Kind::Char;
    ch.message.target = to->handle_;
    ch.key = msg.key;
    ch.key.action = KeyAction::Char;
    // Put at the front so later input cannot slip between: with the press of B waiting, the press
    // of A leaves A's character, then B. Queued before OnKey, which may destroy the window or run
    // the loop.
    Enqueue(std::move(ch), true);
  }
  to->OnKey(msg.key);
}

Window* WindowSystem::Focus() const { return focus_.Get(); }

// Activates the window's top-level window first when needed, then moves the focus and tells the
// old window, the new one, and last the backend and hooks. Any of these calls may move the focus
// again, so later steps check that this change still stands.
void WindowSystem::SetFocus(Window* window) {
  if (window && (window->system_ != this || window->destroying_)) return;
  // A window inside a disabled one takes no keys either, and must not
  // bring its disabled top-level window back over the one that disabled it.
  for (Window* w = window; w != nullptr; w = w->Parent()) {
    if (!w->IsEnabled()) return;
  }
  Window* old = Focus();
  if (window == old) return;
  const WindowHandle oldHandle = old ? old->handle_ : WindowHandle();
  const WindowHandle newHandle = window ? window->handle_ : WindowHandle();
  if (window) {
    Window* top = window->TopLevel();
    if (top != ActiveWindow() && !top->HasStyle(style::kNoActivate) && top->IsVisible()) {
      Window* previous = ActiveWindow();
      // Set directly and not through Activate, which would choose a focus of its own in that
      // window.
      active_ = top->handle_;
      if (previous) previous->OnActivate(false, top);
      if (top->handle_.Get() == top) {
        top->OnActivate(true, previous && previous->IsCreated() ? previous : nullptr);
        backend_->TopLevelActivated(*top);
      }
      if (newHandle.Get() != window) return;
      if (Focus() != old) return;  // the activation moved the focus itself
    }
  }
  // Changed before the windows hear of it, so a handler that calls Focus already gets the new
  // window.
  focus_ = newHandle;
  if (old) old->OnKillFocus(window);
  // If OnKillFocus moved the focus on, that inner call has told everyone, and this one stays
  // silent.
  if (window && focus_ == newHandle && newHandle.Get() == window) window->OnSetFocus(oldHandle.Get());
  if (focus_ == newHandle) FocusChanged();
}

void WindowSystem::FocusChanged() {
  Window* focus = Focus();
  backend_->FocusChanged(focus);
  // Walks a copy, so a hook may remove itself.
  const auto hooks = focusHooks_;
  for (const auto& hook : hooks) hook.second(focus);
}

int WindowSystem::AddFocusHook(FocusHook hook) {
  // Both kinds of hook draw from one counter, so an id from here does not match a mouse hook.
  const int id = nextHook_++;
  focusHooks_.emplace_back(id, std::move(hook));
  return id;
}

void WindowSystem::RemoveFocusHook(int id) {
  focusHooks_.erase(
      std::remove_if(focusHooks_.begin(), focusHooks_.end(), [id](const auto& h) { return h.first == id; }),
      focusHooks_.end());
}

Window* WindowSystem::Capture() const { return capture_.Get(); }

void WindowSystem::SetCapture(Window* window) {
  if (window == nullptr || window->system_ != this || !window->IsCreated()) return;
  Window* old = Capture();
  if (old == window) return;
  // Changed before the tracking is ended: EndScrollTracking releases the capture only if the
  // scrolled window still has it, and would otherwise take it from the new window.
  capture_ = window->handle_;
  if (scroll_ && old && scroll_->window == old->handle_) EndScrollTracking(true);
  if (old) old->OnCaptureChanged(window);
}

// Ends a scroll drag of the same window too. The capture is already cleared then, so
// EndScrollTracking does not call back here.
void WindowSystem::ReleaseCapture() {
  Window* old = Capture();
  capture_ = WindowHandle();
  if (scroll_ && old && scroll_->window == old->handle_) EndScrollTracking(true);
  if (old) old->OnCaptureChanged(nullptr);
}

Window* WindowSystem::ActiveWindow() const { return active_.Get(); }

void WindowSystem::Activate(Window* top) { ActivateImpl(top, true); }

// Makes top the active window and puts the focus inside it. The new state is stored before the
// handlers run, and the rest is given up if one of them destroys top or activates something else.
void WindowSystem::ActivateImpl(Window* top, bool tellBackend) {
  if (top && (top->system_ != this || !top->IsTopLevel() || top->HasStyle(style::kNoActivate) || top->destroying_)) {
    return;
  }
  Window* old = ActiveWindow();
  if (top == old) return;
  // Noted before any handler runs, while the focus is still in the window being left. One place is
  // kept for the whole system, not one per top-level window.
  if (Window* f = Focus(); f && old && (f == old || f->IsDescendantOf(old))) lastFocus_ = f->handle_;
  active_ = top ? top->handle_ : WindowHandle();
  const WindowHandle topHandle = active_;
  if (old) old->OnActivate(false, top);
  if (top == nullptr) {
    SetFocus(nullptr);
    return;
  }
  if (topHandle.Get() != top || active_ != topHandle) return;
  top->OnActivate(true, old && old->IsCreated() ? old : nullptr);
  if (topHandle.Get() != top) return;
  // Skipped when the backend reported the activation itself, so it is not told its own news.
  if (tellBackend) backend_->TopLevelActivated(*top);
  // A focus that OnActivate already put inside top is left alone. Otherwise the remembered window
  // gets it, if it belongs to top and is enabled, else top itself.
  Window* f = Focus();
  if (f == nullptr || (f != top && !f->IsDescendantOf(top))) {
    Window* remembered = lastFocus_.Get();
    SetFocus(remembered && remembered->TopLevel() == top && remembered->IsEnabled() ? remembered : top);
  }
}

void WindowSystem::AppDeactivated() {
  Window* old = ActiveWindow();
  // Saved before the focus is dropped below. When the program is activated again there is no old
  // active window, so ActivateImpl leaves this value alone and restores it.
  if (Window* f = Focus()) lastFocus_ = f->handle_;
  active_ = WindowHandle();
  if (old) old->OnActivate(false, nullptr);
  // Losing the activation takes the focus away (an open drop-down closes).
  SetFocus(nullptr);
}

void WindowSystem::BeforeDestroy(Window& window) { BeforeHide(window); }

// Moves everything the system holds on the window or its descendants elsewhere. Activation goes
// first, because activating the owner can take the focus along and leave less to do below.
void WindowSystem::BeforeHide(Window& window) {
  auto inside = [&window](Window* w) { return w && (w == &window || w->IsDescendantOf(&window)); };
  if (inside(ActiveWindow())) {
    Window* owner = window.owner_;
    Activate(owner && owner->IsVisible() && !owner->destroying_ ? owner : nullptr);
  }
  if (inside(Focus())) {
    Window* next = window.parent_;
    while (next && next->destroying_) next = next->parent_;
    SetFocus(next && next->IsEnabled() ? next : nullptr);
    // SetFocus refuses a parent that lies inside a disabled window. The focus is then cleared by
    // force, without OnKillFocus, so that it does not stay in the window going away.
    if (inside(Focus())) {
      focus_ = WindowHandle();
      FocusChanged();
    }
  }
  // Comes before the tracking is reset, so a captured scroll drag still ends with its
  // notifications.
  if (inside(Capture())) ReleaseCapture();
  if (inside(leaveTracked_.Get())) leaveTracked_ = WindowHandle();
  if (scroll_ && inside(scroll_->window.Get())) scroll_.reset();
  // A window hidden between two presses and shown again does not get a double click out of them.
  if (lastClick_ && inside(lastClick_->window.Get())) lastClick_.reset();
}

int WindowSystem::AddMouseHook(MouseHook hook) {
  const int id = nextHook_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void WindowSystem::RemoveMouseHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h.first == id; }),
               hooks_.end());
}

void WindowSystem::SetCursor(CursorShape shape) {
  if (shape == cursor_) return;
  cursor_ = shape;
  backend_->SetCursor(shape);
}

// None also while the pointer is off the pressed part, which is then drawn as released. A dragged
// thumb is reported by TrackedThumb instead.
ScrollBarPart WindowSystem::PressedScrollPart(const Window& window, ScrollBarKind bar) const {
  if (!scroll_ || scroll_->window != window.handle_ || scroll_->bar != bar || !scroll_->pressed) {
    return ScrollBarPart::None;
  }
  return scroll_->part == ScrollBarPart::Thumb ? ScrollBarPart::None : scroll_->part;
}

std::optional<int> WindowSystem::TrackedThumb(const Window& window, ScrollBarKind bar) const {
  if (!scroll_ || scroll_->window != window.handle_ || scroll_->bar != bar || scroll_->part != ScrollBarPart::Thumb) {
    return std::nullopt;
  }
  return scroll_->track;
}

void WindowSystem::BeginScrollTracking(Window& window, ScrollBarKind bar, Point screen) {
  const Rect barRect = window.ScrollBarRect(bar);
  // No bar to hit, or another drag still going on.
  if (barRect.IsEmpty() || scroll_) return;
  const Point p = screen - window.WindowRect().TopLeft();
  ScrollBar& sb = window.BarOf(bar);
  const ScrollBarPart part = sb.HitTest(barRect, p);
  if (part == ScrollBarPart::None) return;
  if (part == ScrollBarPart::BackArrow && (sb.DisabledArrows() & scroll_arrows::kDisableBack)) return;
  if (part == ScrollBarPart::ForwardArrow && (sb.DisabledArrows() & scroll_arrows::kDisableForward)) return;
  ScrollTracking t;
  t.window = window.handle_;
  t.bar = bar;
  t.part = part;
  t.pressed = true;
  if (part == ScrollBarPart::Thumb) {
    const ScrollBar::Layout l = sb.LayoutIn(barRect);
    // Keeps the thumb from jumping under the pointer: pressed at 47 with the thumb starting at 40,
    // the grab is 7, and later moves subtract it.
    t.grab = AlongBar(p, bar) - AlongBar(l.thumb.TopLeft(), bar);
    t.track = sb.Position();
    sb.SetTrackPosition(t.track);
  }
  SetCapture(&window);
  scroll_ = t;
  window.InvalidateFrame(barRect);
  if (part != ScrollBarPart::Thumb) {
    const WindowHandle h = window.handle_;
    // The first step happens at the press itself; the timer supplies the repeats.
    window.OnScroll(bar, CodeFor(part), 0);
    // The handler may have destroyed the window or ended the tracking, and then no timer may be
    // started.
    if (h.Get() == &window && scroll_) SetTimerImpl(h, kScrollTimer, kScrollFirstDelay, true);
  }
}

// Needs scroll_ to be set and to belong to this window, as ProcessMouse checks. True means the
// event is used up.
bool WindowSystem::TrackScroll(Window& window, const MouseEvent& event) {
  ScrollTracking& t = *scroll_;
  const Rect barRect = window.ScrollBarRect(t.bar);
  const Point p = event.screen - window.WindowRect().TopLeft();
  switch (event.action) {
    case MouseAction::Move: {
      ScrollBar& sb = window.BarOf(t.bar);
      if (t.part == ScrollBarPart::Thumb) {
        const ScrollBar::Layout l = sb.LayoutIn(barRect);
        // Where the thumb's start would now be within the track: pointer at 67, grab 7 and track
        // starting at 16 give 44.
        const int offset = AlongBar(p, t.bar) - t.grab - AlongBar(l.track.TopLeft(), t.bar);
        const int pos = sb.PositionForThumbOffset(barRect, offset);
        if (pos != t.track) {
          t.track = pos;
          sb.SetTrackPosition(pos);
          window.InvalidateFrame(barRect);
          // Called last, because the handler may end the tracking and t refers into scroll_. Moves
          // that give the same position send nothing.
          window.OnScroll(t.bar, ScrollCode::ThumbTrack, pos);
        }
      } else {
        // Only the pressed look changes here; the scrolling itself is left to the timer.
        const bool over = sb.HitTest(barRect, p) == t.part;
        if (over != t.pressed) {
          t.pressed = over;
          window.InvalidateFrame(barRect);
        }
      }
      return true;
    }
    case MouseAction::Up:
      // Releasing another button is swallowed and the drag goes on.
      if (event.button == MouseButton::Left) EndScrollTracking(true);
      return true;
    case MouseAction::Wheel:
      return false;
    default:
      return true;
  }
}

void WindowSystem::ScrollTimer(Window& window) {
  if (!scroll_ || scroll_->window != window.handle_ || scroll_->part == ScrollBarPart::Thumb) {
    // A timer left over from a finished drag removes itself.
    KillTimerImpl(window.handle_, kScrollTimer, true);
    return;
  }
  ScrollTracking& t = *scroll_;
  const Rect barRect = window.ScrollBarRect(t.bar);
  const Point p = CursorPosition() - window.WindowRect().TopLeft();
  // A page keeps going only while the pointer is still beyond the thumb.
  t.pressed = window.BarOf(t.bar).HitTest(barRect, p) == t.part;
  const WindowHandle h = window.handle_;
  // Replaces the longer first delay. Done before OnScroll, since a handler that ends the tracking
  // kills the timer, and arming it afterwards would bring it back. It runs on while the pointer is
  // off the part, so scrolling resumes when the pointer returns.
  SetTimerImpl(h, kScrollTimer, kScrollRepeat, true);
  if (t.pressed) window.OnScroll(t.bar, CodeFor(t.part), 0);
}

// Copies the state and clears it first, so the ReleaseCapture below finds no tracking and does not
// end it a second time.
void WindowSystem::EndScrollTracking(bool notify) {
  if (!scroll_) return;
  const ScrollTracking t = *scroll_;
  scroll_.reset();
  KillTimerImpl(t.window, kScrollTimer, true);
  Window* w = t.window.Get();
  if (w == nullptr) return;
  if (capture_ == t.window) ReleaseCapture();
  if ((w = t.window.Get()) == nullptr) return;
  w->InvalidateFrame(w->ScrollBarRect(t.bar));
  if (!notify) return;
  if (t.part == ScrollBarPart::Thumb) {
    // A thumb drag ends with its last tracked position and then EndScroll; arrows and pages send
    // EndScroll alone.
    w->OnScroll(t.bar, ScrollCode::ThumbPosition, t.track);
    if ((w = t.window.Get()) == nullptr) return;
  }
  w->OnScroll(t.bar, ScrollCode::EndScroll, 0);
}

}  // namespace platform::window
