/*
 * Parses HTML with libxml2 into a tree, answers queries on it, edits it and writes it back. Whole
 * pages and inserted text both pass an attribute count and a size limit before the parser reads
 * them. Inserted text is parsed as a temporary document, whose body nodes are copied into the
 * page's own document and linked at the wanted place. Impl owns the document and also the elements
 * Replace has unlinked, so handles to those outlive the edit.
 */
#include "platform/xml/HtmlPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstring>

#include "platform/text/NoCase.h"
#include "platform/xml/AttributeScan.h"

namespace platform::xml {
namespace {

using Node = HtmlPage::Node;
constexpr std::size_t kMaxPageBytes = HtmlPage::kMaxPageBytes;

// Blanks are kept (they are part of the page); no default document type is
// added to a page that has none.
constexpr int kHtmlParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD;

// A handle is the xmlNode's own address under an opaque type, so converting allocates nothing and
// null stays null.
xmlNodePtr X(Node* n) { return reinterpret_cast<xmlNodePtr>(n); }
const xmlNode* X(const Node* n) { return reinterpret_cast<const xmlNode*>(n); }
Node* N(xmlNodePtr n) { return reinterpret_cast<Node*>(n); }

const char* HtmlChars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// libxml2 checks each attribute of an element against all before it: an
// element with more than any real page gives one is refused before parsing.
void CheckAttributeCounts(std::string_view bytes, const std::string& what) {
  if (const std::optional<CrowdedElement> crowded = FindCrowdedElement(bytes, Dialect::kHtml)) {
    throw HtmlPage::Error(what + " has an element \"" + crowded->name + "\" with more than " +
                          std::to_string(kMaxAttributes) + " attributes (line " + std::to_string(crowded->line) + ")");
  }
}

htmlDocPtr ParseBytes(std::string_view bytes, const char* url, const char* encoding) {
  // The limit also keeps the cast to int in range: 64u << 20 is 67108864. Callers get null both
  // for too many bytes and for a failed parse.
  if (bytes.size() > kMaxPageBytes) return nullptr;
  return htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), url, encoding, kHtmlParseOptions);
}

// Searches `first` and its following siblings, not their children; a null `first` gives null.
xmlNodePtr FindElement(xmlNodePtr first, const char* name) {
  for (xmlNodePtr n = first; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && n->name != nullptr && text::EqualsNoCase(HtmlChars(n->name), name)) return n;
  }
  return nullptr;
}

// The next node in document order below `root`, children first.
xmlNodePtr NextInOrder(xmlNodePtr node, const xmlNode* root) {
  // Only elements are descended into: in libxml2 the child of an entity reference is the entity's
  // declaration, which is not page content.
  if (node->children != nullptr && node->type == XML_ELEMENT_NODE) return node->children;
  // Climbs until an ancestor has a next sibling. In <div><p><b>y</b></p><i></i></div> with the div
  // as root, "y" climbs through b and p and yields i; i then climbs to the div and the walk ends,
  // so the root's own siblings are not visited.
  while (node != root) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
    if (node == nullptr) return nullptr;
  }
  return nullptr;
}

}  // namespace

struct HtmlPage::Impl {
  htmlDocPtr doc = nullptr;
  // Nodes taken out by Replace; freed with the document so that handles to
  // them never dangle.
  std::vector<xmlNodePtr> removed;

  ~Impl() {
    // Unlinked nodes are out of xmlFreeDoc's reach. They go before the document because
    // xmlFreeNode consults the document's dictionary to tell which strings it may free.
    for (xmlNodePtr n : removed) xmlFreeNode(n);
    if (doc != nullptr) xmlFreeDoc(doc);
  }

