// The five behaviours on real pages: input goes through the page engine,
// records arrive at a host that keeps them.
#include <gtest/gtest.h>

#include "app/AccessKeysBehavior.h"
#include "app/EventHandler.h"
#include "app/HtmlHost.h"

namespace html = platform::html;

namespace {

// A window that keeps a copy of each record sent to it, so that tests can give input by element id
// and compare what came out.
class TestHost : public HtmlHost {
 public:
  // The view size is set before the page is loaded. With no body margin and divs 20px high by
  // default, positions can be worked out by hand: the second plain div covers y from 20 to 40.
  explicit TestHost(const std::string& body, int width = 400, int height = 300, const std::string& bodyStyle = "") {
    GetPage().SetViewSize(width, height);
    EXPECT_TRUE(LoadHtml("<html><head><style>body { margin: 0 } div { height: 20px }</style></head><body style='" +
                             bodyStyle + "'>" + body + "</body></html>",
                         "/pages/window.html"));
  }

  // Copied before the base class handles the record, so the test sees it as it was sent.
  long OnHostMessage(HostNotification& record) override {
    records.push_back(record);
    return HtmlHost::OnHostMessage(record);
  }
  // Supplies the one document that the tests load into an element; other addresses get no data
  // from here.
  long OnLoadData(Notification& n) override {
    if (n.uri == "/pages/inner.html") n.data = "<b id='loaded'>loaded</b>";
    return 0;
  }

  html::Page& page() { return GetPage(); }
  html::ElementPtr operator[](const std::string& id) { return GetElementById(id); }
  // Works from the current layout, so the point moves when the element does. The id must exist on
  // the page.
  html::Point Centre(const std::string& id) {
    const html::Rect b = GetElementById(id)->BorderBox();
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  // The position is worked out again for the release, which therefore still hits the element if
  // the press moved it.
  void Click(const std::string& id) {
    page().MouseDown(Centre(id), html::kMainButton, 0);
    page().MouseUp(Centre(id), html::kMainButton, 0);
  }
  // The ids of the code-1 records, and the kinds of the code-2 ones.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const HostNotification& r : records) {
      if (r.code == HostNotification::kCommand) out.push_back(r.text);
    }
    return out;
  }
  // The pointers lead into `records` and are no longer valid once another record arrives or the
  // list is cleared. Tests fetch them again after each click for this reason.
  std::vector<const HostNotification*> Links(unsigned kind) const {
    std::vector<const HostNotification*> out;
    for (const HostNotification& r : records) {
      if (r.code == HostNotification::kHyperlink && r.kind == kind) out.push_back(&r);
    }
    return out;
  }

  std::vector<HostNotification> records;
};

// ---- command ---------------------------------------------------------------

TEST(CommandBehaviorTest, ReleaseInsideAPressedElementWithAnIdSendsItsId) {
  TestHost host("<div id='button' style='behavior: command; width: 50px'>Go</div>"
                "<div style='behavior: command; width: 50px'>no id</div>"
                "<div id='plain' style='width: 50px'></div>");
  const html::Point inside = host.Centre("button");
  // On the same row as the button but far beyond its width of 50px.
  const html::Point outside{300, inside.y};
  // The second div is 50px wide and starts below the first one at y 20, so (25, 30) is its middle.
  const html::Point noId{25, 30};
  struct Case {
    const char* name;
    html::Point down;
    html::Point up;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{"inside", inside, inside, {"button"}}, Case{"released outside", inside, outside, {}},
                        Case{"pressed elsewhere", outside, inside, {}}, Case{"without an id", noId, noId, {}}}) {
    SCOPED_TRACE(c.name);
    host.records.clear();
    host.page().MouseDown(c.down, html::kMainButton, 0);
    // Only a press on the button itself makes it current and captures the pointer; in the other
    // cases there is nothing to check before the release.
    if (c.down.x == inside.x && c.down.y == inside.y) {
      EXPECT_TRUE(host["button"]->State() & html::kStateCurrent);
      EXPECT_EQ(host.page().Capture(), host["button"]);
    }
    host.page().MouseUp(c.up, html::kMainButton, 0);
    EXPECT_EQ(host.Commands(), c.want);
    // Checked in each case, since a release outside has to end the pressed state just as one
    // inside does.
    EXPECT_FALSE(host["button"]->State() & html::kStateCurrent);
    EXPECT_FALSE(host.page().Capture());
  }
  // The record names the window and the element.
  host.records.clear();
  host.Click("button");
  ASSERT_EQ(host.records.size(), 1u);
  EXPECT_EQ(host.records[0].window, &host);
  EXPECT_EQ(host.records[0].element, host["button"]);
}

