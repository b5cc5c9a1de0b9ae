// The window system of one GUI thread: its windows, the one queue of posted
// messages, tasks and input, timers, focus, capture and activation, and the
// loop that drains them. Work is taken in this order: messages sent from
// other threads, then the queue (posts, tasks and input, first in first
// out), then painting, then timers, so painting and timers wait while
// anything else is ready.
//
// Input is hit-tested when it is taken from the queue, not when it is
// queued: capture first, else the deepest visible, enabled window under the
// point. Double clicks are made here (same window, a window with
// style::kDoubleClicks, within kDoubleClickTime and a box of
// SystemMetric::DoubleClickWidth x Height). Before delivery, mouse hooks
// see mouse events and may swallow them, and PreTranslate is offered every
// event from the target up the parent chain.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/window/Backend.h"
#include "platform/window/Clock.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Message.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHandle.h"

namespace platform::window {

class Window;

class WindowSystem {
 public:
  // One per thread; throws std::logic_error when the thread has one.
  explicit WindowSystem(std::unique_ptr<Backend> backend, std::shared_ptr<Clock> clock = nullptr);
  // Destroys every window still there.
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // The calling thread's system, or null.
  static WindowSystem* Current();

  Backend& GetBackend() { return *backend_; }
  const Clock& GetClock() const { return *clock_; }
  Rect ScreenRect() const { return backend_->ScreenRect(); }
  Rect WorkArea() const { return backend_->WorkArea(); }
  // The backend's scale factor, within 1 .. kMaxScaleFactor.
  int ScaleFactor() const { return scale_; }
  static constexpr int kMaxScaleFactor = 4;
  // The backend's scale factor changed: every top-level picture is made
  // again at the new density and painted afresh.
  void ScaleFactorChanged();
  // The desktop's colours changed (graphics::SetDesktopPalette): every
  // window, children and frames too, is painted afresh, so that nothing
  // stays on the screen in the old ones.
  void ColoursChanged();
  // Backends: the desktop maximised a top-level window or gave it its place
  // back.
  void MaximizedChanged(Window& topLevel, bool maximized);
  const std::vector<Window*>& TopLevelWindows() const { return topLevels_; }

  // The loop. PumpOne does one unit of work and says whether there was
  // any. PumpUntilIdle runs until nothing is ready now (false if it gave up
  // after a very long run, which means a window keeps making work).
  bool PumpOne();
  bool PumpUntilIdle();
  // Runs until Quit and returns its code; the request is then cleared.
  int Run();
  // Runs until `done` answers true or Quit is asked; the quit request stays
  // set for the loops outside. True when `done` ended it.
  bool RunUntil(const std::function<bool()>& done);
  // Any thread.
  void Quit(int exitCode = 0);
  bool IsQuitRequested() const { return quit_; }
  // Whether work is ready now, and when the next timer is due.
  bool HasReadyWork() const;
  std::optional<Clock::TimePoint> NextTimerDue() const;

  // Messages to a window of any thread. Send calls the handler at once on
  // the window's own thread, and from another thread waits until that
  // thread has run it (an exception of the handler reaches the sender). A
  // window that is gone makes Send return 0 and Post return false.
  static std::intptr_t Send(WindowHandle target, MessageId id, std::intptr_t a = 0, std::intptr_t b = 0);
  static bool Post(WindowHandle target, MessageId id, std::intptr_t a = 0, std::intptr_t b = 0);
  // Any thread: `task` runs on this system's thread, in queue order.
  void PostTask(std::function<void()> task);

  // Input: any thread may queue it.
  void QueueInput(InputEvent event);
  // While one is held (GUI thread), queued input waits and the rest of the
  // queue goes on: a wait that runs the loop (a read of the desktop's
  // clipboard) must not let the keys typed after it overtake it.
  class InputHold {
   public:
    explicit InputHold(WindowSystem& system) : system_(system) { ++system_.inputHolds_; }
    ~InputHold() {
      --system_.inputHolds_;
      system_.backend_->Wake();
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

   private:
    WindowSystem& system_;
  };
  // The pointer as last queued.
  Point CursorPosition() const;
  bool IsKeyDown(int vk) const;
  bool IsKeyToggled(int vk) const;
  unsigned Modifiers() const;

  Window* Focus() const;
  // Null takes the focus away. A disabled window, a window inside a
  // disabled one or a window of another system is refused.
  void SetFocus(Window* window);
  Window* Capture() const;
  void SetCapture(Window* window);
  void ReleaseCapture();
  Window* ActiveWindow() const;
  // Activates a top-level window (null: none).
  void Activate(Window* window);
  Window* WindowFromPoint(Point screen) const;
  // Pointer leaving: OnMouse(Leave) once the pointer leaves the window's
  // client area.
  void TrackMouseLeave(Window* window);
  void CancelMouseLeave(Window* window);

