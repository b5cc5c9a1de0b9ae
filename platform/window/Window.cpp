/*
 * Runs a window's life in a tree of parents and children: creation, placement, painting of the
 * frame, scroll bars and teardown. A window without a parent is a top-level one, which has a
 * surface and is reported to the backend; a child's changes reach the screen through its parent
 * and Redraw. Position changes go through SetPosition, which recomputes the client area and then
 * tells the handlers. Handlers may destroy the window they are called on, so methods that go on
 * after one compare a saved handle with `this` first.
 */
#include "platform/window/Window.h"

#include <cairo.h>

#include <algorithm>

#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {
namespace {

// Styles that take room from the client area; ModifyStyle has the frame recomputed when one of
// them changes.
constexpr std::uint32_t kFrameBits = style::kBorder | style::kVScroll | style::kHScroll;

std::uint32_t BarBit(ScrollBarKind bar) { return bar == ScrollBarKind::Vertical ? style::kVScroll : style::kHScroll; }

}  // namespace

Window::Window() = default;

// The derived part is already gone here, so a virtual handler reached from Destroy runs as
// Window's own version. A class that needs its override called must destroy the window earlier.
Window::~Window() { Destroy(); }

bool Window::Create(const CreateParams& p) {
  if (IsCreated()) return false;
  WindowSystem* sys = WindowSystem::Current();
  if (sys == nullptr) return false;
  // A parent or owner being torn down is refused, because Destroy works through copies of its
  // lists and would miss a window linked after the copy.
  if (p.parent && (p.parent == this || !p.parent->IsCreated() || p.parent->system_ != sys || p.parent->destroying_)) {
    return false;
  }
  if (p.owner && (!p.owner->IsCreated() || p.owner->system_ != sys || p.owner->destroying_)) return false;

  system_ = sys;
  handle_ = HandleTable::Add(this, sys);
  // Visibility is held back until the end: Show returns early when the flag already has the wanted
  // value, so setting it here would skip the showing.
  style_ = p.style & ~style::kVisible;
  controlStyle_ = p.controlStyle;
  id_ = p.id;
  text_ = p.text;
  background_ = p.background;
  cursor_ = p.cursor;
  rect_ = p.rect.Clamped();
  shape_.reset();
  // A parent takes precedence: a child gets no owner, even if one was passed.
  owner_ = p.parent ? nullptr : p.owner;
  if (owner_) owner_->owned_.push_back(this);
  Link(p.parent);
  RecalcClient();

  // A copy on the stack, because Destroy clears handle_ and the handlers below may call it.
  const WindowHandle self = handle_;
  if (!OnCreate()) {
    if (self.Get() == this) Destroy();
    return false;
  }
  if (self.Get() != this) return false;
  OnSize(client_.GetSize());
  if (self.Get() != this) return false;
  // Handlers are given the client area's corner, not the window's: a window at (100, 50) whose
  // client area starts at (2, 2) reports (102, 52).
  OnMove(rect_.TopLeft() + client_.TopLeft());
  if (self.Get() != this) return false;
  if (p.style & style::kVisible) {
    Show((p.style & style::kNoActivate) ? ShowCommand::ShowNoActivate : ShowCommand::Show);
  }
  // Showing runs handlers too, so the window may be gone again by now.
  return self.Get() == this;
}

