#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "app/MainFrame.h"
#include "app/MenuPreviewView.h"
#include "document/MenuDocument.h"
#include "platform/window/Accessible.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;
using Command = MainWindow::Command;
using Tab = MainWindow::Tab;

namespace {

// A preview window with history states to set.
class FakePreview : public win::Window, public MainWindow::PreviewView {
 public:
  bool back = false, forward = false;

  bool Make(win::Window& parent) {
    win::CreateParams p;
    p.parent = &parent;
    p.style = win::style::kChild | win::style::kVisible | win::style::kClipSiblings;
    return Create(p);
  }
  win::Window& GetWindow() override { return *this; }
  bool CanGoBack() const override { return back; }
  bool CanGoForward() const override { return forward; }
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : system_(std::make_unique<win::HeadlessBackend>(win::Size{1280, 800}, win::Rect{0, 0, 1024, 738})),
                     input_(system_) {
    EXPECT_TRUE(frame_.Create(win::style::kPopup, win::Rect{}, nullptr, 0));
    EXPECT_TRUE(main().LoadPage(std::string(VELLIARD_SOURCE_DIR) + "/runtime/Resource/main_window.html"));
    main().TabSignal.connect([this](const Tab& t) { fired_.push_back("tab " + std::to_string(static_cast<int>(t))); });
    main().CommandSignal.connect(
        [this](const Command& c) { fired_.push_back("command " + std::to_string(static_cast<int>(c))); });
    frame_.Show(win::ShowCommand::Show);
    Pump();
  }

  MainWindow& main() { return frame_.GetMainWindow(); }
  void Pump() { ASSERT_TRUE(system_.PumpUntilIdle()); }

  // Clicks the middle of the element with this id.
  void ClickOn(const std::string& id) {
    const auto e = main().GetElementById(id);
    ASSERT_TRUE(e) << id;
    const platform::html::Rect box = e->BorderBox();
    ASSERT_FALSE(box.Empty()) << id;
    input_.Click(win::Injector::At(main(), {box.x + box.width / 2, box.y + box.height / 2}));
    Pump();
  }

  bool Disabled(Command c) { return main().GetElementById(MainWindow::IdOf(c))->HasAttribute("disabled"); }
  std::string SelectedTab() {
    return main().GetAttribute(main().SelectFirst(main().GetRootElement(), "[panel][selected]"), "id");
  }

  win::WindowSystem system_;
  win::Injector input_;
  MainFrame frame_;
  std::vector<std::string> fired_;
};

TEST_F(MainWindowTest, ElementIdsMapToTabsAndCommands) {
  const char* const commands[] = {"button_close",  "button_done",   "button_cancel",     "button_import",
                                  "button_export", "button_rotate", "button_insert",     "button_remove",
                                  "button_remove_all", "button_sample", "button_choose_skin", "button_back",
                                  "button_forward"};
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(commands[i]);
    EXPECT_EQ(MainWindow::CommandOf(commands[i]), static_cast<Command>(i + 1));
    EXPECT_EQ(MainWindow::IdOf(static_cast<Command>(i + 1)), commands[i]);
    EXPECT_FALSE(MainWindow::TabOf(commands[i]));
  }
  EXPECT_EQ(MainWindow::TabOf("tab_structure"), Tab::Structure);
  EXPECT_EQ(MainWindow::TabOf("tab_appearance"), Tab::Appearance);
  EXPECT_EQ(MainWindow::TabOf("tab_help"), Tab::Help);
  for (const char* other : {"", "Button_done", "button_done ", "tab", "menu_editor"}) {
    EXPECT_FALSE(MainWindow::CommandOf(other)) << other;
    EXPECT_FALSE(MainWindow::TabOf(other)) << other;
  }
  EXPECT_EQ(MainWindow::IdOf(static_cast<Command>(14)), "");
  EXPECT_EQ(MainWindow::IdOf(static_cast<Tab>(0)), "");

  // The page carries every id the window relies on.
  for (const char* id : commands) EXPECT_TRUE(main().GetElementById(id)) << id;
  for (const char* id : {"menu_editor", "item_properties", "menu_preview", "menu_options"}) {
    EXPECT_TRUE(main().GetElementById(id)) << id;
  }
}

