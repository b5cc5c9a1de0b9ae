// The designer on a screen (a virtual X server): started on a sample
// document it shows its window, and a click on "Done" saves, generates and
// ends the run with 0; the appearance tab shows the menu's preview, whose
// history the back and forward buttons follow; the top strip drags the
// frame with the pointer; the older installation's new schemes are offered
// in the skin update window, and the skin browser puts the chosen skin on
// the menu; ending the run while the older schemes are compared does not
// wait for the comparison.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/DesignerApp.h"
#include "app/DesignerFrontend.h"
#include "app/MainFrame.h"
#include "app/MainWindowHandler.h"
#include "app/MenuPreviewView.h"
#include "app/Registry.h"
#include "app/UserInterface.h"
#include "app/ItemPropertiesView.h"
#include "app/MenuOptionsView.h"
#include "app/SkinBrowserWindow.h"
#include "app/SkinUpdateWindow.h"
#include "platform/graphics/Palette.h"
#include "platform/window/Keys.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/Profile.h"
#include "document/QuitApplication.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/window/Injector.h"
#include "platform/window/dialogs/Clipboard.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/gtk/DesktopZoom.h"
#include "platform/window/gtk/GtkBackend.h"
#include "platform/window/gtk/TestPointer.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/SchemeImporter.h"
#include "skins/SkinRepository.h"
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

// The visible message box that asks `text`, if one does.
GtkDialog* FindBox(const std::string& text) {
  GtkDialog* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l != nullptr && found == nullptr; l = l->next) {
    if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    gchar* shown = nullptr;
    g_object_get(l->data, "text", &shown, nullptr);
    if (shown != nullptr && text == shown) found = GTK_DIALOG(l->data);
    g_free(shown);
  }
  g_list_free(tops);
  return found;
}

// Watches the designer from inside its loop: a hidden window whose timer
// asks `step` every 100 ms until it answers true. After `limit` it answers
// every box still open (a box would otherwise wait for a person; a
// question is answered No, which lets unsaved changes go), notes what it
// said, and closes the main window. The limits are minutes: a busy machine
// running several of these beside the browser tests may take over a minute
// to show a page, and a limit only bounds how long a fault takes to show.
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
    if (timedOut) {
      AnswerEveryBox();
      return;
    }
    if (done_) return;
    if (std::chrono::steady_clock::now() > end_) {
      timedOut = true;
      done_ = true;
      AnswerEveryBox();
      if (MainFrame* frame = FindFrame(*System())) frame->Post(win::message::kClose);
      return;
    }
    done_ = step_();
  }

 private:
  void AnswerEveryBox() {
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr; l = l->next) {
      if (!GTK_IS_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      const bool box = GTK_IS_MESSAGE_DIALOG(l->data);
      if (box) {
        gchar* text = nullptr;
        g_object_get(l->data, "text", &text, nullptr);
        boxesLeftOpen.push_back(text != nullptr ? text : "");
        g_free(text);
      }
      gtk_dialog_response(GTK_DIALOG(l->data), box ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL);
    }
    g_list_free(tops);
  }

  std::function<bool()> step_;
  std::chrono::steady_clock::time_point end_;
  bool done_ = false;
};

// What the screen shows of `r`, or null while it cannot be read.
// `r` is in the layer's pixels; with a larger desktop text size the screen
// shows it larger.
GdkPixbuf* Screenshot(const win::Rect& layer) {
  const win::Rect r = win::desktop_zoom::ToDesktop(layer, win::desktop_zoom::Current());
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.left, r.top, r.Width(), r.Height());
}

std::uint32_t PixelOf(GdkPixbuf* shot, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// The windows are linked into this program, not loaded from the module.
class LinkedWindows : public ::testing::Environment {
 public:
  void SetUp() override { Registry::SetFrontendFactory(DesignerFrontend::Create); }
};
const ::testing::Environment* const kLinkedWindows = ::testing::AddGlobalTestEnvironment(new LinkedWindows);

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
  std::string pasted;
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
        // What another program copied is what the designer's fields paste.
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "\u041C\u043E\u0441\u043A\u0432\u0430", -1);
        pasted = win::desktop::CurrentClipboard().Text().value_or("");
        MainWindow& main = frame.GetMainWindow();
        const platform::html::Rect box = main.GetElementById("button_done")->BorderBox();
        win::Injector(system).Click(win::Injector::At(main, {box.x + box.width / 2, box.y + box.height / 2}));
        return true;
      },
      std::chrono::seconds(180));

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
  EXPECT_EQ(pasted, "\u041C\u043E\u0441\u043A\u0432\u0430");
  // Saved in place, generated where the hand-over said, and told so.
  EXPECT_GT(fs::last_write_time(doc), old);
  EXPECT_TRUE(fs::exists(site / "menu.htm"));
  EXPECT_EQ(Utilities::Profile(ini.string()).GetSection("Web Menu").GetKey("Saved As").GetString(), doc.string());
}

// A designer started on the sample document, in a sandbox: the folder it
// runs in and the hand-over file.
class DesignerRun {
 public:
  DesignerRun() {
    OldTwsEnvironment::Instance().SetUpLegacy();
    skins::testing::EmptyCatalogue(sandbox_.path() / "current");
    fs::current_path(sandbox_.path() / "current");
    fs::copy_file(fs::path(VELLIARD_SOURCE_DIR) / "samples" / "sample.tws", document_);
    platform::fs::WriteFileAtomic(ini_, "[Output]\r\nOutputDir=" + (sandbox_.path() / "site").string() +
                                           "\r\nOutputName=menu.htm\r\n");
  }
  ~DesignerRun() { fs::current_path(previous_); }

  int Run() { return RunDesigner({"--ini=" + ini_.string(), document_.string()}); }
  // Without a menu file: the designer starts on a new menu.
  int RunOnANewMenu() { return RunDesigner({"--ini=" + ini_.string()}); }
  const fs::path& Document() const { return document_; }
  fs::path Folder() const { return sandbox_.path(); }
  fs::path Site() const { return sandbox_.path() / "site"; }

 private:
  platform::testing::Sandbox sandbox_;
  const fs::path previous_ = fs::current_path();
  const fs::path document_ = sandbox_.path() / "menu.tws";
  const fs::path ini_ = sandbox_.path() / "handover.ini";
};

bool Enabled(MainWindow& main, const char* id) { return !main.GetElementById(id)->HasAttribute("disabled"); }

// A click in the middle of the element `id` of a page window.
void ClickOn(win::WindowSystem& system, CHTMLayoutCtrl& page, const char* id) {
  const platform::html::Rect box = page.GetElementById(id)->BorderBox();
  win::Injector(system).Click(win::Injector::At(page, {box.x + box.width / 2, box.y + box.height / 2}));
}

void SaveScreenshot(const win::Rect& r, const std::string& name) {
  const std::string path = std::string(VELLIARD_BINARY_DIR) + "/" + name;
  fs::remove(path);
  if (GdkPixbuf* shot = Screenshot(r)) {
    gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

// What a picture holds: how many colours, and the box around what is not
// white.
struct Content {
  std::size_t colours = 0;
  win::Rect box;
};

Content ContentOf(GdkPixbuf* shot) {
  std::set<std::uint32_t> seen;
  Content content;
  bool any = false;
  const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = PixelOf(shot, x, y);
      seen.insert(c);
      if (c == 0xFFFFFF) continue;
      win::Rect& b = content.box;
      b = any ? win::Rect{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)}
              : win::Rect{x, y, x + 1, y + 1};
      any = true;
    }
  }
  content.colours = seen.size();
  return content;
}