// Takes down the owned windows, then the children, then this window. While that runs destroying_
// is set, so a handler that calls Destroy again returns at once. The handle and the links stay in
// place until the dependants are gone, so their handlers can still reach this window.
void Window::Destroy() {
  if (!IsCreated() || destroying_) return;
  destroying_ = true;
  WindowSystem* sys = system_;
  sys->BeforeDestroy(*this);
  if (HasStyle(style::kVisible)) {
    if (parent_) {
      parent_->ExposeChildArea(rect_);
    } else {
      sys->backend_->TopLevelShown(*this, false, false);
    }
  }
  OnDestroy();
  // Copies: destroying a window unlinks it from these lists.
  for (Window* w : std::vector<Window*>(owned_)) w->Destroy();
  std::vector<Window*> kids(children_);
  // Last to first, so the topmost child goes first.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->Destroy();
  if (owner_) {
    auto& list = owner_->owned_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner_ = nullptr;
  }
  // Comes before Unlink, which cuts the chain of parents along which pending counts are kept.
  MarkPending(false);
  Unlink();
  // Timers are registered under the handle, so they go before it is removed and cleared.
  sys->RemoveTimersOf(handle_);
  HandleTable::Remove(handle_);
  handle_ = WindowHandle();
  system_ = nullptr;
  update_.Clear();
  erase_ = false;
  destroying_ = false;
  style_ &= ~style::kVisible;
  // Create does not reset the bars, so their ranges are dropped here for a window that is created
  // again.
  vbar_ = ScrollBar(ScrollBarKind::Vertical);
  hbar_ = ScrollBar(ScrollBarKind::Horizontal);
  vbarIdle_ = hbarIdle_ = false;
  // Must stay the last statement: nothing here reads the object after this handler.
  OnFinalDestroy();
}

// Puts the window at the end of its parent's list, which is the top of the stacking order, or
// registers it as a top-level window. It expects the window to be unlinked.
void Window::Link(Window* parent) {
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    if (pendingBelow_) {
      // Ancestors count what is pending beneath them, so a subtree that arrives with a count of 3
      // adds 3 to the new parent and to each window above it. Unlink takes the same amount off.
      for (Window* a = parent; a; a = a->parent_) a->pendingBelow_ += pendingBelow_;
    }
  } else {
    system_->AddTopLevel(this);
    // The surface is made first, so the backend is told of a window that already has one.
    RecreateSurface();
    system_->backend_->TopLevelCreated(*this);
  }
}

void Window::Unlink() {
  if (parent_) {
    if (pendingBelow_) {
      for (Window* a = parent_; a; a = a->parent_) a->pendingBelow_ -= pendingBelow_;
    }
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_ = nullptr;
  } else {
    // The reverse order of Link: the backend lets go of the window before its surface is
    // destroyed.
    system_->backend_->TopLevelDestroyed(*this);
    system_->RemoveTopLevel(this);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
}

Window* Window::TopLevel() {
  if (!IsCreated()) return nullptr;
  Window* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

// A window is not its own descendant, so callers that mean the whole subtree also compare with the
// window itself.
bool Window::IsDescendantOf(const Window* ancestor) const {
  if (ancestor == nullptr) return false;
  for (const Window* w = parent_; w; w = w->parent_) {
    if (w == ancestor) return true;
  }
  return false;
}

// Moves the window with its whole subtree. The handle and the numbers in rect_ stay the same, but
// they now count from the new parent's client area, or from the screen without one.
void Window::SetParent(Window* parent) {
  if (!IsCreated() || parent == parent_) return;
  // A parent inside this window's own subtree would close the parent chain into a ring, and the
  // loops that climb it would never end.
  if (parent && (parent == this || parent->IsDescendantOf(this) || !parent->IsCreated() || parent->system_ != system_)) {
    return;
  }
  const bool shown = HasStyle(style::kVisible);
  // The old place is cleared while parent_ still names the old parent. The visible flag stays set,
  // so the window can reappear after linking.
  if (shown) {
    if (parent_) {
      parent_->ExposeChildArea(rect_);
    } else {
      system_->backend_->TopLevelShown(*this, false, false);
    }
  }
  Unlink();
  Link(parent);
  if (parent == nullptr && shown) system_->backend_->TopLevelShown(*this, true, false);
  if (shown) Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
}

void Window::BringToTop() {
  if (!IsCreated()) return;
  if (parent_) {
    auto& list = parent_->children_;
    // Already on top: leaving here saves a full repaint.
    if (!list.empty() && list.back() == this) return;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    if (HasStyle(style::kVisible)) Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
  } else {
    system_->RemoveTopLevel(this);
    system_->AddTopLevel(this);
  }
}

// Setting the same text again does nothing. No redraw is asked for here.
void Window::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (IsTopLevel()) system_->GetBackend().TopLevelTextChanged(*this);
}

// Removes first and adds second, so a bit named in both ends up set. Visible and disabled are left
// to Show and Enable, which compare the current flag with the wanted one and would do nothing if
// it were changed here.
void Window::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  const std::uint32_t wanted = (style_ & ~remove) | add;
  const std::uint32_t changed = wanted ^ style_;
  if (changed == 0) return;
  const std::uint32_t plain = changed & ~(style::kVisible | style::kDisabled);
  // The mask holds just the bits that differ, so toggling them gives the wanted value.
  style_ ^= plain;
  if (IsCreated() && (plain & kFrameBits)) SetPosition(rect_, position::kNoMove | position::kNoSize | position::kNoZOrder |
                                                                    position::kNoActivate | position::kFrameChanged);
  if (changed & style::kDisabled) Enable((wanted & style::kDisabled) == 0);
  if (changed & style::kVisible) Show((wanted & style::kVisible) ? ShowCommand::ShowNoActivate : ShowCommand::Hide);
}

