#include "app/MenuPreviewView.h"

#include <gtest/gtest.h>

#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;

namespace {

TEST(MenuPreviewViewTest, BackAndForwardFollowTheBrowsersReports) {
  MenuPreviewView view;
  int fired = 0;
  view.StateChanged.connect([&fired] { ++fired; });
  struct Case {
    int command, enable;
    bool back, forward, fires;
  };
  for (const Case& c : {
           Case{2, 0xFFFF, true, false, true},
           Case{1, 0xFFFF, true, true, true},
           Case{-1, 0, true, true, false},  // all commands: not looked at
           Case{2, 1, false, true, true},   // only the full true value enables
           Case{1, -1, false, false, true},
           Case{1, 0xFFFF, false, true, true},
           Case{3, 0xFFFF, false, true, true},  // another command: the flags stay
           Case{1, 0, false, false, true},
       }) {
    SCOPED_TRACE(std::to_string(c.command) + " " + std::to_string(c.enable));
    fired = 0;
    view.OnCommandStateChange(c.command, c.enable);
    EXPECT_EQ(view.CanGoBack(), c.back);
    EXPECT_EQ(view.CanGoForward(), c.forward);
    EXPECT_EQ(fired, c.fires ? 1 : 0);
  }
}

// Without a screen the pane is there for the page to place, but it has no
// browser and never counts as shown.
TEST(MenuPreviewViewTest, WithoutAScreenThePaneIsNeverShown) {
  win::WindowSystem system(std::make_unique<win::HeadlessBackend>());
  win::Window parent;
  win::CreateParams p;
  p.rect = {0, 0, 400, 300};
  p.style = win::style::kPopup | win::style::kVisible;
  ASSERT_TRUE(parent.Create(p));
  MenuPreviewView view;
  ASSERT_TRUE(view.Create(win::style::kChild | win::style::kVisible, {10, 10, 210, 110}, &parent, 0));
  EXPECT_TRUE(view.GetWindow().IsVisible());
  EXPECT_EQ(view.GetWindow().Parent(), &parent);
  EXPECT_FALSE(view.IsCreated());
  EXPECT_FALSE(view.IsShown());
  EXPECT_THROW(view.ShowPage("/nowhere/index.htm"), std::runtime_error);
}

}  // namespace