TEST(DesignerOnScreen, TheAppearanceTabPreviewsTheMenuAndTheTopStripDragsTheFrame) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_TRUE(win::testing::PointerAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  const std::string shotPath = std::string(VELLIARD_BINARY_DIR) + "/designer-preview.png";
  fs::remove(shotPath);

  enum Stage { kStart, kFirstPreview, kSecondPreview, kBack, kForward, kGrab, kDrag, kDropped, kDone };
  Stage stage = kStart;
  Stage reached = kStart;
  bool hasIcon = false;
  Content preview;
  std::time_t firstPreviewAt = 0;
  win::Rect before, after;
  win::Point pointer, serverOrigin;
  int dragStep = 0;
  int settled = 0;
  const win::Point kDragBy{-60, 45};
  Watcher watcher(
      [&]() -> bool {
        MainFrame* frame = FindFrame(system);
        if (frame == nullptr) return false;
        MainWindow& main = frame->GetMainWindow();
        MenuPreviewView& view = main.GetMenuPreviewView();
        GtkWidget* native = backend->NativeWindow(*frame);
        reached = stage;
        switch (stage) {
          case kStart:
            if (native == nullptr || !gtk_widget_get_mapped(native) || frame->HasPendingPaint()) return false;
            hasIcon = gtk_window_get_icon(GTK_WINDOW(native)) != nullptr;
            ClickOn(system, main, "tab_appearance");
            stage = kFirstPreview;
            return false;
          case kFirstPreview: {
            // The page is there once the browser says so and the screen
            // shows more than an empty page over the pane.
            if (!view.IsDocumentComplete()) return false;
            const win::Rect pane = view.GetWindow().ClientToScreen(view.GetWindow().ClientRect());
            GdkPixbuf* shot = Screenshot(pane);
            if (shot == nullptr) return false;
            preview = ContentOf(shot);
            g_object_unref(shot);
            if (preview.colours <= 8) return false;
            // The whole frame, for a person to look at.
            if (GdkPixbuf* whole = Screenshot(frame->Bounds())) {
              gdk_pixbuf_save(whole, shotPath.c_str(), "png", nullptr, nullptr);
              g_object_unref(whole);
            }
            firstPreviewAt = std::time(nullptr);
            stage = kSecondPreview;
            return false;
          }
          case kSecondPreview:
            // A preview of a later second gets a folder, and so an address,
            // of its own.
            if (std::time(nullptr) <= firstPreviewAt) return false;
            Registry::Instance().GetDocument().SetModified();
            stage = kBack;
            return false;
          case kBack:
            if (!Enabled(main, "button_back")) return false;
            EXPECT_FALSE(Enabled(main, "button_forward"));
            ClickOn(system, main, "button_back");
            stage = kForward;
            return false;
          case kForward:
            if (!Enabled(main, "button_forward")) return false;
            before = frame->Bounds();
            pointer = before.TopLeft() + win::Point{200, 12};
            win::testing::MovePointer(pointer);
            stage = kGrab;
            return false;
          case kGrab:
            win::testing::PressLeftButton();
            stage = kDrag;
            return false;
          case kDrag:
            // The pointer moves on every tick, whether or not the frame has
            // caught up.
            if (++dragStep <= 6) {
              win::testing::MovePointer(pointer + win::Point{kDragBy.x * dragStep / 6, kDragBy.y * dragStep / 6});
              return false;
            }
            win::testing::ReleaseLeftButton();
            stage = kDropped;
            return false;
          case kDropped: {
            // Settled: the frame has stayed where the server has it for a
            // few ticks, whatever news of the moves came in meanwhile.
            const win::Rect now = frame->Bounds();
            const win::Point origin = win::testing::ServerOrigin(native);
            const win::Point shownAt = win::desktop_zoom::ToDesktop(now.TopLeft(), win::desktop_zoom::Current());
            settled = now == after && origin == serverOrigin && origin == shownAt ? settled + 1 : 0;
            after = now;
            serverOrigin = origin;
            if (settled < 3) return false;
            ClickOn(system, main, "button_cancel");
            stage = kDone;
            return true;
          }
          case kDone:
            return true;
        }
        return false;
      },
      std::chrono::seconds(180));

  const int code = run.Run();

  EXPECT_FALSE(watcher.timedOut) << "stopped at stage " << reached
                                 << (watcher.boxesLeftOpen.empty() ? "" : ": " + watcher.boxesLeftOpen.front());
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(hasIcon);
  // The generated page: the menu's bar with its two folders, near the
  // pane's top left corner.
  EXPECT_GT(preview.colours, 8u);
  EXPECT_LT(preview.box.left, 40);
  EXPECT_LT(preview.box.top, 40);
  EXPECT_GT(preview.box.Width(), 150);
  EXPECT_GT(preview.box.Height(), 15);
  EXPECT_TRUE(fs::exists(shotPath));
  // The frame moved as far as the pointer did, on the screen too.
  EXPECT_EQ(after, before.Offset(kDragBy.x, kDragBy.y));
  EXPECT_EQ(serverOrigin, win::desktop_zoom::ToDesktop(after.TopLeft(), win::desktop_zoom::Current()));
}

// Pure black pixels along the window's right and bottom edges (inside the
// rounded corners): where nothing was drawn.
int BlackAlongTheEdges(const win::Rect& r) {
  GdkPixbuf* shot = Screenshot(r);
  if (shot == nullptr) return -1;
  int black = 0;
  const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  for (int y = 40; y < height - 24; ++y) black += PixelOf(shot, width - 4, y) == 0 ? 1 : 0;
  for (int x = 24; x < width - 24; ++x) black += PixelOf(shot, x, height - 4) == 0 ? 1 : 0;
  g_object_unref(shot);
  return black;
}

TEST(DesignerOnScreen, TheFrameFollowsTheDesktopsResizeAndMaximisesWithNothingLeftBlack) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());

  enum Stage { kStart, kResized, kMaximised, kDone };
  Stage stage = kStart;
  Stage reached = kStart;
  win::Rect before, resized, maximised;
  win::Size wanted;
  int blackResized = -1, blackMaximised = -1;
  // A busy X server may show the new size well before the paint that fills
  // it (over ten seconds under a heavy load): black edges count only once
  // they stay for a minute.
  std::chrono::steady_clock::time_point settled{};
  const auto stillBlack = [&settled](int black) {
    const auto now = std::chrono::steady_clock::now();
    if (settled == std::chrono::steady_clock::time_point{}) settled = now + std::chrono::seconds(60);
    return black != 0 && now < settled;
  };
  Watcher watcher(
      [&]() -> bool {
        MainFrame* frame = FindFrame(system);
        if (frame == nullptr) return false;
        GtkWidget* native = backend->NativeWindow(*frame);
        reached = stage;
        switch (stage) {
          case kStart:
            if (native == nullptr || !gtk_widget_get_mapped(native) || frame->HasPendingPaint()) return false;
            before = frame->Bounds();
            // As a desktop resizes a window: the layer is told afterwards.
            wanted = {before.Width() + 100, before.Height() + 80};
            {
              const win::Size shown = win::desktop_zoom::ToDesktop(wanted, win::desktop_zoom::Current());
              gtk_window_resize(GTK_WINDOW(native), shown.width, shown.height);
            }
            stage = kResized;
            return false;
          case kResized:
            if (frame->Bounds().GetSize() != wanted || frame->HasPendingPaint()) return false;
            resized = frame->Bounds();
            blackResized = BlackAlongTheEdges(resized);
            if (stillBlack(blackResized)) return false;
            settled = {};
            SaveScreenshot(resized, "designer-resized.png");
            frame->ToggleMaximize();
            stage = kMaximised;
            return false;
          case kMaximised: {
            if (!frame->IsMaximized() || frame->HasPendingPaint()) return false;
            maximised = frame->Bounds();
            if (maximised != system.WorkArea()) return false;
            // The server has the window at that size too.
            int width = 0, height = 0;
            gtk_window_get_size(GTK_WINDOW(native), &width, &height);
            const double zoom = win::desktop_zoom::Current();
            if (win::Size{width, height} != win::desktop_zoom::ToDesktop(maximised.GetSize(), zoom)) return false;
            if (win::testing::ServerOrigin(native) != win::desktop_zoom::ToDesktop(maximised.TopLeft(), zoom)) return false;
            blackMaximised = BlackAlongTheEdges(maximised);
            if (stillBlack(blackMaximised)) return false;
            SaveScreenshot(maximised, "designer-maximised.png");
            ClickOn(system, frame->GetMainWindow(), "button_cancel");
            stage = kDone;
            return true;
          }
          case kDone:
            return true;
        }
        return false;
      },
      std::chrono::seconds(240));  // a desktop under load is slow to resize and maximise

  const int code = run.Run();
  EXPECT_FALSE(watcher.timedOut) << "stopped at stage " << reached;
  EXPECT_EQ(code, 1);
  // The window took the desktop's size, and the main window filled it.
  EXPECT_EQ(resized.GetSize(), wanted);
  EXPECT_EQ(blackResized, 0);
  EXPECT_EQ(blackMaximised, 0);
}

// A skin whose style file names it and whose snapshot is a tile of one
// colour.
Skin ColouredSkin(int number, const std::string& name, std::uint32_t rgb) {
  char guid[33];
  std::snprintf(guid, sizeof guid, "%032d", number);
  Skin skin = skins::testing::MakeSkin(
      guid, name, {{name + ".kvs", skins::testing::KvsBytes({false, name, 0, 0, 700 + number}), "application/x-kvs", 1}});
  skin.snapshot = gfx::Image(96, 64);
  platform::graphics::Surface* pixels = skin.snapshot.GetDC();
  pixels->FillRect(0, 0, 96, 64, 0xFF000000u | rgb);
  skin.snapshot.ReleaseDC(pixels);
  return skin;
}