TEST(CommandBehaviorTest, AnInnerCommandTakesTheClickFromItsOuterOne) {
  // The icon lies in the cell's top left corner, so its centre is inside both elements. Exactly
  // one record is expected, from the inner one.
  TestHost host("<div id='cell' style='behavior: command; height: 60px'>"
                "<div id='icon' style='behavior: command; width: 20px'></div></div>");
  host.Click("icon");
  EXPECT_EQ(host.Commands(), std::vector<std::string>{"icon"});
}

// ---- hyperlink -------------------------------------------------------------

TEST(HyperlinkBehaviorTest, AnchorsScrollAndSendNothing) {
  TestHost host("<div id='link' href='#far' style='behavior: hyperlink'>to the end</div>"
                "<div style='height: 2000px'></div><div id='end' name='far'>end</div>",
                400, 200);
  host.Click("link");
  // The target starts at 2020, after the link's 20px and the filler's 2000px, and the page is
  // 2040px high. A view of 200px can scroll to 1840 at most, so the test asks only for more than
  // 1500. The anchor is found by its name "far", not by its id.
  EXPECT_GT(host.page().View().y, 1500);
  EXPECT_TRUE(host.Links(HostNotification::kClicked).empty());
  // The press alone brings the pointer onto the link; no separate move is needed.
  EXPECT_EQ(host.Links(HostNotification::kPointerEntered).size(), 1u);
}

TEST(HyperlinkBehaviorTest, FollowingALinkTellsTheWindowOrFillsTheTargetElement) {
  TestHost host("<div id='blank' href='sub/page.html' target='_blank' style='behavior: hyperlink'>blank</div>"
                "<div id='missing' href='#nowhere' style='behavior: hyperlink'>missing anchor</div>"
                "<div id='framed' href='inner.html' target='frame' style='behavior: hyperlink'>framed</div>"
                "<div id='frame'></div>");
  host.Click("blank");
  auto clicks = host.Links(HostNotification::kClicked);
  ASSERT_EQ(clicks.size(), 1u);
  // The relative address is resolved against the page's own, "/pages/window.html".
  EXPECT_EQ(clicks[0]->url, "/pages/sub/page.html");
  EXPECT_EQ(clicks[0]->target, "_blank");
  EXPECT_EQ(clicks[0]->element, host["blank"]);

  host.Click("missing");
  clicks = host.Links(HostNotification::kClicked);
  ASSERT_EQ(clicks.size(), 2u);
  // An anchor that is not on the page cannot be scrolled to, so it is reported as an ordinary link
  // with the page's full address in front.
  EXPECT_EQ(clicks[1]->url, "/pages/window.html#nowhere");

  host.Click("framed");
  // Still two: a link whose target is an element on the page loads the document into that element
  // and sends no click record.
  EXPECT_EQ(host.Links(HostNotification::kClicked).size(), 2u);
  EXPECT_TRUE(host["loaded"]);
  EXPECT_EQ(host["frame"]->InnerText(), "loaded");

  // Leaving the last link.
  host.page().MouseMove(html::Point{390, 290}, 0, 0);
  // One for each link: the first two were left when the next link was pressed, and the third by
  // this move to the empty area below.
  EXPECT_EQ(host.Links(HostNotification::kPointerLeft).size(), 3u);
}