// A window whose own flag is set still counts as invisible while an ancestor is hidden.
bool Window::IsVisible() const {
  if (!IsCreated()) return false;
  for (const Window* w = this; w; w = w->parent_) {
    if (!(w->style_ & style::kVisible)) return false;
  }
  return true;
}

void Window::Enable(bool enable) {
  if (!IsCreated() || enable == IsEnabled()) return;
  if (enable) {
    style_ &= ~style::kDisabled;
  } else {
    style_ |= style::kDisabled;
    Window* focus = system_->Focus();
    // Focus and capture are also taken from a descendant, so that input does not go on reaching
    // the inside of a disabled window.
    if (focus == this || (focus && focus->IsDescendantOf(this))) system_->SetFocus(nullptr);
    Window* capture = system_->Capture();
    if (capture == this || (capture && capture->IsDescendantOf(this))) system_->ReleaseCapture();
  }
  const WindowHandle self = handle_;
  OnEnable(enable);
  if (self.Get() == this) Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame);
}

void Window::Show(ShowCommand command) {
  if (!IsCreated()) return;
  const bool show = command != ShowCommand::Hide;
  // The window's own kNoActivate style overrides a command that asks for activation.
  const bool activate = command == ShowCommand::Show && !HasStyle(style::kNoActivate);
  const WindowHandle self = handle_;
  // Already in the wanted state: a visible top-level window can still be activated, but
  // OnShowWindow is not called.
  if (show == HasStyle(style::kVisible)) {
    if (show && activate && !parent_) system_->Activate(this);
    return;
  }
  if (!show) {
    system_->BeforeHide(*this);
    if (self.Get() != this) return;
    style_ &= ~style::kVisible;
    if (parent_) {
      parent_->ExposeChildArea(rect_);
    } else {
      system_->backend_->TopLevelShown(*this, false, false);
    }
  } else {
    style_ |= style::kVisible;
    if (!parent_) {
      // Owned pop-ups stay above their owners.
      BringToTop();
      system_->backend_->TopLevelShown(*this, true, activate);
    }
    Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
    if (activate && !parent_) system_->Activate(this);
  }
  if (self.Get() == this) OnShowWindow(show);
}

// A child's rect_ counts from its parent's client area, so this climbs the chain through
// ClientToScreen. With a parent at (100, 50), its client area at (2, 2) and a child at (10, 10),
// the child lies at (112, 62).
Rect Window::WindowRect() const {
  if (!IsCreated()) return rect_;
  if (!parent_) return rect_;
  const Point origin = parent_->ClientToScreen(rect_.TopLeft());
  return Rect::At(origin, rect_.GetSize());
}