TEST(DesignerOnScreen, OlderSchemesAreOfferedAndTheChosenSkinGoesOnTheMenu) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  DesignerRun run;
  {
    SkinRepository repository;
    repository.PutSkin(ColouredSkin(1, "Azure", 0x3060C0));
    repository.PutSkin(ColouredSkin(2, "Ember", 0xC03030));
    repository.PutSkin(ColouredSkin(3, "Moss", 0x30A050));
  }
  // Two schemes the gallery lacks and a newer copy of one it has.
  const fs::path schemes = fs::path(OldTwsEnvironment::Instance().GetLegacyFolder()) / "Schemes";
  skins::testing::WriteFile(schemes / "Dusk.kvs", skins::testing::KvsBytes({false, "Dusk", 0, 0, 1}), 100);
  skins::testing::WriteFile(schemes / "Dawn.kvs", skins::testing::KvsBytes({false, "Dawn", 0, 0, 2}), 100);
  skins::testing::WriteFile(schemes / "Azure.kvs", skins::testing::KvsBytes({false, "Azure", 0, 0, 3}), 100);

  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  enum Stage { kOffered, kLater, kAppearance, kBrowsing, kChosen, kUsed, kDone };
  Stage stage = kOffered;
  std::string offer, skinBefore, skinAfter;
  bool frameDisabledByOffer = false, frameDisabledByBrowser = false;
  int cells = 0;
  Watcher watcher(
      [&]() -> bool {
        MainFrame* frame = FindFrame(system);
        if (frame == nullptr) return false;
        MainWindow& main = frame->GetMainWindow();
        UserInterface& ui = Registry::Instance().GetUserInterface();
        SkinUpdateWindow& update = ui.GetSkinUpdateWindow();
        SkinBrowserWindow& browser = ui.GetSkinBrowserWindow();
        switch (stage) {
          case kOffered: {
            if (!update.IsVisible() || update.HasPendingPaint() || !frame->IsVisible()) return false;
            // On the screen, over the frame: its caption's colour.
            const win::Rect shown = update.Bounds();
            GdkPixbuf* shot = Screenshot(shown);
            if (shot == nullptr) return false;
            const std::uint32_t caption = PixelOf(shot, shown.Width() / 2, 10);
            g_object_unref(shot);
            if (caption != 0x2B3A4A) return false;
            offer = update.GetElementById("content")->InnerHtml();
            frameDisabledByOffer = !frame->IsEnabled();
            skinBefore = Registry::Instance().GetDocument().GetModel().settings.skinName;
            SaveScreenshot(system.ScreenRect(), "designer-skin-update.png");
            ClickOn(system, update, "button_later");
            stage = kLater;
            return false;
          }
          case kLater:
            if (update.IsVisible() || !frame->IsEnabled()) return false;
            ClickOn(system, main, "tab_appearance");
            stage = kAppearance;
            return false;
          case kAppearance:
            if (!main.GetElementById("button_choose_skin")->IsVisible()) return false;
            ClickOn(system, main, "button_choose_skin");
            stage = kBrowsing;
            return false;
          case kBrowsing: {
            SkinGrid& grid = browser.GetGrid();
            if (!browser.IsVisible() || browser.HasPendingPaint() || !grid.GetElementById("image0")) return false;
            const std::vector<Skin>& shown = ui.GetSkinBrowserHandler().GetSkins();
            const auto azure = std::find_if(shown.begin(), shown.end(), [](const Skin& s) { return s.name == "Azure"; });
            if (azure == shown.end()) {
              ADD_FAILURE() << "the grid lacks a skin";
              QuitApplication(1);
              return true;
            }
            const platform::html::Rect box =
                grid.GetElementById("image" + std::to_string(azure - shown.begin()))->BorderBox();
            const win::Point centre = win::Injector::At(grid, {box.x + box.width / 2, box.y + box.height / 2});
            // On the screen: the cell shows the skin's snapshot.
            GdkPixbuf* shot = Screenshot({centre.x, centre.y, centre.x + 1, centre.y + 1});
            if (shot == nullptr) return false;
            const std::uint32_t pixel = PixelOf(shot, 0, 0);
            g_object_unref(shot);
            if (pixel != 0x3060C0) return false;
            frameDisabledByBrowser = !frame->IsEnabled();
            while (grid.GetElementById("image" + std::to_string(cells))) ++cells;
            SaveScreenshot(system.ScreenRect(), "designer-skin-browser.png");
            win::Injector(system).Click(centre);
            stage = kChosen;
            return false;
          }
          case kChosen:
            if (ui.GetSkinBrowserHandler().GetSelectedGuid().empty()) return false;
            ClickOn(system, browser, "button_use");
            stage = kUsed;
            return false;
          case kUsed:
            if (browser.IsVisible() || !frame->IsEnabled()) return false;
            skinAfter = Registry::Instance().GetDocument().GetModel().settings.skinName;
            ClickOn(system, main, "button_cancel");
            stage = kDone;
            return false;
          case kDone:
            // The new skin is a change not yet saved: it is offered, and let go.
            if (GtkDialog* question = FindBox(MainWindowHandler::kSaveQuestion)) {
              gtk_dialog_response(question, GTK_RESPONSE_NO);
              return true;
            }
            return false;
        }
        return false;
      },
      std::chrono::seconds(180));

  const int code = run.Run();

  EXPECT_FALSE(watcher.timedOut) << "stopped at stage " << stage
                                 << (watcher.boxesLeftOpen.empty() ? "" : ": " + watcher.boxesLeftOpen.front());
  EXPECT_EQ(code, 1);
  // As the page holds it: its empty elements have no closing slash.
  EXPECT_EQ(offer, "Found <b>2</b> new and <b>1</b> updated skins.<br><br>Would you like to import them now?");
  EXPECT_TRUE(frameDisabledByOffer);
  EXPECT_TRUE(frameDisabledByBrowser);
  EXPECT_EQ(cells, 3);
  EXPECT_NE(skinBefore, "Azure");
  EXPECT_EQ(skinAfter, "Azure");
}

TEST(DesignerOnScreen, EndingTheRunWhileTheOlderSchemesAreComparedStopsTheComparison) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  DesignerRun run;
  // Enough schemes that the comparison is still under way when the run ends.
  const fs::path schemes = fs::path(OldTwsEnvironment::Instance().GetLegacyFolder()) / "Schemes";
  for (int i = 0; i < 800; ++i) {
    skins::testing::WriteFile(schemes / ("S" + std::to_string(i) + ".kvs"), skins::testing::KvsBytes({}), 100);
  }

  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  std::atomic<bool> cancelled{false}, found{false};
  std::vector<boost::signals2::scoped_connection> heard;
  Watcher watcher(
      [&]() -> bool {
        if (FindFrame(system) == nullptr) return false;
        SchemeImporter& importer = Registry::Instance().GetImporter();
        heard.emplace_back(importer.ScanCancelled.connect([&] { cancelled = true; }));
        heard.emplace_back(importer.UpdatesFound.connect([&](int, int) { found = true; }));
        QuitApplication(1);
        return true;
      },
      std::chrono::seconds(180));

  const int code = run.Run();
  heard.clear();

  EXPECT_FALSE(watcher.timedOut);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(found);
}

