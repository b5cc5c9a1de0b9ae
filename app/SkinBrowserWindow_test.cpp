/*
 * Drives a real skin browser window on a headless system with injected mouse and key input, then
 * checks its layout, shape, reported commands, search box and wait block. The fixture loads the
 * page from the source tree and records every command as its number, so a test acts, pumps the
 * messages, and compares what it finds. The last test needs no window: it hands events straight to
 * an EditBoxHandler and compares what its slots heard.
 */
#include "app/SkinBrowserWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/ControlValue.h"
#include "platform/window/Accessible.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/controls/EditControl.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// The macro must expand to a string literal, as it is joined to the literal beside it; callers
// append bare file names after the final slash.
const std::string kPages = VELLIARD_SOURCE_DIR "/runtime/Resource/SkinBrowserWindow/";

// Read as binary so that line endings stay as they are in the file; one that cannot be opened
// gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The browser on its own page, sized so that the grid gets 520 x 426: two
// columns of three rows of cells at least 200 x 72 with a name under them.
class SkinBrowserWindowTest : public win::testing::HeadlessTest {
 protected:
  // The checks here are EXPECT, since an ASSERT returns from its function and cannot be used in a
  // constructor.
  SkinBrowserWindowTest() {
    EXPECT_TRUE(window.Create(win::style::kPopup, {100, 50, 656, 624}, nullptr, 0));
    window.LoadStyles();  // before the page: done once it is loaded
    EXPECT_TRUE(window.LoadPage(kPages + "skin_browser_window.html"));
    window.Show(win::ShowCommand::Show);
    window.CommandSignal.connect(
        [this](const SkinBrowserWindow::Command& c) { commands.push_back(static_cast<int>(c)); });
    Pump();
  }

  // The id must exist on the page, as the element is used unchecked. The box is in the window's
  // own coordinates, and At converts its centre for the injector.
  win::Point Centre(const std::string& id) {
    const html::Rect box = window.GetElementById(id)->BorderBox();
    return win::Injector::At(window, {box.x + box.width / 2, box.y + box.height / 2});
  }
  void Click(const std::string& id) {
    input_.Click(Centre(id));
    Pump();
    Advance(1000);  // no double clicks
  }
  // Looked up afresh on each call. Value reads through the page element, a different route from
  // EditControl::Text, so the tests can compare the two.
  html::ElementPtr Box() { return window.GetElementById("search_query"); }
  std::string Value() { return ControlValue::Get(Box()).ToString(); }

  SkinBrowserWindow window;
  std::vector<int> commands;
};

TEST_F(SkinBrowserWindowTest, GridAndPagerSitInTheirElements) {
  const html::Rect gridBox = window.GetElementById("skin_browser_grid")->ContentBox();
  SkinGrid& grid = window.GetGrid();
  EXPECT_EQ(grid.Bounds(), (win::Rect{gridBox.x, gridBox.y, gridBox.x + 520, gridBox.y + 426}));
  EXPECT_EQ(gridBox.width, 520);
  EXPECT_EQ(gridBox.height, 426);
  // Three pictures of the least width, 200, would already need 600 of the 520, so two columns fit.
  EXPECT_EQ(grid.GetColumns(), 2);
  // Rows are 110 apart, as measured in the cell test: three take 330 of the 426, and a fourth
  // would need 440.
  EXPECT_EQ(grid.GetRows(), 3);
  // The two columns share the width: the pictures widen from 200 to 235.
  EXPECT_EQ(grid.GetCellImageWidth(), 235);
  EXPECT_TRUE(grid.IsVisible());
  EXPECT_TRUE(window.GetPager().IsVisible());
  const html::Rect pagerBox = window.GetElementById("skin_browser_pager")->ContentBox();
  EXPECT_EQ(window.GetPager().Bounds().TopLeft(), (win::Point{pagerBox.x, pagerBox.y}));

  // The style sheets beside the page, and the pictures in "base".
  EXPECT_EQ(grid.BuildStyle().rfind(ReadText(kPages + "grid.css"), 0), 0u);
  // The pager's sheet may stand anywhere in its page, while the grid's must come first: BuildStyle
  // appends its own rules after it.
  EXPECT_NE(window.GetPager().BuildPage().find(ReadText(kPages + "pager.css")), std::string::npos);
  EXPECT_EQ(grid.GetPage().Url(), kPages + "base/");

  // Rounded corners.
  ASSERT_TRUE(window.Shape().has_value());
  // Shape points count from the window's corner. The window is 556 by 574, so {555, 573} is its
  // last pixel and {278, 287} its middle.
  EXPECT_FALSE(window.Shape()->Contains({0, 0}));
  EXPECT_FALSE(window.Shape()->Contains({555, 573}));
  EXPECT_TRUE(window.Shape()->Contains({12, 0}));
  EXPECT_TRUE(window.Shape()->Contains({278, 287}));
}

