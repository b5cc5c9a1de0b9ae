// The designer on a screen (a virtual X server): started on a sample
// document it shows its window, and a click on "Done" saves, generates and
// ends the run with 0.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/DesignerApp.h"
#include "app/MainFrame.h"
#include "document/Profile.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/window/Injector.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/SkinsTesting.h"

namespace fs = std::filesystem;
namespace win = platform::window;

namespace {

MainFrame* FindFrame(win::WindowSystem& system) {
  for (win::Window* w : system.TopLevelWindows()) {
    if (auto* frame = dynamic_cast<MainFrame*>(w)) return frame;
  }
  return nullptr;
}

// Watches the designer from inside its loop: a hidden window whose timer
// asks `step` every 100 ms until it answers true. After `limit` it answers
// every box still open (a box would otherwise wait for a person), notes
// what it said, and closes the main window.
class Watcher : public win::Window {
 public:
  Watcher(std::function<bool()> step, std::chrono::seconds limit)
      : step_(std::move(step)), end_(std::chrono::steady_clock::now() + limit) {
    win::CreateParams p;
    p.style = win::style::kPopup;
    EXPECT_TRUE(Create(p));
    SetTimer(1, std::chrono::milliseconds(100));
  }
  ~Watcher() override { Destroy(); }

  std::vector<std::string> boxesLeftOpen;
  bool timedOut = false;

 protected:
  void OnTimer(int) override {
    if (done_) return;
    if (std::chrono::steady_clock::now() > end_) {
      timedOut = true;
      done_ = true;
      GList* tops = gtk_window_list_toplevels();
      for (GList* l = tops; l != nullptr; l = l->next) {
        if (GTK_IS_MESSAGE_DIALOG(l->data)) {
          gchar* text = nullptr;
          g_object_get(l->data, "text", &text, nullptr);
          boxesLeftOpen.push_back(text != nullptr ? text : "");
          g_free(text);
        }
        if (GTK_IS_DIALOG(l->data)) gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
      }
      g_list_free(tops);
      if (MainFrame* frame = FindFrame(*System())) frame->Post(win::message::kClose);
      return;
    }
    done_ = step_();
  }

 private:
  std::function<bool()> step_;
  std::chrono::steady_clock::time_point end_;
  bool done_ = false;
};

// What the screen shows of `r`, or null while it cannot be read.
GdkPixbuf* Screenshot(const win::Rect& r) {
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.left, r.top, r.Width(), r.Height());
}

std::uint32_t PixelOf(GdkPixbuf* shot, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

TEST(DesignerOnScreen, StartsOnADocumentShowsItsWindowAndDoneEndsTheRun) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  platform::testing::Sandbox sandbox;
  OldTwsEnvironment::Instance().SetUpLegacy();
  const fs::path previous = fs::current_path();
  skins::testing::EmptyCatalogue(sandbox.path() / "current");
  fs::current_path(sandbox.path() / "current");

  const fs::path doc = sandbox.path() / "menu.tws";
  fs::copy_file(fs::path(VELLIARD_SOURCE_DIR) / "samples" / "sample.tws", doc);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(doc, old);
  const fs::path site = sandbox.path() / "site";
  const fs::path ini = sandbox.path() / "handover.ini";
  platform::fs::WriteFileAtomic(ini, "[Output]\r\nOutputDir=" + site.string() + "\r\nOutputName=menu.htm\r\n");

  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  const std::string shotPath = std::string(VELLIARD_BINARY_DIR) + "/designer-on-screen.png";
  fs::remove(shotPath);
  win::Rect shown;
  std::uint32_t caption = 0, corner = 0, page = 0;
  Watcher watcher(
      [&]() -> bool {
        MainFrame* found = FindFrame(system);
        if (found == nullptr) return false;
        MainFrame& frame = *found;
        GtkWidget* native = backend->NativeWindow(frame);
        if (native == nullptr || !gtk_widget_get_mapped(native) || frame.HasPendingPaint()) return false;
        shown = frame.Bounds();
        GdkPixbuf* shot = Screenshot(shown);
        if (shot == nullptr) return false;
        caption = PixelOf(shot, 200, 10);
        corner = PixelOf(shot, 0, 0);
        page = PixelOf(shot, shown.Width() / 2, shown.Height() - 24);
        if (caption != 0x2B3A4A) {  // not on the screen yet
          g_object_unref(shot);
          return false;
        }
        gdk_pixbuf_save(shot, shotPath.c_str(), "png", nullptr, nullptr);
        g_object_unref(shot);
        MainWindow& main = frame.GetMainWindow();
        const platform::html::Rect box = main.GetElementById("button_done")->BorderBox();
        win::Injector(system).Click(win::Injector::At(main, {box.x + box.width / 2, box.y + box.height / 2}));
        return true;
      },
      std::chrono::seconds(60));

  const int code = RunDesigner({"--ini=" + ini.string(), doc.string()});
  fs::current_path(previous);

  EXPECT_FALSE(watcher.timedOut) << (watcher.boxesLeftOpen.empty() ? "" : watcher.boxesLeftOpen.front());
  EXPECT_EQ(code, 0);
  // The frame: centred on the work area, rounded, its caption strip drawn.
  const win::Rect work = backend->WorkArea();
  EXPECT_EQ(shown.GetSize(), MainFrame::SizeFor(work));
  EXPECT_LE(std::abs((shown.left - work.left) - (work.right - shown.right)), 1);
  EXPECT_EQ(caption, 0x2B3A4Au);
  EXPECT_NE(corner, 0x2B3A4Au);
  EXPECT_EQ(page, 0xE9EDF1u);
  EXPECT_TRUE(fs::exists(shotPath));
  // Saved in place, generated where the hand-over said, and told so.
  EXPECT_GT(fs::last_write_time(doc), old);
  EXPECT_TRUE(fs::exists(site / "menu.htm"));
  EXPECT_EQ(Utilities::Profile(ini.string()).GetSection("Web Menu").GetKey("Saved As").GetString(), doc.string());
}

}  // namespace
