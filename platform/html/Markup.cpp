/*
 * Turns HTML bytes into a tree of Element nodes with libxml2's HTML parser, and turns such a tree
 * back into text. Both parsing entry points go through Parse for a temporary libxml tree, then
 * CopyChildren, which calls Convert for each node. Strings are copied on the way, so the libxml
 * tree can be freed when its DocPtr leaves scope. Write goes the other way, appending to the
 * caller's string.
 */
#include "platform/html/Markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/text/NoCase.h"

namespace platform::html {
namespace {

constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD;

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// A page that names its encoding is read in it; anything else as UTF-8, the
// encoding our own pages and generated fragments use.
bool NamesCharset(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 2048);
  // Written as i + 7 <= size because size() - 7 would wrap round for a head shorter than seven
  // bytes.
  for (std::size_t i = 0; i + 7 <= head.size(); ++i) {
    if (text::EqualsNoCase(head.substr(i, 7), "charset")) return true;
  }
  return false;
}

// Null for empty or oversized input; the limit also keeps the cast to int in range, as 64 MiB is
// 67108864. A null encoding leaves the parser to follow the page's own declaration.
DocPtr Parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxMarkupBytes) return nullptr;
  const char* encoding = NamesCharset(bytes) ? nullptr : "UTF-8";
  return DocPtr(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "page", encoding, kParseOptions));
}

// libxml2 keeps a value as a list of child nodes, so the pieces are joined; an attribute without
// children gives an empty string.
std::string AttributeValue(xmlAttr* a) {
  std::string value;
  for (xmlNode* c = a->children; c != nullptr; c = c->next) {
    if (c->content != nullptr) value += Chars(c->content);
  }
  return value;
}

xmlNode* FindChild(xmlNode* parent, const char* name) {
  for (xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && c->name != nullptr && text::EqualsNoCase(Chars(c->name), name)) return c;
  }
  return nullptr;
}

bool IsBlankText(const std::string& s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

bool IsRawText(std::string_view tag) { return tag == "style" || tag == "script"; }

}  // namespace

// Makes a detached node without its children, which CopyChildren adds. CDATA counts as text
// because libxml2's HTML parser stores style and script contents that way.
ElementPtr Markup::Convert(xmlNode* n) {
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
    return Element::CreateText(n->content != nullptr ? Chars(n->content) : "");
  }
  if (n->type != XML_ELEMENT_NODE || n->name == nullptr) return nullptr;
  ElementPtr e = Element::Create(Chars(n->name));
  // The parser has already dropped repeated attributes.
  for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
    if (a->name != nullptr) e->attributes_.emplace_back(Chars(a->name), AttributeValue(a));
  }
  return e;
}

// Children are appended as they are met, so siblings keep document order even though the stack
// finishes the last subtree first.
void Markup::CopyChildren(xmlNode* from, const ElementPtr& to) {
  std::vector<std::pair<xmlNode*, ElementPtr>> stack{{from, to}};
  while (!stack.empty()) {
    auto [src, dst] = stack.back();
    stack.pop_back();
    for (xmlNode* c = src->children; c != nullptr; c = c->next) {
      ElementPtr e = Convert(c);
      if (!e) continue;
      // Fresh, detached nodes: no need for Append's checks.
      e->parent_ = dst;
      dst->nodes_.push_back(e);
      if (!e->IsText() && c->children != nullptr) stack.emplace_back(c, e);
    }
  }
}

ElementPtr Markup::ParseDocument(std::string_view bytes) {
  // Checked here as well as in Parse, so that a null from Parse below means the parser produced
  // nothing and still ends in an empty page.
  if (bytes.empty() || bytes.size() > kMaxMarkupBytes) return nullptr;
  DocPtr doc = Parse(bytes);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  ElementPtr html = Element::Create("html");
  if (root == nullptr) {
    // Bytes that hold no element at all still make an (empty) page.
  } else if (text::EqualsNoCase(Chars(root->name), "html")) {
    for (xmlAttr* a = root->properties; a != nullptr; a = a->next) {
      if (a->name != nullptr) html->attributes_.emplace_back(Chars(a->name), AttributeValue(a));
    }
    CopyChildren(root, html);
  } else {
    ElementPtr e = Markup::Convert(root);
    if (e) {
      html->Append(e);
      CopyChildren(root, e);
    }
  }
  // Layout and look-ups rely on one head and one body.
  bool hasHead = false;
  bool hasBody = false;
  for (const ElementPtr& c : html->Nodes()) {
    hasHead = hasHead || c->Tag() == "head";
    hasBody = hasBody || c->Tag() == "body";
  }
  // The body goes last and the head first. Append adds at the end, so the head is inserted by hand
  // and its parent link set with it.
  if (!hasBody) html->Append(Element::Create("body"));
  if (!hasHead) {
    ElementPtr head = Element::Create("head");
    head->parent_ = html;
    html->nodes_.insert(html->nodes_.begin(), head);
  }
  return html;
}

