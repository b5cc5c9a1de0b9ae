/*
 * Answers the add-in's calls from a page kept in memory, so that tests can set it up and see what
 * was done to it. Calls go down a chain: application, page window, document, then the active
 * element, the body or the selection, which gives a range. Below the application these objects are
 * made anew for each request and refer back to the FakeHost, which holds the state, so they must
 * not be used after it is gone. Before a call does its work it passes its name to FakeHost::Check,
 * where an injected fault can take its place.
 */
#include "addin/testing/FakeHost.h"

#include "platform/text/NoCase.h"

namespace addin::testing {
namespace {

using platform::text::EqualsNoCase;

// A call's fault check: true when the call is to answer `hr` now.
#define FAKE_CHECK(host, op, out)                       \
  do {                                                  \
    bool null_ = false;                                 \
    const HResult hr_ = (host).Check(op, null_);        \
    if (hr_ != S_OK || null_) {                         \
      (out).reset();                                    \
      return hr_;                                       \
    }                                                   \
  } while (false)

// For calls that hand out a plain value and so have nothing to reset. An injected kNull has no
// effect here: Check answers S_OK and `null_` is not looked at. S_FALSE does end the call early,
// with the caller's value left as it was.
#define FAKE_CHECK_PLAIN(host, op)                \
  do {                                            \
    bool null_ = false;                           \
    const HResult hr_ = (host).Check(op, null_);  \
    if (hr_ != S_OK) return hr_;                  \
  } while (false)

class FakeElement;

// A snapshot of nodes taken when the collection is made: nodes added to the page later do not
// appear in it. `kind_` starts the fault names, so the same call is "Children.item" on one
// collection and "All.item" on another.
class FakeCollection final : public HtmlElementCollection {
 public:
  FakeCollection(FakeHost& host, std::string kind, std::vector<FakeNode*> nodes)
      : host_(host), kind_(std::move(kind)), nodes_(std::move(nodes)) {}

  HResult QueryCollection(std::shared_ptr<HtmlElementCollection>& out) override {
    FAKE_CHECK(host_, kind_ + ".QueryCollection", out);
    return Self<HtmlElementCollection>(out, this);
  }
  HResult GetLength(long& out) override {
    FAKE_CHECK_PLAIN(host_, kind_ + ".length");
    out = static_cast<long>(nodes_.size());
    return S_OK;
  }
  // Defined below FakeElement, because make_shared needs the complete type.
  HResult Item(long index, std::shared_ptr<HostObject>& out) override;
  // Filters this collection only, in its own order and without looking at descendants. No match
  // gives an empty collection, not null. The result is of kind "Tags" whatever it was filtered
  // from, so a fault on "Tags.item" hits both sources.
  HResult Tags(const std::string& tagName, std::shared_ptr<HostObject>& out) override {
    FAKE_CHECK(host_, kind_ + ".tags", out);
    std::vector<FakeNode*> matching;
    for (FakeNode* n : nodes_) {
      if (EqualsNoCase(n->tag, tagName)) matching.push_back(n);
    }
    out = std::make_shared<FakeCollection>(host_, "Tags", std::move(matching));
    return S_OK;
  }

 private:
  FakeHost& host_;
  std::string kind_;
  std::vector<FakeNode*> nodes_;
};

// Depth first, in document order, without `node` itself: for a body holding a DIV with a B inside,
// followed by a P, the result is DIV, B, P.
void CollectBelow(FakeNode* node, std::vector<FakeNode*>& out) {
  for (const auto& child : node->children) {
    out.push_back(child.get());
    CollectBelow(child.get(), out);
  }
}

// A view of one node. Several of these objects can stand for the same node, so identity is decided
// by the node pointer and not by the object.
class FakeElement final : public HtmlElement {
 public:
  FakeElement(FakeHost& host, FakeNode* node) : host_(host), node_(node) {}

  FakeNode* Node() const { return node_; }