TEST_F(MainWindowTest, ClicksOnTheButtonsAndTabsFireTheSignals) {
  ClickOn("button_done");
  ClickOn("button_sample");
  ClickOn("tab_appearance");
  EXPECT_EQ(SelectedTab(), "tab_appearance");
  ClickOn("button_choose_skin");
  ClickOn("tab_appearance");  // already selected: nothing
  ClickOn("tab_help");
  EXPECT_EQ(fired_, (std::vector<std::string>{"command 2", "command 10", "tab 2", "command 11", "tab 3"}));

  // A disabled button and an element that is no command fire nothing.
  fired_.clear();
  main().SelectTab(Tab::Structure);
  EXPECT_EQ(fired_, std::vector<std::string>{"tab 1"});
  fired_.clear();
  main().SetCommandEnabled(Command::Insert, false);
  ClickOn("button_insert");
  ClickOn("title");
  HostNotification unknown;
  unknown.code = HostNotification::kCommand;
  unknown.text = "button_unknown";
  EXPECT_FALSE(main().OnCommandElement(unknown));
  EXPECT_TRUE(fired_.empty());
}

TEST_F(MainWindowTest, CommandStatesFollowTheTreeAndThePreview) {
  // Without a menu and a preview the five buttons are disabled; the others
  // never are.
  main().UpdateCommandStates();
  for (Command c : {Command::Insert, Command::Remove, Command::RemoveAll, Command::Back, Command::Forward}) {
    EXPECT_TRUE(Disabled(c)) << static_cast<int>(c);
  }
  for (Command c : {Command::Done, Command::Cancel, Command::Rotate, Command::Sample, Command::Import}) {
    EXPECT_FALSE(Disabled(c)) << static_cast<int>(c);
  }

  Menu::Document document;
  MenuEditorView& tree = main().GetEditorView();
  tree.Attach(&document.GetModel(), &document.GetListener());
  document.AttachViewState(&tree.ViewState());
  FakePreview preview;
  ASSERT_TRUE(preview.Make(main()));
  main().SetPreviewView(&preview);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool insert, remove, all, back, forward;
  };
  const std::vector<Case> cases = {
      // The new menu's closing placeholder is current: it cannot go.
      {"sample", [&] { document.New(); }, true, false, true, false, false},
      {"first item", [&] { tree.ViewState().Reset(kRootId, document.GetModel()); }, true, true, true, true, false},
      {"emptied", [&] { document.Clear(); }, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    preview.back = c.back;
    preview.forward = c.forward;
    main().UpdateCommandStates();
    EXPECT_EQ(Disabled(Command::Insert), !c.insert);
    EXPECT_EQ(Disabled(Command::Remove), !c.remove);
    EXPECT_EQ(Disabled(Command::RemoveAll), !c.all);
    EXPECT_EQ(Disabled(Command::Back), !c.back);
    EXPECT_EQ(Disabled(Command::Forward), !c.forward);
  }
  document.AttachViewState(nullptr);
  tree.Detach();
}

