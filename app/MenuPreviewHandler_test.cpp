#include "app/MenuPreviewHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainWindowHandler.h"
#include "app/MenuPreviewView.h"
#include "document/MenuDocument.h"
#include "platform/registry/RegistryStore.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/WindowSystem.h"

namespace registry = platform::registry;
namespace ui = platform::ui;
namespace win = platform::window;

namespace {

const std::vector<std::string> kSoundKey = {"AppEvents", "Schemes", "Apps", "Explorer", "Navigating", ".Current"};

// The navigation sound under the current user as "default|original", "-"
// for a value that is not there.
std::string Sound() {
  std::string out[2];
  const char* names[] = {"", "OriginalValue"};
  for (int i = 0; i < 2; ++i) {
    registry::Value value;
    const bool there =
        registry::GetValue(registry::Root::CurrentUser, kSoundKey, names[i], value) == registry::Status::Ok;
    out[i] = there ? value.data.substr(0, value.data.find('\0')) : "-";
  }
  return out[0] + "|" + out[1];
}

// A preview that counts as shown whenever its pane is, and notes the pages
// it is given instead of loading them.
class TestPreview : public MenuPreviewView {
 public:
  std::vector<std::string> pages;
  bool IsShown() const override { return PaneVisible(); }
  void ShowPage(const std::string& path) override { pages.push_back(path); }
};

// The main window with the handlers as the user interface wires them: the
// document's change signal and the appearance tab refresh the preview.
class MenuPreviewHandlerTest : public ::testing::Test {
 protected:
  MenuPreviewHandlerTest() {
    bool created = false;
    registry::CreateKey(registry::Root::CurrentUser, kSoundKey, created);
    registry::SetValue(registry::Root::CurrentUser, kSoundKey, "",
                       registry::Value{registry::kExpandString, std::string("click.wav", 10)});
    EXPECT_TRUE(frame_.Create(win::style::kPopup, win::Rect{}, nullptr, 0));
    EXPECT_TRUE(main().LoadPage(std::string(VELLIARD_SOURCE_DIR) + "/runtime/Resource/main_window.html"));
    EXPECT_TRUE(preview_.Create(win::style::kChild | win::style::kVisible | win::style::kClipSiblings, win::Rect{},
                                &main(), 0));
    main().SetPreviewView(&preview_);
    mainHandler_.SetPreviewHandler(&handler_);
    document_.changed.connect([this] { handler_.Refresh(); });
    frame_.Show(win::ShowCommand::Show);
    Pump();
  }

  MainWindow& main() { return frame_.GetMainWindow(); }
  void Pump() { ASSERT_TRUE(system_.PumpUntilIdle()); }
  void ClickOn(const std::string& id) {
    const platform::html::Rect box = main().GetElementById(id)->BorderBox();
    input_.Click(win::Injector::At(main(), {box.x + box.width / 2, box.y + box.height / 2}));
    Pump();
  }
  std::string Generate() {
    soundWhileGenerating_.push_back(Sound());
    if (failure_) throw std::runtime_error(failure_);
    return "/previews/" + std::to_string(soundWhileGenerating_.size()) + "/index.htm";
  }

  platform::testing::Sandbox sandbox_;
  ui::ScriptedUi ui_;
  ui::ScopedUi uiInstalled_{ui_};
  win::WindowSystem system_{std::make_unique<win::HeadlessBackend>(win::Size{1280, 800}, win::Rect{0, 0, 1024, 738})};
  win::Injector input_{system_};
  TestPreview preview_;
  MainFrame frame_;
  Menu::Document document_;
  const char* failure_ = nullptr;
  std::vector<std::string> soundWhileGenerating_;
  MenuPreviewHandler handler_{preview_, main(), [this] { return Generate(); }};
  MainWindowHandler mainHandler_{main()};
};

TEST_F(MenuPreviewHandlerTest, ThePreviewIsMadeOnlyWhileItsPaneIsShown) {
  // The structure tab hides the pane: a change makes no preview.
  document_.SetModified();
  EXPECT_TRUE(soundWhileGenerating_.empty());

  // Showing the appearance tab makes one, silently, with a history entry.
  ClickOn("tab_appearance");
  EXPECT_EQ(preview_.pages, std::vector<std::string>{"/previews/1/index.htm"});
  EXPECT_EQ(soundWhileGenerating_, std::vector<std::string>{"|click.wav"});
  EXPECT_EQ(Sound(), "click.wav|-");
  // While it is shown every change makes a new one.
  document_.SetModified();
  EXPECT_EQ(preview_.pages.size(), 2u);

  // Other tabs hide it again.
  ClickOn("tab_help");
  document_.SetModified();
  main().SelectTab(MainWindow::Tab::Structure);
  Pump();
  document_.SetModified();
  EXPECT_EQ(preview_.pages.size(), 2u);
  EXPECT_TRUE(ui_.Shown().empty());
}

TEST_F(MenuPreviewHandlerTest, AFailedPreviewGivesTheSoundBackAndIsTold) {
  failure_ = "no room for the preview";
  main().SelectTab(MainWindow::Tab::Structure);
  Pump();
  // From the tab the failure is told in a box, and the tab is shown all the
  // same.
  ClickOn("tab_appearance");
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].caption, "Error");
  EXPECT_EQ(ui_.Shown()[0].text, "no room for the preview");
  EXPECT_EQ(main().GetAttribute(main().SelectFirst(main().GetRootElement(), "[panel][selected]"), "id"),
            "tab_appearance");
  // From a document change it goes on to whoever changed the document.
  EXPECT_THROW(document_.SetModified(), std::runtime_error);
  EXPECT_EQ(soundWhileGenerating_, (std::vector<std::string>{"|click.wav", "|click.wav"}));
  EXPECT_EQ(Sound(), "click.wav|-");
  EXPECT_TRUE(preview_.pages.empty());
}

TEST_F(MenuPreviewHandlerTest, TheBackAndForwardButtonsFollowThePreviewsHistory) {
  auto disabled = [this](const char* id) { return main().GetElementById(id)->HasAttribute("disabled"); };
  main().UpdateCommandStates();
  EXPECT_TRUE(disabled("button_back"));
  preview_.OnCommandStateChange(2, 0xFFFF);
  EXPECT_FALSE(disabled("button_back"));
  EXPECT_TRUE(disabled("button_forward"));
  preview_.OnCommandStateChange(1, 0xFFFF);
  preview_.OnCommandStateChange(2, 0);
  EXPECT_TRUE(disabled("button_back"));
  EXPECT_FALSE(disabled("button_forward"));
}

}  // namespace