TEST_F(SkinBrowserWindowTest, TheCaptionMovesTheWindowAndADoubleClickMaximisesIt) {
  EXPECT_TRUE(window.HasStyle(win::style::kSizeBox));
  EXPECT_EQ(window.MinimumSize(), (win::Size{SkinBrowserWindow::kMinWidth, SkinBrowserWindow::kMinHeight}));
  const win::Point grab = win::Injector::At(window, {200, 12});
  input_.Drag(grab, {grab.x + 30, grab.y + 20});
  Pump();
  // Both corners move by the drag's 30 and 20, so the size is unchanged.
  EXPECT_EQ(window.Bounds(), (win::Rect{130, 70, 686, 644}));

  // Lets the double click time run out, so that the drag's press cannot pair with the first click
  // below.
  Advance(1000);
  // Worked out again because the window has moved; the old grab point would now hit another part
  // of it.
  const win::Point caption = win::Injector::At(window, {200, 12});
  input_.Click(caption);
  input_.Click(caption);
  Pump();
  EXPECT_TRUE(window.IsMaximized());
  EXPECT_EQ(window.Bounds(), system_.WorkArea());
  EXPECT_FALSE(window.Shape().has_value());
  // The grid takes the room.
  EXPECT_GT(window.GetGrid().GetPageSize(), 6);
  Advance(1000);
  input_.Click(win::Injector::At(window, {200, 12}));
  input_.Click(win::Injector::At(window, {200, 12}));
  Pump();
  EXPECT_FALSE(window.IsMaximized());
  // Restoring returns to the place after the drag, not to the one given at creation.
  EXPECT_EQ(window.Bounds(), (win::Rect{130, 70, 686, 644}));
  EXPECT_TRUE(window.Shape().has_value());
  EXPECT_EQ(window.GetGrid().GetPageSize(), 6);
}

TEST_F(SkinBrowserWindowTest, CellsOfThePageStyleFillTheGridAsReckoned) {
  SkinGrid& grid = window.GetGrid();
  grid.SetImages(std::vector<gfx::Image>(17, gfx::Image(96, 64)));
  grid.SetCaptions(std::vector<std::string>(17, "Skin"));
  // The element is fetched on each call because a grid refresh builds a new page; an id without a
  // cell would be a null dereference.
  const auto box = [&](int cell) { return grid.GetElementById("image" + std::to_string(cell))->BorderBox(); };
  EXPECT_EQ(box(1).y, box(0).y);
  EXPECT_EQ(box(2).x, box(0).x);
  // The step is the picture's 235 plus 20 for padding, borders and margin.
  EXPECT_EQ(box(1).x - box(0).x, 255);
  EXPECT_EQ(box(2).y - box(0).y, 110);
  // The last row ends within a margin and a pixel of the right edge.
  const html::Rect last = box(5);
  EXPECT_LE(last.x + last.width, 520);
  EXPECT_GE(last.x + last.width, 520 - 10);
  EXPECT_LE(last.y + last.height, 426);
  // There are 17 images, but cells are made only for the page's 2 x 3 places, numbered 0 to 5.
  EXPECT_FALSE(grid.GetElementById("image6"));
  // Each cell names its skin under the picture.
  const html::ElementPtr name = grid.GetElementById("image0")->Children().back();
  EXPECT_EQ(name->InnerText(), "Skin");
  // The name is placed at the bottom inside the cell's border, which leaves 2 pixels beneath it.
  EXPECT_EQ(name->BorderBox().y + name->BorderBox().height, box(0).y + box(0).height - 2);
}

TEST_F(SkinBrowserWindowTest, ButtonsReportTheirCommands) {
  for (const char* id : {"button_browse_all", "button_favorites", "button_search", "button_use", "button_close"}) {
    Click(id);
  }
  // The buttons were clicked in the order of their command numbers.
  EXPECT_EQ(commands, (std::vector<int>{1, 2, 3, 4, 5}));
  for (int c = 1; c <= 5; ++c) {
    const auto command = static_cast<SkinBrowserWindow::Command>(c);
    EXPECT_EQ(SkinBrowserWindow::CommandOf(SkinBrowserWindow::IdOf(command)), command);
  }
  // An element that is on the page but is no button maps to no command.
  EXPECT_FALSE(SkinBrowserWindow::CommandOf("search_query"));
}

