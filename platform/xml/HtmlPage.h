// HTML pages as a small tree that can be searched and edited: parsed the way
// browsers recover from broken markup, and written back whole.
//
// Pages are untrusted: parsing never touches the network, pages above
// kMaxPageBytes are refused, and every walk over the tree is iterative.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

class HtmlPage {
 public:
  static constexpr std::size_t kMaxPageBytes = 64u << 20;

  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // A node of one page. Handles stay valid for the page's lifetime, also
  // after the node was taken out of the tree by Replace.
  struct Node;

  // Where new nodes go: before `before` under `parent`, or at the end of
  // `parent` when `before` is null.
  struct Position {
    Node* parent = nullptr;
    Node* before = nullptr;
  };

  // Throws Error when the bytes exceed kMaxPageBytes or nothing can be made
  // of them. `url` names the page in errors.
  static HtmlPage Parse(std::string_view bytes, const std::string& url);

  HtmlPage(HtmlPage&& other) noexcept;
  HtmlPage& operator=(HtmlPage&& other) noexcept;
  ~HtmlPage();

  // The page as bytes, in the encoding its meta element names (character
  // references for what that encoding cannot hold).
  std::string Serialize() const;

  // The body element, made when the page has none.
  Node* Body();

  // Element names in lower case, as the parser gives them.
  std::string TagName(const Node* element) const;
  // The attribute's value; nothing when the element has no such attribute.
  // HTML attribute names are compared without regard to case.
  std::optional<std::string> Attribute(const Node* element, std::string_view name) const;
  // The element children, in order.
  std::vector<Node*> Children(const Node* element) const;
  // Every element below `element`, in document order.
  std::vector<Node*> Descendants(const Node* element) const;
  // True when `node` is `ancestor` or stands below it.
  bool Contains(const Node* ancestor, const Node* node) const;
  // The elements an XPath expression selects, in document order; throws
  // Error for an expression that cannot be evaluated.
  std::vector<Node*> Select(const std::string& xpath) const;

  // Removes the first comment whose text is exactly `text` and tells where
  // it stood.
  std::optional<Position> TakeComment(std::string_view text);
  // True while `at` still names a place in the tree (its `before` node, if
  // any, still stands under its parent).
  bool IsValid(const Position& at) const;

  // Parses `html` as the content of a body element and inserts its nodes at
  // `at`.
  void Insert(const Position& at, std::string_view html);
  // Puts the nodes of `html` where `element` stands and takes `element` out
  // of the tree.
  void Replace(Node* element, std::string_view html);

 private:
  struct Impl;
  explicit HtmlPage(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::xml