TEST_F(MainWindowTest, ViewsFillTheirElementsAndHideWithTheirPanel) {
  MenuEditorView& tree = main().GetEditorView();
  ItemPropertiesView& item = main().GetItemView();
  MenuOptionsView& options = main().GetOptionsView();
  Pump();
  const platform::html::Rect editor = main().GetElementById("menu_editor")->ContentBox();
  EXPECT_EQ(tree.Parent(), &main());
  EXPECT_EQ(tree.Bounds(), (win::Rect{editor.x, editor.y, editor.x + editor.width, editor.y + editor.height}));
  EXPECT_GT(editor.width, 200);
  EXPECT_GT(editor.height, 200);
  const platform::html::Rect page = main().GetElementById("item_properties")->ContentBox();
  EXPECT_EQ(item.Bounds(), (win::Rect{page.x, page.y, page.x + page.width, page.y + page.height}));
  // A reader entering a grid or the preview hears which one it is.
  EXPECT_EQ(win::AccessibleSelfOf(item).name, "Item properties");
  EXPECT_EQ(win::AccessibleSelfOf(options).name, "Menu options");
  EXPECT_EQ(win::AccessibleNameOf(main().GetMenuPreviewView().GetWindow()), "Menu preview");
  EXPECT_TRUE(tree.IsVisible());
  EXPECT_TRUE(item.IsVisible());
  EXPECT_FALSE(options.IsVisible());

  // The structure tab gives the tree the focus; the appearance tab shows
  // the option grid and focuses it.
  main().FocusCurrentPanel();
  EXPECT_TRUE(tree.HasFocus());
  main().SelectTab(Tab::Appearance);
  Pump();
  EXPECT_FALSE(tree.IsVisible());
  EXPECT_FALSE(item.IsVisible());
  EXPECT_TRUE(options.IsVisible());
  const platform::html::Rect grid = main().GetElementById("menu_options")->ContentBox();
  EXPECT_EQ(options.Bounds(), (win::Rect{grid.x, grid.y, grid.x + grid.width, grid.y + grid.height}));
  main().FocusCurrentPanel();
  ASSERT_NE(system_.Focus(), nullptr);
  EXPECT_TRUE(system_.Focus() == &options || system_.Focus()->IsDescendantOf(&options));

  main().SelectTab(Tab::Help);
  Pump();
  EXPECT_FALSE(options.IsVisible());
  EXPECT_FALSE(tree.IsVisible());
  // The help tab has no pane: its tab keeps the keyboard, in sight.
  main().FocusCurrentPanel();
  EXPECT_EQ(system_.Focus(), &main());
  EXPECT_EQ(main().GetPage().Focus(), main().GetElementById("tab_help"));
}

TEST_F(MainWindowTest, TheTopStripDragsTheFrameButItsRightEndIsThePages) {
  const win::Rect before = frame_.Bounds();
  const win::Point grab = win::Injector::At(main(), {200, 10});
  input_.Drag(grab, {grab.x + 40, grab.y + 25});
  Pump();
  EXPECT_EQ(frame_.Bounds(), before.Offset(40, 25));
  EXPECT_TRUE(fired_.empty());

  // The close button sits in the last 36 pixels of the strip.
  ClickOn("button_close");
  EXPECT_EQ(fired_, std::vector<std::string>{"command 1"});
  const platform::html::Rect close = main().GetElementById("button_close")->BorderBox();
  EXPECT_GE(close.x, main().ClientRect().Width() - MainWindow::kDragStripEndWidth);
  EXPECT_LT(close.y + close.height, MainWindow::kDragStripHeight);
}

// The keyboard alone: Tab round the buttons and the views, Ctrl+Tab and
// Ctrl+Page Down between the tabs, F6 between the views, Alt with the
// underlined letter, Enter for the default button and Space for the one
// with the focus.
class MainWindowKeysTest : public MainWindowTest {
 protected:
  void Press(int key, unsigned modifiers = 0) {
    if (modifiers & win::modifier::kControl) input_.KeyDown(win::vk::kControl);
    if (modifiers & win::modifier::kShift) input_.KeyDown(win::vk::kShift);
    if (modifiers & win::modifier::kAlt) input_.KeyDown(win::vk::kAlt);
    input_.Key(key);
    if (modifiers & win::modifier::kAlt) input_.KeyUp(win::vk::kAlt);
    if (modifiers & win::modifier::kShift) input_.KeyUp(win::vk::kShift);
    if (modifiers & win::modifier::kControl) input_.KeyUp(win::vk::kControl);
    Pump();
  }
  std::string Focused() {
    const auto stop = main().FocusedStop();
    return stop ? stop->GetAttribute("id") : std::string("none");
  }
};

