// HTML text to elements and back. Parsing recovers from broken markup the way
// browsers do, never touches the network and limits nesting; every walk here
// is iterative.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Element.h"

struct _xmlNode;

namespace platform::html {

// Pages above this size are refused.
constexpr std::size_t kMaxMarkupBytes = 64u << 20;

class Markup {
 public:
  // The document element of a page (html, with head and body made when
  // missing); null only for no bytes or too many. Without a charset
  // named in the page the bytes are read as UTF-8.
  static ElementPtr ParseDocument(std::string_view bytes);
  // The nodes of `html` read as the content of a body element.
  static std::vector<ElementPtr> ParseFragment(std::string_view html);

  struct Hooks {
    // Appends attributes of the engine's own after the element's.
    std::function<void(const Element&, std::string&)> extraAttributes;
    // True when blank text between the element's children is left out.
    std::function<bool(const Element&)> dropBlankText;
    // Elements deeper than this below the start are left out.
    std::size_t maxDepth = static_cast<std::size_t>(-1);
  };
  // The element itself (outer HTML) or only its content (inner HTML), inline
  // style overrides merged into the style attribute.
  static void Write(const Element& element, bool withSelf, std::string& out, const Hooks* hooks = nullptr);

  static void AppendEscaped(std::string_view text, bool attribute, std::string& out);
  static bool IsVoid(std::string_view tag);

 private:
  // One parsed node as an element or text; null for what pages do not keep
  // (comments, processing instructions).
  static ElementPtr Convert(::_xmlNode* node);
  // Copies the children of `from` below `to`, walking with an explicit stack.
  static void CopyChildren(::_xmlNode* from, const ElementPtr& to);
};

}  // namespace platform::html
