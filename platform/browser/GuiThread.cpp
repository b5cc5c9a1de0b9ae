#include "platform/browser/GuiThread.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/window/gtk/GtkBackend.h"

namespace platform::browser {
namespace {

// -1 not tried yet, 0 no display, 1 initialised.
std::atomic<int> g_gtkState{-1};
std::atomic<bool> g_quit{false};

struct Job {
  enum State { kQueued, kRunning, kDone, kAbandoned };

  std::function<void()> work;
  std::mutex lock;
  std::condition_variable changed;
  State state = kQueued;
  std::exception_ptr error;
};

// The job's source callback; exceptions stop here and travel to the waiting
// thread.
gboolean RunJob(gpointer data) {
  Job& job = **static_cast<std::shared_ptr<Job>*>(data);
  {
    std::lock_guard<std::mutex> hold(job.lock);
    if (job.state == Job::kAbandoned) return G_SOURCE_REMOVE;
    job.state = Job::kRunning;
  }
  try {
    job.work();
  } catch (...) {
    job.error = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> hold(job.lock);
    job.state = Job::kDone;
  }
  job.changed.notify_all();
  return G_SOURCE_REMOVE;
}

void FreeJob(gpointer data) { delete static_cast<std::shared_ptr<Job>*>(data); }

gboolean SetFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool IsGuiThread() { return ::gettid() == ::getpid(); }

bool InitializeGui() {
  const int known = g_gtkState.load();
  if (known >= 0) return known == 1;
  if (!IsGuiThread()) {
    bool available = false;
    RunOnGuiThread([&available] { available = InitializeGui(); });
    return available;
  }
  // One start of GTK for the whole program, the window layer's.
  g_gtkState.store(window::GtkBackend::DisplayAvailable() ? 1 : 0);
  return g_gtkState.load() == 1;
}

void RunOnGuiThread(const std::function<void()>& work, const std::function<bool()>& cancelled) {
  if (IsGuiThread()) {
    work();
    return;
  }
  auto job = std::make_shared<Job>();
  job->work = work;
  // An idle source always queues the job for the GUI thread; invoking the
  // context directly would run it here when the GUI thread is not inside its
  // loop at that moment.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, RunJob, new std::shared_ptr<Job>(job), FreeJob);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);

  std::unique_lock<std::mutex> hold(job->lock);
  while (job->state != Job::kDone) {
    job->changed.wait_for(hold, std::chrono::milliseconds(10));
    if (job->state == Job::kQueued && cancelled && cancelled()) {
      job->state = Job::kAbandoned;
      throw GuiJobCancelled();
    }
  }
  if (job->error) std::rethrow_exception(job->error);
}

void RequestQuit() {
  g_quit.store(true);
  WakeGuiThread();
}

void WakeGuiThread() { g_main_context_wakeup(g_main_context_default()); }

bool IsQuitRequested() { return g_quit.load(); }

void ClearQuitRequest() { g_quit.store(false); }

WaitResult PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                     const std::function<void()>& idle) {
  if (!IsGuiThread()) throw std::logic_error("PumpUntil: only the GUI thread pumps its main context");
  GMainContext* context = g_main_context_default();
  const bool timed = limit.count() >= 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool expired = false;
  // Wakes the blocking iteration below when the time is up; removed on every
  // path, since it points at `expired`.
  struct Timer {
    GSource* source = nullptr;
    ~Timer() {
      if (source) {
        g_source_destroy(source);
        g_source_unref(source);
      }
    }
  } timer;
  if (timed) {
    timer.source = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(timer.source, SetFlag, &expired, nullptr);
    g_source_attach(timer.source, context);
  }
  WaitResult result;
  for (;;) {
    if (done()) {
      result = WaitResult::kDone;
      break;
    }
    if (IsQuitRequested()) {
      result = WaitResult::kQuit;
      break;
    }
    if (timed && (expired || std::chrono::steady_clock::now() >= deadline)) {
      result = WaitResult::kTimedOut;
      break;
    }
    if (idle && !g_main_context_pending(context)) idle();
    g_main_context_iteration(context, TRUE);
  }
  return result;
}

}  // namespace platform::browser
