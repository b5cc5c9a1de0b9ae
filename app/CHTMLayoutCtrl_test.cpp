/*
 * These tests drive a real page window on a headless window system with a fake clock, so that
 * clicks, wheel turns, painting and timers run without a desktop. The fixture loads markup into a
 * recording host, injects input at positions taken from the page's layout, and pumps the message
 * queue before a test looks at the result. Results are read from the host's recorded calls, the
 * child window's bounds, the painted pixels and the pop-up window. Time moves only through
 * Advance, which the pop-up delay and the spacing of clicks depend on.
 */
#include "app/CHTMLayoutCtrl.h"

#include <gtest/gtest.h>

#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// A page window that records what reaches its operations and puts one
// child window into the element "slot".
class RecordingHost : public CHTMLayoutCtrl {
 public:
  std::vector<std::string> commands;
  std::vector<std::string> links;
  // Shared with the page through OnCreateControl, so the test can give it a window before the page
  // is loaded and the same control serves when the element appears.
  std::shared_ptr<WindowControl> slot = std::make_shared<WindowControl>();

  bool OnCommandElement(const HostNotification& record) override {
    commands.push_back(record.text);
    return true;
  }
  long OnHyperlinkEnter(const HostNotification& record) override {
    links.push_back("enter " + record.url);
    return 0;
  }
  // Only the element with the id "slot" is given a control; for others the record goes back as it
  // came.
  long OnCreateControl(Notification& n) override {
    if (GetAttribute(n.element, "id") == "slot") n.control = slot;
    return 0;
  }
};

class CHTMLayoutCtrlTest : public ::testing::Test {
 protected:
  CHTMLayoutCtrlTest()
      : clock_(std::make_shared<win::FakeClock>()),
        system_(std::make_unique<win::HeadlessBackend>(), clock_),
        input_(system_) {
    EXPECT_TRUE(host_.Create(win::style::kPopup | win::style::kVisible, {100, 50, 500, 350}, nullptr, 7));
  }
  // The opener is static and outlives the fixture. It may hold a lambda that refers to a test's
  // local vector, so it is reset before another test runs.
  ~CHTMLayoutCtrlTest() override { HtmlHost::SetUrlOpener(nullptr); }

  // The zero body margin makes the expected coordinates plain sums of the test's own sizes.
  void Load(const std::string& body, const std::string& style = "") {
    ASSERT_TRUE(host_.LoadHtml("<html><head><style>body { margin: 0 } " + style + "</style></head><body>" + body +
                                   "</body></html>",
                               "/nowhere/page.html"));
    Pump();
  }
  void Pump() { ASSERT_TRUE(system_.PumpUntilIdle()); }
  void Advance(int ms) {
    clock_->Advance(std::chrono::milliseconds(ms));
    Pump();
  }
  // The border box is in page coordinates; taking off the view's origin gives client coordinates
  // even after scrolling, and the injector turns those into a point it can click. The id must
  // exist, as the element is used unchecked.
  win::Point Centre(const std::string& id) {
    const html::Rect box = host_.GetElementById(id)->BorderBox();
    const html::Rect view = host_.GetPage().View();
    return win::Injector::At(host_, {box.x - view.x + box.width / 2, box.y - view.y + box.height / 2});
  }
  void Click(const std::string& id) {
    input_.Click(Centre(id));
    Pump();
    Advance(1000);  // no double clicks between the tests' clicks
  }
  std::uint32_t Pixel(int x, int y) { return win::SurfacePixel(host_.Surface(), x, y); }

  // The order of these members matters: the system is built from the clock and the input from the
  // system, and destruction in reverse takes the host away while its window system still exists.
  std::shared_ptr<win::FakeClock> clock_;
  win::WindowSystem system_;
  win::Injector input_;
  RecordingHost host_;
};

TEST_F(CHTMLayoutCtrlTest, CommandClicksAndSelectedTabsReachTheCommandOperation) {
  Load("<div id='go' style='behavior: command; height: 30px'>Go</div>"
       "<div id='tabs' style='behavior: tabs'><div id='one' panel='p1' selected>1</div>"
       "<div id='two' panel='p2'>2</div><div name='p1' selected>a</div><div name='p2'>b</div></div>");
  Click("go");
  Click("two");
  // The tabs element took the focus with the click; keys reach it.
  input_.Key(win::vk::kLeft);
  Pump();
  // A tab reports its own id as a command, whether a click or a key selected it: the click gives
  // "two", and the left arrow then goes back to "one".
  EXPECT_EQ(host_.commands, (std::vector<std::string>{"go", "two", "one"}));

  // A record sent as the window message reaches the same operation.
  HostNotification record;
  record.code = HostNotification::kCommand;
  record.text = "sent";
  // The message carries only the record's address, so the local record must live until Send
  // returns. The 1 is the handler's true.
  EXPECT_EQ(host_.Send(HostNotification::kMessage, 0, reinterpret_cast<std::intptr_t>(&record)), 1);
  EXPECT_EQ(host_.commands.back(), "sent");
  EXPECT_EQ(host_.GetControlId(), 7u);
}

TEST_F(CHTMLayoutCtrlTest, LinksOpenWithTheDesktopOnlyForWebAndMail) {
  std::vector<std::string> opened;
  HtmlHost::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  const char* const hrefs[] = {"http://example.com/a", "https://example.com/b", "mailto:someone@example.com",
                               "file:///bin/sh", "javascript:alert(1)", "relative.html", "ftp://example.com/c"};
  std::string body;
  for (int i = 0; i < 7; ++i) {
    body += "<div><a id='l" + std::to_string(i) + "' href='" + hrefs[i] + "' style='behavior: hyperlink'>link</a></div>";
  }
  Load(body);
  for (int i = 0; i < 7; ++i) Click("l" + std::to_string(i));
  // Seven links are clicked but only the http, https and mailto ones arrive, in click order; the
  // file, script, relative and ftp addresses never reach the opener.
  EXPECT_EQ(opened, (std::vector<std::string>{hrefs[0], hrefs[1], hrefs[2]}));
  ASSERT_FALSE(host_.links.empty());
  EXPECT_EQ(host_.links.front(), std::string("enter ") + hrefs[0]);
}

