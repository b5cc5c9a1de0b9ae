/*
 * Shows an HTML page in a window and passes the window's paint, size, mouse and key events on to
 * the page, which calls back through Invalidate, SetCursor and SetCapture. Keyboard travel works
 * on a list of focus stops that FocusStops builds anew for every request, while a focus hook keeps
 * the page's own focus element in step with the window that holds the keyboard. The "titleid"
 * pop-up runs from TrackTooltip through a timer to ShowTooltip, with tipElement_ as the state they
 * share. OnCreate installs the hook and OnDestroy removes it before it lets go of the pop-up and
 * the back buffer.
 */
#include "app/CHTMLayoutCtrl.h"

#include <algorithm>
#include <cctype>

#include "app/PageAccessibility.h"
#include "platform/html/Markup.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// The largest pop-up a page may show.
constexpr int kTooltipMaxWidth = 640;
constexpr int kTooltipMaxHeight = 480;
// Below the pointer, clear of its picture.
constexpr int kTooltipOffset = 20;

const win::Colour kPageBackground = win::Colour::Rgb(255, 255, 255);

// Key events report Alt in a field of their own besides the modifier bits, so `alt` lets either
// source set the page's flag.
unsigned PageModifiers(unsigned modifiers, bool alt = false) {
  unsigned out = 0;
  if (modifiers & win::modifier::kControl) out |= html::kCtrl;
  if (modifiers & win::modifier::kShift) out |= html::kShift;
  if ((modifiers & win::modifier::kAlt) || alt) out |= html::kAlt;
  return out;
}

// Gives the set of buttons held during a move, so several bits may be on at once; PageButton
// instead names the single button that a press or release is about.
unsigned PageButtons(unsigned modifiers) {
  unsigned out = 0;
  if (modifiers & win::modifier::kLeftButton) out |= html::kMainButton;
  if (modifiers & win::modifier::kRightButton) out |= html::kPropButton;
  if (modifiers & win::modifier::kMiddleButton) out |= html::kMiddleButton;
  return out;
}

unsigned PageButton(win::MouseButton button) {
  switch (button) {
    case win::MouseButton::Left: return html::kMainButton;
    case win::MouseButton::Right: return html::kPropButton;
    case win::MouseButton::Middle: return html::kMiddleButton;
    // A button the page has no flag for is passed on as 0.
    default: return 0;
  }
}

// The page measures by width and height, the window by edges: {10, 20, 100, 50} becomes {10, 20,
// 110, 70}.
win::Rect WindowRectOf(const html::Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// The element under the pointer or its nearest ancestor that names a pop-up.
html::ElementPtr TitledElement(html::ElementPtr e) {
  for (; e; e = e->Parent()) {
    // The walk goes upward, so an inner "titleid" wins over one on an element around it.
    if (!e->IsText() && e->HasAttribute("titleid")) return e;
  }
  return nullptr;
}

// The page of a pop-up: the style sheets of the page it belongs to, then the
// pop-up element itself, shown, in a box that takes the width of its content.
std::string TooltipPage(const html::Page& owner, const html::Element& popup) {
  std::string out = "<html><head>";
  if (const html::ElementPtr root = owner.Root()) {
    for (const html::ElementPtr& part : root->Children()) {
      // Just the styling parts of the head are copied; scripts, titles and the rest stay behind.
      if (part->Tag() != "head") continue;
      for (const html::ElementPtr& e : part->Children()) {
        if (e->Tag() == "style" || e->Tag() == "link") html::Markup::Write(*e, true, out);
      }
    }
  }
  // Load finds the box by this id to measure it, so the two names must stay the same.
  out += "</head><body style=\"margin: 0\"><div id=\"tooltip-frame\" style=\"display: inline-block\">";
  html::Markup::Write(popup, true, out);
  out += "</div></body></html>";
  return out;
}

}  // namespace

// ---- The pop-up of a "titleid" ----------------------------------------------

// A top-level window without activation that shows a small page of its own.
// Data the page asks for is asked of the host that owns the pop-up, so that
// pictures served by that host show here too.
class CHTMLayoutCtrl::TooltipWindow : public win::Window, public html::PageHost {
 public:
  // The pop-up keeps a reference to its host and so must go first; the host's OnDestroy sees to
  // that.
  explicit TooltipWindow(HtmlHost& owner) : owner_(owner), page_(*this) {}
  ~TooltipWindow() override { Destroy(); }

