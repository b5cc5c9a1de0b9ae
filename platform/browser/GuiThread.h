// The GUI thread: the one thread on which GTK and WebKit may be used. It is
// the process's main thread; GTK is initialised there on first use, and only
// when a display can be opened, so runs without a display never touch it.
// Other threads hand work to it and wait; waits on the GUI thread pump its
// main context so that such work, and the browsers' own events, go on.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>

namespace platform::browser {

// True on the process's main thread.
bool IsGuiThread();

// Initialises GTK once (later calls give the first answer); false when no
// display can be opened. From another thread the question is put to the GUI
// thread (see RunOnGuiThread).
bool InitializeGui();

// A job handed to the GUI thread was abandoned before it started.
class GuiJobCancelled : public std::runtime_error {
 public:
  GuiJobCancelled() : std::runtime_error("cancelled") {}
};

// Runs `job` on the GUI thread and returns when it has run; an exception of
// the job reaches the caller. On the GUI thread the job runs at once. From
// another thread the GUI thread must be iterating its main context (its main
// loop, or one of the waits below); while the job has not started,
// `cancelled` is asked every few milliseconds, and a true answer abandons the
// job and throws GuiJobCancelled. A job that has started always finishes.
void RunOnGuiThread(const std::function<void()>& job, const std::function<bool()>& cancelled = {});

// The quit request of the GUI thread's main loop. A wait ends when it is set
// and leaves it set, so that the main loop sees it too; any thread may set it.
void RequestQuit();
bool IsQuitRequested();
void ClearQuitRequest();

// Makes a wait of the GUI thread ask its condition again: for conditions
// that another thread changes. Any thread may call it.
void WakeGuiThread();

enum class WaitResult { kDone, kQuit, kTimedOut };
constexpr std::chrono::milliseconds kNoTimeLimit{-1};

// GUI thread only: dispatches the main context's events until `done()`
// answers true, the quit request is set, or `limit` has passed (never with
// kNoTimeLimit). `idle`, when given, runs each time no event is waiting,
// before the wait blocks for the next one.
WaitResult PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kNoTimeLimit,
                     const std::function<void()>& idle = {});

}  // namespace platform::browser
