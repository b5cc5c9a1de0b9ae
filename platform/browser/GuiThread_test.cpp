/*
 * Exercises the hand-over of work to the GUI thread and the ways a wait there can end. The test
 * bodies run on the main thread, which is therefore the GUI thread, and the workers play the other
 * side. The quit request and the answer about the display outlast a single test.
 */
#include "platform/browser/GuiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/browser/WebBrowserHost.h"

namespace platform::browser {
namespace {

TEST(GuiThreadTest, WorkFromOtherThreadsRunsOnTheGuiThreadWhileItPumps) {
  std::atomic<bool> finished{false};
  bool ranOnGui = false;
  std::string error;
  std::thread worker([&] {
    RunOnGuiThread([&] { ranOnGui = IsGuiThread(); });
    try {
      RunOnGuiThread([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    finished = true;
    // Without this the pump could sleep on until its ten-second timer before asking its condition
    // again.
    WakeGuiThread();
  });
  // Pumping has to come before the join: the worker's jobs run only in here, and it waits for them
  // without a way to cancel.
  EXPECT_EQ(PumpUntil([&] { return finished.load(); }, std::chrono::seconds(10)), WaitResult::kDone);
  worker.join();
  EXPECT_TRUE(IsGuiThread());
  EXPECT_TRUE(ranOnGui);
  EXPECT_EQ(error, "boom");
}

// A worker whose job waits for a GUI thread that does not pump gives up as
// soon as it is cancelled, and the job never runs.
TEST(GuiThreadTest, CancelledJobFailsFastAndNeverRuns) {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> ran{false};
  bool gaveUp = false;
  std::thread worker([&] {
    try {
      RunOnGuiThread([&] { ran = true; }, [&] { return cancelled.load(); });
    } catch (const GuiJobCancelled&) {
      gaveUp = true;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  cancelled = true;
  worker.join();
  EXPECT_TRUE(gaveUp);
  // The abandoned job's source is still attached to the main context; this pump dispatches it, and
  // it must return without running the work.
  PumpUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_FALSE(ran);
}

TEST(GuiThreadTest, WaitsEndAtTheirTimeLimitOrAQuitRequest) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PumpUntil([] { return false; }, std::chrono::milliseconds(50)), WaitResult::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  std::thread quitter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RequestQuit();
  });
  EXPECT_EQ(PumpUntil([] { return false; }), WaitResult::kQuit);
  quitter.join();
  EXPECT_TRUE(IsQuitRequested());
  // Left set, the request would end later waits in this process at once.
  ClearQuitRequest();
}

TEST(GuiThreadTest, BrowserWithoutADisplayCannotBeCreated) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // The constructor already asks for the display and the first answer is kept, so the variables
  // must be unset before this.
  WebBrowserHost host;
  try {
    host.Create(640, 480);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "cannot create browser window\nno display can be opened");
  }
  EXPECT_FALSE(host.IsCreated());
  EXPECT_FALSE(InitializeGui());
}

}  // namespace
}  // namespace platform::browser