  // Loads the pop-up's page and measures it; false when nothing shows.
  bool Load(const html::Page& ownerPage, const html::Element& popup) {
    if (!page_.LoadHtml(TooltipPage(ownerPage, popup), ownerPage.Url())) return false;
    // The content is laid out in the largest allowed view first, and the view then shrinks to the
    // measured box. A box of 200 by 700 ends as 200 by 480.
    page_.SetViewSize(kTooltipMaxWidth, kTooltipMaxHeight);
    // This has to come before the measuring: a pop-up element that the copied style sheets keep
    // hidden would add nothing to the frame's box.
    for (const html::ElementPtr& e : page_.SelectAll(page_.Root(), "popup")) e->SetStyle("display", "block");
    const html::ElementPtr frame = page_.ElementById("tooltip-frame");
    // A missing frame counts as an empty box, which the size test below turns into false.
    const html::Rect box = frame ? frame->BorderBox() : html::Rect{};
    size_ = {std::clamp(box.width, 0, kTooltipMaxWidth), std::clamp(box.height, 0, kTooltipMaxHeight)};
    if (size_.width <= 0 || size_.height <= 0) return false;
    page_.SetViewSize(size_.width, size_.height);
    return true;
  }

  // Shows the pop-up below `screen`, kept on the screen.
  void ShowAt(win::Point screen, win::Window& ownerTop) {
    win::WindowSystem* system = win::WindowSystem::Current();
    if (system == nullptr) return;
    const win::Rect bounds = system->ScreenRect();
    win::Point at{screen.x, screen.y + kTooltipOffset};
    // The outer max makes the left edge win when the pop-up is wider than the screen. On a screen
    // from 0 to 1920, a pop-up 300 wide asked for at 1800 moves to 1620.
    at.x = std::max(bounds.left, std::min(at.x, bounds.right - size_.width));
    // With no room below, the pop-up goes above the pointer. For a bottom of 1080, a height of 100
    // and a pointer at 1000, 1020 + 100 is too low, so the top becomes 900.
    if (at.y + size_.height > bounds.bottom) at.y = screen.y - size_.height;
    at.y = std::max(bounds.top, at.y);
    const win::Rect rect = win::Rect::At(at, size_);
    // The window is made on the first showing and reused later, when it needs a move and a repaint
    // because Load has put new content in the page.
    if (!IsCreated()) {
      win::CreateParams p;
      p.owner = &ownerTop;
      p.rect = rect;
      p.style = win::style::kPopup | win::style::kNoActivate | win::style::kTopmost;
      p.background = kPageBackground;
      if (!Create(p)) return;
    } else {
      Move(rect);
      Invalidate(false);
    }
    Show(win::ShowCommand::ShowNoActivate);
  }

  html::Page& GetPage() { return page_; }

  long OnNotify(html::Notification& n) override {
    // Requests for data go to the host; other notifications from the pop-up's page end here with
    // 0.
    if (n.code == html::kLoadData) return owner_.OnNotify(n);
    return 0;
  }
  void Invalidate(const html::Rect& area, bool) override {
    // The page can ask for a repaint while Load runs, before the first ShowAt has created the
    // window.
    if (IsCreated()) win::Window::Invalidate(WindowRectOf(area), false);
  }
  // The pop-up's page has no say over the pointer's picture or the mouse capture, so both requests
  // are dropped.
  void SetCursor(const std::string&) override {}
  void SetCapture(bool) override {}
  using win::Window::Invalidate;

 protected:
  void OnPaint(win::Canvas& canvas, const win::Rect& dirty) override {
    canvas.FillSolidRect(dirty, kPageBackground);
    page_.Paint(canvas.Cairo(), {dirty.left, dirty.top, dirty.Width(), dirty.Height()});
  }

 private:
  HtmlHost& owner_;
  html::Page page_;
  win::Size size_;
};

// ---- Child windows in elements ---------------------------------------------

void CHTMLayoutCtrl::WindowControl::SetWindow(win::Window* window) {
  // A handle is kept instead of the pointer, and Apply looks the window up again each time. A null
  // window clears the handle, after which Apply does nothing.
  window_ = window != nullptr ? window->Handle() : win::WindowHandle();
  Apply();
}

