/*
 * Checks that HtmlHost sends each notification and record to the right operation, and that its
 * defaults, page loading, element helpers and link filter behave as the windows expect.
 * DispatchHost overrides the operations to note their names and return distinct numbers, so one
 * call shows both where it went and whether the result came back unchanged. The remaining tests
 * use a plain HtmlHost to see the defaults themselves.
 */
#include "app/HtmlHost.h"

#include "app/BehaviorRegistry.h"

#include <gtest/gtest.h>

namespace html = platform::html;

namespace {

// Names the operation each notification and record reached.
class DispatchHost : public HtmlHost {
 public:
  std::string last;
  // What OnOtherNotify answers; a test sets it to a nonzero value to recognise an answer that came
  // from the parent.
  long other = 0;

  // The comma operator runs Note first and then yields the value on its right as the result.
  bool OnCommandElement(const HostNotification&) override { return Note("command"), true; }
  long OnOtherNotify(Notification&) override { return Note("other"), other; }
  long OnCreateControl(Notification&) override { return Note("create control"), 8; }
  long OnControlCreated(Notification&) override { return Note("control created"), 9; }
  long OnDestroyControl(Notification&) override { return Note("destroy control"), 10; }
  long OnHyperlinkEnter(const HostNotification&) override { return Note("enter"), 12; }
  long OnHyperlinkLeave(const HostNotification&) override { return Note("leave"), 13; }
  long OnHyperlinkClick(const HostNotification&) override { return Note("click"), 14; }
  long OnLoadData(Notification&) override { return Note("load data"), 15; }
  long OnDataLoaded(Notification&) override { return Note("data loaded"), 16; }
  long OnDocumentComplete(Notification&) override { return Note("document complete"), 17; }
  long OnAttachBehavior(Notification&) override { return Note("attach behavior"), 18; }