Point Window::ClientToScreen(Point p) const {
  if (!IsCreated()) return p;
  return WindowRect().TopLeft() + client_.TopLeft() + p;
}

Point Window::ScreenToClient(Point p) const {
  if (!IsCreated()) return p;
  return p - WindowRect().TopLeft() - client_.TopLeft();
}

Rect Window::ClientToScreen(const Rect& r) const {
  // Mapping the point (0, 0) gives the distance between the two systems; the size stays as it is.
  const Point d = ClientToScreen(Point{});
  return r.Offset(d);
}

Rect Window::ScreenToClient(const Rect& r) const {
  const Point d = ClientToScreen(Point{});
  return r.Offset(-d.x, -d.y);
}

// A null window stands for the screen on either side.
Point Window::MapPoint(const Window* from, const Window* to, Point p) {
  const Point screen = from ? from->ClientToScreen(p) : p;
  return to ? to->ScreenToClient(screen) : screen;
}

void Window::Move(const Rect& rect, bool repaint) {
  SetPosition(rect, position::kNoZOrder | position::kNoActivate | (repaint ? 0u : position::kNoRedraw));
}

// Applies a new place, size, frame or stacking order in one go. OnMove comes before OnSize, and
// raising, showing and hiding come last, when geometry is settled.
void Window::SetPosition(const Rect& requested, unsigned flags) {
  if (!IsCreated()) return;
  WindowPosition pos{requested.Clamped(), flags};
  // With both flags set the result is the current rectangle, which is how ModifyStyle asks for a
  // new frame alone.
  if (flags & position::kNoMove) pos.rect = Rect::At(rect_.TopLeft(), pos.rect.GetSize());
  if (flags & position::kNoSize) pos.rect = Rect::At(pos.rect.TopLeft(), rect_.GetSize());
  const WindowHandle self = handle_;
  OnPositionChanging(pos);
  if (self.Get() != this) return;
  // The handler may have changed the rectangle and the flags, so both are read back and the
  // rectangle is clamped again.
  const Rect target = pos.rect.Clamped();
  flags = pos.flags;
  const bool redrawing = (flags & position::kNoRedraw) == 0;
  const bool moved = target.TopLeft() != rect_.TopLeft();
  const bool sized = target.GetSize() != rect_.GetSize();
  bool clientSized = false;
  // The client area can shift inside a window that stays put: a new border 1 wide moves its corner
  // from (0, 0) to (1, 1), and OnMove has to report that.
  const Point oldClient = client_.TopLeft();
  if (moved || sized) {
    // Must run before rect_ is overwritten, as it exposes the area the window is leaving.
    if (HasStyle(style::kVisible) && redrawing && parent_) parent_->ExposeChildArea(rect_);
    rect_ = target;
    if (!parent_) {
      if (sized) RecreateSurface();
      system_->backend_->TopLevelMoved(*this);
    }
    clientSized = RecalcClient();
    // A resized top-level window is redrawn even under kNoRedraw, because its surface has just
    // been remade.
    if (HasStyle(style::kVisible) && (redrawing || (!parent_ && sized))) {
      Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
    }
  } else if (flags & position::kFrameChanged) {
    const Rect before = client_;
    clientSized = RecalcClient();
    const unsigned all = redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren;
    if (HasStyle(style::kKeepsPixels) && client_.TopLeft() == before.TopLeft()) {
      // The frame, and the client area's new part (client coordinates).
      Region gained(client_);
      gained.Subtract(before);
      // Both areas were in window coordinates, while Redraw takes client ones. A client area at x
      // 2 that grows from 100 to 117 wide gains 102 to 119, which becomes 100 to 117.
      gained.Offset(-client_.left, -client_.top);
      const Rect none;
      Redraw(&none, all);
      for (const Rect& r : gained.Rects()) Redraw(&r, all);
    } else if (HasStyle(style::kVisible)) {
      Redraw(nullptr, all);
    }
  }
  if (moved || client_.TopLeft() != oldClient) {
    OnMove(rect_.TopLeft() + client_.TopLeft());
    if (self.Get() != this) return;
  }
  if (clientSized) {
    OnSize(client_.GetSize());
    if (self.Get() != this) return;
  }
  if (!(flags & position::kNoZOrder)) BringToTop();
  if (flags & position::kShow) Show((flags & position::kNoActivate) ? ShowCommand::ShowNoActivate : ShowCommand::Show);
  if (flags & position::kHide) Show(ShowCommand::Hide);
}