// Box and visibility are stored even when no window is set yet, so SetWindow and Place may come in
// either order.
void CHTMLayoutCtrl::WindowControl::Place(const html::Rect& box, bool visible) {
  box_ = box;
  visible_ = visible;
  Apply();
}

void CHTMLayoutCtrl::WindowControl::Apply() {
  win::Window* w = window_.Get();
  if (w == nullptr) return;
  const unsigned flags = win::position::kNoZOrder | win::position::kNoActivate;
  if (visible_) {
    w->SetPosition(WindowRectOf(box_), flags | win::position::kShow);
  } else {
    // Hiding leaves the window's place and size alone; the stored box is applied when the element
    // is next shown.
    w->SetPosition(w->Bounds(), flags | win::position::kNoMove | win::position::kNoSize | win::position::kHide);
  }
}

// ---- The host window --------------------------------------------------------

CHTMLayoutCtrl::CHTMLayoutCtrl() = default;

// The page's controls and the pop-up still refer to the window: they go
// while this class's handlers still run.
CHTMLayoutCtrl::~CHTMLayoutCtrl() { Destroy(); }

bool CHTMLayoutCtrl::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  win::CreateParams p;
  const bool child = (style & win::style::kChild) != 0;
  // The same argument serves two roles: a child window gets it as parent, any other window gets it
  // as owner.
  p.parent = child ? parent : nullptr;
  p.owner = child ? nullptr : parent;
  p.rect = rect;
  // Double clicks are asked for whatever the caller's style, since OnMouse has a case of its own
  // for them.
  p.style = style | win::style::kDoubleClicks;
  p.id = id;
  p.background = kPageBackground;
  return win::Window::Create(p);
}

bool CHTMLayoutCtrl::OnCreate() {
  // A page shown inside another page's window hears of that page's
  // notifications and access keys.
  for (win::Window* w = Parent(); w != nullptr; w = w->Parent()) {
    // The search stops at the nearest host above, so with pages nested three deep the innermost
    // one reports to the middle one.
    if (auto* host = dynamic_cast<CHTMLayoutCtrl*>(w)) {
      SetParentHost(host);
      break;
    }
  }
  const win::Size client = ClientRect().GetSize();
  GetPage().SetViewSize(client.width, client.height);
  // The hook captures a handle and not `this`, so a call that comes when the window no longer
  // exists finds null and does nothing.
  const win::WindowHandle self = Handle();
  focusHook_ = System()->AddFocusHook([self](win::Window* focus) {
    if (auto* host = dynamic_cast<CHTMLayoutCtrl*>(self.Get())) host->FollowFocus(focus);
  });
  return true;
}

void CHTMLayoutCtrl::OnDestroy() {
  // Zero means no hook is installed. The hook goes first so that focus changes during the rest of
  // the teardown don't reach the page through FollowFocus.
  if (focusHook_ != 0) System()->RemoveFocusHook(focusHook_);
  focusHook_ = 0;
  HideTooltip();
  tooltip_.reset();
  tipElement_.reset();
  backBuffer_.reset();
  GetPage().ReleaseCapture();
}

win::Window* CHTMLayoutCtrl::Tooltip() const {
  // A pop-up that exists but is hidden counts as none, because HideTooltip keeps the window for
  // reuse.
  return tooltip_ && tooltip_->IsCreated() && tooltip_->IsVisible() ? tooltip_.get() : nullptr;
}

bool CHTMLayoutCtrl::OnEraseBackground(win::Canvas&) {
  // The page paints every pixel through the back buffer.
  return true;
}

void CHTMLayoutCtrl::OnPaint(win::Canvas& canvas, const win::Rect& dirty) {
  const win::Size client = ClientRect().GetSize();
  if (client.width <= 0 || client.height <= 0) return;
  // At the density of the screen it is copied to.
  if (!backBuffer_ || backBuffer_->Surface() == nullptr || backBuffer_->Scale() != canvas.Scale()) {
    backBuffer_.emplace(client, canvas.Scale());
  }
  // Only the damaged part is drawn and copied; the rest of the buffer keeps what earlier paints
  // left there.
  const win::Rect area = dirty.Intersect(ClientRect());
  if (area.IsEmpty()) return;
  backBuffer_->FillSolidRect(area, kPageBackground);
  GetPage().Paint(backBuffer_->Cairo(), {area.left, area.top, area.Width(), area.Height()});
  canvas.Blit(area, *backBuffer_, area.TopLeft());
}