// The pictures of the designer: both tabs of the main window, every kind of
// editor of both property pages open, the skin browser, the menu in a skin
// chosen there and the skin update window, written into the folder
// VELLIARD_SCREENSHOTS names (by default "screenshots" in the build folder).
// scripts/make-screenshots.sh runs it from a program folder that ships the
// real skins, so that the pictures show the gallery a new user gets; without
// them the gallery holds three coloured skins.
TEST(DesignerOnScreen, EveryPageAndEveryKindOfEditorShows) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  const char* wanted = std::getenv("VELLIARD_SCREENSHOTS");
  const fs::path folder = wanted != nullptr && *wanted != '\0' ? fs::path(wanted)
                                                                 : fs::path(VELLIARD_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  DesignerRun run;
  const bool shipped = fs::exists(fs::path(GetModuleDirectory()) / "kvsguid.tsv");
  if (!shipped) {
    SkinRepository repository;
    repository.PutSkin(ColouredSkin(1, "Azure", 0x3060C0));
    repository.PutSkin(ColouredSkin(2, "Ember", 0xC03030));
    repository.PutSkin(ColouredSkin(3, "Moss", 0x30A050));
  }
  // The skin put on the menu: one of the shipped ones when there are.
  const std::string chosenSkin = shipped ? "AzureDarkGlow" : "Azure";
  const fs::path schemes = fs::path(OldTwsEnvironment::Instance().GetLegacyFolder()) / "Schemes";
  skins::testing::WriteFile(schemes / "Dusk.kvs", skins::testing::KvsBytes({false, "Dusk", 0, 0, 1}), 100);

  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  enum Stage { kOffered, kStructure, kEditors, kAppearance, kBrowsing, kChosen, kUsed, kPointed, kDone };
  Stage stage = kOffered;
  PropertiesCtrl* page = nullptr;
  std::string pageName;
  GWCDeepIterator row;
  bool clicked = false;
  int settle = 0;
  // The preview as the appearance tab first drew it, and since when the
  // chosen skin's preview has been awaited.
  Content firstPreview;
  std::chrono::steady_clock::time_point restyling;
  bool previewDrawn = false;
  std::set<const GWCFeel*> shot;
  std::vector<std::string> written, notShown;
  auto save = [&](const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    if (GdkPixbuf* picture = Screenshot(system.ScreenRect())) {
      if (gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, "compression", "9", nullptr)) written.push_back(name);
      g_object_unref(picture);
    }
  };
  // Painted by the layer is not yet shown by the server: the caption strip
  // that every window of the designer has tells (in the desktop's palette,
  // when the pictures are made in a dark theme).
  auto onScreen = [](win::Window& w) {
    const win::Rect r = w.Bounds();
    GdkPixbuf* picture = Screenshot(r);
    if (picture == nullptr) return false;
    const platform::graphics::Argb strip = platform::graphics::DesktopColour(0xFF2B3A4A) & 0xFFFFFF;
    const bool shown = PixelOf(picture, r.Width() / 2, 10) == strip;
    g_object_unref(picture);
    return shown;
  };
  // What the preview pane shows, nothing while it cannot be read.
  auto previewPane = [](MainWindow& main) {
    MenuPreviewView& view = main.GetMenuPreviewView();
    return view.GetWindow().ClientToScreen(view.GetWindow().ClientRect());
  };
  auto preview = [&](MainWindow& main) {
    Content content;
    if (!main.GetMenuPreviewView().IsDocumentComplete()) return content;
    if (GdkPixbuf* picture = Screenshot(previewPane(main))) {
      content = ContentOf(picture);
      g_object_unref(picture);
    }
    return content;
  };
  // A plain page has a handful of colours; the menu's bar brings many.
  const auto showsMenu = [](const Content& content) { return content.colours > 8; };
  auto feelName = [](PropertiesCtrl& ctrl, const GWCFeel* feel) {
    for (const auto& [name, f] : ctrl.Feels()) {
      if (f.get() == feel) return name;
    }
    return std::string("default");
  };
  // The next row of the page whose kind of editor has no picture yet.
  auto nextRow = [&](GWCDeepIterator from) {
    for (; !from.IsEnd(); ++from) {
      const GWCPropertyItem* item = *from;
      if (item != nullptr && !IsCategoryItem(item) && item->GetFeel() != nullptr && !shot.count(item->GetFeel())) break;
    }
    return from;
  };
  auto startPage = [&](PropertiesCtrl& ctrl, const std::string& name) {
    page = &ctrl;
    pageName = name;
    row = nextRow(ctrl.GetFirstRow());
    clicked = false;
  };
  Watcher watcher(
      [&]() -> bool {
        MainFrame* frame = FindFrame(system);
        if (frame == nullptr) return false;
        MainWindow& main = frame->GetMainWindow();
        UserInterface& ui = Registry::Instance().GetUserInterface();
        SkinUpdateWindow& update = ui.GetSkinUpdateWindow();
        SkinBrowserWindow& browser = ui.GetSkinBrowserWindow();
        // A dialog that an editor's button opened is closed unanswered; the
        // question about unsaved changes at the end lets them go.
        if (GtkDialog* question = FindBox(MainWindowHandler::kSaveQuestion)) {
          gtk_dialog_response(question, GTK_RESPONSE_NO);
          return false;
        }
        GList* tops = gtk_window_list_toplevels();
        for (GList* l = tops; l != nullptr; l = l->next) {
          if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
            gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
          }
        }
        g_list_free(tops);
        if (frame->HasPendingPaint() || update.HasPendingPaint() || browser.HasPendingPaint()) return false;
        // What the layer painted reaches the screen a moment later.
        if (settle > 0) {
          --settle;
          return false;
        }
        settle = 3;
        switch (stage) {
          case kOffered:
            if (!update.IsVisible() || !frame->IsVisible() || !onScreen(update)) return false;
            save("skin-update-window");
            ClickOn(system, update, "button_later");
            stage = kStructure;
            return false;
          case kStructure:
            if (update.IsVisible() || !frame->IsEnabled() || !onScreen(*frame)) return false;
            save("main-window-structure");
            startPage(main.GetItemView(), "item-properties");
            stage = kEditors;
            return false;
          case kEditors: {
            if (row.IsEnd()) {
              win::Injector(system).Key(win::vk::kEscape);
              if (pageName == "item-properties") {
                ClickOn(system, main, "tab_appearance");
                stage = kAppearance;
              } else {
                ClickOn(system, main, "button_choose_skin");
                stage = kBrowsing;
              }
              return false;
            }
            if (!clicked) {
              // Scrolled there first, as the keys do, so that the editor is
              // placed where the row is shown.
              page->GetListWindow()->EnsureVisible(row);
              page->SelectItem(row);
              const win::Rect cell = (*row)->GetValueRect(page->GetItemRect(row));
              GWCPropertyList& list = *page->GetListWindow();
              win::Injector(system).Click(win::Injector::At(list, cell.Centre()));
              clicked = true;
              return false;
            }
            win::Window* editor = page->GetListWindow()->GetInPlaceControl();
            if (auto* drop = dynamic_cast<GWCInPlaceList*>(editor); drop != nullptr && !drop->IsOpen()) {
              win::Injector keys(system);
              keys.KeyDown(win::vk::kAlt);
              keys.Key(win::vk::kDown);
              keys.KeyUp(win::vk::kAlt);
              return false;
            }
            const std::string kind = feelName(*page, (*row)->GetFeel());
            if (editor == nullptr || !editor->IsVisible()) notShown.push_back(pageName + " " + kind);
            save(pageName + "-" + kind);
            shot.insert((*row)->GetFeel());
            win::Injector(system).Key(win::vk::kEscape);
            row = nextRow(row);
            clicked = false;
            return false;
          }
          case kAppearance:
            if (!main.GetElementById("button_choose_skin")->IsVisible()) return false;
            firstPreview = preview(main);
            if (!showsMenu(firstPreview)) return false;
            startPage(main.GetOptionsView(), "menu-options");
            stage = kEditors;
            return false;
          case kBrowsing: {
            SkinGrid& grid = browser.GetGrid();
            if (!browser.IsVisible() || !grid.GetElementById("image0") || !onScreen(browser)) return false;
            save("skin-browser");
            // The skin meant for the pictures when the first page shows it,
            // else the page's first.
            const std::vector<Skin>& skins = ui.GetSkinBrowserHandler().GetSkins();
            const auto chosen = std::find_if(skins.begin(), skins.end(),
                                             [&](const Skin& s) { return s.name == chosenSkin; });
            const std::size_t index = chosen != skins.end() ? static_cast<std::size_t>(chosen - skins.begin()) : 0;
            ClickOn(system, grid, ("image" + std::to_string(index)).c_str());
            stage = kChosen;
            return false;
          }
          case kChosen:
            if (ui.GetSkinBrowserHandler().GetSelectedGuid().empty()) return false;
            ClickOn(system, browser, "button_use");
            restyling = std::chrono::steady_clock::now();
            stage = kUsed;
            return false;
          case kUsed: {
            if (browser.IsVisible() || !frame->IsEnabled()) return false;
            // The menu in its new skin; a skin that looks like the old one
            // is taken as it is after a while.
            const Content now = preview(main);
            if (!showsMenu(now)) return false;
            if (now.colours == firstPreview.colours && now.box == firstPreview.box &&
                std::chrono::steady_clock::now() - restyling < std::chrono::seconds(15)) {
              return false;
            }
            // The options from their top, and the first folder of the menu
            // open under the pointer, as a person would look at them.
            PropertiesCtrl& options = main.GetOptionsView();
            options.GetListWindow()->EnsureVisible(options.GetFirstRow());
            options.SelectItem(options.GetFirstRow());
            if (win::testing::PointerAvailable()) {
              const win::Rect pane = previewPane(main);
              win::testing::MovePointer({pane.left + now.box.left + 20, pane.top + now.box.top + now.box.Height() / 2});
            }
            settle = 10;
            stage = kPointed;
            return false;
          }
          case kPointed:
            previewDrawn = showsMenu(preview(main));
            save("main-window-appearance");
            ClickOn(system, main, "button_cancel");
            stage = kDone;
            return false;
          case kDone:
            // Until the question about the skin's change has been answered.
            return false;
        }
        return false;
      },
      std::chrono::seconds(180));

  run.Run();

  EXPECT_FALSE(watcher.timedOut) << "stopped at stage " << stage << " on " << pageName
                                 << (watcher.boxesLeftOpen.empty() ? "" : ": " + watcher.boxesLeftOpen.front());
  EXPECT_TRUE(notShown.empty()) << notShown.front();
  EXPECT_TRUE(previewDrawn);
  for (const char* name : {"skin-update-window", "main-window-structure", "main-window-appearance", "skin-browser",
                           "item-properties-edit", "menu-options-list"}) {
    EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
  }
}

