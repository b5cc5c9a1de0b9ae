/*
 * Drives a Pager in a headless window and judges it by the numbers in its page, the disabled
 * attributes of its buttons and the pages its signal announced. The step table sends command
 * records straight to the pager; the later tests go through an injected click and through the
 * accessibility source, and pump messages before they look at the result. The fixture connects its
 * slot before a test body runs, so the list of announced pages covers the whole test unless it is
 * cleared.
 */
#include "app/Pager.h"

#include <gtest/gtest.h>

#include "platform/window/Accessible.h"
#include "platform/window/WindowTestSupport.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

class PagerTest : public win::testing::HeadlessTest {
 protected:
  PagerTest() {
    // EXPECT, since the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(pager.Create(win::style::kPopup | win::style::kVisible, {100, 100, 320, 128}, nullptr, 0));
    pager.PageChanged.connect([this](int page) { fired.push_back(page); });
  }
  // "1100": first, previous, next and last enabled (1) or disabled (0).
  std::string Buttons() {
    std::string out;
    for (const char* id : {"first", "previous", "next", "last"}) {
      const html::ElementPtr e = pager.GetElementById(id);
      // A missing button counts as disabled, so the result has four characters in any case, in the
      // order of the ids above.
      out += e && !e->HasAttribute("disabled") ? '1' : '0';
    }
    return out;
  }
  // Needs a loaded page: both spans are used without a test for null.
  std::string Shown() {
    return pager.GetElementById("page")->InnerText() + " of " + pager.GetElementById("pagecount")->InnerText();
  }
  void Command(const std::string& id) {
    HostNotification record;
    record.code = HostNotification::kCommand;
    record.text = id;
    // The element goes along because the pager reads the disabled state from it; without one, a
    // command on a disabled button would be carried out.
    record.element = pager.GetElementById(id);
    pager.OnHostMessage(record);
  }

  Pager pager;
  std::vector<int> fired;
};

TEST_F(PagerTest, PageIsWrittenExactlyWithTheStyleAsText) {
  // The "%1%" in the style shows that the text is not itself read as a format: it has to come out
  // unchanged.
  pager.SetStyle("#pager { width: 100%; } /* %1% */");
  pager.SetPageCount(12);
  // BuildPage reads the members directly, so the style shows here without a Refresh. Setting the
  // count to 12 has moved the page from 0 to 1.
  EXPECT_EQ(pager.BuildPage(),
            "<html><head><style type='text/css'>#pager { width: 100%; } /* %1% */</style></head><body>"
            "<div id='pager'><div id='first' style='behavior: command;'></div><div id='previous' style='behavior: "
            "command;'></div><div id='display'><span id='page'>1</span> of <span id='pagecount'>12</span></div><div "
            "id='next' style='behavior: command;'></div><div id='last' style='behavior: command;'></div></div>"
            "</body></html>");
}

