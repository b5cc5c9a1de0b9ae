/*
 * Keeps the element tree that scripts and handlers change, and tells the page about each change
 * that affects what is shown. Parents own their children through shared pointers, and each node
 * points back to its parent and to the page it is attached to. Edits reach the page by different
 * routes according to their cost: Changed for structure, Restyled for attributes, styles and
 * state, and narrower calls for replaced text and control values. Questions about layout, such as
 * boxes or computed styles, are passed to the page, and without one they return empty results.
 */
#include "platform/html/Element.h"

#include <algorithm>

#include "platform/html/Markup.h"
#include "platform/html/Page.h"
#include "platform/html/PageHost.h"
#include "platform/text/NoCase.h"

namespace platform::html {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = text::FoldAscii(c);
  return out;
}

// Names end up in the markup the layout engine reads: nothing in them may
// end the tag or the attribute.
bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == ':' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A tag that is not a valid name becomes "div" instead of failing, so the result is never null and
// its tag is never empty.
ElementPtr Element::Create(std::string_view tag) {
  std::string name = Lower(tag);
  if (!IsName(name)) name = "div";
  return ElementPtr(new Element(std::move(name)));
}

// A text node is an element with an empty tag, which Create cannot produce.
ElementPtr Element::CreateText(std::string text) {
  ElementPtr e(new Element(std::string()));
  e->text_ = std::move(text);
  return e;
}

// Children are released one level at a time so that tearing down a deep tree
// never recurses.
Element::~Element() {
  std::vector<ElementPtr> pending = std::move(nodes_);
  while (!pending.empty()) {
    ElementPtr e = std::move(pending.back());
    pending.pop_back();
    // Only the last owner may take the node apart. A node still held elsewhere keeps its children;
    // otherwise they move to the list, and the node is then destroyed with nothing left to descend
    // into.
    if (e.use_count() == 1) {
      for (ElementPtr& c : e->nodes_) pending.push_back(std::move(c));
      e->nodes_.clear();
    }
  }
}

void Element::Changed() {
  if (page_ != nullptr) page_->ElementChanged();
}

void Element::Restyled() {
  if (page_ != nullptr) page_->ElementRestyled(*this);
}

bool Element::HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }

// The pointer leads into attributes_ and is valid only until the attributes next change.
const std::string* Element::FindAttribute(std::string_view name) const {
  for (const Attribute& a : attributes_) {
    if (text::EqualsNoCase(a.first, name)) return &a.second;
  }
  return nullptr;
}

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart.
std::string Element::GetAttribute(std::string_view name) const {
  const std::string* v = FindAttribute(name);
  return v != nullptr ? *v : std::string();
}

// Text nodes and invalid names are ignored. Setting the value an attribute already has does not
// restyle, so repeating a call costs no new layout.
void Element::SetAttribute(std::string_view name, std::string_view value) {
  if (IsText() || !IsName(name)) return;
  if (page_ != nullptr && text::EqualsNoCase(name, "id")) page_->IdsChanged();
  for (Attribute& a : attributes_) {
    if (text::EqualsNoCase(a.first, name)) {
      if (a.second == value) return;
      a.second.assign(value);
      Restyled();
      return;
    }
  }
  attributes_.emplace_back(Lower(name), std::string(value));
  Restyled();
}

void Element::RemoveAttribute(std::string_view name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const Attribute& a) { return text::EqualsNoCase(a.first, name); });
  if (it == attributes_.end()) return;
  if (page_ != nullptr && text::EqualsNoCase(name, "id")) page_->IdsChanged();
  attributes_.erase(it);
  Restyled();
}

// Inline styles live in styles_, apart from the attributes. An empty value removes the
// declaration, and a value such as "red;width:0" is refused whole, leaving the old one in place.
void Element::SetStyle(std::string_view name, std::string_view value) {
  if (IsText() || name.empty()) return;
  // A value may not end the declaration early or the attribute.
  if (value.find_first_of(";\"<>{}") != std::string_view::npos || name.find_first_of(";:\"<>{} ") != std::string_view::npos) {
    return;
  }
  auto it = std::find_if(styles_.begin(), styles_.end(),
                         [&](const Attribute& a) { return text::EqualsNoCase(a.first, name); });
  if (value.empty()) {
    if (it == styles_.end()) return;
    styles_.erase(it);
  } else if (it != styles_.end()) {
    if (it->second == value) return;
    it->second.assign(value);
  } else {
    styles_.emplace_back(Lower(name), std::string(value));
  }
  Restyled();
}