// An empty optional removes the shape. Create resets it, so a shape has to be set after creation
// to last.
void Window::SetShape(std::optional<Region> shape) {
  shape_ = std::move(shape);
  if (!IsCreated()) return;
  if (!parent_) system_->backend_->TopLevelShapeChanged(*this);
  if (HasStyle(style::kVisible)) Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
}

void Window::SetIcon(std::optional<graphics::Surface> icon) {
  // An empty image counts as no icon.
  if (icon && icon->empty()) icon.reset();
  icon_ = std::move(icon);
  if (IsCreated() && !parent_) system_->backend_->TopLevelIconChanged(*this);
}

// Reports a change of size only; SetPosition compares the corner itself. The result is in window
// coordinates.
bool Window::RecalcClient() {
  const Rect whole = Rect::OfSize(rect_.GetSize());
  Rect c = whole;
  OnNonClientCalcSize(c);
  c = c.Clamped();
  // The client area never leaves the window.
  c = {std::clamp(c.left, 0, whole.right), std::clamp(c.top, 0, whole.bottom), std::clamp(c.right, 0, whole.right),
       std::clamp(c.bottom, 0, whole.bottom)};
  // Crossed edges become an empty area, not a negative one: left 1 and right 0 end as 1 and 1.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  const bool changed = c.GetSize() != client_.GetSize();
  client_ = c;
  return changed;
}

// The border comes off first, so the bars lie inside it. For a window 200 wide with a border of 1
// and a bar of 17, the client area runs from 1 to 182 and the bar from 182 to 199.
void Window::OnNonClientCalcSize(Rect& client) {
  if (style_ & style::kBorder) client = client.Inflate(-Metric(SystemMetric::BorderWidth), -Metric(SystemMetric::BorderHeight));
  if (style_ & style::kVScroll) client.right = std::max(client.left, client.right - Metric(SystemMetric::VScrollWidth));
  if (style_ & style::kHScroll) client.bottom = std::max(client.top, client.bottom - Metric(SystemMetric::HScrollHeight));
}

namespace {

// The resizing edge at `p` of a window of `size`; Client off the edges.
HitArea SizeEdgeAt(Point p, Size size) {
  const int band = Window::kSizeBorder;
  // Corners take a longer stretch of each edge, so that they can be met.
  const int corner = 3 * band;
  const bool left = p.x < band, right = p.x >= size.width - band;
  const bool top = p.y < band, bottom = p.y >= size.height - band;
  const bool nearLeft = p.x < corner, nearRight = p.x >= size.width - corner;
  const bool nearTop = p.y < corner, nearBottom = p.y >= size.height - corner;
  // Corners are tried before plain edges, which would otherwise claim their points. With a band of
  // 4, say, and so a corner of 12, the point (10, 2) is the top left corner, while (20, 2) in a
  // wide window is the top edge.
  if ((top && nearLeft) || (left && nearTop)) return HitArea::SizeTopLeft;
  if ((top && nearRight) || (right && nearTop)) return HitArea::SizeTopRight;
  if ((bottom && nearLeft) || (left && nearBottom)) return HitArea::SizeBottomLeft;
  if ((bottom && nearRight) || (right && nearBottom)) return HitArea::SizeBottomRight;
  if (left) return HitArea::SizeLeft;
  if (right) return HitArea::SizeRight;
  if (top) return HitArea::SizeTop;
  if (bottom) return HitArea::SizeBottom;
  return HitArea::Client;
}

}  // namespace

