// A page editor in memory for tests: an element tree built in code (tag
// names in upper case, as a browser's document object model gives them),
// command bars whose buttons can be clicked, recorded message boxes with
// scripted answers, and failures injected into any call by its name.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/Host.h"
#include "addin/host/CommandBarSet.h"

namespace addin::testing {

enum class Fault {
  kFail,         // the call answers E_FAIL
  kSFalse,       // the call answers S_FALSE
  kNull,         // the call succeeds and hands out nothing
  kNoInterface,  // the call answers E_NOINTERFACE
  kThrow,        // the model's wrapper raises HostError(E_FAIL)
};

struct FakeNode {
  std::string tag;  // upper case
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::shared_ptr<FakeNode>> children;
  FakeNode* parent = nullptr;
  std::string html;  // what was pasted, for nodes that pasting or replacing made
};

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageIcon icon;
  bool operator==(const ShownMessage& o) const { return text == o.text && caption == o.caption && icon == o.icon; }
};

class FakeUi final : public UiServices {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void OpenDocument(const std::string& path) override { opened.push_back(path); }
  Rgb ButtonFaceColour() override { return faceColour; }
  bool DispatchOneMessage() override;

  std::vector<ShownMessage> messages;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // an empty queue answers No
  std::vector<std::string> opened;
  Rgb faceColour{236, 233, 216};
  // Run one per message-pump step while the add-in waits for the designer.
  std::deque<std::function<void()>> pending;
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // What the add-in is connected to.
  std::shared_ptr<HostObject> Application() const;
  const std::shared_ptr<FakeUi>& Ui() const { return ui_; }
  host::CommandBarSet& Bars() { return *bars_; }
  // Clicks the button of that caption on the add-in's bar; false when there
  // is none.
  bool Click(const std::string& caption);

  // The open page: present, its view mode, its URL, and the web's URL.
  bool pageOpen = true;
  int viewMode = 1;
  std::string pageUrl = "file:///site/index.htm";
  std::string webUrl = "/site";

  FakeNode& Body() { return *body_; }
  FakeNode& Add(FakeNode& parent, const std::string& tag,
                std::vector<std::pair<std::string, std::string>> attributes = {});
  // The active element; null for none.
  void SetActive(FakeNode* node) { active_ = node; }
  FakeNode* Active() const { return active_; }

  // What the add-in did to the page.
  std::vector<std::string> pasted;
  std::vector<std::pair<const FakeNode*, std::string>> replaced;

  // The call of that name fails as told, after `skip` calls have passed.
  void Inject(const std::string& operation, Fault fault, int skip = 0);
  // The hook every fake object asks first (see host::FaultHook).
  HResult Check(const std::string& operation, bool& null);

  // Replaces `node` under its parent by a node holding `html`.
  FakeNode* ReplaceNode(FakeNode* node, const std::string& html);

 private:
  struct Injected {
    Fault fault;
    int skip;
  };

  std::shared_ptr<FakeUi> ui_ = std::make_shared<FakeUi>();
  std::shared_ptr<host::CommandBarSet> bars_;
  std::shared_ptr<HostObject> application_;
  std::shared_ptr<FakeNode> html_;
  FakeNode* body_ = nullptr;
  FakeNode* active_ = nullptr;
  std::vector<std::shared_ptr<FakeNode>> retired_;  // replaced nodes, kept for the objects that hold them
  std::map<std::string, Injected> faults_;
};

}  // namespace addin::testing