// A handler that writes down what reaches it and returns `answer`, so a test can play both a
// handler that takes an event and one that lets it pass.
class Recorder : public EventHandler {
 public:
  explicit Recorder(unsigned groups) : EventHandler(groups) {}
  std::vector<std::string> seen;
  bool answer = false;

 protected:
  bool HandleBehaviorEvent(const html::ElementPtr&, html::BehaviorEventParams& p) override {
    // Each event also comes by on its way down; leaving that pass out gives one entry per event.
    if (p.cmd & html::kSinking) return false;
    seen.push_back(std::to_string(p.cmd) + " from " + (p.source ? p.source->GetAttribute("id") : ""));
    return answer;
  }
  bool HandleMethodCall(const html::ElementPtr& e, html::MethodParams&) override {
    seen.push_back("click " + e->GetAttribute("id"));
    return answer;
  }
};

TEST(HyperlinkBehaviorTest, SpaceAndEnterFollowOnRelease) {
  TestHost host("<div id='holder'><div id='link' href='next.html' style='behavior: hyperlink'>next</div></div>");
  // Attached to the link's parent, which sees the event only if it bubbles up from the link.
  auto posted = std::make_shared<Recorder>(html::kBehaviorEvents);
  EventHandler::Attach(posted, host["holder"]);
  // Keys go to the element with the focus, so without this the link would not get them.
  host.page().SetFocus(host["link"]);
  struct Case {
    bool down;
    unsigned key;
    std::size_t clicks;
  };
  // The records are not cleared between cases, so `clicks` is a running total: a press leaves it
  // unchanged, the release of Space or Enter adds one, and the release of another key adds
  // nothing.
  for (const Case& c : {Case{true, html::kVkSpace, 0}, Case{false, html::kVkSpace, 1},
                        Case{true, html::kVkReturn, 1}, Case{false, html::kVkReturn, 2},
                        Case{false, 'A', 2}}) {
    SCOPED_TRACE(c.key);
    if (c.down) {
      host.page().KeyDown(c.key, 0);
    } else {
      host.page().KeyUp(c.key, 0);
    }
    EXPECT_EQ(host.Links(HostNotification::kClicked).size(), c.clicks);
  }
  // Each click also posted the hyperlink-click event, which bubbled up.
  EXPECT_EQ(posted->seen, (std::vector<std::string>{"128 from link", "128 from link"}));
}

// ---- tabs ------------------------------------------------------------------

const char kTabs[] =
    "<div id='tabs' style='behavior: tabs'>"
    "<div><span id='tab1' panel='p1' selected>One</span><span id='tab2' panel='p2'>Two</span>"
    "<span id='tab3' panel='p3'><b id='in3'>Three</b></span></div>"
    "<div id='p1' name='p1' selected>1</div><div id='p2' name='p2'>2</div><div id='p3' name='p3'>3</div></div>";

// Lists the ids in a fixed order, tabs before panels, so that "tab2 p2" means the second tab
// together with its panel and any leftover selection shows up as an extra id.
std::string Selected(TestHost& host) {
  std::string out;
  for (const char* id : {"tab1", "tab2", "tab3", "p1", "p2", "p3"}) {
    if (host[id]->HasAttribute("selected")) out += std::string(out.empty() ? "" : " ") + id;
  }
  return out;
}