  HResult QueryElement(std::shared_ptr<HtmlElement>& out) override {
    FAKE_CHECK(host_, "Element.QueryElement", out);
    return Self<HtmlElement>(out, this);
  }
  HResult GetTagName(std::string& out) override {
    FAKE_CHECK_PLAIN(host_, "Element.tagName");
    out = node_->tag;
    return S_OK;
  }
  // The first attribute whose name matches without regard to case wins. A missing attribute is a
  // success with no value, which callers can tell from an attribute that is present but empty.
  HResult GetAttribute(const std::string& name, int /*flags*/, std::optional<std::string>& out) override {
    FAKE_CHECK(host_, "Element.getAttribute", out);
    for (const auto& [key, value] : node_->attributes) {
      if (EqualsNoCase(key, name)) {
        out = value;
        return S_OK;
      }
    }
    out.reset();
    return S_OK;
  }
  // Walks from `other` up to the root, so an element contains itself. Null, or an element that is
  // not a FakeElement, leaves the answer false and still succeeds.
  HResult Contains(const std::shared_ptr<HtmlElement>& other, bool& out) override {
    FAKE_CHECK_PLAIN(host_, "Element.contains");
    out = false;
    auto* element = dynamic_cast<FakeElement*>(other.get());
    for (const FakeNode* n = element != nullptr ? element->node_ : nullptr; n != nullptr; n = n->parent) {
      if (n == node_) out = true;
    }
    return S_OK;
  }
  HResult GetChildren(std::shared_ptr<HostObject>& out) override {
    FAKE_CHECK(host_, "Element.children", out);
    std::vector<FakeNode*> children;
    for (const auto& child : node_->children) children.push_back(child.get());
    out = std::make_shared<FakeCollection>(host_, "Children", std::move(children));
    return S_OK;
  }
  HResult GetAll(std::shared_ptr<HostObject>& out) override {
    FAKE_CHECK(host_, "Element.all", out);
    std::vector<FakeNode*> all;
    CollectBelow(node_, all);
    out = std::make_shared<FakeCollection>(host_, "All", std::move(all));
    return S_OK;
  }
  // The old node is recorded before it is replaced, and this object then stands for the
  // replacement. Other objects for the same node keep pointing at the detached one; a later call
  // through them is recorded too but changes nothing in the tree.
  HResult PutOuterHtml(const std::string& html) override {
    FAKE_CHECK_PLAIN(host_, "Element.outerHTML");
    host_.replaced.emplace_back(node_, html);
    node_ = host_.ReplaceNode(node_, html);
    return S_OK;
  }

 private:
  FakeHost& host_;
  FakeNode* node_;
};

// Indexes count from 0, and the negative test comes before the cast to an unsigned type, where -1
// would become a huge number. Each call makes a new element object, even for the same index.
HResult FakeCollection::Item(long index, std::shared_ptr<HostObject>& out) {
  FAKE_CHECK(host_, kind_ + ".item", out);
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return E_INVALIDARG;
  out = std::make_shared<FakeElement>(host_, nodes_[static_cast<std::size_t>(index)]);
  return S_OK;
}

class FakeRange final : public HtmlTextRange {
 public:
  explicit FakeRange(FakeHost& host) : host_(host) {}
  HResult QueryTextRange(std::shared_ptr<HtmlTextRange>& out) override {
    FAKE_CHECK(host_, "Range.QueryTextRange", out);
    return Self<HtmlTextRange>(out, this);
  }
  // The markup is stored as text and not parsed: it becomes one "#HTML" node, added as the last
  // child. The place is looked up at the time of pasting, so a change of the active element after
  // the range was made counts.
  HResult PasteHtml(const std::string& html) override {
    FAKE_CHECK_PLAIN(host_, "Range.pasteHTML");
    host_.pasted.push_back(html);
    FakeNode& at = host_.Active() != nullptr ? *host_.Active() : host_.Body();
    host_.Add(at, "#HTML").html = html;
    return S_OK;
  }

 private:
  FakeHost& host_;
};

class FakeSelection final : public HtmlSelection {
 public:
  explicit FakeSelection(FakeHost& host) : host_(host) {}
  HResult QuerySelection(std::shared_ptr<HtmlSelection>& out) override {
    FAKE_CHECK(host_, "Selection.QuerySelection", out);
    return Self<HtmlSelection>(out, this);
  }
  HResult CreateRange(std::shared_ptr<HostObject>& out) override {
    FAKE_CHECK(host_, "Selection.createRange", out);
    out = std::make_shared<FakeRange>(host_);
    return S_OK;
  }

 private:
  FakeHost& host_;
};

// Late binding over a table of names; `prefix` names the object in the
// fault names ("Document.activeElement").
class FakeDispatch : public Dispatch {
 public:
  FakeDispatch(FakeHost& host, std::string prefix, std::vector<std::string> names)
      : host_(host), prefix_(std::move(prefix)), names_(std::move(names)) {}

