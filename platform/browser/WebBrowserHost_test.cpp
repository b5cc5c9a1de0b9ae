// Runs on a virtual display: one browser serves every test of this file.
#include "platform/browser/WebBrowserHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/GuiThread.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "platform/testing/LoopbackServer.h"

namespace platform::browser {
namespace {

using graphics::Argb;
using graphics::MakeArgb;

// Records what the browser reports and cancels the ready address.
class RecordingHost : public WebBrowserHost {
 public:
  std::vector<std::string> navigations;
  std::vector<std::string> completed;
  int back = -1;
  int forward = -1;
  bool ready = false;

 protected:
  void OnBeforeNavigate(const std::string& url, bool& cancel) override {
    navigations.push_back(url);
    if (url == "event:ready") {
      ready = true;
      cancel = true;
    }
  }
  void OnCommandStateChange(int command, int enable) override {
    (command == kNavigateBack ? back : forward) = enable;
  }
  void OnDocumentComplete(const std::string& url) override { completed.push_back(url); }
};

class WebBrowserHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The rules folder of a designer killed by a signal, as the first
    // browser of a process finds it.
    leftover_ = new fs::Path(fs::MakeUniqueFolder(fs::PrivateTempRoot(), "velliard-rules"));
    fs::SetModificationTime(*leftover_, std::chrono::system_clock::now() - fs::kLeftoverAge - std::chrono::seconds(5));
    folder_ = new fs::TempFolder(fs::TempRoot(), "velliard-browser");
    host_ = new RecordingHost;
    host_->Create(640, 480);
  }
  static void TearDownTestSuite() {
    delete host_;
    delete folder_;
    std::error_code ec;
    std::filesystem::remove_all(*leftover_, ec);
    delete leftover_;
  }
  void SetUp() override {
    host_->navigations.clear();
    host_->completed.clear();
    host_->ready = false;
  }

  // A page in the test folder; `body` goes between the body tags of a page
  // without margins on a white ground.
  static std::string Page(const std::string& name, const std::string& body) {
    const fs::Path path = folder_->path() / name;
    fs::WriteFileAtomic(path, "<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}</style></head><body>" +
                                  body + "</body></html>");
    return path.string();
  }
  static std::string Uri(const std::string& path) { return "file://" + path; }

  static RecordingHost& host() { return *host_; }
  static const fs::Path& folder_path() { return folder_->path(); }
  static const fs::Path& leftover() { return *leftover_; }

 private:
  static fs::Path* leftover_;
  static fs::TempFolder* folder_;
  static RecordingHost* host_;
};

fs::Path* WebBrowserHostTest::leftover_ = nullptr;
fs::TempFolder* WebBrowserHostTest::folder_ = nullptr;
RecordingHost* WebBrowserHostTest::host_ = nullptr;

TEST_F(WebBrowserHostTest, WaitingNavigationReturnsWithTheDocumentComplete) {
  const std::string page = Page("plain.htm", "<p>text</p>");
  host().Navigate(page, WebBrowserHost::kWait);
  EXPECT_TRUE(host().IsDocumentComplete());
  EXPECT_EQ(host().completed, std::vector<std::string>{Uri(page)});
  EXPECT_EQ(host().navigations, std::vector<std::string>{Uri(page)});

  // A quit request ends the wait at once and stays for the main loop.
  RequestQuit();
  host().Navigate(Page("other.htm", "<p>other</p>"), WebBrowserHost::kWait);
  EXPECT_FALSE(host().IsDocumentComplete());
  EXPECT_TRUE(IsQuitRequested());
  ClearQuitRequest();
  EXPECT_EQ(PumpUntil([] { return host().IsDocumentComplete(); }, std::chrono::seconds(20)), WaitResult::kDone);
}

TEST_F(WebBrowserHostTest, RulesFoldersLeftByKilledDesignersAreRemoved) {
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(leftover(), ec)) << leftover();
}