// An import of older schemes, cancelled while it runs (after `delay`, or
// half way where the machine imports faster than that): the click may
// arrive while a snapshot keeps the loop going for the import. The window
// goes, the designer goes on, and the run ends.
void CancelAnImportAfter(std::chrono::milliseconds delay) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  DesignerRun run;
  const fs::path schemes = fs::path(OldTwsEnvironment::Instance().GetLegacyFolder()) / "Schemes";
  constexpr int kSchemes = 100;
  for (int i = 0; i < kSchemes; ++i) {
    skins::testing::WriteFile(schemes / ("Old" + std::to_string(i) + ".kvs"),
                              skins::testing::KvsBytes({false, "Old" + std::to_string(i), 0, 0, i}), 100);
  }

  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  enum Stage { kOffered, kImporting, kCancelled, kDone };
  Stage stage = kOffered;
  std::atomic<int> progress{0};
  std::vector<boost::signals2::scoped_connection> heard;
  auto started = std::chrono::steady_clock::now();
  Watcher watcher(
      [&]() -> bool {
        MainFrame* frame = FindFrame(system);
        if (frame == nullptr) return false;
        SkinUpdateWindow& update = Registry::Instance().GetUserInterface().GetSkinUpdateWindow();
        switch (stage) {
          case kOffered:
            if (!update.IsVisible() || update.HasPendingPaint() || !update.GetElementById("button_yes")) return false;
            heard.emplace_back(Registry::Instance().GetImporter().ImportProgress.connect(
                [&](const std::string&, int current, int) { progress = current; }));
            ClickOn(system, update, "button_yes");
            started = std::chrono::steady_clock::now();
            stage = kImporting;
            return false;
          case kImporting:
            if (!update.GetElementById("button_cancel") || progress == 0) return false;
            if (std::chrono::steady_clock::now() - started < delay && progress < kSchemes / 2) return false;
            ClickOn(system, update, "button_cancel");
            stage = kCancelled;
            return false;
          case kCancelled:
            if (update.IsVisible() || !frame->IsEnabled()) return false;
            ClickOn(system, frame->GetMainWindow(), "button_cancel");
            stage = kDone;
            return true;
          case kDone:
            return true;
        }
        return false;
      },
      std::chrono::seconds(180));

  const int code = run.Run();
  heard.clear();

  EXPECT_FALSE(watcher.timedOut) << "stopped at stage " << stage
                                 << (watcher.boxesLeftOpen.empty() ? "" : ": " + watcher.boxesLeftOpen.front());
  EXPECT_EQ(code, 1);
  EXPECT_GT(progress, 0);
  EXPECT_LT(progress, kSchemes);
}

TEST(DesignerOnScreen, ImportCancelledAtOnceEndsAndTheDesignerGoesOn) { CancelAnImportAfter(std::chrono::milliseconds(0)); }

TEST(DesignerOnScreen, ImportCancelledAfterASecondEndsAndTheDesignerGoesOn) {
  CancelAnImportAfter(std::chrono::milliseconds(1000));
}

// Steps run one after the other from inside the designer's loop: each is
// asked again on every tick until it answers true.
class Script {
 public:
  using Step = std::function<bool()>;
  Script& Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // True once every step has answered true.
  bool Tick() {
    while (next_ < steps_.size() && steps_[next_]()) ++next_;
    return next_ == steps_.size();
  }
  std::size_t Reached() const { return next_; }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

// The frame on the screen with nothing left to paint.
bool Shown(win::WindowSystem& system) {
  MainFrame* frame = FindFrame(system);
  if (frame == nullptr) return false;
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  GtkWidget* native = backend->NativeWindow(*frame);
  return native != nullptr && gtk_widget_get_mapped(native) && !frame->HasPendingPaint();
}

// The labels of the buttons that answer Yes, No and Cancel ("-" for none).
std::vector<std::string> ButtonsOf(GtkDialog* box) {
  std::vector<std::string> labels;
  for (int response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL}) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(box, response);
    labels.push_back(button != nullptr && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : "-");
  }
  return labels;
}

// Every way out of a run with a change not yet saved asks first; each
// answer does what it says, and the run ends with 1 (Done alone ends with
// 0). The window manager's close is asked for as Alt+F4 asks for it.
TEST(DesignerOnScreen, EveryWayOutWithUnsavedChangesAsksAndEachAnswerHolds) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  enum class Way { CloseButton, CancelButton, WindowManager, Open };
  struct Case {
    const char* what;
    Way way;
    std::vector<int> answers;  // a response, or 0 for the Escape key
    int code;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"close button, save", Way::CloseButton, {GTK_RESPONSE_YES}, 1, true},
      {"cancel button, discard", Way::CancelButton, {GTK_RESPONSE_NO}, 1, false},
      {"window manager, Escape, then discard", Way::WindowManager, {0, GTK_RESPONSE_NO}, 1, false},
      {"open, cancel, then done", Way::Open, {GTK_RESPONSE_CANCEL}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignerRun run;
    win::WindowSystem system(std::make_unique<win::GtkBackend>());
    auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
    std::vector<std::string> buttons;
    std::string title;
    bool stayedOpen = true, dialogShown = false;
    std::size_t answered = 0;
    int settle = 0;
    const auto leave = [&] {
      MainFrame* frame = FindFrame(system);
      MainWindow& main = frame->GetMainWindow();
      switch (c.way) {
        case Way::CloseButton:
          ClickOn(system, main, "button_close");
          break;
        case Way::CancelButton:
          ClickOn(system, main, "button_cancel");
          break;
        case Way::WindowManager:
          gtk_window_close(GTK_WINDOW(backend->NativeWindow(*frame)));
          break;
        case Way::Open:
          ClickOn(system, main, "button_import");
          break;
      }
    };
    Script script;
    script
        .Then([&] {
          if (!Shown(system)) return false;
          Menu::Document& document = Registry::Instance().GetDocument();
          MenuModel& model = document.GetModel();
          MenuTree::SetItemText(true, model.items.at(kRootId).children[0], "Changed", model, &document.GetListener());
          document.SetModified();
          // The desktop shows the mark too (the window switcher, the task bar).
          title = gtk_window_get_title(GTK_WINDOW(backend->NativeWindow(*FindFrame(system))));
          leave();
          return true;
        });
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      script.Then([&, i] {
        GtkDialog* box = FindBox(MainWindowHandler::kSaveQuestion);
        if (box == nullptr) return false;
        buttons = ButtonsOf(box);
        if (c.answers[i] == 0) {
          // The key a person presses, once the box has had time to take
          // the keyboard.
          if (++settle < 5) return false;
          win::testing::TapKey(GDK_KEY_Escape);
        } else {
          gtk_dialog_response(box, c.answers[i]);
        }
        ++answered;
        return true;
      });
      if (i + 1 < c.answers.size() || c.way == Way::Open) {
        // Cancelled: the designer goes on with the menu as it was, and no
        // file dialog came.
        script.Then([&] {
          if (FindBox(MainWindowHandler::kSaveQuestion) != nullptr) return false;
          stayedOpen = stayedOpen && FindFrame(system) != nullptr &&
                       Registry::Instance().GetDocument().HasUnsavedChanges();
          GList* tops = gtk_window_list_toplevels();
          for (GList* l = tops; l != nullptr; l = l->next) {
            if (GTK_IS_FILE_CHOOSER(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) dialogShown = true;
          }
          g_list_free(tops);
          if (c.way == Way::Open) {
            ClickOn(system, FindFrame(system)->GetMainWindow(), "button_done");
          } else {
            leave();
          }
          return true;
        });
      }
    }
    Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));

    const int code = run.Run();

    EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(answered, c.answers.size());
    EXPECT_EQ(buttons, (std::vector<std::string>{"_Save", "_Discard", "_Cancel"}));
    EXPECT_EQ(title, "menu.tws * - Tarnwick");
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dialogShown);
    Menu::Document saved;
    saved.Open(run.Document().string());
    const MenuModel& m = saved.GetModel();
    EXPECT_EQ(m.items.at(m.items.at(kRootId).children[0]).data.text == "Changed", c.saved);
  }
}