TEST_F(CHTMLayoutCtrlTest, ChildWindowsFollowTheirElementAndHideWithIt) {
  win::Window child;
  win::CreateParams p;
  p.parent = &host_;
  p.style = win::style::kChild | win::style::kVisible;
  ASSERT_TRUE(child.Create(p));
  host_.slot->SetWindow(&child);
  Load("<div id='top' style='height: 40px'></div><div id='slot' style='behavior: windowed; margin-left: 20px; "
       "width: 100px; height: 50px; border: 2px solid black'></div><div style='height: 800px'></div>");
  // The window fills the content box, not the border box: left is 20 margin + 2 border = 22, top
  // is 40 + 2 = 42, and adding 100 by 50 gives 122 and 92.
  EXPECT_EQ(child.Bounds(), (win::Rect{22, 42, 122, 92}));
  EXPECT_TRUE(child.IsVisible());

  host_.GetElementById("top")->SetStyle("height", "60px");
  Pump();
  EXPECT_EQ(child.Bounds(), (win::Rect{22, 62, 122, 112}));

  // The wheel scrolls the page, and the child with it.
  input_.Wheel(win::Injector::At(host_, {200, 200}), -120);
  Pump();
  EXPECT_EQ(host_.GetPage().View().y, CHTMLayoutCtrl::kWheelStep);
  // One notch of -120 scrolls down 48 pixels, so the child's top goes from 62 to 14. The 800 pixel
  // block makes the page taller than the view, without which there would be nothing to scroll.
  EXPECT_EQ(child.Bounds(), (win::Rect{22, 62 - CHTMLayoutCtrl::kWheelStep, 122, 112 - CHTMLayoutCtrl::kWheelStep}));

  host_.GetElementById("slot")->SetStyle("display", "none");
  Pump();
  EXPECT_FALSE(child.IsVisible());
  host_.GetElementById("slot")->SetStyle("display", "");
  Pump();
  EXPECT_TRUE(child.IsVisible());

  // A new page without the element hides the child; the window stays.
  Load("<p>other</p>");
  EXPECT_FALSE(child.IsVisible());
  EXPECT_TRUE(child.IsCreated());
}

TEST_F(CHTMLayoutCtrlTest, ThePageIsPaintedAndRepaintedWhenItChanges) {
  Load("<div id='box' style='margin: 10px; width: 50px; height: 40px; background-color: #ff0000'></div>");
  // With its margin of 10 the box covers x 10 to 59 and y 10 to 49, so (30, 30) lies in it and
  // (100, 100) on the bare page. Pixels read as alpha, red, green, blue.
  EXPECT_EQ(Pixel(30, 30), 0xFFFF0000u);
  EXPECT_EQ(Pixel(100, 100), 0xFFFFFFFFu);
  host_.GetElementById("box")->SetStyle("background-color", "#0000ff");
  Pump();
  EXPECT_EQ(Pixel(30, 30), 0xFF0000FFu);
}

TEST_F(CHTMLayoutCtrlTest, TheCursorAndThePopUpFollowThePointer) {
  Load("<div id='plain' style='height: 40px'>plain</div>"
       "<div id='tipped' titleid='tip' style='height: 40px; cursor: pointer'><span id='inner'>tipped</span></div>"
       "<popup id='tip'><div style='width: 120px; height: 30px'>Preview</div></popup>",
       "popup { border: 1px solid black }");
  auto* backend = static_cast<win::HeadlessBackend*>(&system_.GetBackend());
  input_.MoveTo(Centre("plain"));
  Pump();
  EXPECT_EQ(backend->ShownCursor(), win::CursorShape::Arrow);
  // The pointer goes to the inner span, which has neither "titleid" nor a cursor of its own; both
  // have to come from the element around it.
  input_.MoveTo(Centre("inner"));
  Pump();
  EXPECT_EQ(backend->ShownCursor(), win::CursorShape::Hand);
  EXPECT_EQ(host_.Tooltip(), nullptr);

  Advance(CHTMLayoutCtrl::kTooltipDelayMs);
  win::Window* tip = host_.Tooltip();
  ASSERT_NE(tip, nullptr);
  // The popup's content of 120 by 30 plus a 1 pixel border on each side.
  EXPECT_EQ(tip->Bounds().GetSize(), (win::Size{122, 32}));
  EXPECT_EQ(tip->Bounds().TopLeft(), Centre("inner") + (win::Point{0, 20}));
  EXPECT_EQ(tip->Owner(), &host_);

  // Moving within the element keeps it; leaving the element hides it.
  input_.MoveTo(Centre("tipped") - (win::Point{60, 0}));
  Pump();
  EXPECT_NE(host_.Tooltip(), nullptr);
  input_.MoveTo(Centre("plain"));
  Pump();
  EXPECT_EQ(host_.Tooltip(), nullptr);
  // Waiting the full delay again shows that leaving also ended the pending pop-up, rather than
  // only hiding the shown one.
  Advance(CHTMLayoutCtrl::kTooltipDelayMs);
  EXPECT_EQ(host_.Tooltip(), nullptr);
}

}  // namespace
