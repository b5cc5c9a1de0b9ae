// The window that shows a page: it paints the page (through a back buffer),
// feeds it the mouse, the keys and the focus in view coordinates (the
// client area is the view), answers the engine's requests to repaint, to
// change the pointer and to capture it, places the child windows the page
// asks for at their elements' boxes, scrolls with the wheel, and shows the
// pop-up named by an element's "titleid" while the pointer rests on it.
// Host records of the behaviours reach the operations of HtmlHost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/HtmlHost.h"
#include "platform/window/Accessible.h"
#include "platform/window/Window.h"

class PageAccessibility;

class CHTMLayoutCtrl : public platform::window::Window, public HtmlHost {
 public:
  // An element's control that is a child window of the host: shown at the
  // element's content box while the element is rendered, hidden otherwise.
  // The window may be given or changed later; it takes the last place.
  class WindowControl : public platform::html::EmbeddedControl {
   public:
    explicit WindowControl(platform::window::Window* window = nullptr) { SetWindow(window); }
    void SetWindow(platform::window::Window* window);
    platform::window::Window* GetWindow() const { return window_.Get(); }
    void Place(const platform::html::Rect& box, bool visible) override;
    const platform::html::Rect& Box() const { return box_; }
    bool Visible() const { return visible_; }

   private:
    void Apply();

    platform::window::WindowHandle window_;
    platform::html::Rect box_;
    bool visible_ = false;
  };

  // Wheel notches scroll the page by this many pixels each.
  static constexpr int kWheelStep = 48;
  // The pointer rests this long on an element before its pop-up shows.
  static constexpr int kTooltipDelayMs = 500;
  static constexpr int kTooltipTimer = 0x7101;

  CHTMLayoutCtrl();
  ~CHTMLayoutCtrl() override;

  using platform::window::Window::Create;
  // Makes the window: a child of `parent` with style::kChild, otherwise a
  // top-level window that `parent` owns. Double clicks are always on.
  virtual bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent,
                      int id);

  // The window of the page's "titleid" pop-up while it shows; null otherwise.
  platform::window::Window* Tooltip() const;

  // HtmlHost: the window's side.
  void Invalidate(const platform::html::Rect& area, bool now) override;
  void SetCursor(const std::string& cursor) override;
  void SetCapture(bool captured) override;
  bool HasKeyboardFocus() const override { return HasFocus(); }
  unsigned GetControlId() const override { return static_cast<unsigned>(Id()); }
  using platform::window::Window::Invalidate;
  using platform::window::Window::SetCapture;

  // The pointer shape a CSS cursor name stands for.
  static platform::window::CursorShape CursorOf(const std::string& name);

  // The keyboard's way round the page. The stops, in document order, are
  // the rendered, enabled elements that act as buttons or links (the
  // "command" and "hyperlink" behaviours, a "tabindex"), the selected tab
  // of a tab strip, and the elements that hold a child window. A button
  // with the focus shows it through its ":focus" style; an element whose
  // window has the focus gets the same state, so that its frame can show
  // it too.
  std::vector<ElementPtr> FocusStops();
  // The stop that has the focus: the page's focus element while the page
  // window has the keyboard, else the element whose window (or one of its
  // descendants) has it; null when no stop has it.
  ElementPtr FocusedStop();
  // The stop's window takes the focus, or this window does with the stop
  // as the page's focus element.
  void FocusStop(const ElementPtr& stop);
  // From the focused stop to the next (or the previous) one, round the
  // page; without a focused stop, to the first (or the last). False when
  // the page has no stop.
  bool MoveFocus(bool forward);
  // What a click does: a button sends its command, a tab is selected, an
  // element with a window gives it the focus. False for anything else.
  bool ActivateElement(const ElementPtr& element);
  // The stop with the focus, when it is a button, activated.
  bool PressFocused();
  // The rendered, enabled element whose "accesskey" is `key` (a letter or
  // digit, in either case), activated; false when there is none.
  bool ActivateAccessKey(char key);
  // The child window an element holds; none by default.
  virtual platform::window::Window* ControlWindowOf(const ElementPtr& element);

  // Screen readers: the page's parts (see PageAccessibility).
  platform::window::AccessibleSource* Accessibility() override;
  // Describes an element the page's own way (role, name, states, and a key
  // that outlives the element when the page is made again); false leaves
  // it to the reading of its markup.
  virtual bool DescribeElement(const ElementPtr& element, platform::window::AccessibleNode& node) {
    (void)element, (void)node;
    return false;
  }
  // A reader's action on an element so described; false: as a click.
  virtual bool ActivateDescribedElement(const ElementPtr& element) {
    (void)element;
    return false;
  }
  // Elements a reader is not told of, with all they hold (a mark whose
  // state the element around it already tells).
  virtual bool LeavesOutElement(const ElementPtr& element) {
    (void)element;
    return false;
  }
  // How the window itself shows to a reader, after the page's title named
  // it: a page of parts may say more than its title.
  virtual void DescribeWindow(platform::window::AccessibleNode& self) { (void)self; }

 protected:
  bool OnCreate() override;
  void OnDestroy() override;
  bool OnEraseBackground(platform::window::Canvas& canvas) override;
  void OnPaint(platform::window::Canvas& canvas, const platform::window::Rect& dirty) override;
  void OnSize(platform::window::Size client) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnKillFocus(platform::window::Window* other) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  void OnTimer(int id) override;
  // Host records sent as the window message HostNotification::kMessage
  // (the record's address in the second argument).
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  class TooltipWindow;

  // Marks the element whose window holds the focus, and clears the page's
  // focus when no stop of this page has it.
  void FollowFocus(platform::window::Window* focus);

  void TrackTooltip();
  void ShowTooltip();
  void HideTooltip();

  std::optional<platform::window::Canvas> backBuffer_;
  bool pointerInside_ = false;
  std::unique_ptr<TooltipWindow> tooltip_;
  // The element whose pop-up is due or shown.
  platform::html::ElementPtr tipElement_;
  int focusHook_ = 0;
  std::unique_ptr<PageAccessibility> accessibility_;
};