// Another program's end of the desktop's clipboard and selection: a child
// process, its input written and its output collected without holding the
// loop, which must answer the child meanwhile.
class OtherProgram {
 public:
  explicit OtherProgram(std::vector<std::string> args, const std::string& input = std::string()) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_newv(argv.data(),
                                 static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                               G_SUBPROCESS_FLAGS_STDOUT_PIPE),
                                 &error);
    if (process_ == nullptr) {
      ADD_FAILURE() << args[0] << ": " << (error != nullptr ? error->message : "cannot start");
      if (error != nullptr) g_error_free(error);
      return;
    }
    g_subprocess_communicate_utf8_async(process_, input.c_str(), nullptr, &OtherProgram::Done, state_.get());
  }
  ~OtherProgram() {
    if (process_ == nullptr) return;
    // One that still serves its text (a clipboard owner) is ended here.
    if (!state_->done) g_subprocess_force_exit(process_);
    while (!state_->done) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(process_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool Ended() const { return state_->done; }
  const std::string& Output() const { return state_->output; }

 private:
  struct State {
    bool done = false;
    std::string output;
  };
  static void Done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<State*>(data);
    gchar* out = nullptr;
    g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr);
    if (out != nullptr) state->output = out;
    g_free(out);
    state->done = true;
  }

  GSubprocess* process_ = nullptr;
  std::unique_ptr<State> state_ = std::make_unique<State>();
};

// An address copied in another program pastes into Destination URL; text
// copied or selected in the designer pastes into another program; the
// other program's selection pastes with a middle click.
TEST(DesignerOnScreen, TheClipboardAndTheSelectionGoBothWaysWithAnotherProgram) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  win::Injector keys(system);
  const auto ctrl = [&keys](int key) {
    keys.KeyDown(win::vk::kControl);
    keys.Key(key);
    keys.KeyUp(win::vk::kControl);
  };
  const std::string link = "http://example.com/from-browser";
  std::unique_ptr<OtherProgram> owner, copied, selected;
  std::string url, afterMiddleClick;
  ItemId item = kNoItem;
  int wait = 0;
  const auto editor = [&]() -> win::Window* {
    return FindFrame(system)->GetMainWindow().GetItemView().GetListWindow()->GetInPlaceControl();
  };
  const auto openUrl = [&] {
    MainWindow& main = FindFrame(system)->GetMainWindow();
    main.GetItemView().BeginEditById(3);
    return editor() != nullptr && editor()->HasFocus();
  };
  Script script;
  script
      .Then([&] {
        if (!Shown(system)) return false;
        MainWindow& main = FindFrame(system)->GetMainWindow();
        const MenuModel& model = Registry::Instance().GetDocument().GetModel();
        item = model.items.at(kRootId).children[0];
        main.GetEditorView().ViewState().Reset(item, model);
        main.GetEditorView().Refresh();
        Registry::Instance().GetUserInterface().GetItemHandler().Refresh();
        owner = std::make_unique<OtherProgram>(std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard",
                                                                        "-i"},
                                               link);
        return true;
      })
      .Then([&] { return ++wait > 5 && openUrl(); })  // the other program holds the clipboard by now
      .Then([&] {
        ctrl('V');
        keys.Key(win::vk::kReturn);
        return true;
      })
      .Then([&] {
        url = Registry::Instance().GetDocument().GetModel().items.at(item).data.Property("URL");
        if (url.empty()) return false;
        // Selected by keys, copied with Ctrl+C: both boards hold it.
        if (!openUrl()) return false;
        keys.Key(win::vk::kEnd);
        keys.KeyDown(win::vk::kShift);
        keys.Key(win::vk::kHome);
        keys.KeyUp(win::vk::kShift);
        ctrl('C');
        return true;
      })
      .Then([&] {
        copied = std::make_unique<OtherProgram>(std::vector<std::string>{"xclip", "-o", "-selection", "clipboard"});
        return true;
      })
      .Then([&] {
        if (!copied->Ended()) return false;
        selected = std::make_unique<OtherProgram>(std::vector<std::string>{"xclip", "-o", "-selection", "primary"});
        return true;
      })
      .Then([&] {
        if (!selected->Ended()) return false;
        owner = std::make_unique<OtherProgram>(std::vector<std::string>{"xclip", "-quiet", "-selection", "primary",
                                                                        "-i"},
                                               "#top");
        wait = 0;
        return true;
      })
      .Then([&] {
        if (++wait < 5) return false;
        win::Window* field = editor();
        if (field == nullptr) return false;
        keys.Key(win::vk::kEnd);
        win::Injector(system).Click(win::Injector::At(*field, {field->ClientRect().Width() - 2, 5}),
                                    win::MouseButton::Middle);
        return true;
      })
      .Then([&] {
        if (editor() == nullptr || editor()->Text() == link) return false;
        afterMiddleClick = editor()->Text();
        keys.Key(win::vk::kEscape);
        QuitApplication(1);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));

  run.Run();
  owner.reset();

  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached();
  EXPECT_EQ(url, link);
  ASSERT_TRUE(copied && selected);
  EXPECT_EQ(copied->Output(), link);
  EXPECT_EQ(selected->Output(), link);
  EXPECT_EQ(afterMiddleClick, link + "#top");
}

// Types `text` on the keyboard of the X server, Shift held for capitals.
void TypeOnTheKeyboard(const std::string& text) {
  for (const char ch : text) {
    const bool upper = ch >= 'A' && ch <= 'Z';
    if (upper) win::testing::PressKey(GDK_KEY_Shift_L);
    win::testing::TapKey(upper ? GDK_KEY_a + (ch - 'A') : static_cast<unsigned long>(static_cast<unsigned char>(ch)));
    if (upper) win::testing::ReleaseKey(GDK_KEY_Shift_L);
  }
}

void Chord(unsigned long modifierKey, unsigned long key) {
  win::testing::PressKey(modifierKey);
  win::testing::TapKey(key);
  win::testing::ReleaseKey(modifierKey);
}

std::string Shape(const ItemMap& items, ItemId id = kRootId) {
  std::string out;
  for (ItemId child : items.at(id).children) {
    const MenuItem& item = items.at(child);
    if (item.IsPlaceholder()) continue;
    out += item.data.text;
    const std::string below = Shape(items, child);
    if (!below.empty()) out += "(" + below + ")";
    out += ",";
  }
  return out;
}

// A letter made with the Compose key, a shifted sign and plain letters typed
// on the tree: the desktop's input method (GTK's own, pinned here) composes
// the letter, and the caption starts with what was typed, not with the keys.
TEST(DesignerOnScreen, TheInputMethodsTextStartsAndFillsTheCaptionWhole) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_TRUE(win::testing::PointerAvailable());
  ASSERT_TRUE(win::testing::MapKey(GDK_KEY_Multi_key));
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  const std::string want = "\xc3\xa9" "a!k";
  std::string caption;
  int settle = 0;
  Script script;
  script
      .Then([&] {
        MainFrame* frame = FindFrame(system);
        if (!Shown(system) || !gtk_window_is_active(GTK_WINDOW(backend->NativeWindow(*frame))) ||
            !frame->GetMainWindow().GetEditorView().HasFocus() || ++settle < 3) {
          return false;
        }
        win::testing::TapKey(GDK_KEY_Multi_key);
        win::testing::TapKey(GDK_KEY_e);
        win::testing::TapKey(GDK_KEY_apostrophe);
        win::testing::TapKey(GDK_KEY_a);
        Chord(GDK_KEY_Shift_L, GDK_KEY_1);
        win::testing::TapKey(GDK_KEY_k);
        win::testing::TapKey(GDK_KEY_Escape);
        return true;
      })
      .Then([&] {
        const ItemMap& items = Registry::Instance().GetDocument().GetModel().items;
        const ItemId typed = MenuTree::FindDepthFirst(
            kRootId, [&](ItemId id, const ItemMap& m) { return m.at(id).data.text == want; }, items);
        if (typed == kNoItem && !FindFrame(system)->GetMainWindow().GetEditorView().HasFocus()) return false;
        caption = Shape(items);
        if (typed == kNoItem) return false;
        QuitApplication(1);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));
  run.RunOnANewMenu();
  g_unsetenv("GTK_IM_MODULE");
  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached() << " with " << caption;
  EXPECT_EQ(caption, want + ",");
}

// Which control has the keyboard: a view by name, or the page's element.
std::string FocusedControl(win::WindowSystem& system, MainWindow& main) {
  win::Window* f = system.Focus();
  auto in = [f](win::Window& w) { return f == &w || (f != nullptr && f->IsDescendantOf(&w)); };
  if (f == nullptr) return "nothing";
  if (in(main.GetEditorView())) return "tree";
  if (in(main.GetItemView())) return "grid";
  if (in(main.GetOptionsView())) return "options";
  if (f == &main) {
    const platform::html::ElementPtr e = main.GetPage().Focus();
    return e ? "#" + e->GetAttribute("id") : "page";
  }
  return "another window";
}

// The pixels of a page element's box as the frame shows them.
std::vector<std::uint32_t> PixelsOf(MainFrame& frame, MainWindow& main, const std::string& id) {
  const platform::html::ElementPtr e = main.GetElementById(id);
  if (!e) return {};
  const platform::html::Rect box = e->BorderBox();
  const platform::html::Rect view = main.GetPage().View();
  const win::Point origin = main.ClientToScreen(win::Point{box.x - view.x, box.y - view.y}) - frame.WindowRect().TopLeft();
  const int scale = frame.System()->ScaleFactor();
  return win::testing::ShownPixels(
      frame, {origin.x * scale, origin.y * scale, (origin.x + box.width) * scale, (origin.y + box.height) * scale});
}