// The resizing band lies within the window's own rectangle and is off while the window is
// maximized.
bool Window::ResizesAt(Point windowPoint) const {
  return IsTopLevel() && HasStyle(style::kSizeBox) && !maximized_ &&
         IsSizeEdge(SizeEdgeAt(windowPoint, rect_.GetSize()));
}

HitArea Window::OnNonClientHitTest(Point p) {
  if (!Rect::OfSize(rect_.GetSize()).Contains(p)) return HitArea::Nowhere;
  // Asked before the client area and the bars, so the band wins where it overlaps them.
  if (ResizesAt(p)) return SizeEdgeAt(p, rect_.GetSize());
  if (client_.Contains(p)) return HitArea::Client;
  if (ScrollBarRect(ScrollBarKind::Vertical).Contains(p)) return HitArea::VScroll;
  if (ScrollBarRect(ScrollBarKind::Horizontal).Contains(p)) return HitArea::HScroll;
  return HitArea::Border;
}

void Window::OnNonClientPaint(Canvas& canvas) {
  if (style_ & style::kBorder) {
    canvas.FrameRect(Rect::OfSize(rect_.GetSize()), Brush::Solid(SysColour(SystemColour::WindowFrame)));
  }
  for (ScrollBarKind kind : {ScrollBarKind::Vertical, ScrollBarKind::Horizontal}) {
    const Rect bar = ScrollBarRect(kind);
    if (bar.IsEmpty()) continue;
    BarOf(kind).Draw(canvas, bar, system_->PressedScrollPart(*this, kind), IsEnabled(),
                     system_->TrackedThumb(*this, kind));
  }
  if ((style_ & style::kVScroll) && (style_ & style::kHScroll)) {
    const Rect v = ScrollBarRect(ScrollBarKind::Vertical);
    const Rect h = ScrollBarRect(ScrollBarKind::Horizontal);
    // Each bar ends where the client area does, which leaves the square where they meet uncovered.
    canvas.FillSolidRect({v.left, h.top, v.right, h.bottom}, SysColour(SystemColour::ButtonFace));
  }
}

// Acts on a left press in an enabled window alone. The backend then carries on a resize, and the
// window system a scroll.
void Window::OnNonClientMouse(const MouseEvent& event) {
  if (event.action != MouseAction::Down || event.button != MouseButton::Left || !IsEnabled()) return;
  if (IsSizeEdge(event.hit) && IsTopLevel()) {
    system_->backend_->BeginResize(*this, event.hit, event.screen);
    return;
  }
  if (event.hit == HitArea::VScroll) system_->BeginScrollTracking(*this, ScrollBarKind::Vertical, event.screen);
  if (event.hit == HitArea::HScroll) system_->BeginScrollTracking(*this, ScrollBarKind::Horizontal, event.screen);
}

bool Window::OnSetCursor(Window* over, HitArea hit, MouseAction action) {
  // Parents are asked first, all the way up, so an ancestor can impose its cursor on everything
  // inside it.
  if (parent_ && parent_->OnSetCursor(over, hit, action)) return true;
  if (over != this) return false;
  if (hit == HitArea::Client) {
    // False leaves the choice to the caller when the window has no cursor of its own.
    if (!cursor_) return false;
    system_->SetCursor(*cursor_);
    return true;
  }
  switch (hit) {
    case HitArea::SizeLeft:
    case HitArea::SizeRight: system_->SetCursor(CursorShape::SizeWE); break;
    case HitArea::SizeTop:
    case HitArea::SizeBottom: system_->SetCursor(CursorShape::SizeNS); break;
    case HitArea::SizeTopLeft:
    case HitArea::SizeBottomRight: system_->SetCursor(CursorShape::SizeNWSE); break;
    case HitArea::SizeTopRight:
    case HitArea::SizeBottomLeft: system_->SetCursor(CursorShape::SizeNESW); break;
    default: system_->SetCursor(CursorShape::Arrow); break;
  }
  return true;
}