  // The nodes of `html` parsed as body content, copied into this document.
  std::vector<xmlNodePtr> ParseFragment(std::string_view html) {
    std::string wrapped = "<html><body>";
    wrapped.append(html);
    wrapped += "</body></html>";
    // The text is read in the encoding recorded for the page; with none recorded, the choice is
    // left to the parser.
    const char* encoding = doc->encoding != nullptr ? HtmlChars(doc->encoding) : nullptr;
    CheckAttributeCounts(html, "the HTML text");
    // The wrapper's 26 bytes count against the limit, so text longer than kMaxPageBytes - 26 comes
    // back as null and ends in the Error below.
    htmlDocPtr fragment = ParseBytes(wrapped, "fragment", encoding);
    if (fragment == nullptr) throw Error("the HTML text cannot be parsed");
    std::vector<xmlNodePtr> copies;
    xmlNodePtr root = xmlDocGetRootElement(fragment);
    xmlNodePtr body = root != nullptr ? FindElement(root->children, "body") : nullptr;
    for (xmlNodePtr n = body != nullptr ? body->children : nullptr; n != nullptr; n = n->next) {
      // The 1 asks for a deep copy. It belongs to `doc`, so the fragment can be freed on its own.
      xmlNodePtr copy = xmlDocCopyNode(n, doc, 1);
      if (copy == nullptr) {
        // The copies made so far hang in no tree yet and must be freed one by one.
        for (xmlNodePtr c : copies) xmlFreeNode(c);
        xmlFreeDoc(fragment);
        throw Error("out of memory");
      }
      copies.push_back(copy);
    }
    xmlFreeDoc(fragment);
    return copies;
  }

  // Each node goes directly before the same `before`, which keeps their order: a and b before x
  // give "a x", then "a b x". `parent` matters only when `before` is null.
  void InsertNodes(const std::vector<xmlNodePtr>& nodes, xmlNodePtr parent, xmlNodePtr before) {
    for (xmlNodePtr n : nodes) {
      // Adjacent text nodes are merged (and the copy freed) by libxml2; the
      // copies are not used afterwards.
      if (before != nullptr) {
        xmlAddPrevSibling(before, n);
      } else {
        xmlAddChild(parent, n);
      }
    }
  }
};

HtmlPage::HtmlPage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, below Impl's definition, because unique_ptr needs the complete type to delete
// it.
HtmlPage::HtmlPage(HtmlPage&& other) noexcept = default;
HtmlPage& HtmlPage::operator=(HtmlPage&& other) noexcept = default;
HtmlPage::~HtmlPage() = default;

HtmlPage HtmlPage::Parse(std::string_view bytes, const std::string& url) {
  // Tested before the attribute scan, so an oversized page is not walked at all.
  if (bytes.size() > kMaxPageBytes) throw Error("the page \"" + url + "\" is too large");
  CheckAttributeCounts(bytes, "the page \"" + url + "\"");
  auto impl = std::make_unique<Impl>();
  impl->doc = ParseBytes(bytes, url.c_str(), nullptr);
  // The parser makes nothing of a page without content; that page is an
  // empty document, not a broken one.
  if (impl->doc == nullptr && bytes.find_first_not_of(" \t\r\n\f") == std::string_view::npos) {
    impl->doc = htmlNewDocNoDtD(nullptr, nullptr);
  }
  if (impl->doc == nullptr) throw Error("the page \"" + url + "\" cannot be parsed");
  return HtmlPage(std::move(impl));
}

std::string HtmlPage::Serialize() const {
  xmlChar* mem = nullptr;
  int size = 0;
  // The final 0 turns formatting off, so no indentation is added to the page.
  htmlDocDumpMemoryFormat(impl_->doc, &mem, &size, 0);
  if (mem == nullptr) throw Error("the page cannot be written out");
  std::string out(HtmlChars(mem), static_cast<std::size_t>(size));
  xmlFree(mem);
  return out;
}

// Changes the page when html or body is missing; a later call finds the element made here.
Node* HtmlPage::Body() {
  xmlNodePtr root = xmlDocGetRootElement(impl_->doc);
  if (root == nullptr) {
    root = xmlNewDocNode(impl_->doc, nullptr, reinterpret_cast<const xmlChar*>("html"), nullptr);
    xmlDocSetRootElement(impl_->doc, root);
  }
  xmlNodePtr body = FindElement(root->children, "body");
  if (body == nullptr) {
    body = xmlNewDocNode(impl_->doc, nullptr, reinterpret_cast<const xmlChar*>("body"), nullptr);
    xmlAddChild(root, body);
  }
  return N(body);
}

std::string HtmlPage::TagName(const Node* element) const {
  const xmlNode* n = X(element);
  return n != nullptr && n->name != nullptr ? std::string(HtmlChars(n->name)) : std::string();
}

