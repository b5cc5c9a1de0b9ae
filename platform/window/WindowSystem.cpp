/*
 * Runs one GUI thread by taking single units of work and handing each to the window or task it
 * belongs to. Other threads reach it through two lock-guarded queues and an atomic quit flag, and
 * wake the backend after a change. What is taken out runs on the owning thread with the lock
 * released, so a handler may post, send or pump again. Targets travel as handles resolved at
 * delivery, so work for a window that is gone falls away. PumpOne is the step the loops share:
 * RunUntil sleeps in the backend when it finds nothing, PumpUntilIdle returns.
 */
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <stdexcept>

#include "platform/window/Window.h"

namespace platform::window {
namespace {

thread_local WindowSystem* current = nullptr;

// Shorter requests are raised to this, so an interval of 0 cannot make a timer due again the
// moment it fires.
constexpr std::chrono::milliseconds kMinTimerInterval{10};
// PumpUntilIdle gives up after this much work in one call.
constexpr long kIdleWorkLimit = 1000000;

}  // namespace

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend, std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)),
      clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()),
      thread_(std::this_thread::get_id()) {
  if (!backend_) throw std::invalid_argument("a window system needs a backend");
  // Checked before current is set, so a refused second system leaves the first one registered.
  if (current != nullptr) throw std::logic_error("this thread has a window system already");
  current = this;
  scale_ = std::clamp(backend_->ScaleFactor(), 1, kMaxScaleFactor);
  backend_->Attach(*this);
}

void WindowSystem::MaximizedChanged(Window& top, bool maximized) {
  if (!top.IsTopLevel() || top.maximized_ == maximized) return;
  top.maximized_ = maximized;
  top.OnMaximize(maximized);
}

void WindowSystem::ScaleFactorChanged() {
  const int scale = std::clamp(backend_->ScaleFactor(), 1, kMaxScaleFactor);
  // Clamped values are compared: a backend going from 5 to 6 stays at 4 here, and no surface is
  // made again.
  if (scale == scale_) return;
  scale_ = scale;
  for (Window* top : std::vector<Window*>(topLevels_)) {
    top->RecreateSurface();
    top->Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
  }
}

void WindowSystem::ColoursChanged() {
  for (Window* top : std::vector<Window*>(topLevels_)) {
    top->Redraw(nullptr, redraw::kInvalidate | redraw::kErase | redraw::kFrame | redraw::kAllChildren);
  }
}

WindowSystem::~WindowSystem() {
  // Top-level windows take their children and owned pop-ups with them.
  while (!topLevels_.empty()) {
    Window* w = topLevels_.back();
    w->Destroy();
    // A window whose destruction failed to unlink it must not stall this.
    if (!topLevels_.empty() && topLevels_.back() == w) topLevels_.pop_back();
  }
  backend_->Detach();
  // A sender blocked in Send holds its own reference to the Sent, so dropping the queue would not
  // break the promise and the sender would go on waiting. Those still queued are answered with 0
  // instead.
  std::deque<std::shared_ptr<Sent>> waiting;
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting.swap(sent_);
  }
  for (auto& s : waiting) s->result.set_value(0);
  current = nullptr;
}

WindowSystem* WindowSystem::Current() { return current; }

void WindowSystem::Enqueue(Item item, bool front) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (front) {
      queue_.push_front(std::move(item));
    } else {
      queue_.push_back(std::move(item));
    }
  }
  // Outside the lock, so the woken thread can take it at once.
  backend_->Wake();
}

void WindowSystem::QueueSent(const std::shared_ptr<Sent>& sent) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    sent_.push_back(sent);
  }
  backend_->Wake();
}

bool WindowSystem::TakeSent() {
  std::shared_ptr<Sent> s;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (sent_.empty()) return false;
    s = std::move(sent_.front());
    sent_.pop_front();
  }
  try {
    Window* w = s->message.target.Get();
    s->result.set_value(w ? w->HandleMessage(s->message.id, s->message.a, s->message.b) : 0);
  } catch (...) {
    // The exception goes to the sender, whose result.get() throws it again, and does not unwind
    // this thread's loop.
    s->result.set_exception(std::current_exception());
  }
  return true;
}

// With input held, a queue of Input, Char, Task yields the Task; the two before it stay in place
// and keep their order.
std::deque<WindowSystem::Item>::iterator WindowSystem::NextTakeable() {
  if (inputHolds_ == 0) return queue_.begin();
  return std::find_if(queue_.begin(), queue_.end(), [](const Item& i) {
    return i.kind == Item::Kind::Message || i.kind == Item::Kind::Task;
  });
}

bool WindowSystem::TakeQueued() {
  Item item;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto next = NextTakeable();
    if (next == queue_.end()) return false;
    item = std::move(*next);
    queue_.erase(next);
  }
  switch (item.kind) {
    case Item::Kind::Message:
      if (Window* w = item.message.target.Get()) w->HandleMessage(item.message.id, item.message.a, item.message.b);
      break;
    case Item::Kind::Task:
      if (item.task) item.task();
      break;
    case Item::Kind::Input:
      ProcessInput(item.input);
      break;
    case Item::Kind::Char:
      DeliverKey(item.message.target, item.key, false);
      break;
  }
  return true;
}

// Updates at most one top-level window per call, so sent and queued work gets in between two
// windows.
bool WindowSystem::PaintOne() {
  for (Window* top : topLevels_) {
    if (top->pendingBelow_ > 0) {
      top->Update();
      return true;
    }
  }
  return false;
}