void Window::SetMinimumSize(Size size) {
  minimumSize_ = {std::max(1, size.width), std::max(1, size.height)};
  if (IsTopLevel()) system_->backend_->TopLevelSizeLimitsChanged(*this);
}

void Window::Maximize(bool maximize) {
  if (!IsTopLevel() || maximize == maximized_) return;
  // True means the desktop has taken the request on, and nothing is placed or remembered here.
  if (system_->backend_->TopLevelMaximize(*this, maximize)) return;
  // No desktop to ask: the work area, and back to where the window was.
  if (maximize) restored_ = rect_;
  WindowSystem* sys = system_;
  const WindowHandle self = handle_;
  sys->MaximizedChanged(*this, maximize);
  if (self.Get() != this) return;
  SetPosition(maximize ? sys->WorkArea() : restored_, position::kNoZOrder | position::kNoActivate);
}

bool Window::OnEraseBackground(Canvas& canvas) {
  if (!background_) return false;
  canvas.FillSolidRect(ClientRect(), *background_);
  return true;
}

// By default a notification goes back to the control that sent it, so a control can handle its own
// when the parent does not override this.
std::intptr_t Window::OnNotify(Notification& n) { return n.from ? n.from->OnReflectedNotify(n) : 0; }

void Window::TextCaretChanged(CaretChange change) {
  if (system_ != nullptr && system_->Focus() == this) system_->GetBackend().TextCaretChanged(*this, change);
}

std::intptr_t Window::NotifyParent(int code, std::intptr_t data) {
  Notification n{this, id_, code, data};
  // Without a parent the window's own OnNotify stands in.
  return parent_ ? parent_->OnNotify(n) : OnNotify(n);
}

std::intptr_t Window::HandleMessage(MessageId id, std::intptr_t a, std::intptr_t b) {
  // Closing has its own handler and does not reach OnMessage.
  if (id == message::kClose) {
    OnClose();
    return 0;
  }
  return OnMessage(id, a, b);
}

std::intptr_t Window::Send(MessageId id, std::intptr_t a, std::intptr_t b) {
  return WindowSystem::Send(handle_, id, a, b);
}

bool Window::Post(MessageId id, std::intptr_t a, std::intptr_t b) { return WindowSystem::Post(handle_, id, a, b); }

ScrollBar& Window::BarOf(ScrollBarKind bar) { return bar == ScrollBarKind::Vertical ? vbar_ : hbar_; }

const ScrollBar& Window::ScrollBarOf(ScrollBarKind bar) const {
  return bar == ScrollBarKind::Vertical ? vbar_ : hbar_;
}

// The bars sit directly right of and below the client area, in window coordinates. The cut with
// the whole window trims them when it is too small to hold them.
Rect Window::ScrollBarRect(ScrollBarKind bar) const {
  if (!(style_ & BarBit(bar))) return {};
  const Rect whole = Rect::OfSize(rect_.GetSize());
  const Rect r = bar == ScrollBarKind::Vertical
                     ? Rect{client_.right, client_.top, client_.right + Metric(SystemMetric::VScrollWidth), client_.bottom}
                     : Rect{client_.left, client_.bottom, client_.right, client_.bottom + Metric(SystemMetric::HScrollHeight)};
  return r.Intersect(whole);
}