// Tab from the tree goes round every control of the structure tab (the tab
// itself, each enabled button, the tree and the grid) and back to the
// tree; Shift+Tab goes the same round backwards. Each button looks
// different while it has the keyboard.
TEST(DesignerOnScreen, TabAndShiftTabGoRoundEveryControlEachShowingTheFocus) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_TRUE(win::testing::PointerAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  std::vector<std::string> forward, backward, unmarked;
  std::map<std::string, std::vector<std::uint32_t>> focusedLook;
  int settle = 0;
  auto expectingFocusOn = [&](std::vector<std::string>* list, unsigned long modifier) {
    return [&, list, modifier] {
      std::vector<std::string>& visited = *list;
      MainFrame* frame = FindFrame(system);
      MainWindow& main = frame->GetMainWindow();
      if (frame->HasPendingPaint() || ++settle < 2) return false;
      settle = 0;
      const std::string now = FocusedControl(system, main);
      if (!visited.empty() && now == visited.back()) return false;  // the key is still on its way
      if (!visited.empty() && now == visited.front()) return true;
      if (visited.size() > 30) return true;
      visited.push_back(now);
      if (now[0] == '#') focusedLook[now] = PixelsOf(*frame, main, now.substr(1));
      if (modifier != 0) {
        Chord(modifier, GDK_KEY_Tab);
      } else {
        win::testing::TapKey(GDK_KEY_Tab);
      }
      return false;
    };
  };
  Script script;
  script
      .Then([&] {
        MainFrame* frame = FindFrame(system);
        return Shown(system) && gtk_window_is_active(GTK_WINDOW(backend->NativeWindow(*frame))) &&
               frame->GetMainWindow().GetEditorView().HasFocus() && ++settle >= 3;
      })
      .Then(expectingFocusOn(&forward, 0))
      .Then([&] {
        // Each button seen with the keyboard looks different without it.
        MainFrame* frame = FindFrame(system);
        if (frame->HasPendingPaint()) return false;
        for (const auto& [id, look] : focusedLook) {
          if (look.empty() || PixelsOf(*frame, frame->GetMainWindow(), id.substr(1)) == look) unmarked.push_back(id);
        }
        settle = 0;
        return true;
      })
      .Then(expectingFocusOn(&backward, GDK_KEY_Shift_L))
      .Then([&] {
        QuitApplication(1);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));
  run.RunOnANewMenu();
  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached();
  for (const char* control : {"tree", "grid", "#tab_structure", "#button_insert", "#button_rotate", "#button_sample",
                              "#button_import", "#button_export", "#button_done", "#button_cancel", "#button_close"}) {
    EXPECT_EQ(std::count(forward.begin(), forward.end(), control), 1) << control;
  }
  ASSERT_FALSE(forward.empty());
  EXPECT_EQ(forward.front(), "tree");
  EXPECT_EQ(forward.size(), std::set<std::string>(forward.begin(), forward.end()).size());
  // Backwards: the same controls, from the tree the other way round.
  std::vector<std::string> reversed{forward.front()};
  reversed.insert(reversed.end(), forward.rbegin(), forward.rend() - 1);
  EXPECT_EQ(backward, reversed);
  EXPECT_TRUE(unmarked.empty()) << unmarked.front();
}

// The skin browser's round: its search box, its buttons, the grid of skins
// and the pager, with Tab as with Shift+Tab the other way.
TEST(DesignerOnScreen, TheSkinBrowsersTabGoesRoundSearchGridPagerAndButtons) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_TRUE(win::testing::PointerAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  std::vector<std::string> forward, backward;
  int settle = 0;
  auto control = [&](SkinBrowserWindow& browser) -> std::string {
    win::Window* f = system.Focus();
    auto in = [f](win::Window& w) { return f == &w || (f != nullptr && f->IsDescendantOf(&w)); };
    if (f == nullptr) return "nothing";
    if (in(browser.GetSearchBox())) return "search";
    if (in(browser.GetGrid())) return "grid";
    if (in(browser.GetPager())) return "pager";
    if (f == &browser) {
      const platform::html::ElementPtr e = browser.GetPage().Focus();
      return e ? "#" + e->GetAttribute("id") : "page";
    }
    return "another window";
  };
  auto round = [&](std::vector<std::string>* list, unsigned long modifier) {
    return [&, list, modifier] {
      SkinBrowserWindow& browser = Registry::Instance().GetUserInterface().GetSkinBrowserWindow();
      if (browser.HasPendingPaint() || ++settle < 2) return false;
      settle = 0;
      const std::string now = control(browser);
      if (!list->empty() && now == list->back()) return false;
      if (!list->empty() && now == list->front()) return true;
      if (list->size() > 20) return true;
      list->push_back(now);
      if (modifier != 0) {
        Chord(modifier, GDK_KEY_Tab);
      } else {
        win::testing::TapKey(GDK_KEY_Tab);
      }
      return false;
    };
  };
  Script script;
  script
      .Then([&] {
        MainFrame* frame = FindFrame(system);
        if (!Shown(system) || ++settle < 3) return false;
        settle = 0;
        ClickOn(system, frame->GetMainWindow(), "tab_appearance");
        return true;
      })
      .Then([&] {
        MainWindow& main = FindFrame(system)->GetMainWindow();
        if (!main.GetElementById("button_choose_skin")->IsVisible() || main.HasPendingPaint()) return false;
        ClickOn(system, main, "button_choose_skin");
        return true;
      })
      .Then([&] {
        UserInterface& ui = Registry::Instance().GetUserInterface();
        SkinBrowserWindow& browser = ui.GetSkinBrowserWindow();
        return browser.IsVisible() && !browser.HasPendingPaint() && system.Focus() != nullptr && system.Focus()->TopLevel() == browser.TopLevel() && ++settle >= 3;
      })
      .Then(round(&forward, 0))
      .Then(round(&backward, GDK_KEY_Shift_L))
      .Then([&] {
        QuitApplication(1);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));
  run.RunOnANewMenu();
  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached();
  for (const char* c : {"search", "#button_search", "#button_browse_all", "#button_favorites", "grid", "pager",
                        "#button_use", "#button_close"}) {
    EXPECT_EQ(std::count(forward.begin(), forward.end(), c), 1) << c;
  }
  ASSERT_FALSE(forward.empty());
  std::vector<std::string> reversed{forward.front()};
  reversed.insert(reversed.end(), forward.rbegin(), forward.rend() - 1);
  EXPECT_EQ(backward, reversed);
}