std::string Element::InlineStyle(std::string_view name) const {
  for (const Attribute& a : styles_) {
    if (text::EqualsNoCase(a.first, name)) return a.second;
  }
  return {};
}

std::string Element::ComputedStyle(std::string_view name) const {
  return page_ != nullptr ? page_->ComputedStyleOf(*this, std::string(name)) : std::string();
}

std::string Element::RenderedText() const {
  return page_ != nullptr ? page_->RenderedTextOf(*this) : std::string();
}

std::vector<ElementPtr> Element::Children() const {
  std::vector<ElementPtr> out;
  for (const ElementPtr& n : nodes_) {
    if (!n->IsText()) out.push_back(n);
  }
  return out;
}

ElementPtr Element::PreviousSibling() const {
  ElementPtr parent = Parent();
  if (!parent) return nullptr;
  ElementPtr last;
  // Text nodes are skipped, so this holds the nearest real element before the current position, or
  // null for the first.
  for (const ElementPtr& n : parent->nodes_) {
    if (n.get() == this) return last;
    if (!n->IsText()) last = n;
  }
  return nullptr;
}

ElementPtr Element::NextSibling() const {
  ElementPtr parent = Parent();
  if (!parent) return nullptr;
  bool seen = false;
  for (const ElementPtr& n : parent->nodes_) {
    if (seen && !n->IsText()) return n;
    seen = seen || n.get() == this;
  }
  return nullptr;
}

// Moves the node to the end of this element's children, detaching it from its old parent first.
// Appending a node that is already a child therefore just makes it the last one.
void Element::Append(const ElementPtr& node) {
  if (!node || IsText() || node.get() == this) return;
  // An ancestor cannot become its own descendant.
  for (ElementPtr a = Parent(); a; a = a->Parent()) {
    if (a == node) return;
  }
  if (ElementPtr old = node->Parent()) {
    auto& siblings = old->nodes_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    old->Changed();
  }
  // The old page has to let go before the new one adopts the node; a move within one page needs
  // neither.
  if (node->page_ != nullptr && node->page_ != page_) node->page_->Release(node);
  node->parent_ = shared_from_this();
  nodes_.push_back(node);
  if (page_ != nullptr && node->page_ != page_) page_->Adopt(node);
  Changed();
}

// The list is emptied before the page is told, so the page already sees this element without
// children. Changed is not called here: SetInnerText and SetInnerHtml report the change
// afterwards.
void Element::RemoveChildren() {
  std::vector<ElementPtr> old = std::move(nodes_);
  nodes_.clear();
  for (const ElementPtr& n : old) {
    n->parent_.reset();
    if (page_ != nullptr) page_->Release(n);
  }
}