 private:
  void Note(const char* what) { last = what; }
};

TEST(HtmlHostTest, NotificationsReachTheirOperations) {
  DispatchHost host;
  struct Case {
    unsigned code;
    const char* op;
    long result;
  };
  // The codes 2816 to 2823 are contiguous, but 2821 has no operation of its own, so it ends in
  // "other" just like the unrelated code 1.
  for (const Case& c : {Case{2816, "create control", 8}, Case{2817, "load data", 15}, Case{2818, "control created", 9},
                        Case{2819, "data loaded", 16}, Case{2820, "document complete", 17},
                        Case{2822, "destroy control", 10}, Case{2823, "attach behavior", 18}, Case{2821, "other", 0},
                        Case{1, "other", 0}}) {
    SCOPED_TRACE(c.code);
    html::Notification n;
    n.code = c.code;
    EXPECT_EQ(host.OnNotify(n), c.result);
    EXPECT_EQ(host.last, c.op);
  }

  struct Record {
    unsigned code;
    unsigned kind;
    const char* op;
    long result;
  };
  // The command's true must come back as 1. Kind 4 of code 2 and the whole of code 3 belong to no
  // operation, so they expect 0 and an empty name.
  for (const Record& r : {Record{1, 0, "command", 1}, Record{2, 1, "enter", 12}, Record{2, 2, "leave", 13},
                          Record{2, 3, "click", 14}, Record{2, 4, "", 0}, Record{3, 3, "", 0}}) {
    SCOPED_TRACE(std::to_string(r.code) + "/" + std::to_string(r.kind));
    // Without this, a record that reaches nothing would still show the name left by the one before
    // it.
    host.last.clear();
    HostNotification record;
    record.code = r.code;
    record.kind = r.kind;
    EXPECT_EQ(host.OnHostMessage(record), r.result);
    EXPECT_EQ(host.last, r.op);
  }
}

TEST(HtmlHostTest, DefaultsAnswerZeroAndPassOtherNotificationsToTheParent) {
  HtmlHost host;
  // The same codes on a plain host without a parent: each answers 0, including 2821, which has
  // nowhere to go.
  for (unsigned code : {2816u, 2817u, 2818u, 2819u, 2820u, 2821u, 2822u, 2823u}) {
    html::Notification n;
    n.code = code;
    EXPECT_EQ(host.OnNotify(n), 0) << code;
    // The defaults also leave the output fields empty, so they supply neither a control nor data.
    EXPECT_FALSE(n.control);
    EXPECT_FALSE(n.data);
  }
  HostNotification command;
  command.code = HostNotification::kCommand;
  EXPECT_EQ(host.OnHostMessage(command), 0);

  DispatchHost parent;
  parent.other = 5;
  // With a parent set, 2821 travels to it and its 5 comes back through the child unchanged.
  host.SetParentHost(&parent);
  html::Notification n;
  n.code = 2821;
  EXPECT_EQ(host.OnNotify(n), 5);
  EXPECT_EQ(parent.last, "other");
}

TEST(HtmlHostTest, LoadPageReportsAMissingFile) {
  HtmlHost host;
  try {
    host.LoadPage("/nonexistent/main_window.html");
    // Reached only if LoadPage returned normally; a missing file has to throw and not answer
    // false.
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Error: file not found '/nonexistent/main_window.html'");
  }
  EXPECT_TRUE(host.LoadPage(VELLIARD_SOURCE_DIR "/testdata/html/page.html"));
  EXPECT_EQ(host.GetAttribute(host.GetElementById("box"), "value"), "typed");
  // A null element reads as an empty attribute, so a failed lookup can be passed straight on.
  EXPECT_EQ(host.GetAttribute(nullptr, "value"), "");
}

TEST(HtmlHostTest, ElementHelpersAndBehavioursByExactName) {
  HtmlHost host;
  // The four elements share a class but differ in state: "b" is disabled, "c" is not displayed,
  // and "a" and "d" name the same behaviour in different case. Behaviours are attached while this
  // loads.
  ASSERT_TRUE(host.LoadHtml("<div id='a' class='x' style='behavior: Command'></div><div id='b' class='x' disabled>b"
                            "</div><div id='c' class='x' style='display:none'>c</div><div id='d' class='x' "
                            "style='behavior: command'>d</div>",
                            "/nowhere/page.html"));
  const auto root = host.GetRootElement();
  EXPECT_EQ(host.SelectFirst(root, ".x")->GetAttribute("id"), "a");
  host.SetAttribute(host.GetElementById("a"), "disabled", "");
  // With "a" now disabled too, "b" disabled and "c" hidden, "d" is the only one left.
  EXPECT_EQ(host.SelectFirstEnabledVisible(root, ".x")->GetAttribute("id"), "d");
  host.RemoveAttribute(host.GetElementById("b"), "disabled");
  EXPECT_EQ(host.SelectFirstEnabledVisible(root, ".x")->GetAttribute("id"), "b");
  // "b" became the first match once enabled; hiding it through its style moves the choice back to
  // "d".
  host.SetStyleAttribute(host.GetElementById("b"), "display", "none");
  EXPECT_EQ(host.SelectFirstEnabledVisible(root, ".x")->GetAttribute("id"), "d");
  std::vector<std::string> ids;
  host.SelectElements(root, [&](const html::ElementPtr& e) {
    ids.push_back(e->GetAttribute("id"));
    // Answers true at the third match, which stops the walk, so "d" is never visited although it
    // has an id.
    return ids.size() == 3;
  }, "[id]");
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));

  // "Command" is not "command".
  EXPECT_EQ(BehaviorRegistry::Find("Command"), nullptr);
  EXPECT_TRUE(host.GetElementById("d")->HasHandler(BehaviorRegistry::Find("command")->behavior.get()));
  EXPECT_FALSE(host.GetElementById("a")->HasHandler(BehaviorRegistry::Find("command")->behavior.get()));
}

TEST(HtmlHostTest, OnlyWebAndMailAddressesAreOpened) {
  std::vector<std::string> opened;
  // The opener is shared by the whole process and captures a local by reference, so it has to be
  // cleared again before this test returns.
  HtmlHost::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  HtmlHost host;
  // Three of the eight pass: two web addresses, one of them with its scheme in capitals, and one
  // mail address. Plain paths, other schemes and the empty string must leave no entry.
  for (const char* url : {"http://example.org/", "HTTPS://example.org/a", "mailto:someone@example.org",
                          "file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)", "ftp://host/x", ""}) {
    HostNotification record;
    record.code = HostNotification::kHyperlink;
    record.kind = HostNotification::kClicked;
    record.url = url;
    host.OnHostMessage(record);
  }
  HtmlHost::SetUrlOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/", "HTTPS://example.org/a",
                                              "mailto:someone@example.org"}));
}

}  // namespace
