// A window: a rectangle on the screen in a tree of windows, which paints
// itself and reacts to input through virtual handlers. A Window object is
// owned by the program; the window it stands for exists between Create and
// Destroy. Destroying a window destroys its children and the pop-ups it
// owns, but never deletes a C++ object: the objects stay, without windows.
//
// Geometry: a child's rectangle is in its parent's client coordinates, a
// top-level window's on the screen. The client area is the window less its
// frame (border, scroll bars). All of it belongs to the GUI thread of the
// WindowSystem the window was created in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/window/Canvas.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Geometry.h"
#include "platform/window/InputMethodText.h"
#include "platform/window/Message.h"
#include "platform/window/Region.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHandle.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::window {

class WindowSystem;
class AccessibleSource;

namespace style {
constexpr std::uint32_t kChild = 1u << 0;
constexpr std::uint32_t kPopup = 1u << 1;
constexpr std::uint32_t kVisible = 1u << 2;
constexpr std::uint32_t kDisabled = 1u << 3;
constexpr std::uint32_t kBorder = 1u << 4;
constexpr std::uint32_t kVScroll = 1u << 5;
constexpr std::uint32_t kHScroll = 1u << 6;
constexpr std::uint32_t kClipChildren = 1u << 7;
constexpr std::uint32_t kClipSiblings = 1u << 8;
constexpr std::uint32_t kTopmost = 1u << 9;
constexpr std::uint32_t kToolWindow = 1u << 10;
constexpr std::uint32_t kNoActivate = 1u << 11;    // never becomes the active window (drop-downs, tips)
constexpr std::uint32_t kDoubleClicks = 1u << 12;  // a second quick click is a double click
constexpr std::uint32_t kTabStop = 1u << 13;
// Top-level windows: the person may resize the window by its edges and
// maximise it.
constexpr std::uint32_t kSizeBox = 1u << 14;
// A frame that changes (a scroll bar comes or goes) and leaves the client
// area's corner where it was repaints only the frame and what the client
// area gains: the window keeps its pixels and repaints itself whatever its
// new size changes.
constexpr std::uint32_t kKeepsPixels = 1u << 15;
}  // namespace style

struct CreateParams {
  Window* parent = nullptr;  // none: a top-level window
  Window* owner = nullptr;   // top-level windows: the window they belong to
  Rect rect;
  std::uint32_t style = 0;
  std::uint32_t controlStyle = 0;  // bits whose meaning a control class gives
  int id = 0;
  std::string text;                      // UTF-8
  std::optional<Colour> background;      // what erasing fills with; none: erasing leaves the pixels
  std::optional<CursorShape> cursor = CursorShape::Arrow;  // none: the window sets no cursor itself
};

enum class ShowCommand { Hide, Show, ShowNoActivate };

namespace position {
constexpr unsigned kNoMove = 0x1;
constexpr unsigned kNoSize = 0x2;
constexpr unsigned kNoRedraw = 0x4;
constexpr unsigned kNoActivate = 0x8;
constexpr unsigned kShow = 0x10;
constexpr unsigned kHide = 0x20;
constexpr unsigned kFrameChanged = 0x40;  // the frame is measured again (OnNonClientCalcSize)
constexpr unsigned kNoZOrder = 0x80;      // without it the window comes to the top of its siblings
}  // namespace position

// A position about to be taken; OnPositionChanging may change it.
struct WindowPosition {
  Rect rect;
  unsigned flags = 0;
};

namespace redraw {
constexpr unsigned kInvalidate = 0x1;
constexpr unsigned kErase = 0x2;
constexpr unsigned kFrame = 0x4;        // the frame too
constexpr unsigned kAllChildren = 0x8;
constexpr unsigned kNoChildren = 0x10;
constexpr unsigned kUpdateNow = 0x20;   // paint before returning
constexpr unsigned kValidate = 0x40;
}  // namespace redraw

// A child's report to its parent (a command, a change, a request to draw
// an item). The parent's default hands it back to the child, so a control
// can answer requests about itself.
struct Notification {
  Window* from = nullptr;
  int id = 0;
  int code = 0;
  std::intptr_t data = 0;
};

class Window {
 public:
  Window();
  // Destroys the window if it is still there. By then the derived parts of
  // the object are gone and OnDestroy is this class's: a derived class that
  // needs its own OnDestroy calls Destroy in its destructor.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Makes the window in the calling thread's WindowSystem. False when it
  // exists already, when the thread has no WindowSystem, when the parent
  // has no window, or when OnCreate refuses.
  bool Create(const CreateParams& params);
  void Destroy();
  bool IsCreated() const { return system_ != nullptr; }
  WindowHandle Handle() const { return handle_; }
  WindowSystem* System() const { return system_; }