TEST(TabsBehaviorTest, KeysMoveBetweenTabs) {
  TestHost host(kTabs);
  host.page().SetFocus(host["tabs"]);
  struct Case {
    const char* name;
    unsigned key;
    unsigned modifiers;
    bool handled;
    const char* selected;
    std::vector<std::string> records;
  };
  // The cases form one sequence, each starting from the tab the previous one left selected. Moving
  // past either end is handled but changes nothing and sends no record, while Tab without Ctrl is
  // not handled at all.
  for (const Case& c : {
           Case{"Left on the first", html::kVkLeft, 0, true, "tab1 p1", {}},
           Case{"Home on the first", html::kVkHome, 0, true, "tab1 p1", {}},
           Case{"Right", html::kVkRight, 0, true, "tab2 p2", {"tab2"}},
           Case{"End", html::kVkEnd, 0, true, "tab3 p3", {"tab3"}},
           Case{"Ctrl+Tab on the last", html::kVkTab, html::kCtrl, true, "tab3 p3", {}},
           Case{"Right on the last", html::kVkRight, 0, true, "tab3 p3", {}},
           Case{"Ctrl+Shift+Tab", html::kVkTab, html::kCtrl | html::kShift, true, "tab2 p2", {"tab2"}},
           Case{"Tab alone", html::kVkTab, 0, false, "tab2 p2", {}},
           Case{"Left", html::kVkLeft, 0, true, "tab1 p1", {"tab1"}},
           Case{"Ctrl+Tab", html::kVkTab, html::kCtrl, true, "tab2 p2", {"tab2"}},
           Case{"Home", html::kVkHome, 0, true, "tab1 p1", {"tab1"}},
       }) {
    SCOPED_TRACE(c.name);
    host.records.clear();
    EXPECT_EQ(host.page().KeyDown(c.key, c.modifiers), c.handled);
    EXPECT_EQ(Selected(host), c.selected);
    EXPECT_EQ(host.Commands(), c.records);
  }
}

TEST(TabsBehaviorTest, ClickingInsideATabSelectsIt) {
  TestHost host(kTabs);
  // The click lands on the <b> inside the third tab, so the behaviour has to find the tab around
  // it.
  host.Click("in3");
  EXPECT_EQ(Selected(host), "tab3 p3");
  EXPECT_EQ(host.Commands(), std::vector<std::string>{"tab3"});

  // Without a selected panel nothing can change.
  host.records.clear();
  // The third tab stays marked while its panel no longer is. The click on the first tab then has
  // no panel to switch from, and both the selection and the records stay as they are.
  host["p3"]->RemoveAttribute("selected");
  host.Click("tab1");
  EXPECT_EQ(Selected(host), "tab3");
  EXPECT_TRUE(host.Commands().empty());
}

// ---- splitter --------------------------------------------------------------

TEST(SplitterBehaviorTest, DraggingSizesTheNeighbours) {
  struct Case {
    const char* name;
    const char* flow;
    int before;  // px
    int after;
    int move;
    const char* wantBefore;
    const char* wantAfter;
  };
  // The narrower pane gets the new size and the other one takes the rest as 100%. In the first
  // case 100 is less than 296, so the first pane becomes 100 + 30 = 130px. In the second 96 is the
  // smaller, so the last pane becomes 96 - 20 = 76px. In the third 100 - 150 is below zero and
  // neither is set.
  for (const Case& c : {
           Case{"narrow first pane follows", "horizontal", 100, 296, 30, "130px", "100%"},
           Case{"wide first pane: the second gives", "horizontal", 300, 96, 20, "100%", "76px"},
           Case{"negative size not applied", "horizontal", 100, 296, -150, "", ""},
           Case{"vertical flow sets heights", "vertical", 40, 200, 25, "65px", "100%"},
       }) {
    SCOPED_TRACE(c.name);
    const bool horizontal = std::string(c.flow) == "horizontal";
    const std::string size = horizontal ? "width" : "height";
    // The size across the flow is fixed, so that the splitter has an area that can be hit.
    const std::string across = horizontal ? "height: 50px" : "width: 400px";
    TestHost host(std::string("<div id='frame' style='flow: ") + c.flow + "; width: 400px; height: 300px'>" +
                  "<div id='before' style='" + size + ": " + std::to_string(c.before) + "px; " + across + "'></div>" +
                  "<div id='split' style='behavior: splitter; " + size + ": 4px; " + across + "'></div>" +
                  "<div id='after' style='" + size + ": " + std::to_string(c.after) + "px; " + across + "'></div>" +
                  "</div>");
    // Stops here if the flow was not taken from the style, since the sizes below would then say
    // nothing about the splitter.
    ASSERT_EQ(host["frame"]->ComputedStyle("flow"), c.flow);
    const html::Point at = host.Centre("split");
    host.page().MouseDown(at, html::kMainButton, 0);
    const html::Point to = horizontal ? html::Point{at.x + c.move, at.y} : html::Point{at.x, at.y + c.move};
    host.page().MouseMove(to, html::kMainButton, 0);
    // An empty value is expected where no size was applied, although the panes have one in their
    // style attribute. InlineStyle therefore shows what the splitter set.
    EXPECT_EQ(host["before"]->InlineStyle(size), c.wantBefore);
    EXPECT_EQ(host["after"]->InlineStyle(size), c.wantAfter);
    host.page().MouseUp(to, html::kMainButton, 0);
    EXPECT_FALSE(host.page().Capture());
    // Once released, moving changes nothing.
    host.page().MouseMove(html::Point{to.x + 7, to.y + 7}, 0, 0);
    EXPECT_EQ(host["before"]->InlineStyle(size), c.wantBefore);
  }
}