std::optional<std::string> HtmlPage::Attribute(const Node* element, std::string_view name) const {
  const xmlNode* n = X(element);
  if (n == nullptr || n->type != XML_ELEMENT_NODE) return std::nullopt;
  for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
    if (a->name == nullptr || !text::EqualsNoCase(HtmlChars(a->name), name)) continue;
    xmlChar* value = xmlNodeListGetString(impl_->doc, a->children, 1);
    // An attribute without a value gives an empty string, which callers can tell from the nullopt
    // of a missing one.
    std::string out = value != nullptr ? HtmlChars(value) : "";
    xmlFree(value);
    return out;
  }
  return std::nullopt;
}

std::vector<Node*> HtmlPage::Children(const Node* element) const {
  std::vector<Node*> out;
  const xmlNode* n = X(element);
  for (xmlNodePtr c = n != nullptr ? n->children : nullptr; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) out.push_back(N(c));
  }
  return out;
}

std::vector<Node*> HtmlPage::Descendants(const Node* element) const {
  std::vector<Node*> out;
  const xmlNode* root = X(element);
  if (root == nullptr || root->children == nullptr) return out;
  for (xmlNodePtr n = root->children; n != nullptr; n = NextInOrder(n, root)) {
    if (n->type == XML_ELEMENT_NODE) out.push_back(N(n));
  }
  return out;
}

// Climbs the parent links from `node`. An unlinked element has no parent, so the climb from
// anything inside it ends there.
bool HtmlPage::Contains(const Node* ancestor, const Node* node) const {
  for (const xmlNode* n = X(node); n != nullptr; n = n->parent) {
    if (n == X(ancestor)) return true;
  }
  return false;
}

std::vector<Node*> HtmlPage::Select(const std::string& xpath) const {
  xmlXPathContextPtr context = xmlXPathNewContext(impl_->doc);
  if (context == nullptr) throw Error("out of memory");
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
  xmlXPathFreeContext(context);
  if (result == nullptr) throw Error("invalid XPath expression \"" + xpath + "\"");
  std::vector<Node*> out;
  // An expression that yields a number or string, such as count(//p), gives an empty list rather
  // than an Error; selected text and attribute nodes are dropped.
  if (result->type == XPATH_NODESET && result->nodesetval != nullptr) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlNodePtr n = result->nodesetval->nodeTab[i];
      if (n != nullptr && n->type == XML_ELEMENT_NODE) out.push_back(N(n));
    }
  }
  xmlXPathFreeObject(result);
  return out;
}

std::optional<HtmlPage::Position> HtmlPage::TakeComment(std::string_view text) {
  // A libxml2 document starts with the same link fields as a node, so it can serve as the root and
  // comments outside the html element are found too.
  xmlNodePtr top = reinterpret_cast<xmlNodePtr>(impl_->doc);
  for (xmlNodePtr n = top->children; n != nullptr; n = NextInOrder(n, top)) {
    if (n->type != XML_COMMENT_NODE || n->content == nullptr) continue;
    if (std::string_view(HtmlChars(n->content)) != text) continue;
    // The neighbours must be read before the unlink clears the comment's links.
    Position at{N(n->parent), N(n->next)};
    xmlUnlinkNode(n);
    xmlFreeNode(n);
    return at;
  }
  return std::nullopt;
}

// The parent must still be reachable from the document. If Replace took `before` out, its parent
// is null and the place is no longer valid.
bool HtmlPage::IsValid(const Position& at) const {
  if (at.parent == nullptr) return false;
  if (!Contains(N(reinterpret_cast<xmlNodePtr>(impl_->doc)), at.parent)) return false;
  return at.before == nullptr || X(at.before)->parent == X(at.parent);
}

void HtmlPage::Insert(const Position& at, std::string_view html) {
  if (!IsValid(at)) throw Error("the place to insert at is no longer in the page");
  // Parsing finishes before the first node is linked, so text that is refused leaves the page as
  // it was.
  impl_->InsertNodes(impl_->ParseFragment(html), X(at.parent), X(at.before));
}

void HtmlPage::Replace(Node* element, std::string_view html) {
  xmlNodePtr old = X(element);
  if (old == nullptr || old->parent == nullptr) throw Error("the element is no longer in the page");
  // The old element serves as the anchor for the new nodes, so it is unlinked only after they are
  // in. Empty text simply removes it.
  impl_->InsertNodes(impl_->ParseFragment(html), old->parent, old);
  xmlUnlinkNode(old);
  impl_->removed.push_back(old);
}

}  // namespace platform::xml