  // Ids are positions in the table plus one, so 0 is never a valid id. For the document,
  // "selection" is second in the list and gets 2, however the caller spells its case.
  HResult GetIdOfName(const std::string& name, DispId& id) override {
    FAKE_CHECK_PLAIN(host_, prefix_ + ".GetIdOfName");
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (EqualsNoCase(names_[i], name)) {
        id = static_cast<DispId>(i + 1);
        return S_OK;
      }
    }
    return static_cast<HResult>(0x80020006u);  // unknown name
  }
  HResult GetProperty(DispId id, Variant& value) override {
    // The range is tested before the fault check, since the fault's name is built from the table
    // entry.
    if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return static_cast<HResult>(0x80020003u);
    const std::string& name = names_[static_cast<std::size_t>(id - 1)];
    // Cleared before the check, so that an injected failure or kNull leaves an empty value and not
    // the caller's earlier one.
    value = Variant();
    bool null = false;
    if (const HResult hr = host_.Check(prefix_ + "." + name, null); hr != S_OK || null) return hr;
    return Get(name, value);
  }

 protected:
  // Called with a name from the table, in the table's own spelling, after the fault check has
  // passed. That is why implementations can compare exactly and let the last name fall to an else.
  virtual HResult Get(const std::string& name, Variant& value) = 0;
  FakeHost& host_;

 private:
  std::string prefix_;
  std::vector<std::string> names_;
};

class FakeDocument final : public PageDocument, public FakeDispatch {
 public:
  explicit FakeDocument(FakeHost& host) : FakeDispatch(host, "Document", {"activeElement", "selection", "body", "URL"}) {}

  HResult QueryPageDocument(std::shared_ptr<PageDocument>& out) override {
    FAKE_CHECK(host_, "Document.QueryPageDocument", out);
    return Self<PageDocument>(out, this);
  }
  HResult QueryDispatch(std::shared_ptr<Dispatch>& out) override {
    FAKE_CHECK(host_, "Document.QueryDispatch", out);
    return Self<Dispatch>(out, this);
  }

 protected:
  HResult Get(const std::string& name, Variant& value) override {
    if (name == "activeElement") {
      // Without an active element the call still succeeds and the value stays empty, which is a
      // different case from an injected failure.
      if (host_.Active() != nullptr) value.object = std::make_shared<FakeElement>(host_, host_.Active());
    } else if (name == "selection") {
      value.object = std::make_shared<FakeSelection>(host_);
    } else if (name == "body") {
      value.object = std::make_shared<FakeElement>(host_, &host_.Body());
    } else {
      value.text = host_.pageUrl;
    }
    return S_OK;
  }
};

class FakePageWindow final : public PageWindow, public FakeDispatch {
 public:
  explicit FakePageWindow(FakeHost& host) : FakeDispatch(host, "PageWindow", {"ActiveDocument"}) {}

  HResult GetViewMode(int& out) override {
    FAKE_CHECK_PLAIN(host_, "PageWindow.ViewMode");
    out = host_.viewMode;
    return S_OK;
  }
  HResult QueryDispatch(std::shared_ptr<Dispatch>& out) override {
    FAKE_CHECK(host_, "PageWindow.QueryDispatch", out);
    return Self<Dispatch>(out, this);
  }

 protected:
  // The name can be ignored because the table has a single entry.
  HResult Get(const std::string& /*name*/, Variant& value) override {
    value.object = std::make_shared<FakeDocument>(host_);
    return S_OK;
  }
};

class FakeWeb final : public Web {
 public:
  explicit FakeWeb(FakeHost& host) : host_(host) {}
  HResult GetUrl(std::string& out) override {
    FAKE_CHECK_PLAIN(host_, "Web.Url");
    out = host_.webUrl;
    return S_OK;
  }

 private:
  FakeHost& host_;
};

class FakeApplication final : public addin::Application {
 public:
  FakeApplication(FakeHost& host, std::shared_ptr<host::CommandBarSet> bars) : host_(host), bars_(std::move(bars)) {}

  HResult QueryApplication(std::shared_ptr<addin::Application>& out) override {
    FAKE_CHECK(host_, "Application.QueryApplication", out);
    return Self<addin::Application>(out, this);
  }
  HResult GetCommandBars(std::shared_ptr<CommandBars>& out) override {
    FAKE_CHECK(host_, "Application.CommandBars", out);
    out = bars_;
    return S_OK;
  }
  HResult GetActiveWeb(std::shared_ptr<Web>& out) override {
    FAKE_CHECK(host_, "Application.ActiveWeb", out);
    out = std::make_shared<FakeWeb>(host_);
    return S_OK;
  }
  HResult GetActivePageWindow(std::shared_ptr<PageWindow>& out) override {
    FAKE_CHECK(host_, "Application.ActivePageWindow", out);
    // A closed page is a success with a null window, not an error code.
    if (host_.pageOpen) {
      out = std::make_shared<FakePageWindow>(host_);
    } else {
      out.reset();
    }
    return S_OK;
  }

 private:
  FakeHost& host_;
  std::shared_ptr<host::CommandBarSet> bars_;
};

}  // namespace

void FakeUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  messages.push_back({text, caption, icon});
}

// The question is recorded even when no answer is queued. Each answer serves once: with `answers`
// holding one true, the first question gets yes and the next one no.
bool FakeUi::AskYesNo(const std::string& text, const std::string& /*caption*/) {
  questions.push_back(text);
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.pop_front();
  return yes;
}

bool FakeUi::DispatchOneMessage() {
  if (pending.empty()) return false;
  // Taken out of the queue before it runs, so an action may queue further ones or cause another
  // dispatch without being run twice.
  const std::function<void()> action = std::move(pending.front());
  pending.pop_front();
  action();
  return true;
}

// The hook keeps `this`, so the host has to stay at one address. It also reads `faults_`, which is
// constructed after `bars_`, and so may not be called until the members are complete.
FakeHost::FakeHost()
    : bars_(std::make_shared<host::CommandBarSet>(
          [this](const std::string& operation, bool& null) { return Check(operation, null); })),
      html_(std::make_shared<FakeNode>()) {
  html_->tag = "HTML";
  body_ = &Add(*html_, "BODY");
  application_ = std::make_shared<FakeApplication>(*this, bars_);
}

// Clears the bars while the other members still exist. Members are destroyed in reverse order,
// `faults_` ahead of `bars_`, and the hook reads `faults_`.
FakeHost::~FakeHost() { bars_->Clear(); }

std::shared_ptr<HostObject> FakeHost::Application() const { return application_; }

bool FakeHost::Click(const std::string& caption) {
  // The local pointer keeps the button alive during the click, even if its handler removes it from
  // the bar.
  const std::shared_ptr<host::MemoryButton> button = bars_->FindButton("Tarnwick Add-in", caption);
  if (button == nullptr) return false;
  button->Click();
  return true;
}

// Nodes live on the heap behind shared pointers, so the returned reference stays valid when the
// parent's list grows. "div" is stored as "DIV".
FakeNode& FakeHost::Add(FakeNode& parent, const std::string& tag,
                        std::vector<std::pair<std::string, std::string>> attributes) {
  auto node = std::make_shared<FakeNode>();
  node->tag = platform::text::ToUpperAscii(tag);
  node->attributes = std::move(attributes);
  node->parent = &parent;
  parent.children.push_back(node);
  return *node;
}

// One fault per name: a second call replaces the first, its count included. The name must match
// the one passed to Check exactly, case included.
void FakeHost::Inject(const std::string& operation, Fault fault, int skip) { faults_[operation] = {fault, skip}; }

HResult FakeHost::Check(const std::string& operation, bool& null) {
  null = false;
  const auto it = faults_.find(operation);
  if (it == faults_.end()) return S_OK;
  // Counts down the calls that may pass. With skip 2 the first and second succeed, and the third
  // and later ones fail, since the entry stays in the map.
  if (it->second.skip > 0) {
    --it->second.skip;
    return S_OK;
  }
  switch (it->second.fault) {
    case Fault::kFail:
      return E_FAIL;
    case Fault::kSFalse:
      return S_FALSE;
    case Fault::kNull:
      // Success, with the flag telling the caller to hand out nothing.
      null = true;
      return S_OK;
    case Fault::kNoInterface:
      return E_NOINTERFACE;
    case Fault::kThrow:
      throw HostError(E_FAIL);
  }
  return E_FAIL;
}

FakeNode* FakeHost::ReplaceNode(FakeNode* node, const std::string& html) {
  FakeNode* parent = node->parent;
  // The root and nodes that were already replaced have no parent and are left as they are.
  if (parent == nullptr) return node;
  for (auto& child : parent->children) {
    if (child.get() != node) continue;
    auto replacement = std::make_shared<FakeNode>();
    replacement->tag = "#HTML";
    replacement->html = html;
    replacement->parent = parent;
    // If the active element is the replaced node or lies below it, it leaves the page too, so
    // there is no active element afterwards.
    if (active_ != nullptr) {
      for (const FakeNode* n = active_; n != nullptr; n = n->parent) {
        if (n == node) active_ = nullptr;
      }
    }
    // The old node stays alive with the element object that holds it.
    std::shared_ptr<FakeNode> old = child;
    // `child` refers to the slot in the parent's list, so the replacement takes the same position
    // among its siblings. `old` has to be copied first, as this assignment gives up the slot's
    // ownership.
    child = replacement;
    old->parent = nullptr;
    // Element objects, collections and `replaced` hold plain pointers, so the host keeps the old
    // node, and with it the children below, for its own lifetime.
    retired_.push_back(old);
    return replacement.get();
  }
  return node;
}

}  // namespace addin::testing