TEST_F(WebBrowserHostTest, AddressesThatMakeNoLocationAreRefused) {
  for (const char* address : {"", "http://[::1/", "http://host:99999999/"}) {
    SCOPED_TRACE(address);
    try {
      host().Navigate(address);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "cannot navigate to location");
    }
  }
  WebBrowserHost none;
  EXPECT_THROW(none.Navigate(Page("x.htm", "")), std::runtime_error);
  const Rect rect = none.GetContentRect();
  EXPECT_EQ(rect.width + rect.height + rect.x + rect.y, 0);
  try {
    none.GetBitmap();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GetBitmap failed");
  }
}

// A document without a body has no content to measure.
TEST_F(WebBrowserHostTest, ContentRectOfADocumentWithoutBodyFails) {
  const fs::Path picture = folder_path() / "picture.svg";
  fs::WriteFileAtomic(picture, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  host().Navigate(picture.string(), WebBrowserHost::kWait);
  try {
    host().GetContentRect();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GetContentRect failed");
  }
}

// The page asks for "event:ready" once loaded, as snapshot pages do through
// window.navigate; the host sees it and the browser stays on the page.
TEST_F(WebBrowserHostTest, ReadyAddressIsSeenAndCancelled) {
  const std::string page = Page(
      "ready.htm", "<div style='width:10px;height:10px'></div>"
                   "<script>window.addEventListener('load',function(){window.navigate('event:ready');});</script>");
  host().Navigate(page);
  ASSERT_EQ(PumpUntil([] { return host().ready; }, std::chrono::seconds(20)), WaitResult::kDone);
  EXPECT_EQ(host().navigations, (std::vector<std::string>{Uri(page), "event:ready"}));
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(host().completed, std::vector<std::string>{Uri(page)});
  EXPECT_EQ(host().GetContentRect().width, 10);
}

// An alert would stop the page's script until someone closes it; here it
// shows nothing and the script goes on to draw its box.
TEST_F(WebBrowserHostTest, PageMessageBoxesShowNothingAndDoNotBlock) {
  host().Navigate(Page("alert.htm",
                       "<script>alert('hello');confirm('sure?');"
                       "var d=document.createElement('div');d.style.cssText='width:50px;height:40px';"
                       "document.body.appendChild(d);</script>"),
                  WebBrowserHost::kWait);
  const Rect rect = host().GetContentRect();
  EXPECT_EQ(rect.width, 50);
  EXPECT_EQ(rect.height, 40);
}

TEST_F(WebBrowserHostTest, ContentRectJoinsTheBodysChildren) {
  struct Case {
    const char* body;
    Rect want;
  };
  const Case cases[] = {
      {"", {0, 0, 0, 0}},
      {"<div style='width:300px;height:120px'></div>", {0, 0, 300, 120}},
      {"<div style='position:absolute;left:10px;top:20px;width:20px;height:30px'></div>"
       "<div style='position:absolute;left:100px;top:200px;width:50px;height:60px'></div>",
       {10, 20, 140, 240}},
      // Children without width give way to the next one...
      {"<div style='display:none'></div><div style='margin-left:30px;width:40px;height:50px'></div>", {30, 0, 40, 50}},
      // ...but once the result has a width, a child without a box still
      // counts, at the origin.
      {"<div style='margin:30px;width:40px;height:50px'></div><script></script>", {0, 0, 70, 80}},
      // Outer shadows widen it, never past the page's edge; inset ones and
      // those of hidden elements do not.
      {"<div style='margin-left:20px;width:40px;height:50px;box-shadow:0 0 8px red'></div>", {12, 0, 56, 58}},
      {"<div style='width:40px;height:50px;box-shadow:4px 4px 4px #555, inset 9px 9px 9px red'></div>",
       {0, 0, 48, 58}},
      {"<div style='width:40px;height:50px'><div style='visibility:hidden;height:10px;box-shadow:0 0 30px red'></div></div>",
       {0, 0, 40, 50}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    host().Navigate(Page("rect" + std::to_string(n++) + ".htm", c.body), WebBrowserHost::kWait);
    const Rect got = host().GetContentRect();
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST_F(WebBrowserHostTest, CaptureIsCroppedToTheContent) {
  const Argb red = MakeArgb(255, 255, 0, 0);
  const Argb white = MakeArgb(255, 255, 255, 255);
  host().Navigate(Page("box.htm", "<div style='width:300px;height:120px;background:#f00'></div>"),
                  WebBrowserHost::kWait);
  const graphics::Surface box = host().GetBitmap(host().GetContentRect());
  ASSERT_EQ(box.width(), 300);
  ASSERT_EQ(box.height(), 120);
  EXPECT_EQ(box.At(0, 0), red);
  EXPECT_EQ(box.At(299, 119), red);

  const graphics::Surface whole = host().GetBitmap();
  ASSERT_EQ(whole.width(), 640);
  ASSERT_EQ(whole.height(), 480);
  EXPECT_EQ(whole.At(150, 60), red);
  EXPECT_EQ(whole.At(300, 60), white);
  EXPECT_EQ(whole.At(639, 479), white);

  // A content rectangle larger than the window keeps its size; what lies
  // outside the window is empty.
  const graphics::Surface beyond = host().GetBitmap(Rect{600, 400, 100, 100});
  ASSERT_EQ(beyond.width(), 100);
  EXPECT_EQ(beyond.At(0, 0), white);
  EXPECT_EQ(beyond.At(39, 79), white);
  EXPECT_EQ(beyond.At(40, 0), 0u);
  EXPECT_EQ(beyond.At(0, 80), 0u);

  host().Navigate(Page("empty.htm", ""), WebBrowserHost::kWait);
  const graphics::Surface empty = host().GetBitmap(host().GetContentRect());
  EXPECT_EQ(empty.width(), 640);
  EXPECT_EQ(empty.height(), 480);
}

// The capture of the content in one wait is the capture of the content rect
// taken the long way, pixel for pixel: a box, a shadow that widens it, a
// picture, nothing (the whole window).
TEST_F(WebBrowserHostTest, ContentCaptureIsTheCaptureOfTheContentRect) {
  graphics::SavePng(graphics::Surface(3, 2, MakeArgb(255, 10, 200, 30)), (folder_path() / "dot.png").string());
  const char* bodies[] = {
      "<div style='width:300px;height:120px;background:#f00'></div>",
      "<div style='margin:20px;width:40px;height:50px;background:#00f;box-shadow:3px 3px 6px rgba(0,0,0,.5)'></div>",
      "<div style='margin-left:7px'><img src='dot.png' width='30' height='20'></div>",
      "",
  };
  int n = 0;
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    host().Navigate(Page("content" + std::to_string(n++) + ".htm", body), WebBrowserHost::kWait);
    const graphics::Surface want = host().GetBitmap(host().GetContentRect());
    const graphics::Surface got = host().GetContentBitmap();
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());
    int differ = 0;
    for (int y = 0; y < got.height(); ++y) {
      differ += !std::equal(got.Row(y), got.Row(y) + got.width(), want.Row(y));
    }
    EXPECT_EQ(differ, 0) << "rows that differ";
  }

  WebBrowserHost none;
  try {
    none.GetContentBitmap();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GetBitmap failed");
  }
  const fs::Path picture = folder_path() / "picture.svg";
  fs::WriteFileAtomic(picture, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  host().Navigate(picture.string(), WebBrowserHost::kWait);
  try {
    host().GetContentBitmap();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GetContentRect failed");
  }
}

// A skin's page that tries every way out while it is shown: requests of
// every kind to a server (connections made ahead, prefetches, fonts, pings
// included), a window of its own, a file outside its folder (named or
// through a link), navigations away. It tells what it saw through "event:" addresses, then
// that it is ready.
TEST_F(WebBrowserHostTest, PagesLoadOnlyTheirOwnFolder) {
  testing::LoopbackServer server;
  fs::TempFolder outside(fs::TempRoot(), "velliard-outside");
  const fs::Path secret = outside.path() / "secret.png";
  graphics::SavePng(graphics::Surface(2, 2, MakeArgb(255, 1, 2, 3)), secret.string());
  graphics::SavePng(graphics::Surface(2, 2, MakeArgb(255, 1, 2, 3)), (folder_path() / "own.png").string());
  std::error_code ec;
  std::filesystem::remove(folder_path() / "link.png", ec);
  std::filesystem::create_symlink(secret, folder_path() / "link.png");
  const std::string server_url = server.url();
  const std::string page = Page(
      "beacon.htm",
      "<link rel='preconnect' href='" + server_url + "'><link rel='dns-prefetch' href='" + server_url +
          "'><link rel='prefetch' href='" + server_url + "prefetch'><meta http-equiv='refresh' content='0;url=" +
          server_url + "refresh'><style>@font-face{font-family:f;src:url(" + server_url +
          "font)}body{font-family:f}</style><a id='a' ping='" + server_url + "ping' href='" + server_url +
          "link'>a</a>"
          "<link rel='stylesheet' href='" + server_url + "css'><script src='" + server_url +
          "js'></script><img src='" + server_url + "img'>"
          "<script>var base='" + server_url + "',seen=[];"
          "function picture(name,src){var i=new Image();i.onload=function(){seen.push(name+'-loaded');};"
          "i.onerror=function(){seen.push(name+'-refused');};i.src=src;}"
          "window.addEventListener('load',function(){"
          "picture('own','own.png');picture('query','own.png?x=1#y');picture('link','link.png');"
          "picture('file','file://" + secret.string() + "');"
          "picture('local','velliard-file://" + secret.string() + "');picture('server',base+'picture');"
          "try{fetch(base+'fetch').catch(function(){});}catch(e){}"
          "try{var x=new XMLHttpRequest();x.open('GET',base+'xhr');x.send();}catch(e){}"
          "try{navigator.sendBeacon(base+'beacon','x');}catch(e){}"
          "try{new WebSocket('ws://127.0.0.1:" + std::to_string(server.port()) + "/ws');}catch(e){}"
          "var f=document.createElement('iframe');f.src=base+'frame';document.body.appendChild(f);"
          "var w=null;try{w=window.open(base+'window');}catch(e){}seen.push(w?'window':'no-window');"
          "document.getElementById('a').click();location.href=base+'away';"
          "setTimeout(function(){window.navigate('event:seen:'+seen.sort().join(','));"
          "setTimeout(function(){window.navigate('event:ready');},100);},500);});</script>");
  host().Navigate(page);
  EXPECT_EQ(PumpUntil([] { return host().ready; }, std::chrono::seconds(20)), WaitResult::kDone);
  // Anything sent would have arrived by now.
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(server.connections(), 0);
  const std::vector<std::string>& seen = host().navigations;
  EXPECT_NE(std::find(seen.begin(), seen.end(),
                      "event:seen:file-refused,link-refused,local-refused,no-window,own-loaded,query-loaded,server-refused"),
            seen.end())
      << ::testing::PrintToString(seen);
  EXPECT_EQ(host().completed, std::vector<std::string>{Uri(page)});
}

// The owner shows local pages only.
TEST_F(WebBrowserHostTest, OnlyLocalPagesAreShown) {
  for (const char* address : {"http://127.0.0.1:9/", "https://example.org/", "data:text/html,x", "ftp://x/y"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(host().Navigate(address), std::runtime_error);
  }
}

TEST_F(WebBrowserHostTest, HistoryMovesAndReportsWhatIsPossible) {
  const std::string a = Page("a.htm", "a"), b = Page("b.htm", "b"), c = Page("c.htm", "c");
  host().Navigate(a, WebBrowserHost::kWait);
  host().Navigate(b, WebBrowserHost::kWait);
  EXPECT_EQ(host().back, WebBrowserHost::kEnabled);
  EXPECT_EQ(host().forward, 0);
  // Without history, c takes b's place: back leads to a.
  host().Navigate(c, WebBrowserHost::kWait | WebBrowserHost::kNoHistory);
  EXPECT_EQ(host().completed.back(), Uri(c));
  host().completed.clear();
  host().GoBack();
  ASSERT_EQ(PumpUntil([] { return !host().completed.empty(); }, std::chrono::seconds(20)), WaitResult::kDone);
  EXPECT_EQ(host().completed.back(), Uri(a));
  EXPECT_EQ(host().forward, WebBrowserHost::kEnabled);
  host().completed.clear();
  host().GoForward();
  ASSERT_EQ(PumpUntil([] { return !host().completed.empty(); }, std::chrono::seconds(20)), WaitResult::kDone);
  EXPECT_EQ(host().completed.back(), Uri(c));
}

}  // namespace
}  // namespace platform::browser
