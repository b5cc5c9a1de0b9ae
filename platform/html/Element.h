// One node of a page: an element (tag, ordered attributes, inline style
// overrides, state bits, children) or a run of text. Handles are shared
// pointers; a handle stays a valid object while held, also after its element
// left the page, and operations on such an element change only the element.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/html/Events.h"

namespace litehtml {
class element;
}

namespace platform::html {

class Page;
class EmbeddedControl;

class Element : public std::enable_shared_from_this<Element> {
 public:
  using Attribute = std::pair<std::string, std::string>;

  // A detached element (tag in lower case) or text node.
  static ElementPtr Create(std::string_view tag);
  static ElementPtr CreateText(std::string text);

  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  ~Element();

  bool IsText() const { return tag_.empty(); }
  const std::string& Tag() const { return tag_; }
  // A text node's text (UTF-8).
  const std::string& Text() const { return text_; }

  // Attribute names are compared without regard to ASCII case.
  const std::vector<Attribute>& Attributes() const { return attributes_; }
  bool HasAttribute(std::string_view name) const;
  // The value; empty when the attribute is absent.
  std::string GetAttribute(std::string_view name) const;
  const std::string* FindAttribute(std::string_view name) const;
  // Names other than letters, digits and "-_:." are refused.
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);

  // Inline style overrides, applied after the element's own style attribute;
  // an empty value removes the override.
  void SetStyle(std::string_view name, std::string_view value);
  // The override set by SetStyle; empty when none.
  std::string InlineStyle(std::string_view name) const;
  // The computed value of a style property after the last layout ("flow",
  // "behavior", "display"); empty when the element is not laid out.
  std::string ComputedStyle(std::string_view name) const;

  ElementPtr Parent() const { return parent_.lock(); }
  // Element children only; Nodes() includes the text.
  std::vector<ElementPtr> Children() const;
  const std::vector<ElementPtr>& Nodes() const { return nodes_; }
  ElementPtr PreviousSibling() const;
  ElementPtr NextSibling() const;
  // Appends a detached node (taken from its old parent first).
  void Append(const ElementPtr& node);

  // The text of every text node below, in document order.
  std::string InnerText() const;
  // The text as the last layout shows it, with what the page's style puts
  // before and after elements ("content"); empty when not laid out.
  std::string RenderedText() const;
  // Replaces the children by one text node.
  void SetInnerText(std::string_view text);
  std::string InnerHtml() const;
  // Replaces the children by the parsed fragment; new elements get their
  // controls and behaviours at the next layout.
  void SetInnerHtml(std::string_view html);

  unsigned State() const { return state_; }
  void SetState(unsigned set, unsigned clear = 0);
  // No "disabled" attribute on the element or above it.
  bool IsEnabled() const;
  // Rendered: laid out, not hidden up the ancestor chain, with a box.
  bool IsVisible() const;

  // Boxes in page coordinates; empty when not laid out.
  Rect BorderBox() const;
  Rect ContentBox() const;
  void ScrollIntoView();
  // Brings the layout up to date and repaints the element, at once when
  // `now`.
  void Update(bool now = false);

  // The value of a form control: an input's text, a progress bar's value.
  std::string Value() const;
  void SetValue(std::string_view value);

  // Handlers receive the groups of `subscription` (and initialisation); the
  // same handler is attached once.
  void AttachHandler(const std::shared_ptr<ElementHandler>& handler, unsigned subscription);
  void DetachHandler(const ElementHandler* handler);
  bool HasHandler(const ElementHandler* handler) const;

  // The page the element belongs to; null once it left it.
  Page* OwnerPage() const { return page_; }

 private:
  friend class Page;
  friend class Container;
  friend class Markup;

  struct Handler {
    std::shared_ptr<ElementHandler> handler;
    unsigned subscription = 0;
  };

  explicit Element(std::string tag) : tag_(std::move(tag)) {}
  void Changed();
  void Restyled();
  void RemoveChildren();

  std::string tag_;
  std::string text_;
  std::vector<Attribute> attributes_;
  std::vector<Attribute> styles_;
  std::vector<ElementPtr> nodes_;
  std::weak_ptr<Element> parent_;
  Page* page_ = nullptr;
  unsigned state_ = 0;
  std::vector<Handler> handlers_;
  std::string value_;
  bool hasValue_ = false;

  // Engine bookkeeping, valid for the page's current layout.
  litehtml::element* rendered_ = nullptr;
  std::shared_ptr<EmbeddedControl> control_;
  std::string flow_;
  bool checked_ = false;
  bool restylePending_ = false;
  bool textPending_ = false;
};

}  // namespace platform::html