// Fires the one timer that has been due longest; best equal to the size stands for none.
bool WindowSystem::FireTimer() {
  if (timers_.empty()) return false;
  const Clock::TimePoint now = clock_->Now();
  std::size_t best = timers_.size();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].due <= now && (best == timers_.size() || timers_[i].due < timers_[best].due)) best = i;
  }
  if (best == timers_.size()) return false;
  Timer& t = timers_[best];
  // Counted from now, not from the old due time, so missed turns are dropped: due at 100 with
  // interval 50 but fired at 180, it is next due at 230. Set before the handler runs, so a handler
  // that pumps the loop does not find the same timer still due.
  t.due = now + t.interval;
  // A copy, because the handler may add or kill timers and so move the entry t refers to.
  const Timer fired = t;
  Window* w = fired.window.Get();
  if (w == nullptr) {
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(best));
    return true;
  }
  if (fired.internal) {
    ScrollTimer(*w);
  } else {
    w->OnTimer(fired.id);
  }
  return true;
}

bool WindowSystem::PumpOne() {
  const bool worked = TakeSent() || TakeQueued() || PaintOne() || FireTimer();
  if (worked) backend_->AfterDispatch();
  return worked;
}

bool WindowSystem::PumpUntilIdle() {
  for (long n = 0; n < kIdleWorkLimit; ++n) {
    if (!PumpOne()) return true;
  }
  return false;
}

// Looks at the same sources as PumpOne without taking anything.
bool WindowSystem::HasReadyWork() const {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!sent_.empty() || const_cast<WindowSystem*>(this)->NextTakeable() != queue_.end()) return true;
  }
  for (const Window* top : topLevels_) {
    if (top->pendingBelow_ > 0) return true;
  }
  const auto due = NextTimerDue();
  return due && *due <= clock_->Now();
}

std::optional<Clock::TimePoint> WindowSystem::NextTimerDue() const {
  std::optional<Clock::TimePoint> next;
  for (const Timer& t : timers_) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

bool WindowSystem::RunUntil(const std::function<bool()>& done) {
  for (;;) {
    // Asked before the quit flag, so a wait whose condition has come true reports true even with a
    // quit pending.
    if (done && done()) return true;
    if (quit_) return false;
    if (!PumpOne()) backend_->Wait(NextTimerDue(), *clock_);
  }
}

int WindowSystem::Run() {
  RunUntil(nullptr);
  quit_ = false;
  return exitCode_;
}

void WindowSystem::Quit(int exitCode) {
  // Stored before the flag, so a loop that sees the flag reads this code.
  exitCode_ = exitCode;
  quit_ = true;
  backend_->Wake();
}

std::intptr_t WindowSystem::Send(WindowHandle target, MessageId id, std::intptr_t a, std::intptr_t b) {
  if (Window* w = target.Get()) return w->HandleMessage(id, a, b);
  auto sent = std::make_shared<Sent>();
  sent->message = {target, id, a, b};
  std::future<std::intptr_t> result = sent->result.get_future();
  bool queued = false;
  // Only another thread's window is queued for: queueing to this thread would leave it waiting for
  // an answer only it can give.
  HandleTable::WithSystem(target, [&](WindowSystem& s) {
    // A window of this thread that Get refused is one being torn down.
    if (s.thread_ != std::this_thread::get_id()) {
      s.QueueSent(sent);
      queued = true;
    }
  });
  return queued ? result.get() : 0;
}

bool WindowSystem::Post(WindowHandle target, MessageId id, std::intptr_t a, std::intptr_t b) {
  return HandleTable::WithSystem(target, [&](WindowSystem& s) {
    Item item;
    item.kind = Item::Kind::Message;
    item.message = {target, id, a, b};
    s.Enqueue(std::move(item));
  });
}

void WindowSystem::PostTask(std::function<void()> task) {
  Item item;
  item.kind = Item::Kind::Task;
  item.task = std::move(task);
  Enqueue(std::move(item));
}

void WindowSystem::SetTimer(WindowHandle window, int id, std::chrono::milliseconds interval) {
  SetTimerImpl(window, id, interval, false);
}

void WindowSystem::KillTimer(WindowHandle window, int id) { KillTimerImpl(window, id, false); }

// A timer is identified by window, id and internal together; setting it again restarts it with the
// new interval instead of adding a second.
void WindowSystem::SetTimerImpl(WindowHandle window, int id, std::chrono::milliseconds interval, bool internal) {
  interval = std::max(interval, kMinTimerInterval);
  const Clock::TimePoint due = clock_->Now() + interval;
  for (Timer& t : timers_) {
    if (t.window == window && t.id == id && t.internal == internal) {
      t.interval = interval;
      t.due = due;
      return;
    }
  }
  timers_.push_back({window, id, internal, interval, due});
}

void WindowSystem::KillTimerImpl(WindowHandle window, int id, bool internal) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id && t.internal == internal; }),
                timers_.end());
}

void WindowSystem::RemoveTimersOf(WindowHandle window) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window; }),
                timers_.end());
}

void WindowSystem::AddTopLevel(Window* window) {
  // Topmost windows stay above the others.
  if (window->HasStyle(style::kTopmost)) {
    topLevels_.push_back(window);
    return;
  }
  // Goes in below the first topmost window: C added to A, B, T, with T topmost, gives A, B, C, T.
  auto it = std::find_if(topLevels_.begin(), topLevels_.end(),
                         [](const Window* w) { return w->HasStyle(style::kTopmost); });
  topLevels_.insert(it, window);
}

void WindowSystem::RemoveTopLevel(Window* window) {
  topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), window), topLevels_.end());
}

void WindowSystem::SurfaceDamaged(Window& top, const Rect& area) { backend_->SurfaceChanged(top, area); }

}  // namespace platform::window
