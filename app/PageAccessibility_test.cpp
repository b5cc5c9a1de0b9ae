/*
 * Loads small pages into a headless window and checks the accessible nodes made from them: role,
 * name, states, parent and value. The fixture creates a host window with a child window; each test
 * loads a page, asks the host for its accessibility source and finds nodes by name or role. The
 * nodes are a snapshot. Actions go back to the source by a node's key, and a fresh list is needed
 * to see what they did to the states.
 */
#include "app/PageAccessibility.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/CHTMLayoutCtrl.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;
namespace st = platform::window::accessible_state;
using Role = platform::window::AccessibleRole;

namespace {

// Records the commands it is told of, and ties the element with the id slot to a child window.
class Host : public CHTMLayoutCtrl {
 public:
  std::vector<std::string> commands;
  std::shared_ptr<WindowControl> slot = std::make_shared<WindowControl>();

  bool OnCommandElement(const HostNotification& record) override {
    commands.push_back(record.text);
    return true;
  }
  // A window returned here makes AccessibleNodes skip the element with its whole branch.
  win::Window* ControlWindowOf(const ElementPtr& element) override {
    return GetAttribute(element, "id") == "slot" ? slot->GetWindow() : nullptr;
  }
  long OnCreateControl(Notification& n) override {
    if (GetAttribute(n.element, "id") == "slot") n.control = slot;
    return 0;
  }
};

class PageAccessibilityTest : public ::testing::Test {
 protected:
  PageAccessibilityTest() : system_(std::make_unique<win::HeadlessBackend>(), std::make_shared<win::FakeClock>()) {
    EXPECT_TRUE(host_.Create(win::style::kPopup | win::style::kVisible, {100, 50, 500, 350}, nullptr, 7));
    win::CreateParams child;
    child.parent = &host_;
    child.rect = {0, 0, 10, 10};
    child.style = win::style::kChild | win::style::kVisible;
    EXPECT_TRUE(child_.Create(child));
    // Set before a page is loaded, so that ControlWindowOf has a window to return for the slot.
    host_.slot->SetWindow(&child_);
  }

  // An ASSERT that fails here leaves only Load, not the test that called it. The command class
  // matters: its behavior is what gets a plain div listed as a button.
  void Load(const std::string& body) {
    ASSERT_TRUE(host_.LoadHtml("<html><head><title>A  page</title><style>body { margin: 0 } "
                               ".command { behavior: command; height: 20px }</style></head><body>" +
                                   body + "</body></html>",
                               "/nowhere/page.html"));
    ASSERT_TRUE(system_.PumpUntilIdle());
  }
  // The pointer leads into the given vector, so it is good only while that vector lives unchanged.
  // Among equal names the first wins.
  const win::AccessibleNode* Named(const std::vector<win::AccessibleNode>& nodes, const std::string& name) {
    for (const win::AccessibleNode& n : nodes) {
      if (n.name == name) return &n;
    }
    return nullptr;
  }

  // Declared first, so it is built before the two windows and destroyed after them.
  win::WindowSystem system_;
  Host host_;
  win::Window child_;
};

TEST_F(PageAccessibilityTest, ListsTheControlsOfThePageWithRolesNamesAndTheirStrip) {
  // The strip has no role of its own; it is listed on account of its tabs.
  Load("<div style='behavior: tabs'><div id='strip'><div id='t1' panel='p1' selected>Str<u>u</u>cture</div>"
       "<div id='t2' panel='p2'>Help</div></div></div>"
       "<div id='close' class='command' title='Close'>&times;</div>"
       "<div id='back' class='command' title='Go back'>&lsaquo; <u>B</u>ack</div>"
       "<div id='off' class='command' disabled>  Save\n  a copy </div>"
       "<style>#later:before { content: \"Later\" }</style><div id='later' class='command'></div>"
       "<div id='gone' class='command' style='display: none'>Hidden</div>"
       "<input id='query' type='text' value='blue' />"
       "<div id='slot' style='height: 20px'><div class='command'>Inside a window</div></div>"
       "<p>Plain text is no control.</p>");
  win::AccessibleSource* source = host_.Accessibility();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->AccessibleSelf().name, "A page");
  const std::vector<win::AccessibleNode> nodes = source->AccessibleNodes();