// Ten items in three levels typed on the tree, the menu turned with F9,
// the tabs switched, and Done pressed by its access key with a name typed
// into the save dialog: the keyboard of the X server alone, no pointer.
TEST(DesignerOnScreen, AMenuIsBuiltTurnedSavedAndFinishedWithTheKeyboardAlone) {
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_TRUE(win::testing::PointerAvailable());
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  // Each typed caption ends with Esc, which hands the keyboard back to the
  // tree; the arrows go down into an item's level and back.
  struct Move {
    const char* caption;  // typed on the tree; null: only the key
    unsigned long key;    // after it; 0: none
  };
  const std::vector<Move> moves = {
      {"Home", GDK_KEY_Right},     {"Products", GDK_KEY_Down}, {"Hardware", GDK_KEY_Right},
      {"Laptops", GDK_KEY_Down},   {"Desktops", GDK_KEY_Left}, {nullptr, GDK_KEY_Down},
      {"Software", GDK_KEY_Down},  {"Services", GDK_KEY_Left}, {nullptr, GDK_KEY_Right},
      {"Support", GDK_KEY_Down},   {"Contact", GDK_KEY_Down},  {"FAQ", 0},
  };
  const fs::path saveAs = run.Folder() / "built.tws";
  std::string builtShape, titleBefore, titleAfter, lookBefore, lookAfter;
  bool treeHadTheKeyboard = false, appearanceShown = false, saveDialog = false;
  std::size_t move = 0;
  int settle = 0;
  Script script;
  script
      .Then([&] {
        MainFrame* frame = FindFrame(system);
        if (!Shown(system) || !gtk_window_is_active(GTK_WINDOW(backend->NativeWindow(*frame))) || ++settle < 3) {
          return false;
        }
        treeHadTheKeyboard = frame->GetMainWindow().GetEditorView().HasFocus();
        titleBefore = frame->GetMainWindow().GetElementById("title")->InnerText();
        return true;
      })
      .Then([&] {
        // A move once the one before has come through: its caption is in
        // the menu and the tree has the keyboard back.
        MainWindow& main = FindFrame(system)->GetMainWindow();
        const ItemMap& items = Registry::Instance().GetDocument().GetModel().items;
        const bool settled = main.GetEditorView().HasFocus() &&
                             (move == 0 || moves[move - 1].caption == nullptr ||
                              MenuTree::FindDepthFirst(kRootId,
                                                       [&](ItemId id, const ItemMap& m) {
                                                         return m.at(id).data.text == moves[move - 1].caption;
                                                       },
                                                       items) != kNoItem);
        if (!settled || ++settle < 2) return false;
        settle = 0;
        if (move < moves.size()) {
          const Move& m = moves[move++];
          if (m.caption != nullptr) {
            TypeOnTheKeyboard(m.caption);
            win::testing::TapKey(GDK_KEY_Escape);
          }
          if (m.key != 0) win::testing::TapKey(m.key);
          return false;
        }
        const Menu::Document& document = Registry::Instance().GetDocument();
        builtShape = Shape(document.GetModel().items);
        titleAfter = FindFrame(system)->GetMainWindow().GetElementById("title")->InnerText();
        const MenuSettings& s = document.GetModel().settings;
        lookBefore = s.skinName + "/" + std::to_string(s.orientation);
        win::testing::TapKey(GDK_KEY_F9);  // turned
        Chord(GDK_KEY_Control_L, GDK_KEY_Tab);
        return true;
      })
      .Then([&] {
        MainWindow& main = FindFrame(system)->GetMainWindow();
        if (!main.GetOptionsView().IsVisible()) return false;
        appearanceShown = true;
        const MenuModel& model = Registry::Instance().GetDocument().GetModel();
        lookAfter = model.settings.skinName + "/" + std::to_string(model.settings.orientation);
        Chord(GDK_KEY_Alt_L, GDK_KEY_d);  // Done
        settle = 0;
        return true;
      })
      .Then([&] {
        // The menu has no file yet: the save dialog asks for one.
        GList* tops = gtk_window_list_toplevels();
        GtkWidget* chooser = nullptr;
        for (GList* l = tops; l != nullptr; l = l->next) {
          if (GTK_IS_FILE_CHOOSER(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) chooser = GTK_WIDGET(l->data);
        }
        g_list_free(tops);
        if (chooser == nullptr) return false;
        saveDialog = true;
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), run.Folder().c_str());
        if (++settle < 5) return false;
        TypeOnTheKeyboard("built");
        return true;
      })
      .Then([&] {
        if (++settle < 10) return false;
        win::testing::TapKey(GDK_KEY_Return);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));

  const int code = run.RunOnANewMenu();

  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached() << ", move " << move
                                 << (watcher.boxesLeftOpen.empty() ? "" : ": " + watcher.boxesLeftOpen.front());
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(treeHadTheKeyboard);
  EXPECT_EQ(titleBefore, "Untitled - Tarnwick");
  EXPECT_EQ(titleAfter, "Untitled * - Tarnwick");
  const std::string shape = "Home,Products(Hardware(Laptops,Desktops,),Software,Services,),Support(Contact,FAQ,),";
  EXPECT_EQ(builtShape, shape);
  EXPECT_NE(lookAfter, lookBefore);
  EXPECT_TRUE(appearanceShown);
  EXPECT_TRUE(saveDialog);
  // Saved where the dialog said, and generated where the hand-over said.
  ASSERT_TRUE(fs::exists(saveAs));
  Menu::Document saved;
  saved.Open(saveAs.string());
  EXPECT_EQ(Shape(saved.GetModel().items), shape);
  EXPECT_TRUE(fs::exists(run.Site() / "menu.htm"));
}

// The box around the pixels of a width x height picture (0xRRGGBB, row by
// row) that stand out from its commonest colour: an element's text.
win::Rect InkOf(const std::vector<std::uint32_t>& pixels, int width) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t p : pixels) ++counts[p & 0xFFFFFF];
  std::uint32_t ground = 0;
  int most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) ground = colour, most = n;
  }
  const auto level = [](std::uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
  win::Rect ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (std::abs(level(pixels[i] & 0xFFFFFF) - level(ground)) < 3 * 80) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
  }
  return ink;
}

// Run with a larger desktop text size (GDK_DPI_SCALE=1.5, see
// CMakeLists.txt): the designer is shown half again as large, its text
// with it, each label still inside its tab or button, and the least size
// of the main window grows too.
TEST(DesignerOnScreen, ALargerDesktopTextSizeShowsTheDesignerLargerWithNothingClipped) {
  const char* env = std::getenv("GDK_DPI_SCALE");
  if (env == nullptr || std::string(env) != "1.5") GTEST_SKIP() << "run with GDK_DPI_SCALE=1.5";
  ASSERT_TRUE(win::GtkBackend::DisplayAvailable());
  ASSERT_EQ(win::desktop_zoom::Current(), 1.5);
  DesignerRun run;
  win::WindowSystem system(std::make_unique<win::GtkBackend>());
  auto* backend = static_cast<win::GtkBackend*>(&system.GetBackend());
  const std::vector<std::string> ids{"tab_structure", "tab_appearance", "button_insert", "button_done",
                                     "button_cancel"};
  struct Measured {
    win::Rect box;        // on the screen
    win::Rect layerInk;   // in the layer's picture, at its scale
    win::Rect screenInk;  // on the screen, relative to `box`
  };
  std::map<std::string, Measured> measured;
  win::Size shownSize, layerSize, leastShown, least;
  int settle = 0;
  Script script;
  script
      .Then([&] { return Shown(system) && ++settle >= 3; })
      .Then([&] {
        MainFrame* frame = FindFrame(system);
        MainWindow& main = frame->GetMainWindow();
        if (frame->HasPendingPaint()) return false;
        GtkWidget* native = backend->NativeWindow(*frame);
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(native), &width, &height);
        shownSize = {width, height};
        layerSize = frame->Bounds().GetSize();
        leastShown = win::testing::ServerMinimumSize(native);
        least = frame->MinimumSize();
        const int scale = system.ScaleFactor();
        for (const std::string& id : ids) {
          const platform::html::ElementPtr e = main.GetElementById(id);
          if (!e) continue;
          const platform::html::Rect b = e->BorderBox();
          const platform::html::Rect view = main.GetPage().View();
          const win::Point at = main.ClientToScreen(win::Point{b.x - view.x, b.y - view.y});
          // Inside the element's border.
          const win::Rect inner = win::Rect::At(at, {b.width, b.height}).Inflate(-2, -2);
          const win::Rect inFrame = inner.Offset(-frame->WindowRect().left, -frame->WindowRect().top);
          Measured m;
          m.layerInk = InkOf(win::testing::ShownPixels(*frame, {inFrame.left * scale, inFrame.top * scale,
                                                                 inFrame.right * scale, inFrame.bottom * scale}),
                             inner.Width() * scale);
          m.box = win::desktop_zoom::ToDesktop(inner, 1.5);
          GdkPixbuf* shot = Screenshot(inner);
          if (shot == nullptr) return false;
          std::vector<std::uint32_t> pixels;
          for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
            for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) pixels.push_back(PixelOf(shot, x, y));
          }
          m.screenInk = InkOf(pixels, gdk_pixbuf_get_width(shot));
          g_object_unref(shot);
          measured[id] = m;
        }
        QuitApplication(1);
        return true;
      });
  Watcher watcher([&] { return script.Tick(); }, std::chrono::seconds(180));
  run.RunOnANewMenu();
  EXPECT_FALSE(watcher.timedOut) << "stopped at step " << script.Reached();
  EXPECT_EQ(system.ScaleFactor(), 2);
  EXPECT_EQ(shownSize, win::desktop_zoom::ToDesktop(layerSize, 1.5));
  EXPECT_GT(least.width, 0);
  EXPECT_EQ(leastShown, win::desktop_zoom::ToDesktop(least, 1.5));
  ASSERT_EQ(measured.size(), ids.size());
  for (const auto& [id, m] : measured) {
    SCOPED_TRACE(id);
    ASSERT_FALSE(m.layerInk.IsEmpty());
    ASSERT_FALSE(m.screenInk.IsEmpty());
    // The layer's picture is made at scale 2 and shown at 1.5: the text
    // on the screen is three quarters of it (a pixel either way for the
    // softened edges), half again as tall as at the default size.
    EXPECT_NEAR(m.screenInk.Height(), m.layerInk.Height() * 0.75, 2.0);
    EXPECT_NEAR(m.screenInk.Width(), m.layerInk.Width() * 0.75, 2.0);
    EXPECT_GE(m.screenInk.Height() * 4, m.layerInk.Height() / 2 * 5);
    // Nothing of the label is cut off by its box.
    EXPECT_GT(m.screenInk.left, 0);
    EXPECT_GT(m.screenInk.top, 0);
    EXPECT_LT(m.screenInk.right, m.box.Width());
    EXPECT_LT(m.screenInk.bottom, m.box.Height());
  }
}

}  // namespace