TEST_F(SkinBrowserWindowTest, SearchBoxShowsItsExampleUntilEnteredAndSearchesOnEnter) {
  // A reader hears what the box is for, never the example as its text.
  win::AccessibleSource& reading = *window.GetSearchBox().Accessibility();
  EXPECT_EQ(reading.AccessibleSelf().name, "Search by tags");
  EXPECT_EQ(reading.AccessibleSelf().value, "");
  // The example does sit in the element as its value; the "example" attribute tells it from typed
  // text, and GetSearchText leaves it out.
  EXPECT_EQ(Value(), SkinBrowserWindow::kPlaceholder);
  EXPECT_TRUE(Box()->HasAttribute("example"));
  EXPECT_EQ(window.GetSearchText(), "");

  Click("search_query");
  win::controls::EditControl& edit = window.GetSearchBox();
  EXPECT_TRUE(edit.HasFocus());
  EXPECT_EQ(Value(), "");
  EXPECT_FALSE(Box()->HasAttribute("example"));

  input_.Type("blue gr\xc3\xbcn");
  input_.Key(win::vk::kReturn);
  Pump();
  // Enter reports 3, the same command as the search button.
  EXPECT_EQ(commands, std::vector<int>{3});
  EXPECT_EQ(Value(), "blue gr\xc3\xbcn");
  // The text as typed, every character of it.
  EXPECT_EQ(edit.Text(), "blue gr\xc3\xbcn");
  EXPECT_EQ(window.GetSearchText(), "blue gr\xc3\xbcn");
  EXPECT_EQ(reading.AccessibleSelf().value, "blue gr\xc3\xbcn");

  // Back takes the final n, Delete at the start takes the b, and Right steps over the l, so the x
  // lands second: "lxue gr\xc3\xbc".
  input_.Key(win::vk::kBack);
  input_.Key(win::vk::kHome);
  input_.Key(win::vk::kDelete);
  input_.Key(win::vk::kRight);
  input_.Type("x");
  Pump();
  EXPECT_EQ(Value(), "lxue gr\xc3\xbc");

  // Leaving keeps typed text; leaving an empty box shows the example again.
  Click("button_browse_all");
  EXPECT_FALSE(edit.HasFocus());
  EXPECT_EQ(Value(), "lxue gr\xc3\xbc");
  Click("search_query");
  input_.Key(win::vk::kEnd);
  // Eight presses empty the box although the text is nine bytes long: the two-byte last letter
  // goes in one press.
  for (int i = 0; i < 8; ++i) input_.Key(win::vk::kBack);
  Pump();
  EXPECT_EQ(Value(), "");
  Click("button_browse_all");
  EXPECT_EQ(Value(), SkinBrowserWindow::kPlaceholder);
  EXPECT_TRUE(Box()->HasAttribute("example"));
  EXPECT_EQ(window.GetSearchText(), "");
  EXPECT_EQ(commands, (std::vector<int>{3, 1, 1}));
}

TEST_F(SkinBrowserWindowTest, BusyShowsTheWaitBlock) {
  const html::ElementPtr wait = window.GetElementById("wait");
  EXPECT_FALSE(wait->IsVisible());
  window.SetBusy(true);
  EXPECT_TRUE(wait->IsVisible());
  // No Pump runs after SetBusy, so the paint must have happened inside the call.
  EXPECT_FALSE(window.HasPendingPaint());  // painted at once
  window.SetBusy(false);
  EXPECT_FALSE(wait->IsVisible());
}

TEST(EditBoxHandlerTest, KeysOnTheWayDownAreTheSlotsAndStopAtTheBoxOnTheWayUp) {
  EditBoxHandler handler;
  std::vector<std::string> heard;
  handler.Key.connect([&](int code, EditBoxHandler::KeyState kind, int modifiers) {
    heard.push_back(std::to_string(code) + "/" + std::to_string(static_cast<int>(kind)) + "/" +
                    std::to_string(modifiers));
    // Only code 13 counts as handled by the slot, which lets the cases tell the slot's answer from
    // the handler's own.
    return code == 13;
  });
  handler.Focus.connect([&](EditBoxHandler::FocusState state) {
    heard.push_back(state == EditBoxHandler::FocusState::Got ? "got" : "lost");
    return false;
  });
  const html::ElementPtr box = html::Element::Create("input");
  struct Case {
    unsigned cmd;
    unsigned code;
    bool handled;
  };
  // With the sinking flag the result is the slot's: true for 13, false for 65. Without it the
  // handler returns true and the slot hears nothing, even for 65.
  for (const Case& c : {Case{html::kKeyChar | html::kSinking, 13, true}, Case{html::kKeyDown | html::kSinking, 65, false},
                        Case{html::kKeyUp, 65, true}, Case{html::kKeyChar, 13, true}}) {
    html::KeyParams p;
    p.cmd = c.cmd;
    p.keyCode = c.code;
    p.modifiers = html::kCtrl;
    EXPECT_EQ(handler.HandleElementEvent(box, html::kKeyEvents, p), c.handled) << c.cmd;
  }
  // Focus events reach the slot with or without the sinking flag. The cast gives both list items
  // one type, which the loop's braced list needs.
  for (unsigned cmd : {html::kFocusGot | html::kSinking, unsigned{html::kFocusLost}}) {
    html::FocusParams p;
    p.cmd = cmd;
    EXPECT_FALSE(handler.HandleElementEvent(box, html::kFocusEvents, p));
  }
  // Each key entry is code/kind/modifiers: "13/2/1" is a character with Ctrl and "65/0/1" a key
  // down with Ctrl. Four key events leave just two entries.
  EXPECT_EQ(heard, (std::vector<std::string>{"13/2/1", "65/0/1", "got", "lost"}));
}

}  // namespace