  // The tree.
  Window* Parent() const { return parent_; }
  Window* Owner() const { return owner_; }
  // Bottom to top.
  const std::vector<Window*>& Children() const { return children_; }
  bool IsTopLevel() const { return IsCreated() && parent_ == nullptr; }
  Window* TopLevel();
  // Whether this window lies below `ancestor` (not the window itself).
  bool IsDescendantOf(const Window* ancestor) const;
  // Null: the window floats as a top-level window, keeping its rectangle's
  // numbers as screen coordinates.
  void SetParent(Window* parent);
  void BringToTop();

  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }
  virtual void SetText(std::string text);
  virtual std::string Text() const { return text_; }
  // What screen readers are told of the window and the parts it draws;
  // null: a plain panel named by its text.
  virtual AccessibleSource* Accessibility() { return nullptr; }

  std::uint32_t Style() const { return style_; }
  bool HasStyle(std::uint32_t bits) const { return (style_ & bits) == bits; }
  // Frame bits (border, scroll bars) changed here take effect at once.
  void ModifyStyle(std::uint32_t remove, std::uint32_t add);
  std::uint32_t ControlStyle() const { return controlStyle_; }
  void SetControlStyle(std::uint32_t bits) { controlStyle_ = bits; }
  void SetBackground(std::optional<Colour> c) { background_ = c; }
  std::optional<Colour> Background() const { return background_; }
  void SetClassCursor(std::optional<CursorShape> c) { cursor_ = c; }

  // This window and every ancestor are shown.
  bool IsVisible() const;
  bool IsEnabled() const { return IsCreated() && !HasStyle(style::kDisabled); }
  void Enable(bool enable);
  void Show(ShowCommand command);

  // Geometry.
  Rect Bounds() const { return rect_; }
  Rect WindowRect() const;  // on the screen
  Rect ClientRect() const { return Rect::OfSize(client_.GetSize()); }
  // The client area within the window's own rectangle.
  Rect ClientArea() const { return client_; }
  Point ClientToScreen(Point p) const;
  Point ScreenToClient(Point p) const;
  Rect ClientToScreen(const Rect& r) const;
  Rect ScreenToClient(const Rect& r) const;
  // A point in `from`'s client coordinates as `to`'s (either null: screen).
  static Point MapPoint(const Window* from, const Window* to, Point p);
  void Move(const Rect& rect, bool repaint = true);
  void SetPosition(const Rect& rect, unsigned flags);
  // The shape of a top-level window in its own coordinates; pixels outside
  // stay transparent and take no input. Nothing: the whole rectangle.
  void SetShape(std::optional<Region> shape);
  const std::optional<Region>& Shape() const { return shape_; }
  // Top-level windows with style::kSizeBox: the band along the edges that
  // resizes the window, in pixels.
  static constexpr int kSizeBorder = 6;
  // The smallest size the person may resize the window to (nothing below
  // 1 x 1 by default); the program's own moves are not held to it.
  void SetMinimumSize(Size size);
  Size MinimumSize() const { return minimumSize_; }
  // Fills the work area, or gives the window its former place back. A
  // desktop does it its own way and tells of it later (OnMaximize);
  // without one it is done at once.
  void Maximize(bool maximize);
  bool IsMaximized() const { return maximized_; }
  // Whether a point (window coordinates) lies on a resizing edge.
  bool ResizesAt(Point windowPoint) const;
  // The picture the desktop shows for a top-level window (its task bar
  // entry, the window switcher). Kept by a child too, and shown once it
  // becomes top-level. Nothing: the desktop's default.
  void SetIcon(std::optional<graphics::Surface> icon);
  const std::optional<graphics::Surface>& Icon() const { return icon_; }

  // Painting. Rectangles are in client coordinates; null means all.
  void Invalidate(bool erase = true);
  void Invalidate(const Rect& r, bool erase = true);
  void Validate();
  void Validate(const Rect& r);
  void Redraw(const Rect* r, unsigned flags);
  // Paints what is pending in this window and its descendants, now.
  void Update();
  bool HasPendingPaint() const { return pendingPaint_; }
  // The pending area in client coordinates.
  Region UpdateRegion() const;
  // Drawing outside of painting; the canvas shows only what is visible.
  Canvas ClientCanvas();
  Canvas WindowCanvas();
  // The picture of a top-level window (ARGB32, the window's size times the
  // scale factor, with that device scale); null for a child window.
  cairo_surface_t* Surface() const { return surface_; }
  // Device pixels per pixel of the window (the screen's density).
  int ScaleFactor() const;

  // The frame's standard scroll bars.
  int SetScrollInfo(ScrollBarKind bar, const ScrollInfo& info, bool redraw = true);
  ScrollInfo GetScrollInfo(ScrollBarKind bar) const;
  int SetScrollPosition(ScrollBarKind bar, int position, bool redraw = true);
  int ScrollPosition(ScrollBarKind bar) const;
  // Shows or hides the bar; the client area is measured again and OnSize
  // runs before this returns.
  void ShowScrollBar(ScrollBarKind bar, bool show);
  void EnableScrollArrows(ScrollBarKind bar, unsigned disabled);
  const ScrollBar& ScrollBarOf(ScrollBarKind bar) const;
  // The bar's rectangle in window coordinates; empty when it is hidden.
  Rect ScrollBarRect(ScrollBarKind bar) const;

  // Timers fire as OnTimer at low priority, after input and painting. A
  // timer set again with its id starts over; intervals are at least 10 ms.
  void SetTimer(int id, std::chrono::milliseconds interval);
  void KillTimer(int id);

  // Focus, capture and the mouse.
  void SetFocus();
  bool HasFocus() const;
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // OnMouse(Leave) once the pointer leaves the client area.
  void TrackMouseLeave();
  void CancelMouseLeave();

  // Messages. Send calls the handler now (from another thread it waits for
  // the window's thread); Post queues it. Both do nothing for a window that
  // does not exist, and Send then returns 0.
  std::intptr_t Send(MessageId id, std::intptr_t a = 0, std::intptr_t b = 0);
  bool Post(MessageId id, std::intptr_t a = 0, std::intptr_t b = 0);
  // Tells the parent (a window without one tells itself).
  std::intptr_t NotifyParent(int code, std::intptr_t data = 0);

  // The message and input handlers the window system calls.
  std::intptr_t HandleMessage(MessageId id, std::intptr_t a, std::intptr_t b);

  // Typed text. A window that takes text (an edit field, a tree on which
  // typing starts a caption) says where its caret stands, in client
  // coordinates: the desktop's input method composes there. Without one the
  // window takes keys only, and no input method sees them.
  virtual std::optional<Rect> TextCaret() const { return std::nullopt; }
  // An input method's text being composed, shown at the caret until it is
  // committed (as characters) or dropped (empty text), styled as the method
  // styles it (PaintComposition).
  virtual void OnComposition(const Composition& composition) { (void)composition; }
  // The text the caret stands in, for input methods that read what was
  // typed before the caret (reconversion) and rewrite it. Nothing for a
  // window that holds no text, or whose text is not to be read (a password).
  virtual std::optional<CaretText> TextAtCaret() const { return std::nullopt; }
  // Deletes the bytes [from, to) of that text for an input method, as the
  // user's typing would (undo and the owner see it alike); false when
  // refused.
  virtual bool DeleteTypedText(int from, int to) { (void)from, (void)to; return false; }
  enum class CaretChange {
    Moved,  // by typing: a composition goes on
    Reset,  // by the user or the program elsewhere: a composition ends
  };
  // The window with the focus tells its backend where its caret went.
  void TextCaretChanged(CaretChange change);

 protected:
  // Returns false to refuse the window.
  virtual bool OnCreate() { return true; }
  virtual void OnDestroy() {}
  // The very last call for a window, after its handle is gone.
  virtual void OnFinalDestroy() {}
  virtual void OnClose() { Destroy(); }
  virtual void OnShowWindow(bool shown) { (void)shown; }
  // `dirty` is the bounds of what needs painting; the canvas clips to it.
  virtual void OnPaint(Canvas& canvas, const Rect& dirty) { (void)canvas, (void)dirty; }
  // Returns true when the background was erased; the default fills it with
  // the background colour when the window has one.
  virtual bool OnEraseBackground(Canvas& canvas);
  virtual void OnSize(Size client) { (void)client; }
  // The client area's new top-left corner in the parent's client
  // coordinates (the screen's for a top-level window).
  virtual void OnMove(Point clientOrigin) { (void)clientOrigin; }
  virtual void OnPositionChanging(WindowPosition& position) { (void)position; }
  // Returns true when handled. Unhandled wheel events go to the parent.
  virtual bool OnMouse(const MouseEvent& event) { (void)event; return false; }
  // Mouse events on the frame; the default tracks the scroll bars.
  virtual void OnNonClientMouse(const MouseEvent& event);
  virtual bool OnKey(const KeyEvent& event) { (void)event; return false; }
  // `other` is the window that had the focus, or is about to get it.
  virtual void OnSetFocus(Window* other) { (void)other; }
  virtual void OnKillFocus(Window* other) { (void)other; }
  // `gaining` takes the capture (null: nobody).
  virtual void OnCaptureChanged(Window* gaining) { (void)gaining; }
  // Top-level windows: activated or deactivated; `other` is the window on
  // the other side of the change.
  virtual void OnActivate(bool active, Window* other) { (void)active, (void)other; }
  // Top-level windows: maximised or given their former place back. The new
  // size comes with OnSize, before or after this.
  virtual void OnMaximize(bool maximized) { (void)maximized; }
  virtual void OnEnable(bool enabled) { (void)enabled; }
  virtual void OnTimer(int id) { (void)id; }
  virtual void OnScroll(ScrollBarKind bar, ScrollCode code, int position) { (void)bar, (void)code, (void)position; }
  // `client` starts as the whole window (window coordinates); the default
  // takes away the border and the visible scroll bars.
  virtual void OnNonClientCalcSize(Rect& client);
  virtual HitArea OnNonClientHitTest(Point windowPoint);
  // Draws the border and the scroll bars (window coordinates).
  virtual void OnNonClientPaint(Canvas& canvas);
  // Returns true when the cursor was set. The default asks the parent
  // first, then sets the window's cursor over the client area.
  // `over` is the window under the pointer: a parent is asked first, on
  // behalf of its child.
  virtual bool OnSetCursor(Window* over, HitArea hit, MouseAction action);
  // Sees input meant for this window or a descendant before it is
  // delivered; true stops it. The message's target may be changed.
  virtual bool PreTranslate(InputMessage& message) { (void)message; return false; }
  // Messages other than the built-in ones: kUser, kApp and registered
  // numbers.
  virtual std::intptr_t OnMessage(MessageId id, std::intptr_t a, std::intptr_t b) {
    (void)id, (void)a, (void)b;
    return 0;
  }
  // A child's notification; the default hands it back to the child.
  virtual std::intptr_t OnNotify(Notification& n);
  virtual std::intptr_t OnReflectedNotify(Notification& n) { (void)n; return 0; }

 private:
  friend class WindowSystem;

  void Link(Window* parent);
  void Unlink();
  void AdjustPendingBelow(int delta);
  void MarkPending(bool pending);
  void AddUpdate(const Region& windowArea, bool erase, int childrenMode);
  Point OffsetInTop() const;
  Region VisibleRegion(const Rect& windowPart, bool clipChildren) const;
  bool RecalcClient();
  void RecreateSurface();
  ScrollBar& BarOf(ScrollBarKind bar);
  void InvalidateFrame(const Rect& windowPart);
  void PaintSelf();
  // A canvas whose origin is the part's top-left corner.
  Canvas CanvasOver(const Rect& windowPart, bool clipChildren);
  void ExposeChildArea(const Rect& childRect);

  WindowSystem* system_ = nullptr;
  WindowHandle handle_;
  Window* parent_ = nullptr;
  Window* owner_ = nullptr;
  std::vector<Window*> children_;
  std::vector<Window*> owned_;
  Rect rect_;
  Rect client_;
  std::uint32_t style_ = 0;
  std::uint32_t controlStyle_ = 0;
  int id_ = 0;
  std::string text_;
  std::optional<Colour> background_;
  std::optional<CursorShape> cursor_ = CursorShape::Arrow;
  std::optional<Region> shape_;
  std::optional<graphics::Surface> icon_;
  Size minimumSize_{1, 1};
  bool maximized_ = false;
  Rect restored_;  // where a window maximised without a desktop goes back to
  cairo_surface_t* surface_ = nullptr;

  Region update_;  // window coordinates
  bool erase_ = false;
  bool pendingPaint_ = false;
  int pendingBelow_ = 0;  // windows with pending paint in this subtree, this one included
  bool destroying_ = false;

  ScrollBar vbar_{ScrollBarKind::Vertical};
  ScrollBar hbar_{ScrollBarKind::Horizontal};
  // The bar was disabled, not hidden, for want of anything to scroll.
  bool vbarIdle_ = false;
  bool hbarIdle_ = false;
};

}  // namespace platform::window