void CHTMLayoutCtrl::OnSize(win::Size client) {
  // The buffer has the size of the client area, so a resize discards it. An empty client area gets
  // none, and OnPaint returns early for it.
  backBuffer_.reset();
  if (client.width > 0 && client.height > 0) backBuffer_.emplace(client, ScaleFactor());
  GetPage().SetViewSize(client.width, client.height);
  // Controls follow their elements at once.
  GetPage().Layout();
}

bool CHTMLayoutCtrl::OnMouse(const win::MouseEvent& e) {
  html::Page& page = GetPage();
  const html::Point at{e.point.x, e.point.y};
  const unsigned modifiers = PageModifiers(e.modifiers);
  switch (e.action) {
    case win::MouseAction::Move:
      // Leave tracking is requested once per visit: the first move inside sets the flag, and the
      // Leave case clears it so that the next entry asks again.
      if (!pointerInside_) {
        pointerInside_ = true;
        TrackMouseLeave();
      }
      page.MouseMove(at, PageButtons(e.modifiers), modifiers);
      // This must follow MouseMove, which updates the hover element that TrackTooltip reads.
      TrackTooltip();
      return true;
    case win::MouseAction::Down:
      HideTooltip();
      // The window takes the keyboard before the page sees the press, so the page handles the
      // click with the focus already here.
      if (!HasFocus()) SetFocus();
      page.MouseDown(at, PageButton(e.button), modifiers);
      return true;
    case win::MouseAction::Up:
      page.MouseUp(at, PageButton(e.button), modifiers);
      return true;
    case win::MouseAction::DoubleClick:
      HideTooltip();
      page.MouseDoubleClick(at, PageButton(e.button), modifiers);
      return true;
    case win::MouseAction::Wheel: {
      const html::Rect view = page.View();
      // Whole notches of 120 count as steps, and a smaller turn still counts as one in its
      // direction: 240 gives 2, 30 gives 1, -30 gives -1.
      const int steps = e.wheelDelta / 120 != 0 ? e.wheelDelta / 120 : (e.wheelDelta > 0 ? 1 : -1);
      page.ScrollTo({view.x, view.y - steps * kWheelStep});
      // The view is compared with its earlier value because the page may already be at its end.
      // The event then counts as unhandled and the pop-up stays.
      const bool scrolled = page.View() != view;
      if (scrolled) HideTooltip();
      return scrolled;
    }
    case win::MouseAction::Leave:
      pointerInside_ = false;
      page.MouseLeave();
      HideTooltip();
      // With the element forgotten, coming back to it starts a new delay.
      tipElement_.reset();
      return true;
  }
  return false;
}

bool CHTMLayoutCtrl::OnKey(const win::KeyEvent& e) {
  html::Page& page = GetPage();
  const unsigned modifiers = PageModifiers(e.modifiers, e.alt);
  switch (e.action) {
    case win::KeyAction::Down:
    case win::KeyAction::SysDown:
      HideTooltip();
      return page.KeyDown(static_cast<unsigned>(e.vk), modifiers);
    case win::KeyAction::Up:
    case win::KeyAction::SysUp:
      return page.KeyUp(static_cast<unsigned>(e.vk), modifiers);
    case win::KeyAction::Char:
      return page.Char(e.character, modifiers);
  }
  return false;
}

void CHTMLayoutCtrl::OnKillFocus(win::Window*) { HideTooltip(); }

// ---- The keyboard's way round the page ---------------------------------------

win::Window* CHTMLayoutCtrl::ControlWindowOf(const ElementPtr&) { return nullptr; }

namespace {

// Asks whether a control's window can take the keyboard now: it must exist, be visible and be
// enabled.
bool TakesFocus(const win::Window* w) { return w != nullptr && w->IsCreated() && w->IsVisible() && w->IsEnabled(); }

}  // namespace