std::string Element::InnerText() const {
  std::string out;
  std::vector<const Element*> stack{this};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (e->IsText()) {
      out += e->text_;
      continue;
    }
    // Pushed in reverse so that the first child is popped first and the text comes out in document
    // order. The explicit stack keeps deep trees from exhausting the call stack.
    for (auto it = e->nodes_.rbegin(); it != e->nodes_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

void Element::SetInnerText(std::string_view text) {
  if (IsText()) return;
  // Also true for an element without children, which then takes the short route below.
  const bool textOnly = std::all_of(nodes_.begin(), nodes_.end(), [](const ElementPtr& n) { return n->IsText(); });
  if (page_ == nullptr || !textOnly) {
    RemoveChildren();
    Append(CreateText(std::string(text)));
    return;
  }
  // Text in place of text: the page takes it in without a new layout of
  // the whole page.
  if (nodes_.size() == 1 && nodes_.front()->text_ == text) return;
  // Someone may still hold the old text nodes, so they must not go on pointing to this parent or
  // page.
  for (const ElementPtr& n : nodes_) {
    n->parent_.reset();
    n->page_ = nullptr;
  }
  nodes_.clear();
  ElementPtr node = CreateText(std::string(text));
  node->parent_ = shared_from_this();
  node->page_ = page_;
  nodes_.push_back(std::move(node));
  page_->ElementTextChanged(*this);
}

std::string Element::InnerHtml() const {
  std::string out;
  Markup::Write(*this, false, out);
  return out;
}

void Element::SetInnerHtml(std::string_view html) {
  if (IsText()) return;
  RemoveChildren();
  for (const ElementPtr& n : Markup::ParseFragment(html)) Append(n);
  // Needed for markup that yields no nodes, where no Append has reported the removal.
  Changed();
}

void Element::SetState(unsigned set, unsigned clear) {
  // A bit named in both masks ends up set: state 1 with set 2 and clear 3 gives 2.
  const unsigned next = (state_ & ~clear) | set;
  if (next == state_) return;
  // Hover follows the pointer through the layout engine; the other bits are
  // styled with pseudo-classes, which takes a new layout.
  const bool restyle = ((next ^ state_) & ~unsigned{kStateHover}) != 0;
  state_ = next;
  if (restyle) Restyled();
}

// Disabled is inherited from any ancestor, and the mere presence of the attribute counts, whatever
// its value.
bool Element::IsEnabled() const {
  for (const Element* e = this; e != nullptr;) {
    if (e->HasAttribute("disabled")) return false;
    ElementPtr p = e->Parent();
    e = p.get();
  }
  return true;
}

bool Element::IsVisible() const { return page_ != nullptr && page_->IsVisibleElement(*this); }

Rect Element::BorderBox() const { return page_ != nullptr ? page_->BoxOf(*this, true) : Rect{}; }

Rect Element::ContentBox() const { return page_ != nullptr ? page_->BoxOf(*this, false) : Rect{}; }

void Element::ScrollIntoView() {
  if (page_ != nullptr) page_->ScrollIntoView(*this);
}

void Element::Update(bool now) {
  if (page_ != nullptr) page_->UpdateElement(*this, now);
}

// Until SetValue has stored a value, the one from the markup applies. The separate flag lets a
// value set to empty differ from one never set.
std::string Element::Value() const { return hasValue_ ? value_ : GetAttribute("value"); }

void Element::SetValue(std::string_view value) {
  if (IsText()) return;
  // A progress input keeps its value in the attribute, so the change takes the restyling route
  // instead of a repaint.
  if (tag_ == "input" && text::EqualsNoCase(GetAttribute("type"), "progress")) {
    SetAttribute("value", value);
    return;
  }
  if (hasValue_ && value_ == value) return;
  value_.assign(value);
  hasValue_ = true;
  if (control_) control_->ValueChanged(value_);
  if (page_ != nullptr) page_->ElementRepaint(*this);
}

// A null or already attached handler is ignored. The handler is registered before it gets its
// kAttached event, which is sent directly whatever its subscription. The element must be owned by
// a shared pointer, as those from Create are.
void Element::AttachHandler(const std::shared_ptr<ElementHandler>& handler, unsigned subscription) {
  if (!handler || IsText() || HasHandler(handler.get())) return;
  handlers_.push_back({handler, subscription});
  InitializationParams params;
  params.cmd = kAttached;
  params.target = shared_from_this();
  handler->HandleElementEvent(params.target, kInitialization, params);
}

void Element::DetachHandler(const ElementHandler* handler) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.handler.get() == handler; });
  if (it == handlers_.end()) return;
  // Keeps the handler alive through its farewell event, since the entry erased next may hold the
  // last reference. Erasing first also means HasHandler already answers false during that call.
  std::shared_ptr<ElementHandler> keep = it->handler;
  handlers_.erase(it);
  InitializationParams params;
  params.cmd = kDetached;
  params.target = shared_from_this();
  keep->HandleElementEvent(params.target, kInitialization, params);
}

bool Element::HasHandler(const ElementHandler* handler) const {
  return std::any_of(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.handler.get() == handler; });
}

}  // namespace platform::html