TEST(SplitterBehaviorTest, TheNewSizesAreLaidOut) {
  TestHost host("<div id='frame' style='flow: horizontal; width: 400px'>"
                "<div id='before' style='width: 100px'></div><div id='split' style='behavior: splitter; width: 4px'>"
                "</div><div id='after' style='width: 296px'></div></div>");
  // The splitter covers 100 to 104, so it is gripped at x 102. `at` keeps this first position
  // throughout the test, and the later moves are all given relative to it.
  const html::Point at = host.Centre("split");
  host.page().MouseDown(at, html::kMainButton, 0);
  host.page().MouseMove(html::Point{at.x + 30, at.y}, html::kMainButton, 0);
  // The pointer is now at 132, which is 30 further, and the layout has to follow the style at once
  // for the next move to be measured correctly.
  EXPECT_EQ(host["before"]->ContentBox().width, 130);
  EXPECT_EQ(host["split"]->BorderBox().x, 130);
  // The splitter moved with the boundary: the same pointer position is no
  // change, a further one is measured from the splitter again.
  host.page().MouseMove(html::Point{at.x + 30, at.y}, html::kMainButton, 0);
  EXPECT_EQ(host["before"]->InlineStyle("width"), "130px");
  // The pointer goes to 142. The splitter's middle is at 132 by now, so the step is 10 and the
  // width 130 + 10 = 140px. Measured from the first press but added to the new width, it would
  // wrongly be 170px.
  host.page().MouseMove(html::Point{at.x + 40, at.y}, html::kMainButton, 0);
  EXPECT_EQ(host["before"]->InlineStyle("width"), "140px");
}

// ---- accesskeys ------------------------------------------------------------