TEST_F(PagerTest, ButtonsFollowThePageAndChangesAreAnnounced) {
  EXPECT_EQ(Shown(), "0 of 0");
  EXPECT_EQ(Buttons(), "0000");
  struct Step {
    const char* action;  // a command id, or "count N" / "page N"
    const char* shown;
    const char* buttons;
    std::vector<int> fired;
  };
  // Each row starts from the state the row above left, so the order matters. "count 2" after page
  // 3 of 3 lands on page 2 and announces nothing, as a new count is silent; the second "page 3" is
  // silent because the page stays the same.
  const Step steps[] = {
      {"count 3", "1 of 3", "0011", {}},
      {"previous", "1 of 3", "0011", {}},
      {"first", "1 of 3", "0011", {}},
      {"next", "2 of 3", "1111", {2}},
      {"last", "3 of 3", "1100", {3}},
      {"next", "3 of 3", "1100", {}},
      {"last", "3 of 3", "1100", {}},
      {"previous", "2 of 3", "1111", {2}},
      {"first", "1 of 3", "0011", {1}},
      {"page 3", "3 of 3", "1100", {3}},
      {"page 3", "3 of 3", "1100", {}},
      {"count 2", "2 of 2", "1100", {}},
      {"count 0", "0 of 0", "0000", {}},
      {"first", "0 of 0", "0000", {}},
      {"last", "0 of 0", "0000", {}},
      {"count 3", "1 of 3", "0011", {}},
      {"other", "1 of 3", "0011", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    // Cleared for each row, so that the comparison below sees only what this action announced.
    fired.clear();
    const std::string action = s.action;
    // A search from the end limited to position 0 is a test for a prefix; 6 and 5 are the lengths
    // of "count " and "page ".
    if (action.rfind("count ", 0) == 0) {
      pager.SetPageCount(std::stoi(action.substr(6)));
    } else if (action.rfind("page ", 0) == 0) {
      pager.SetPage(std::stoi(action.substr(5)));
    } else {
      Command(action);
    }
    EXPECT_EQ(Shown(), s.shown);
    EXPECT_EQ(Buttons(), s.buttons);
    EXPECT_EQ(fired, s.fired);
  }
}

TEST_F(PagerTest, AClickOnAButtonGoesThroughThePage) {
  // The button elements are empty, so the style gives them a box of 20 by 20 to hit. SetStyle only
  // stores the text, hence the Refresh after it.
  pager.SetStyle("body { margin: 0 } #pager div { display: inline-block; width: 20px; height: 20px; }");
  pager.Refresh();
  pager.SetPageCount(2);
  const html::Rect next = pager.GetElementById("next")->BorderBox();
  // Ten pixels in from the corner is the middle of the box.
  input_.Click(win::Injector::At(pager, {next.x + 10, next.y + 10}));
  Pump();
  EXPECT_EQ(fired, std::vector<int>{2});
  EXPECT_EQ(Buttons(), "1100");
  // A new page keeps the state.
  pager.Refresh();
  EXPECT_EQ(Shown(), "2 of 2");
  // The reloaded markup carries no disabled attributes, so this also shows that Refresh sets the
  // buttons again.
  EXPECT_EQ(Buttons(), "1100");
}

// The buttons hold only pictures: a reader hears them by what they do,
// disabled where they would do nothing, and the numbers as one text; its
// action on a button pages as a click does.
TEST_F(PagerTest, ReadersHearTheButtonsByNameAndThePageNumbers) {
  pager.SetStyle("#pager div { display: inline-block; width: 20px; height: 20px; }");
  pager.Refresh();
  pager.SetPageCount(3);
  win::AccessibleSource& source = *pager.Accessibility();
  auto parts = [&] {
    std::vector<std::string> out;
    for (const win::AccessibleNode& n : source.AccessibleNodes()) {
      // Panels are left out, so that the list holds just the four buttons and the number text.
      if (n.role == win::AccessibleRole::Panel) continue;
      out.push_back(n.name + ((n.states & win::accessible_state::kDisabled) != 0 ? " (off)" : ""));
    }
    return out;
  };
  EXPECT_EQ(parts(), (std::vector<std::string>{"First page (off)", "Previous page (off)", "Page 1 of 3", "Next page",
                                               "Last page"}));
  // The pager itself is read as where it stands, a page within the count.
  const auto self = [&] {
    // Written as name, then minimum, current and maximum: page 3 of 3 gives "Page 3 of 3 1..3..3".
    const win::AccessibleNode n = source.AccessibleSelf();
    return n.name + " " + std::to_string(n.minimum) + ".." + std::to_string(n.current) + ".." +
           std::to_string(n.maximum);
  };
  EXPECT_EQ(self(), "Page 1 of 3 1..1..3");
  // The node is found by its name but activated by its key. Should no node have the name, the
  // check of the announced pages below fails.
  for (const win::AccessibleNode& n : source.AccessibleNodes()) {
    if (n.name == "Last page") {
      EXPECT_TRUE(source.AccessibleActivate(n.key));
    }
  }
  Pump();
  EXPECT_EQ(fired, std::vector<int>{3});
  EXPECT_EQ(parts(), (std::vector<std::string>{"First page", "Previous page", "Page 3 of 3", "Next page (off)",
                                               "Last page (off)"}));
  EXPECT_EQ(self(), "Page 3 of 3 1..3..3");
}

}  // namespace