  // Thread mouse hooks, newest first; true from a hook swallows the event.
  using MouseHook = std::function<bool(const MouseHookInfo&)>;
  int AddMouseHook(MouseHook hook);
  void RemoveMouseHook(int id);
  // Told of the window that has the focus after every change (null: none),
  // once the windows concerned have heard of it.
  using FocusHook = std::function<void(Window* focus)>;
  int AddFocusHook(FocusHook hook);
  void RemoveFocusHook(int id);

  void SetCursor(CursorShape shape);
  CursorShape Cursor() const { return cursor_; }

  // Timers of a window (Window::SetTimer).
  void SetTimer(WindowHandle window, int id, std::chrono::milliseconds interval);
  void KillTimer(WindowHandle window, int id);

  // Scroll-bar tracking state, for drawing.
  ScrollBarPart PressedScrollPart(const Window& window, ScrollBarKind bar) const;
  std::optional<int> TrackedThumb(const Window& window, ScrollBarKind bar) const;

 private:
  friend class Window;

  struct Posted {
    WindowHandle target;
    MessageId id = 0;
    std::intptr_t a = 0;
    std::intptr_t b = 0;
  };
  struct Item {
    enum class Kind { Message, Task, Input, Char } kind = Kind::Message;
    Posted message;
    std::function<void()> task;
    InputEvent input;
    KeyEvent key;  // Char
  };
  struct Sent {
    Posted message;
    std::promise<std::intptr_t> result;
  };
  struct Timer {
    WindowHandle window;
    int id = 0;
    bool internal = false;
    std::chrono::milliseconds interval{0};
    Clock::TimePoint due;
  };
  struct Click {
    WindowHandle window;
    MouseButton button = MouseButton::None;
    Clock::TimePoint time;
    Point screen;
  };
  struct ScrollTracking {
    WindowHandle window;
    ScrollBarKind bar = ScrollBarKind::Vertical;
    ScrollBarPart part = ScrollBarPart::None;
    bool pressed = false;  // the pointer is over the part it pressed
    int grab = 0;          // thumb: pointer offset from the thumb's start
    int track = 0;         // thumb: the tracked position
  };

  void Enqueue(Item item, bool front = false);
  // The queue's first item that may be taken now; end() when none. Under
  // the lock.
  std::deque<Item>::iterator NextTakeable();
  void QueueSent(const std::shared_ptr<Sent>& sent);
  bool TakeSent();
  bool TakeQueued();
  bool PaintOne();
  bool FireTimer();
  void SetTimerImpl(WindowHandle window, int id, std::chrono::milliseconds interval, bool internal);
  void KillTimerImpl(WindowHandle window, int id, bool internal);

  void ProcessInput(const InputEvent& e);
  void ProcessMouse(const InputEvent& e);
  void ProcessKey(const InputEvent& e);
  void DeliverKey(WindowHandle target, const KeyEvent& key, bool translate);
  void DeliverMouse(Window& target, MouseEvent event);
  void UpdateMouseLeave(Window* over, HitArea hit);
  void ActivateImpl(Window* top, bool tellBackend);
  void AppDeactivated();
  void FocusChanged();

  void AddTopLevel(Window* window);
  void RemoveTopLevel(Window* window);
  void BeforeDestroy(Window& window);
  void BeforeHide(Window& window);
  void SurfaceDamaged(Window& top, const Rect& area);
  void RemoveTimersOf(WindowHandle window);

  void BeginScrollTracking(Window& window, ScrollBarKind bar, Point screen);
  bool TrackScroll(Window& window, const MouseEvent& event);
  void ScrollTimer(Window& window);
  void EndScrollTracking(bool notify);

  std::unique_ptr<Backend> backend_;
  std::shared_ptr<Clock> clock_;
  std::thread::id thread_;

  mutable std::mutex lock_;  // guards the queues and the queued pointer
  std::deque<Item> queue_;
  std::deque<std::shared_ptr<Sent>> sent_;
  Point pointer_;
  std::atomic<bool> quit_{false};
  std::atomic<int> exitCode_{0};
  int inputHolds_ = 0;

  std::vector<Timer> timers_;
  std::vector<Window*> topLevels_;  // bottom to top, topmost windows last

  WindowHandle focus_;
  WindowHandle capture_;
  WindowHandle active_;
  WindowHandle lastFocus_;  // where the focus was when the program lost the activation
  WindowHandle leaveTracked_;
  std::array<std::uint8_t, 256> keys_{};  // bit 0 down, bit 1 toggled
  std::optional<Click> lastClick_;
  std::vector<std::pair<int, MouseHook>> hooks_;
  std::vector<std::pair<int, FocusHook>> focusHooks_;
  int nextHook_ = 1;
  CursorShape cursor_ = CursorShape::Arrow;
  std::optional<ScrollTracking> scroll_;
  int scale_ = 1;
};

}  // namespace platform::window