// The wrapper's meta tag makes NamesCharset answer true, so Parse passes no encoding and the
// parser takes utf-8 from the tag. The wrapper counts towards the size limit; a refused text gives
// an empty list.
std::vector<ElementPtr> Markup::ParseFragment(std::string_view html) {
  std::string wrapped = "<html><head><meta charset=\"utf-8\"></head><body>";
  wrapped.append(html);
  wrapped += "</body></html>";
  DocPtr doc = Parse(wrapped);
  xmlNode* body = FindChild(doc ? xmlDocGetRootElement(doc.get()) : nullptr, "body");
  if (body == nullptr) return {};
  ElementPtr holder = Element::Create("body");
  CopyChildren(body, holder);
  // Copied before the holder lets go of its children; the copied handles keep the nodes alive.
  std::vector<ElementPtr> nodes = holder->nodes_;
  holder->RemoveChildren();
  return nodes;
}

bool Markup::IsVoid(std::string_view tag) {
  static const char* const kVoid[] = {"area", "base", "br",   "col",   "embed",  "hr",    "img",
                                      "input", "link", "meta", "param", "source", "track", "wbr"};
  for (const char* v : kVoid) {
    if (tag == v) return true;
  }
  return false;
}

void Markup::AppendEscaped(std::string_view text, bool attribute, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      default: out += c;
    }
  }
}

void Markup::Write(const Element& element, bool withSelf, std::string& out, const Hooks* hooks) {
  struct Frame {
    const Element* element;
    std::size_t next;
    bool dropBlank;
  };
  auto open = [&](const Element& e) {
    out += '<';
    out += e.tag_;
    std::string style;
    // The style attribute is held back and joined with the overrides: "color: red" and a width
    // override of 12px become "color: red;width:12px".
    for (const Element::Attribute& a : e.attributes_) {
      if (a.first == "style") {
        style = a.second;
        continue;
      }
      out += ' ';
      out += a.first;
      out += "=\"";
      AppendEscaped(a.second, true, out);
      out += '"';
    }
    for (const Element::Attribute& s : e.styles_) {
      if (!style.empty() && style.back() != ';') style += ';';
      style += s.first + ':' + s.second;
    }
    if (!style.empty() || e.HasAttribute("style")) {
      out += " style=\"";
      AppendEscaped(style, true, out);
      out += '"';
    }
    // The hook writes straight into the open tag, so it must supply its own leading space, quotes
    // and escaping.
    if (hooks != nullptr && hooks->extraAttributes) hooks->extraAttributes(e, out);
    out += '>';
  };
  auto dropBlank = [&](const Element& e) { return hooks != nullptr && hooks->dropBlankText && hooks->dropBlankText(e); };
  const std::size_t maxDepth = hooks != nullptr ? hooks->maxDepth : static_cast<std::size_t>(-1);

  if (element.IsText()) {
    AppendEscaped(element.text_, false, out);
    return;
  }
  if (withSelf) open(element);
  std::vector<Frame> stack{{&element, 0, dropBlank(element)}};
  if (!(withSelf && IsVoid(element.tag_))) {
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == f.element->nodes_.size()) {
        const Element* done = f.element;
        stack.pop_back();
        // Without withSelf the start element, which is popped last, gets no end tag.
        if ((withSelf || !stack.empty()) && !IsVoid(done->tag_)) {
          out += "</";
          out += done->tag_;
          out += '>';
        }
        continue;
      }
      // The index moves on before the push_back below, which may reallocate the stack and leave f
      // dangling; f must not be used after it.
      const Element& c = *f.element->nodes_[f.next++];
      if (c.IsText()) {
        if (f.dropBlank && IsBlankText(c.text_)) continue;
        if (IsRawText(f.element->tag_)) {
          // Raw text ends at the first "</"; a style sheet or script never
          // needs one unescaped.
          for (std::size_t i = 0; i < c.text_.size(); ++i) {
            out += c.text_[i];
            if (c.text_[i] == '<' && i + 1 < c.text_.size() && c.text_[i + 1] == '/') out += '\\';
          }
        } else {
          AppendEscaped(c.text_, false, out);
        }
        continue;
      }
      // The stack size is this child's depth below the start. With maxDepth 1 the start's children
      // are written, but their element children meet a size of 2 and are dropped with everything
      // below them.
      if (stack.size() > maxDepth) continue;
      open(c);
      if (!IsVoid(c.tag_)) stack.push_back({&c, 0, dropBlank(c)});
    }
  }
}

}  // namespace platform::html