TEST(AccessKeysBehaviorTest, KeyNames) {
  struct Case {
    unsigned cmd;
    unsigned key;
    unsigned modifiers;
    const char* want;
  };
  // Covers both sources of names. A key press gives "!" or, with Ctrl, "^" before the key's name,
  // and nothing with Shift or Alt. A character gives itself, but only with Alt: 0xE9 becomes its
  // two UTF-8 bytes. Quotes give nothing, as they would break the selector the name is put into.
  for (const Case& c : {
           Case{html::kKeyDown, 'A', 0, "!A"},
           Case{html::kKeyDown, '7', 0, "!7"},
           Case{html::kKeyDown, 'A', html::kCtrl, "^A"},
           Case{html::kKeyDown, html::kVkF1 + 4, 0, "!F5"},
           Case{html::kKeyDown, html::kVkF1 + 4, html::kCtrl, "^F5"},
           Case{html::kKeyDown, html::kVkF1 + 23, 0, "!F24"},
           Case{html::kKeyDown, html::kVkReturn, 0, "!RETURN"},
           Case{html::kKeyDown, html::kVkPrior, 0, "!PRIOR"},
           Case{html::kKeyDown, html::kVkNumpad0 + 3, 0, "!NUMPAD3"},
           Case{html::kKeyDown, html::kVkDivide, html::kCtrl, "^DIVIDE"},
           Case{html::kKeyDown, 'A', html::kShift, ""},
           Case{html::kKeyDown, 'A', html::kAlt, ""},
           Case{html::kKeyDown, 'A', html::kCtrl | html::kShift, ""},
           Case{html::kKeyDown, html::kVkMenu, 0, ""},
           Case{html::kKeyDown, html::kVkShift, 0, ""},
           Case{html::kKeyDown, 0xBA, 0, ""},
           Case{html::kKeyUp, 'A', 0, ""},
           Case{html::kKeyChar, 'x', html::kAlt, "x"},
           Case{html::kKeyChar, 0xE9, html::kAlt, "\xC3\xA9"},
           Case{html::kKeyChar, 'x', 0, ""},
           Case{html::kKeyChar, '\'', html::kAlt, ""},
           Case{html::kKeyChar, '"', html::kAlt, ""},
       }) {
    SCOPED_TRACE(std::to_string(c.cmd) + "/" + std::to_string(c.key) + "/" + std::to_string(c.modifiers));
    EXPECT_EQ(AccessKeysBehavior::KeyName(c.cmd, c.key, c.modifiers), c.want);
  }
}

TEST(AccessKeysBehaviorTest, ActivatesTheFirstEnabledVisibleElement) {
  // Three elements carry "!A". The first is not visible and the second is disabled, so the link
  // has to be the one chosen.
  TestHost host("<div id='keys'>"
                "<div id='hidden' accesskey='!A' style='display: none'></div>"
                "<div id='off' accesskey='!A' disabled>off</div>"
                "<div id='link' accesskey='!A' href='x.html' style='behavior: hyperlink'>link</div>"
                "<div id='holder'><div id='plain' accesskey-alt='q'>plain</div></div>"
                "<div id='clicker' accesskey='^F5'>clicker</div></div>",
                400, 300, "behavior: accesskeys");
  // Listens for behaviour events on the parent of "plain", which has no click method of its own.
  // The recorder on "clicker" listens for method calls instead, so each of the two ways of
  // activating is seen separately.
  auto holder = std::make_shared<Recorder>(html::kBehaviorEvents);
  holder->answer = true;
  EventHandler::Attach(holder, host["holder"]);
  auto clicker = std::make_shared<Recorder>(html::kMethodCalls);
  clicker->answer = true;
  EventHandler::Attach(clicker, host["clicker"]);

  // The link's click method gives it the focus.
  EXPECT_TRUE(host.page().KeyDown('A', 0));
  // Calling the link's click method moves the focus to it but does not follow the link, so no
  // click record may appear.
  EXPECT_EQ(host.page().Focus(), host["link"]);
  EXPECT_TRUE(host["link"]->State() & html::kStateFocus);
  EXPECT_TRUE(host.Links(HostNotification::kClicked).empty());

  // Ctrl with the fifth function key gives the name "^F5".
  EXPECT_TRUE(host.page().KeyDown(html::kVkF1 + 4, html::kCtrl));
  EXPECT_EQ(clicker->seen, std::vector<std::string>{"click clicker"});

  // No click method: the parent is asked to activate the element.
  EXPECT_TRUE(host.page().Char('q', html::kAlt));
  EXPECT_EQ(holder->seen, std::vector<std::string>{"146 from plain"});
  // When the parent declines as well, nobody has handled the key and the page reports that.
  holder->answer = false;
  EXPECT_FALSE(host.page().Char('q', html::kAlt));

  // "!Z" is a proper name, but no element carries it.
  EXPECT_FALSE(host.page().KeyDown('Z', 0));
  // Without Alt a typed character has no name, so ordinary typing never activates "plain".
  EXPECT_FALSE(host.page().Char('q', 0));
}

}  // namespace