TEST_F(MainWindowKeysTest, TabVisitsEveryButtonTabAndViewInPageOrderAndShowsWhere) {
  Menu::Document document;
  MenuEditorView& tree = main().GetEditorView();
  tree.Attach(&document.GetModel(), &document.GetListener());
  document.AttachViewState(&tree.ViewState());
  document.New();
  tree.ViewState().Reset(kRootId, document.GetModel());
  main().UpdateCommandStates();

  // From Done on, round the page to the tree (whose own Tab moves on to
  // the item grid, which hands the keyboard back to the tree).
  const std::vector<std::string> order = {"button_cancel", "button_close",  "tab_structure",
                                          "button_insert", "button_remove", "button_rotate",
                                          "button_remove_all", "button_sample", "button_import",
                                          "button_export", "menu_editor"};
  main().FocusStop(main().GetElementById("button_done"));
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Press(win::vk::kTab);
    visited.push_back(Focused());
  }
  EXPECT_EQ(visited, order);
  main().FocusStop(main().GetElementById("button_done"));
  Press(win::vk::kTab, win::modifier::kShift);
  EXPECT_EQ(Focused(), "item_properties");
  main().GetEditorView().SetFocus();
  Pump();
  // The tree's frame shows where the keyboard is; a button's own look does.
  EXPECT_TRUE(tree.HasFocus());
  EXPECT_TRUE(main().GetElementById("menu_editor")->State() & platform::html::kStateFocus);
  Press(win::vk::kTab, win::modifier::kShift);
  EXPECT_EQ(Focused(), "button_export");
  EXPECT_TRUE(main().GetElementById("button_export")->State() & platform::html::kStateFocus);
  EXPECT_FALSE(main().GetElementById("menu_editor")->State() & platform::html::kStateFocus);
  // A disabled button is passed over.
  main().SetCommandEnabled(Command::Import, false);
  Press(win::vk::kTab, win::modifier::kShift);
  EXPECT_EQ(Focused(), "button_sample");
  EXPECT_TRUE(fired_.empty());

  // Space presses the button with the focus, Enter too; Enter elsewhere on
  // the page is the default button's.
  Press(win::vk::kSpace);
  Press(win::vk::kReturn);
  main().FocusStop(main().GetElementById("tab_structure"));
  Press(win::vk::kReturn);
  EXPECT_EQ(fired_, (std::vector<std::string>{"command 10", "command 10", "command 2"}));
  document.AttachViewState(nullptr);
  tree.Detach();
}

TEST_F(MainWindowKeysTest, CtrlTabSwitchesTabsF6SwitchesViewsAltPressesButtons) {
  struct Case {
    int key;
    unsigned modifiers;
    const char* tab;
  };
  const unsigned ctrl = win::modifier::kControl, shift = win::modifier::kShift;
  main().FocusCurrentPanel();
  for (const Case& c : {Case{win::vk::kTab, ctrl, "tab_appearance"}, Case{win::vk::kPageDown, ctrl, "tab_help"},
                        Case{win::vk::kTab, ctrl, "tab_help"},  // no tab after the last
                        Case{win::vk::kPageUp, ctrl, "tab_appearance"},
                        Case{win::vk::kTab, ctrl | shift, "tab_structure"}}) {
    SCOPED_TRACE(c.tab);
    Press(c.key, c.modifiers);
    EXPECT_EQ(SelectedTab(), c.tab);
  }

  // F6 from view to view of the tab shown, round; Shift+F6 back.
  const int f6 = win::vk::kF1 + 5;
  main().GetEditorView().SetFocus();
  Press(f6);
  EXPECT_EQ(Focused(), "item_properties");
  Press(f6);
  EXPECT_EQ(Focused(), "menu_editor");
  Press(f6, shift);
  EXPECT_EQ(Focused(), "item_properties");

  // Alt with the underlined letter, from wherever the keyboard is; a
  // disabled button's letter does nothing, and so does a letter no button
  // has.
  fired_.clear();
  Press('D', win::modifier::kAlt);
  Press('A', win::modifier::kAlt);
  EXPECT_EQ(SelectedTab(), "tab_appearance");
  main().SetCommandEnabled(Command::Back, false);
  Press('B', win::modifier::kAlt);
  Press('X', win::modifier::kAlt);
  Press('K', win::modifier::kAlt);
  EXPECT_EQ(fired_, (std::vector<std::string>{"command 2", "tab 2", "command 11"}));
  // Every button and tab shows its letter underlined.
  for (const auto& e : main().GetPage().SelectAll(main().GetRootElement(), "[accesskey]")) {
    SCOPED_TRACE(e->GetAttribute("id"));
    const auto underlined = main().GetPage().SelectFirst(e, "u");
    ASSERT_TRUE(underlined);
    EXPECT_EQ(underlined->InnerText().size(), 1u);
    EXPECT_EQ(std::tolower(static_cast<unsigned char>(underlined->InnerText()[0])), e->GetAttribute("accesskey")[0]);
  }
}

}  // namespace