// Lists the elements that the keyboard can reach. An element that is a stop is still searched for
// further stops inside it.
std::vector<html::ElementPtr> CHTMLayoutCtrl::FocusStops() {
  std::vector<ElementPtr> stops;
  html::Page& page = GetPage();
  page.Layout();
  const ElementPtr root = page.Root();
  if (!root) return stops;
  // Depth first, in document order; hidden and disabled branches are
  // passed over whole.
  std::vector<ElementPtr> pending{root};
  while (!pending.empty()) {
    const ElementPtr e = pending.back();
    pending.pop_back();
    if (e->IsText() || !e->IsVisible() || !e->IsEnabled()) continue;
    bool stop = false;
    if (e->HasAttribute("panel")) {
      // Of a strip's tabs just the selected one is a stop, so moving through the page doesn't halt
      // at each tab.
      stop = e->HasAttribute("selected");
    } else if (win::Window* w = ControlWindowOf(e)) {
      stop = TakesFocus(w);
    } else {
      const std::string behavior = e->ComputedStyle("behavior");
      stop = behavior == "command" || behavior == "hyperlink" || e->HasAttribute("tabindex");
    }
    if (stop) stops.push_back(e);
    const std::vector<ElementPtr> children = e->Children();
    // The stack hands back the last one pushed, so the children go in reversed to come out first
    // to last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  return stops;
}

// Finds the stop that has the keyboard now. If this window has the focus, the page's focus element
// decides; otherwise it is the stop whose control window is the focus window or contains it. Null
// means that the focus is on no stop.
html::ElementPtr CHTMLayoutCtrl::FocusedStop() {
  win::WindowSystem* system = System();
  win::Window* focus = system != nullptr ? system->Focus() : nullptr;
  if (focus == nullptr) return nullptr;
  const std::vector<ElementPtr> stops = FocusStops();
  if (focus == this) {
    const ElementPtr element = GetPage().Focus();
    for (const ElementPtr& stop : stops) {
      if (stop == element) return stop;
    }
    return nullptr;
  }
  for (const ElementPtr& stop : stops) {
    win::Window* w = ControlWindowOf(stop);
    if (w != nullptr && (focus == w || focus->IsDescendantOf(w))) return stop;
  }
  return nullptr;
}

void CHTMLayoutCtrl::FocusStop(const ElementPtr& stop) {
  if (!stop) return;
  if (win::Window* w = ControlWindowOf(stop)) {
    // The page's own focus isn't set here; FollowFocus does that when the focus hook reports the
    // change.
    w->SetFocus();
    return;
  }
  GetPage().SetFocus(stop);
  if (!HasFocus()) SetFocus();
  stop->ScrollIntoView();
}

// Moves to the next or previous stop and wraps at the ends. False means that the page has no stops
// at all.
bool CHTMLayoutCtrl::MoveFocus(bool forward) {
  const std::vector<ElementPtr> stops = FocusStops();
  if (stops.empty()) return false;
  const ElementPtr current = FocusedStop();
  const auto at = std::find(stops.begin(), stops.end(), current);
  std::size_t next = 0;
  if (at == stops.end()) {
    // With no current stop, forward starts at the first and backward at the last.
    next = forward ? 0 : stops.size() - 1;
  } else {
    const std::size_t i = static_cast<std::size_t>(at - stops.begin());
    // The size is added before the 1 is taken off because the index is unsigned. With three stops,
    // backward from 0 gives (0 + 3 - 1) % 3 = 2.
    next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
  }
  FocusStop(stops[next]);
  return true;
}

// Does what a click would do, by kind: selects a tab, focuses a control's window, or sends a
// command for a button. True means it was done; a hyperlink without a control window gives false.
bool CHTMLayoutCtrl::ActivateElement(const ElementPtr& element) {
  if (!element || !element->IsEnabled() || !element->IsVisible()) return false;
  if (element->HasAttribute("panel")) {
    // A tab: the strip selects it as a click on it does.
    if (element->HasAttribute("selected")) return true;
    const html::Rect box = element->BorderBox();
    html::Page& page = GetPage();
    const html::Rect view = page.View();
    // The box is in page coordinates and the mouse calls take view coordinates, so the scroll
    // position comes off. A tab at y 500, 30 high, in a view scrolled to 300 is clicked at 215.
    const html::Point at{box.x + box.width / 2 - view.x, box.y + box.height / 2 - view.y};
    page.MouseDown(at, html::kMainButton, 0);
    page.MouseUp(at, html::kMainButton, 0);
    // The strip may not accept the click, so the result is read back from the element.
    return element->HasAttribute("selected");
  }
  if (win::Window* w = ControlWindowOf(element)) {
    if (!TakesFocus(w)) return false;
    w->SetFocus();
    return true;
  }
  const std::string id = element->GetAttribute("id");
  // The receiver tells commands apart by the element's id, so a button without one has nothing to
  // send.
  if (element->ComputedStyle("behavior") != "command" || id.empty()) return false;
  HostNotification record;
  record.code = HostNotification::kCommand;
  record.text = id;
  HostNotification::Send(element, record);
  return true;
}

bool CHTMLayoutCtrl::PressFocused() {
  // While a control's own window has the keyboard, the key press belongs to that control and this
  // returns false.
  if (!HasFocus()) return false;
  const ElementPtr focused = FocusedStop();
  return focused && !focused->HasAttribute("panel") && ActivateElement(focused);
}

bool CHTMLayoutCtrl::ActivateAccessKey(char key) {
  // The casts to unsigned char are needed because tolower and toupper are undefined for negative
  // values, which a plain char can hold.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // Both cases are searched, so the key 's' finds an element marked with either "s" or "S".
  const std::string selector =
      "[accesskey=='" + std::string(1, lower) + "'],[accesskey=='" + std::string(1, upper) + "']";
  const ElementPtr element = GetPage().SelectFirstEnabledVisible(GetPage().Root(), selector);
  if (!element) return false;
  // A button shows where the keyboard is once its key was used.
  if (!element->HasAttribute("panel") && ControlWindowOf(element) == nullptr) {
    GetPage().SetFocus(element);
    if (!HasFocus()) SetFocus();
  }
  return ActivateElement(element);
}

// Brings the page's focus element in line after the keyboard moved to another window under the
// same top-level window.
void CHTMLayoutCtrl::FollowFocus(win::Window* focus) {
  html::Page& page = GetPage();
  // The page keeps its focus element while the keyboard is in this window,
  // and while it is in another window altogether (a message box).
  if (!page.Root() || focus == this || focus == nullptr || focus->TopLevel() != TopLevel()) return;
  ElementPtr holder;
  if (focus->IsDescendantOf(this)) {
    // Any element whose window holds the focus, shown or not yet (the
    // first focus is given before the window shows).
    std::vector<ElementPtr> pending{page.Root()};
    while (!pending.empty() && !holder) {
      const ElementPtr e = pending.back();
      pending.pop_back();
      if (e->IsText()) continue;
      win::Window* w = ControlWindowOf(e);
      if (w != nullptr && (focus == w || focus->IsDescendantOf(w))) holder = e;
      for (const ElementPtr& child : e->Children()) pending.push_back(child);
    }
    // A window the page itself made for an element (a text box) goes with
    // the element that has the page's focus.
    if (!holder) return;
  }
  // When the focus went to a window outside this one, holder is still null and the page's focus is
  // cleared. An unchanged focus isn't set again.
  if (page.Focus() != holder) page.SetFocus(holder);
}

void CHTMLayoutCtrl::OnCaptureChanged(win::Window* gaining) {
  // The capture was taken away (another window, a pop-up): the page's
  // element lets go too.
  if (gaining != this) GetPage().ReleaseCapture();
}

void CHTMLayoutCtrl::OnTimer(int id) {
  if (id != kTooltipTimer) return;
  // The timer would repeat; ending it at the first tick makes it a single delay.
  KillTimer(kTooltipTimer);
  ShowTooltip();
}

std::intptr_t CHTMLayoutCtrl::OnMessage(win::MessageId id, std::intptr_t, std::intptr_t b) {
  // The message carries the address of the sender's record, which must stay alive until this call
  // returns.
  if (id == HostNotification::kMessage && b != 0) return OnHostMessage(*reinterpret_cast<HostNotification*>(b));
  return 0;
}

void CHTMLayoutCtrl::Invalidate(const html::Rect& area, bool now) {
  if (!IsCreated() || area.Empty()) return;
  win::Window::Invalidate(WindowRectOf(area), false);
  // Normally the area waits for the next paint; `now` has it painted before the call returns.
  if (now) Update();
}

void CHTMLayoutCtrl::SetCursor(const std::string& cursor) {
  const win::CursorShape shape = CursorOf(cursor);
  SetClassCursor(shape);
  // The class cursor serves later entries into the window. The picture on screen changes at once
  // only while the pointer is inside, so other windows keep theirs.
  if (pointerInside_ && System() != nullptr) System()->SetCursor(shape);
}

void CHTMLayoutCtrl::SetCapture(bool captured) {
  if (!IsCreated()) return;
  if (captured) {
    win::Window::SetCapture();
  } else if (HasCapture()) {
    ReleaseCapture();
  }
}

win::CursorShape CHTMLayoutCtrl::CursorOf(const std::string& name) {
  struct Named {
    const char* name;
    win::CursorShape shape;
  };
  static const Named kNames[] = {
      {"pointer", win::CursorShape::Hand},      {"text", win::CursorShape::IBeam},
      {"wait", win::CursorShape::Wait},         {"progress", win::CursorShape::Wait},
      {"crosshair", win::CursorShape::Cross},   {"move", win::CursorShape::SizeAll},
      {"e-resize", win::CursorShape::SizeWE},   {"w-resize", win::CursorShape::SizeWE},
      {"ew-resize", win::CursorShape::SizeWE},  {"col-resize", win::CursorShape::ColumnResize},
      {"n-resize", win::CursorShape::SizeNS},   {"s-resize", win::CursorShape::SizeNS},
      {"ns-resize", win::CursorShape::SizeNS},  {"row-resize", win::CursorShape::RowResize},
      {"not-allowed", win::CursorShape::No},    {"no-drop", win::CursorShape::No},
      {"nwse-resize", win::CursorShape::SizeNWSE}, {"nesw-resize", win::CursorShape::SizeNESW},
  };
  // Names are matched exactly, case included; one that isn't in the table gets the arrow.
  for (const Named& n : kNames) {
    if (name == n.name) return n.shape;
  }
  return win::CursorShape::Arrow;
}

// ---- The pop-up -------------------------------------------------------------

void CHTMLayoutCtrl::TrackTooltip() {
  html::ElementPtr titled = TitledElement(GetPage().HoverElement());
  // Moves within the same titled element neither restart the delay nor hide the pop-up. A click
  // hides it but leaves tipElement_ set, so it doesn't return until the pointer has gone
  // elsewhere.
  if (titled == tipElement_) return;
  HideTooltip();
  tipElement_ = std::move(titled);
  if (tipElement_) SetTimer(kTooltipTimer, std::chrono::milliseconds(kTooltipDelayMs));
}

void CHTMLayoutCtrl::ShowTooltip() {
  // Things may have changed during the delay: the pointer may have left, or the element may no
  // longer belong to this page.
  if (!tipElement_ || !pointerInside_ || tipElement_->OwnerPage() != &GetPage()) return;
  const html::ElementPtr popup = GetElementById(GetAttribute(tipElement_, "titleid"));
  if (!popup || !IsVisible()) return;
  if (!tooltip_) tooltip_ = std::make_unique<TooltipWindow>(*this);
  // The content is loaded afresh for each showing, so it reflects the pop-up element as it is now.
  if (!tooltip_->Load(GetPage(), *popup)) {
    HideTooltip();
    return;
  }
  win::Window* top = TopLevel();
  if (top == nullptr || System() == nullptr) return;
  tooltip_->ShowAt(System()->CursorPosition(), *top);
}

void CHTMLayoutCtrl::HideTooltip() {
  // Stopping the timer also cancels a pop-up that is still waiting out its delay. The window is
  // hidden, not destroyed, and ShowAt uses it again.
  if (IsCreated()) KillTimer(kTooltipTimer);
  if (tooltip_ && tooltip_->IsCreated()) tooltip_->Show(win::ShowCommand::Hide);
}

win::AccessibleSource* CHTMLayoutCtrl::Accessibility() {
  // Made on the first request and kept, so later callers get the same object; it belongs to this
  // window.
  if (!accessibility_) accessibility_ = std::make_unique<PageAccessibility>(*this);
  return accessibility_.get();
}