  struct Case {
    const char* name;
    Role role;
    unsigned states;
  };
  // The lone times sign holds no word, so the title Close names it, while Back has letters and
  // keeps its text over its title. The empty element is named Later by the content its style
  // shows, and the blanks and line break in Save a copy shrink to single spaces.
  for (const Case& c : {Case{"Structure", Role::PageTab, st::kSelected | st::kFocusable},
                        Case{"Help", Role::PageTab, st::kFocusable}, Case{"Close", Role::PushButton, st::kFocusable},
                        Case{"\xe2\x80\xb9 Back", Role::PushButton, st::kFocusable},
                        Case{"Save a copy", Role::PushButton, st::kDisabled},
                        Case{"Later", Role::PushButton, st::kFocusable}}) {
    SCOPED_TRACE(c.name);
    const win::AccessibleNode* n = Named(nodes, c.name);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->role, c.role);
    // Only the states in the table are required; others may be set as well.
    EXPECT_EQ(n->states & c.states, c.states);
    EXPECT_NE(n->key, 0u);
  }
  // Both tabs hang on one strip that comes before them.
  const win::AccessibleNode* help = Named(nodes, "Help");
  ASSERT_GE(help->parent, 0);
  EXPECT_EQ(nodes[static_cast<std::size_t>(help->parent)].role, Role::PageTabList);
  EXPECT_EQ(Named(nodes, "Structure")->parent, help->parent);
  // The entry carries its text as its value; it is editable.
  const auto entry = std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == Role::Entry; });
  ASSERT_NE(entry, nodes.end());
  EXPECT_EQ(entry->value, "blue");
  EXPECT_TRUE(entry->states & st::kEditable);
  // Hidden branches and what a child window holds are not the page's.
  EXPECT_EQ(Named(nodes, "Hidden"), nullptr);
  EXPECT_EQ(Named(nodes, "Inside a window"), nullptr);
  // A parent comes before its children in the list, and a node without one has -1, which is below
  // index 0 too.
  for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_LT(nodes[i].parent, static_cast<int>(i));
}

TEST_F(PageAccessibilityTest, ActionsPressButtonsSelectTabsAndWriteEntries) {
  Load("<div style='behavior: tabs'><div id='t1' panel='p1' selected>One</div><div id='t2' panel='p2'>Two</div>"
       "<div name='p1' selected>a</div><div name='p2'>b</div></div>"
       "<div id='go' class='command'>Go</div><input id='query' type='text' value='' />");
  win::AccessibleSource& source = *host_.Accessibility();
  std::vector<win::AccessibleNode> nodes = source.AccessibleNodes();
  // Keys from this one list serve the actions up to the next list, because the source searches the
  // page for the key at each call.
  EXPECT_TRUE(source.AccessibleActivate(Named(nodes, "Go")->key));
  EXPECT_TRUE(source.AccessibleActivate(Named(nodes, "Two")->key));
  // Choosing a tab reaches the host as a command too, after the button's.
  EXPECT_EQ(host_.commands, (std::vector<std::string>{"go", "t2"}));
  const auto entry = std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == Role::Entry; });
  EXPECT_TRUE(source.AccessibleSetValue(entry->key, "caf\xc3\xa9"));
  // The button is a div, and only input elements take a value.
  EXPECT_FALSE(source.AccessibleSetValue(Named(nodes, "Go")->key, "no"));
  nodes = source.AccessibleNodes();
  EXPECT_TRUE(Named(nodes, "Two")->states & st::kSelected);
  EXPECT_EQ(host_.GetElementById("query")->Value(), "caf\xc3\xa9");
  EXPECT_TRUE(source.AccessibleFocus(Named(nodes, "Go")->key));
  EXPECT_TRUE(host_.HasFocus());
  EXPECT_TRUE(Named(source.AccessibleNodes(), "Go")->states & st::kFocused);
}

TEST_F(PageAccessibilityTest, AProgressBarTellsItsCountInItsRangeAndIsNamedByItsMessage) {
  struct Case {
    const char* html;
    const char* name;
    int current, maximum;  // maximum -1: no range
  };
  // PROGRESS shows that the type is matched without regard to case, and its 9 is cut to the
  // maximum 5. A maximum of 0, or the value two, gives no range. The name comes from the text of
  // the bar's parent unless aria-label holds words.
  for (const Case& c :
       {Case{"Importing <b>Dusk</b><br /><br /><input type='progress' value='2' maxvalue='5' />", "Importing Dusk", 2, 5},
        Case{"Initializing...<br /><input type='progress' value='0' maxvalue='0' />", "Initializing...", 0, -1},
        Case{"Copying<input type='PROGRESS' value='9' maxvalue='5' />", "Copying", 5, 5},
        Case{"Copying<input type='progress' value='two' maxvalue='5' />", "Copying", 0, -1},
        Case{"Copying<input type='progress' value='1' maxvalue='4' aria-label='Files copied' />", "Files copied", 1, 4}}) {
    SCOPED_TRACE(c.html);
    Load(std::string("<div id='content'>") + c.html + "</div>");
    win::AccessibleSource& source = *host_.Accessibility();
    const std::vector<win::AccessibleNode> nodes = source.AccessibleNodes();
    const auto bar =
        std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == Role::ProgressBar; });
    ASSERT_NE(bar, nodes.end());
    EXPECT_EQ(bar->name, c.name);
    EXPECT_EQ(bar->maximum, c.maximum);
    // Without a range current is not compared, so the 0 in those cases is only a filler.
    if (bar->HasRange()) {
      EXPECT_EQ(bar->minimum, 0);
      EXPECT_EQ(bar->current, c.current);
    }
    // Not a field to type into, and no stop for the keyboard.
    EXPECT_EQ(bar->states & (st::kEditable | st::kFocusable), 0u);
    EXPECT_FALSE(source.AccessibleSetValue(bar->key, "3"));
    EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.role == Role::Entry; }), 0);
  }
}

}  // namespace