// Stores the values and, when range or page changes, decides whether the bar is seen. With
// something to scroll it is shown; otherwise it stays with dead arrows under kDisableNoScroll, or
// is hidden. Before creation the values are just stored.
int Window::SetScrollInfo(ScrollBarKind bar, const ScrollInfo& info, bool redraw) {
  ScrollBar& b = BarOf(bar);
  const int pos = b.Set(info);
  if (!IsCreated()) return pos;
  bool& idle = bar == ScrollBarKind::Vertical ? vbarIdle_ : hbarIdle_;
  if (info.mask & (scroll_info::kRange | scroll_info::kPage)) {
    if (b.IsNeeded()) {
      // The idle flag marks arrows that were disabled here for lack of anything to scroll. Arrows
      // the owner disabled through EnableScrollArrows are not marked and stay as they are.
      if (idle) {
        b.SetDisabledArrows(scroll_arrows::kBoth);
        idle = false;
      }
      // A standard bar shows itself once there is something to scroll.
      if (!HasStyle(BarBit(bar))) ShowScrollBar(bar, true);
    } else if (info.mask & scroll_info::kDisableNoScroll) {
      if (HasStyle(BarBit(bar))) {
        b.SetDisabledArrows(scroll_arrows::kDisableBoth);
        idle = true;
      }
    } else if (HasStyle(BarBit(bar))) {
      ShowScrollBar(bar, false);
    }
  }
  // Asked again because showing or hiding a bar resizes the client area, and a handler of that may
  // have destroyed the window.
  if (redraw && IsCreated()) InvalidateFrame(ScrollBarRect(bar));
  return pos;
}

ScrollInfo Window::GetScrollInfo(ScrollBarKind bar) const { return ScrollBarOf(bar).Info(); }

// Returns the position before the change, unlike SetScrollInfo. With the position alone in the
// mask, the bar is neither shown nor hidden.
int Window::SetScrollPosition(ScrollBarKind bar, int position, bool redraw) {
  ScrollInfo i;
  i.mask = scroll_info::kPosition;
  i.position = position;
  const int previous = ScrollBarOf(bar).Position();
  SetScrollInfo(bar, i, redraw);
  return previous;
}

int Window::ScrollPosition(ScrollBarKind bar) const { return ScrollBarOf(bar).Position(); }

void Window::ShowScrollBar(ScrollBarKind bar, bool show) {
  const std::uint32_t bit = BarBit(bar);
  if (HasStyle(bit) == show) return;
  // Goes through ModifyStyle so that a created window also recomputes its client area.
  ModifyStyle(show ? 0 : bit, show ? bit : 0);
}

void Window::EnableScrollArrows(ScrollBarKind bar, unsigned disabled) {
  BarOf(bar).SetDisabledArrows(disabled);
  (bar == ScrollBarKind::Vertical ? vbarIdle_ : hbarIdle_) = false;
  if (IsCreated()) InvalidateFrame(ScrollBarRect(bar));
}

// Does nothing before creation; Destroy removes the timers still running.
void Window::SetTimer(int id, std::chrono::milliseconds interval) {
  if (IsCreated()) system_->SetTimer(handle_, id, interval);
}

void Window::KillTimer(int id) {
  if (IsCreated()) system_->KillTimer(handle_, id);
}

void Window::SetFocus() {
  if (IsCreated()) system_->SetFocus(this);
}

bool Window::HasFocus() const { return IsCreated() && system_->Focus() == this; }

void Window::SetCapture() {
  if (IsCreated()) system_->SetCapture(this);
}

void Window::ReleaseCapture() {
  // Checked first, so that a window cannot drop the capture another one holds.
  if (HasCapture()) system_->ReleaseCapture();
}

bool Window::HasCapture() const { return IsCreated() && system_->Capture() == this; }

void Window::TrackMouseLeave() {
  if (IsCreated()) system_->TrackMouseLeave(this);
}

void Window::CancelMouseLeave() {
  if (IsCreated()) system_->CancelMouseLeave(this);
}

}  // namespace platform::window
