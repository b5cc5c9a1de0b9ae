#include "platform/html/Page.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
// After litehtml.h, which they need.
#include <litehtml/el_before_after.h>
#include <litehtml/el_space.h>
#include <litehtml/el_text.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/html/Container.h"
#include "platform/html/Markup.h"
#include "platform/html/Selector.h"
#include "platform/html/Url.h"
#include "platform/text/NoCase.h"

namespace platform::html {
namespace {

// litehtml lays out and paints recursively; elements deeper than this are
// kept in the tree but not rendered.
constexpr std::size_t kMaxRenderDepth = 160;
// Rounds of layout, control and behaviour callbacks that may follow one
// change before the engine stops and waits for the next.
constexpr int kMaxLayoutRounds = 8;

constexpr char kIndexAttribute[] = "data-vn";

// The engine's own defaults, read before every page's style. `flow` is
// mapped through an attribute the engine writes from the computed style.
constexpr char kBaseStyle[] = R"css(
html, body, div, p, address, blockquote, center, dl, dt, dd, fieldset, form, h1, h2, h3, h4, h5, h6, hr, menu,
ol, ul, pre, header, footer, nav, section, article, aside, main, figure, figcaption { display: block; }
head, style, script, title, meta, link, base, template, popup, [data-vflow] > popup { display: none; }
/* The engine ends a line at a break it lays out inline; a break alone on its line keeps the line's height. */
br { display: inline-block; }
html { font-family: sans-serif; }
body { margin: 8px; }
li { display: list-item; }
ul { list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
p { margin: 1em 0; }
h1 { font-size: 2em; font-weight: bold; margin: 0.67em 0; }
h2 { font-size: 1.5em; font-weight: bold; margin: 0.83em 0; }
h3 { font-size: 1.17em; font-weight: bold; margin: 1em 0; }
h4, h5, h6 { font-weight: bold; margin: 1em 0; }
b, strong, th { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
s, strike { text-decoration: line-through; }
center { text-align: center; }
pre { white-space: pre; font-family: monospace; }
hr { border: 1px solid #a0a0a0; margin: 0.5em 0; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
img, input, button, select, textarea { display: inline-block; }
input[type="text"], input[type="TEXT"] { width: 150px; height: 18px; padding: 1px 3px; border: 1px solid #7f9db9;
  background-color: #ffffff; }
input[type="progress"] { width: 150px; height: 12px; border: 1px solid #8c8c8c; background-color: #f0f0f0; }
[data-vflow="h-flow"] > * { display: inline-block; vertical-align: top; }
[data-vflow="vertical"] > * { display: block; }
[data-vflow="horizontal"] { display: table; border-spacing: 0; }
[data-vflow="horizontal"] > * { display: table-cell; vertical-align: top; }
)css";

// Posted events wait until no dispatch is under way.
struct DispatchScope {
  explicit DispatchScope(int& depth) : depth_(depth) { ++depth_; }
  ~DispatchScope() { --depth_; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
  int& depth_;
};

bool IsFlowMapped(const std::string& flow) { return flow == "h-flow" || flow == "horizontal" || flow == "vertical"; }

bool IsTextInput(const Element& e) {
  if (e.Tag() != "input") return false;
  const std::string* type = e.FindAttribute("type");
  return type == nullptr || type->empty() || text::EqualsNoCase(*type, "text");
}

bool IsProgress(const Element& e) {
  return e.Tag() == "input" && text::EqualsNoCase(e.GetAttribute("type"), "progress");
}

double Number(const std::string& s) {
  double v = 0;
  const char* b = s.data();
  while (b != s.data() + s.size() && *b == ' ') ++b;
  std::from_chars(b, s.data() + s.size(), v);
  return v;
}

bool ReadFile(const std::string& path, std::string& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxMarkupBytes) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(static_cast<std::size_t>(st.st_size), '\0');
  in.read(out.data(), st.st_size);
  out.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

template <class F>
void ForEachElement(const ElementPtr& root, F&& f) {
  if (!root) return;
  std::vector<Element*> stack{root.get()};
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    f(*e);
    const auto& nodes = e->Nodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      if (!(*it)->IsText()) stack.push_back(it->get());
    }
  }
}

// litehtml 0.6 restyles an element only through the selectors it matched
// when it was made, and keeps the parsed style sheets private; after an
// attribute changed the sheets have to be matched again. These reach what
// that takes: an element's matched selectors and attributes (protected,
// named through a derived class) and the document's sheets (private, named
// in an explicit instantiation, where access is not checked). A litehtml
// without them fails to compile here.
struct TagInternals : litehtml::html_tag {
  static litehtml::used_selector::vector& UsedStyles(litehtml::html_tag& tag) {
    return tag.*&TagInternals::m_used_styles;
  }
  static litehtml::string_map& Attributes(litehtml::html_tag& tag) { return tag.*&TagInternals::m_attrs; }
  static const litehtml::style& Style(litehtml::html_tag& tag) { return tag.*&TagInternals::m_style; }
};

const litehtml::props_map& StyleProperties(const litehtml::style& style);
template <litehtml::props_map litehtml::style::*Properties>
struct StylePropertiesOf {
  friend const litehtml::props_map& StyleProperties(const litehtml::style& style) { return style.*Properties; }
};
template struct StylePropertiesOf<&litehtml::style::m_properties>;

// Properties litehtml reads only when it draws, or that are never drawn: a
// change of these alone leaves every box where it was. Shorthands are kept
// as their parts.
bool IsPaintOnly(const std::string& name) {
  const auto endsWith = [&](const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
  };
  return name == "color" || name == "cursor" || name.rfind("background-", 0) == 0 ||
         (name.rfind("border-", 0) == 0 && endsWith("-color"));
}

// Whether the properties went from `before` to `after` by paint-only
// changes alone.
bool OnlyPaintChanged(const litehtml::props_map& before, const litehtml::props_map& after) {
  auto a = before.begin();
  auto b = after.begin();
  while (a != before.end() || b != after.end()) {
    if (b == after.end() || (a != before.end() && a->first < b->first)) {
      if (!IsPaintOnly(a->first)) return false;
      ++a;
    } else if (a == before.end() || b->first < a->first) {
      if (!IsPaintOnly(b->first)) return false;
      ++b;
    } else {
      if (a->second.m_value != b->second.m_value && !IsPaintOnly(a->first)) return false;
      ++a;
      ++b;
    }
  }
  return true;
}

// Glyphs may reach a little past the boxes that hold them (italics,
// accents).
constexpr int kInkMargin = 3;

// Where each rendered element may draw, in page coordinates, as laid out
// now; held, so that no element made later takes the place of one gone.
struct DrawnBox {
  litehtml::element::ptr el;
  int left, top, right, bottom;
};

std::vector<DrawnBox> DrawnBoxes(const litehtml::element::ptr& root) {
  std::vector<DrawnBox> out;
  struct At {
    litehtml::element::ptr el;
    int x, y;  // the parent's content origin
  };
  std::vector<At> stack{{root, 0, 0}};
  while (!stack.empty()) {
    At at = std::move(stack.back());
    stack.pop_back();
    if (at.el->get_display() == litehtml::display_none) continue;
    const litehtml::position& p = at.el->get_position();
    const litehtml::margins pad = at.el->get_paddings();
    const litehtml::margins border = at.el->get_borders();
    out.push_back({at.el, at.x + p.x - pad.left - border.left - kInkMargin, at.y + p.y - pad.top - border.top - kInkMargin,
                   at.x + p.right() + pad.right + border.right + kInkMargin,
                   at.y + p.bottom() + pad.bottom + border.bottom + kInkMargin});
    for (std::size_t i = 0; i < at.el->get_children_count(); ++i) {
      stack.push_back({at.el->get_child(static_cast<int>(i)), at.x + p.x, at.y + p.y});
    }
  }
  return out;
}

// More boxes moved than this: the whole view is drawn anew.
constexpr std::size_t kMaxMovedBoxes = 64;

// Asks `host` for where the boxes under `root` that moved, came or went
// were and are, against `before`; false where so many moved that the whole
// view should be asked for.
bool InvalidateMoved(PageHost& host, Point scroll, const std::vector<DrawnBox>& before,
                     const litehtml::element::ptr& root) {
  if (before.empty() || !root) return false;
  const std::vector<DrawnBox> after = DrawnBoxes(root);
  std::unordered_map<const litehtml::element*, const DrawnBox*> was;
  for (const DrawnBox& b : before) was.emplace(b.el.get(), &b);
  std::vector<const DrawnBox*> changed;
  for (const DrawnBox& b : after) {
    const auto it = was.find(b.el.get());
    if (it != was.end()) {
      const DrawnBox& old = *it->second;
      was.erase(it);
      if (old.left == b.left && old.top == b.top && old.right == b.right && old.bottom == b.bottom) continue;
      changed.push_back(&old);
    }
    changed.push_back(&b);
    if (changed.size() > kMaxMovedBoxes) return false;
  }
  for (const auto& gone : was) changed.push_back(gone.second);
  if (changed.size() > kMaxMovedBoxes) return false;
  for (const DrawnBox* b : changed) {
    host.Invalidate(Rect{b->left - scroll.x, b->top - scroll.y, b->right - b->left, b->bottom - b->top}, false);
  }
  return true;
}

// Where `top` and everything in it may draw, in page coordinates, as laid
// out now.
void AddDrawnArea(litehtml::element* top, int& left, int& upper, int& right, int& lower, bool& any) {
  const litehtml::element::ptr parent = top->parent();
  litehtml::position origin;
  if (parent) origin = parent->get_placement();
  struct At {
    litehtml::element* el;
    int x, y;  // the parent's content origin
  };
  std::vector<At> stack{{top, origin.x, origin.y}};
  while (!stack.empty()) {
    const At at = stack.back();
    stack.pop_back();
    if (at.el->get_display() == litehtml::display_none) continue;
    const litehtml::position& p = at.el->get_position();
    const litehtml::margins pad = at.el->get_paddings();
    const litehtml::margins border = at.el->get_borders();
    const int x0 = at.x + p.x - pad.left - border.left - kInkMargin;
    const int y0 = at.y + p.y - pad.top - border.top - kInkMargin;
    const int x1 = at.x + p.right() + pad.right + border.right + kInkMargin;
    const int y1 = at.y + p.bottom() + pad.bottom + border.bottom + kInkMargin;
    left = any ? std::min(left, x0) : x0;
    upper = any ? std::min(upper, y0) : y0;
    right = any ? std::max(right, x1) : x1;
    lower = any ? std::max(lower, y1) : y1;
    any = true;
    for (std::size_t i = 0; i < at.el->get_children_count(); ++i) {
      stack.push_back({at.el->get_child(static_cast<int>(i)).get(), at.x + p.x, at.y + p.y});
    }
  }
}

const litehtml::css& DocumentStyles(litehtml::document& doc);
template <litehtml::css litehtml::document::*Sheets>
struct DocumentSheets {
  friend const litehtml::css& DocumentStyles(litehtml::document& doc) { return doc.*Sheets; }
};
template struct DocumentSheets<&litehtml::document::m_styles>;

// Attributes that litehtml or the engine read other than through selectors
// (presentational hints, images, style sheets, controls, the engine's own
// mapping): a change of one rebuilds the page.
bool IsStructuralAttribute(const std::string& name) {
  static const char* const kNames[] = {"type",  "src",    "width", "height", "align", "valign", "bgcolor", "background",
                                       "cellspacing", "border", "color", "face", "size", "href", "rel", "media",
                                       kIndexAttribute, "data-vflow"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

// True when a selector of `sheets` looks at earlier siblings (+, ~): only
// then does a change reach the later siblings.
bool HasSiblingSelectors(const litehtml::css& sheets) {
  for (const litehtml::css_selector::ptr& selector : sheets.selectors()) {
    for (const litehtml::css_selector* s = selector.get(); s != nullptr && s->m_left; s = s->m_left.get()) {
      if (s->m_combinator == litehtml::combinator_adjacent_sibling ||
          s->m_combinator == litehtml::combinator_general_sibling) {
        return true;
      }
    }
  }
  return false;
}

// Whether selectors of the document's or the engine's sheets look at
// siblings, asked once per document.
template <class Layer>
bool SiblingSelectorsOf(Layer& layer) {
  if (!layer.doc) return false;
  if (!layer.siblingSelectors) {
    layer.siblingSelectors =
        HasSiblingSelectors(layer.context.master_css()) || HasSiblingSelectors(DocumentStyles(*layer.doc));
  }
  return *layer.siblingSelectors;
}

bool IsTabular(litehtml::style_display d) {
  switch (d) {
    case litehtml::display_table:
    case litehtml::display_inline_table:
    case litehtml::display_table_caption:
    case litehtml::display_table_cell:
    case litehtml::display_table_column:
    case litehtml::display_table_column_group:
    case litehtml::display_table_footer_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_row:
    case litehtml::display_table_row_group: return true;
    default: return false;
  }
}

// An element that matching its styles again leaves as a new document would
// make it: no hints taken from its attributes when it was made (matching
// again drops them), no table parts (litehtml adds boxes of its own around
// them), nothing read when it was made (style sheets, links, the title).
bool IsRestylable(litehtml::html_tag& tag) {
  if (IsTabular(tag.get_display())) return false;
  const std::string name = tag.get_tagName();
  static const char* const kMadeOnce[] = {"a",  "base", "link", "style", "script", "title",
                                          "table", "td", "th", "tr", "font"};
  if (std::any_of(std::begin(kMadeOnce), std::end(kMadeOnce), [&](const char* n) { return name == n; })) return false;
  if ((name == "div" || name == "p") && tag.get_attr("align") != nullptr) return false;
  if (name == "img" && (tag.get_attr("width") != nullptr || tag.get_attr("height") != nullptr)) return false;
  return true;
}

// Elements whose text the parser reads by rules of their own (a first line
// break dropped, text moved or kept raw) or that hold no flowing text.
bool HasOwnTextRules(const std::string& tag) {
  static const char* const kNames[] = {"html", "head", "pre", "textarea", "listing", "plaintext", "xmp", "select",
                                       "option", "optgroup", "noscript", "noembed", "noframes", "iframe", "svg",
                                       "math", "template", "caption", "colgroup", "col", "frameset", "frame"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return tag == n; });
}

// Text that the parser reads back as written; it would replace NUL and
// bytes that are not UTF-8 and turn CR into LF, and the rest is left to it.
bool ReadsBackAsWritten(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7F); });
}

}  // namespace

struct Page::Layer {
  litehtml::context context;
  litehtml::document::ptr doc;
  std::unordered_map<const litehtml::element*, Element*> owners;
  std::vector<ElementPtr> inputs;
  // Whether the document's or the engine's sheets have sibling selectors;
  // asked at the first restyle of each document.
  std::optional<bool> siblingSelectors;
  // The whole view has been asked for since the pending restyles began.
  bool restyleViewInvalid = false;
  // The last restyle changed what can move a box: a new layout follows.
  bool restyleMoved = false;
};

Page::Page(PageHost& host) : host_(host), layer_(std::make_unique<Layer>()) {
  layer_->context.load_master_stylesheet(kBaseStyle);
  container_ = std::make_unique<Container>(*this);
  container_->SetViewSize(viewWidth_, viewHeight_);
}

// The host is being torn down around us: nothing is reported to it any more.
Page::~Page() {
  ForEachElement(root_, [](Element& e) {
    e.page_ = nullptr;
    e.rendered_ = nullptr;
    e.control_.reset();
  });
  layer_->doc.reset();
}

// ---- Page lifecycle --------------------------------------------------------

void Page::Clear() {
  idsDirty_ = true;
  DropRestyles();
  if (root_) Release(root_);
  layer_->doc.reset();
  layer_->owners.clear();
  layer_->inputs.clear();
  container_->FlushCaches();
  root_.reset();
  hover_.reset();
  focus_.reset();
  if (capture_) ReleaseCapture();
  controlled_.clear();
  pendingChecks_.clear();
  posted_.clear();
  scroll_ = {};
  dirty_ = renderDirty_ = false;
}

bool Page::LoadHtml(std::string_view bytes, const std::string& baseUrl) {
  // Not while litehtml builds the current page (asked from a data request).
  if (inLayout_) return false;
  Clear();
  url_ = baseUrl;
  ElementPtr root = Markup::ParseDocument(bytes);
  if (!root) {
    InvalidateAll();
    return false;
  }
  root_ = root;
  Adopt(root_);
  dirty_ = true;
  Layout();
  InvalidateAll();
  Notification complete;
  complete.code = kDocumentComplete;
  complete.element = root_;
  host_.OnNotify(complete);
  return true;
}

std::string Page::CombineUrl(const std::string& relative) const { return html::CombineUrl(url_, relative); }

std::string Page::LoadData(const std::string& url, bool* found, int* scale) {
  *found = false;
  if (scale != nullptr) *scale = 1;
  Notification request;
  request.code = kLoadData;
  request.uri = url;
  host_.OnNotify(request);
  std::string bytes;
  if (request.data) {
    bytes = std::move(*request.data);
    *found = true;
    if (scale != nullptr) *scale = std::clamp(request.dataScale, 1, 8);
  } else if (std::optional<std::string> path = FilePathOfUrl(url)) {
    *found = !path->empty() && ReadFile(*path, bytes);
  }
  if (*found) {
    Notification loaded;
    loaded.code = kDataLoaded;
    loaded.uri = url;
    host_.OnNotify(loaded);
  }
  return bytes;
}

bool Page::LoadInto(const ElementPtr& element, const std::string& url) {
  if (!element || element->page_ != this) return false;
  bool found = false;
  const std::string bytes = LoadData(CombineUrl(url), &found);
  if (!found) return false;
  element->SetInnerHtml(bytes);
  return true;
}

// ---- Element bookkeeping ---------------------------------------------------

void Page::ElementChanged() {
  if (!dirty_) InvalidateAll();
  dirty_ = true;
}

void Page::ElementRepaint(const Element&) { InvalidateAll(); }

void Page::ElementRestyled(Element& element) {
  if (dirty_ || element.restylePending_) return;
  element.restylePending_ = true;
  restyle_.push_back(element.shared_from_this());
  if (layer_->restyleViewInvalid) return;
  // The area the restyle can repaint while the layout holds: the same reach
  // as the restyle's own, the subtree, and the later siblings' where a
  // selector looks at siblings. Should the layout not hold, all of the view
  // follows.
  litehtml::element* el = element.rendered_;
  if (el == nullptr || renderDirty_ || !layer_->doc) {
    InvalidateAll();
    layer_->restyleViewInvalid = true;
    return;
  }
  std::vector<litehtml::element*> tops{el};
  const litehtml::element::ptr parent = el->parent();
  if (parent && SiblingSelectorsOf(*layer_)) {
    bool later = false;
    for (std::size_t i = 0; i < parent->get_children_count(); ++i) {
      litehtml::element* c = parent->get_child(static_cast<int>(i)).get();
      if (later) tops.push_back(c);
      later = later || c == el;
    }
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (litehtml::element* t : tops) AddDrawnArea(t, left, top, right, bottom, any);
  if (any) {
    host_.Invalidate(Rect{left - scroll_.x, top - scroll_.y, right - left, bottom - top}, false);
  } else {
    // Nothing of it is drawn now; whatever shows of it once it is, the
    // layout that follows the paint asked for here places it.
    InvalidateAll();
    layer_->restyleViewInvalid = true;
  }
}

void Page::ElementTextChanged(Element& element) {
  if (dirty_) return;
  element.textPending_ = true;
  ElementRestyled(element);
}

void Page::DropRestyles() {
  for (const ElementPtr& e : restyle_) e->restylePending_ = e->textPending_ = false;
  restyle_.clear();
  layer_->restyleViewInvalid = false;
}


void Page::Adopt(const ElementPtr& subtree) {
  idsDirty_ = true;
  ForEachElement(subtree, [this](Element& e) {
    e.page_ = this;
    e.checked_ = false;
  });
  ElementChanged();
}

// Elements leaving the page lose their controls and handlers; the host hears
// of each control.
void Page::Release(const ElementPtr& subtree) {
  idsDirty_ = true;
  std::vector<ElementPtr> leaving;
  ForEachElement(subtree, [&](Element& e) {
    if (e.page_ == this) leaving.push_back(e.shared_from_this());
  });
  for (const ElementPtr& e : leaving) {
    if (e == hover_) hover_.reset();
    if (e == focus_) focus_.reset();
    if (e == capture_) ReleaseCapture();
    if (e->rendered_ != nullptr) layer_->owners.erase(e->rendered_);
    e->rendered_ = nullptr;
    e->page_ = nullptr;
    e->checked_ = false;
  }
  for (const ElementPtr& e : leaving) {
    if (e->control_) {
      controlled_.erase(std::remove(controlled_.begin(), controlled_.end(), e), controlled_.end());
      e->control_->Place(Rect{}, false);
      e->control_.reset();
      Notification destroy;
      destroy.code = kDestroyControl;
      destroy.element = e;
      host_.OnNotify(destroy);
    }
    while (!e->handlers_.empty()) e->DetachHandler(e->handlers_.back().handler.get());
  }
  ElementChanged();
}

// ---- Layout ----------------------------------------------------------------

void Page::Rebuild() {
  DropRestyles();
  for (int pass = 0; pass < 2; ++pass) {
    ForEachElement(root_, [](Element& e) { e.rendered_ = nullptr; });
    layer_->owners.clear();
    layer_->inputs.clear();
    layer_->doc.reset();

    // Held, not pointed to: the host may change the tree while litehtml
    // asks it for style sheets and images.
    std::vector<ElementPtr> order;
    Markup::Hooks hooks;
    hooks.extraAttributes = [&order](const Element& e, std::string& out) {
      out += ' ';
      out += kIndexAttribute;
      out += "=\"" + std::to_string(order.size()) + '"';
      order.push_back(const_cast<Element&>(e).shared_from_this());
      if (IsFlowMapped(e.flow_)) out += " data-vflow=\"" + e.flow_ + '"';
    };
    hooks.dropBlankText = [](const Element& e) { return e.flow_ == "h-flow" || e.flow_ == "horizontal"; };
    hooks.maxDepth = kMaxRenderDepth;
    std::string html;
    Markup::Write(*root_, true, html, &hooks);
    layer_->doc = litehtml::document::createFromUTF8(html.c_str(), container_.get(), &layer_->context);
    layer_->siblingSelectors.reset();
    ++documentsMade_;
    if (!layer_->doc || !layer_->doc->root()) return;

    // Map litehtml's elements back to ours; it may add elements of its own
    // (table parts), which map to nothing.
    bool states = false;
    std::vector<litehtml::element*> stack{layer_->doc->root().get()};
    while (!stack.empty()) {
      litehtml::element* el = stack.back();
      stack.pop_back();
      if (const char* index = el->get_attr(kIndexAttribute)) {
        std::size_t i = 0;
        const auto r = std::from_chars(index, index + std::strlen(index), i);
        if (r.ec == std::errc() && i < order.size() && order[i]->rendered_ == nullptr && order[i]->page_ == this) {
          Element* e = order[i].get();
          e->rendered_ = el;
          layer_->owners[el] = e;
          if (e->state_ & kStateFocus) states = el->set_pseudo_class("focus", true) || states;
          if (e->state_ & kStateCurrent) states = el->set_pseudo_class("current", true) || states;
          if (IsProgress(*e) || IsTextInput(*e)) layer_->inputs.push_back(order[i]);
        }
      }
      for (std::size_t c = el->get_children_count(); c > 0; --c) stack.push_back(el->get_child(static_cast<int>(c - 1)).get());
    }
    if (states) {
      layer_->doc->root()->refresh_styles();
      layer_->doc->root()->parse_styles();
    }

    // `flow` takes effect through the attribute written above, so a change
    // of it needs one more pass.
    bool flowChanged = false;
    for (const ElementPtr& e : order) {
      if (e->rendered_ == nullptr) continue;
      const char* flow = e->rendered_->get_style_property("flow", false, "");
      const std::string value = flow != nullptr ? flow : "";
      if (value != e->flow_) {
        flowChanged = flowChanged || IsFlowMapped(value) || IsFlowMapped(e->flow_);
        e->flow_ = value;
      }
    }
    if (flowChanged && pass == 0) continue;
    for (const ElementPtr& e : order) {
      if (e->rendered_ != nullptr && !e->checked_) pendingChecks_.push_back(e);
    }
    break;
  }
}

// Gives litehtml's element the attributes the markup would give it; false
// when one changed that takes a new document.
bool Page::MirrorAttributes(const Element& element, litehtml::html_tag& tag) {
  litehtml::string_map want;
  std::string style;
  for (const Element::Attribute& a : element.attributes_) {
    std::string name = a.first;
    for (char& c : name) c = text::FoldAscii(c);
    if (name == "style") {
      style = a.second;
    } else {
      want.emplace(std::move(name), a.second);
    }
  }
  for (const Element::Attribute& s : element.styles_) {
    if (!style.empty() && style.back() != ';') style += ';';
    style += s.first + ':' + s.second;
  }
  if (!style.empty() || element.HasAttribute("style")) want["style"] = style;

  litehtml::string_map& have = TagInternals::Attributes(tag);
  std::vector<std::string> removed;
  std::vector<const litehtml::string_map::value_type*> set;
  for (const auto& [name, value] : have) {
    if (name == kIndexAttribute || name == "data-vflow") continue;
    if (want.count(name) == 0) removed.push_back(name);
  }
  for (const auto& entry : want) {
    auto it = have.find(entry.first);
    if (it == have.end() || it->second != entry.second) set.push_back(&entry);
  }
  for (const std::string& name : removed) {
    if (IsStructuralAttribute(name)) return false;
  }
  for (const auto* entry : set) {
    if (IsStructuralAttribute(entry->first) || !ReadsBackAsWritten(entry->second)) return false;
  }
  for (const std::string& name : removed) {
    if (name == "class") tag.set_attr("class", "");
    have.erase(name);
  }
  for (const auto* entry : set) tag.set_attr(entry->first.c_str(), entry->second.c_str());
  return true;
}

// Gives litehtml's element the text below `element` (its only content), cut
// into words and spaces as the parser cuts it; false when a new document is
// needed for it.
bool Page::MirrorText(const Element& element, litehtml::html_tag& tag) {
  if (IsFlowMapped(element.flow_) || HasOwnTextRules(tag.get_tagName())) return false;
  std::string text;
  for (const ElementPtr& n : element.nodes_) {
    if (!n->IsText()) return false;
    text += n->text_;
  }
  if (!ReadsBackAsWritten(text)) return false;
  std::vector<litehtml::element::ptr> old;
  for (std::size_t i = 0; i < tag.get_children_count(); ++i) {
    litehtml::element::ptr c = tag.get_child(static_cast<int>(i));
    if (dynamic_cast<litehtml::html_tag*>(c.get()) != nullptr &&
        dynamic_cast<litehtml::el_before_after_base*>(c.get()) == nullptr) {
      return false;
    }
    old.push_back(std::move(c));
  }
  for (const litehtml::element::ptr& c : old) tag.removeChild(c);
  const litehtml::document::ptr& doc = layer_->doc;
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; })) {
    for (char c : text) tag.appendChild(std::make_shared<litehtml::el_space>(std::string(1, c).c_str(), doc));
    return true;
  }
  container_->split_text(
      text.c_str(), [&](const char* word) { tag.appendChild(std::make_shared<litehtml::el_text>(word, doc)); },
      [&](const char* space) { tag.appendChild(std::make_shared<litehtml::el_space>(space, doc)); });
  return true;
}

// Elements whose attributes or states changed take their styles again in
// the document as it is, with what their change can reach: their own
// subtree, and the later siblings' where a selector looks at siblings.
// False, with the document left to be rebuilt, where that would not give
// what a new document gives. Tells whether a box can have moved (then a new
// layout follows) or only colours and other paint changed.
bool Page::Restyle() {
  std::vector<ElementPtr> changed;
  changed.swap(restyle_);
  std::vector<bool> texts;
  for (const ElementPtr& e : changed) {
    texts.push_back(e->textPending_);
    e->restylePending_ = e->textPending_ = false;
  }
  layer_->restyleMoved = true;
  if (!layer_->doc) return false;
  const litehtml::css& sheets = DocumentStyles(*layer_->doc);
  SiblingSelectorsOf(*layer_);
  bool moved = std::find(texts.begin(), texts.end(), true) != texts.end();
  std::vector<litehtml::element*> roots;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const ElementPtr& e = changed[i];
    if (e->page_ != this) continue;
    auto* tag = dynamic_cast<litehtml::html_tag*>(e->rendered_);
    if (tag == nullptr || !MirrorAttributes(*e, *tag)) return false;
    if (texts[i] && !MirrorText(*e, *tag)) return false;
    tag->set_pseudo_class("focus", (e->state_ & kStateFocus) != 0);
    tag->set_pseudo_class("current", (e->state_ & kStateCurrent) != 0);
    // Selectors are matched on litehtml's tree: above the element it must
    // be ours alone.
    const litehtml::element::ptr parent = tag->parent();
    for (litehtml::element::ptr p = parent; p; p = p->parent()) {
      if (ElementOf(p.get()) == nullptr) return false;
    }
    if (!parent || !*layer_->siblingSelectors) {
      roots.push_back(tag);
      continue;
    }
    bool later = false;
    for (std::size_t i = 0; i < parent->get_children_count(); ++i) {
      litehtml::element* c = parent->get_child(static_cast<int>(i)).get();
      later = later || c == tag;
      if (later) roots.push_back(c);
    }
  }
  // A root inside another is restyled with it.
  const std::unordered_set<litehtml::element*> rootSet(roots.begin(), roots.end());
  std::unordered_set<litehtml::element*> seen;
  roots.erase(std::remove_if(roots.begin(), roots.end(),
                             [&](litehtml::element* root) {
                               if (!seen.insert(root).second) return true;
                               for (litehtml::element::ptr p = root->parent(); p; p = p->parent()) {
                                 if (rootSet.count(p.get()) != 0) return true;
                               }
                               return false;
                             }),
              roots.end());

  struct Restyling {
    litehtml::html_tag* tag;
    std::string transform;
    // What it had before, to tell whether its boxes can move.
    litehtml::props_map properties;
    std::size_t children;
  };
  std::vector<Restyling> region;
  std::vector<litehtml::html_tag*> tops;
  std::vector<litehtml::element*> stack;
  for (litehtml::element* root : roots) {
    auto* top = dynamic_cast<litehtml::html_tag*>(root);
    if (top == nullptr || dynamic_cast<litehtml::el_before_after_base*>(root) != nullptr) continue;
    tops.push_back(top);
    stack.assign(1, root);
    while (!stack.empty()) {
      litehtml::element* el = stack.back();
      stack.pop_back();
      auto* tag = dynamic_cast<litehtml::html_tag*>(el);
      if (tag == nullptr || dynamic_cast<litehtml::el_before_after_base*>(el) != nullptr) continue;
      if (!IsRestylable(*tag)) return false;
      region.push_back({tag, tag->get_style_property("text-transform", true, "none"),
                        StyleProperties(TagInternals::Style(*tag)), tag->get_children_count()});
      for (std::size_t i = 0; i < el->get_children_count(); ++i) {
        stack.push_back(el->get_child(static_cast<int>(i)).get());
      }
    }
  }

  for (const Restyling& r : region) TagInternals::UsedStyles(*r.tag).clear();
  for (litehtml::html_tag* top : tops) {
    // Empties the styles (the matched selectors are gone), then matches the
    // engine's sheet and the page's, as a new document does.
    top->refresh_styles();
    top->apply_stylesheet(layer_->context.master_css());
    top->apply_stylesheet(sheets);
    top->parse_styles();
  }

  for (const Restyling& r : region) {
    // Table parts are remade only with a new document, and litehtml keeps
    // a text's old transform.
    if (IsTabular(r.tag->get_display())) return false;
    if (r.transform != r.tag->get_style_property("text-transform", true, "none")) return false;
    // A generated box (::before, ::after) that came or went moves the rest.
    moved = moved || r.children != r.tag->get_children_count() ||
            !OnlyPaintChanged(r.properties, StyleProperties(TagInternals::Style(*r.tag)));
    Element* e = ElementOf(r.tag);
    if (e == nullptr) continue;
    const char* flow = r.tag->get_style_property("flow", false, "");
    const std::string value = flow != nullptr ? flow : "";
    if (value != e->flow_) {
      if (IsFlowMapped(value) || IsFlowMapped(e->flow_)) return false;
      e->flow_ = value;
    }
  }
  layer_->restyleMoved = moved;
  return true;
}

void Page::Render() {
  renderDirty_ = false;
  if (!layer_->doc) return;
  container_->SetViewSize(viewWidth_, viewHeight_);
  layer_->doc->render(std::max(1, viewWidth_));
  if (pointerInside_) {
    litehtml::position::vector boxes;
    if (layer_->doc->on_mouse_over(pointer_.x + scroll_.x, pointer_.y + scroll_.y, pointer_.x, pointer_.y, boxes)) {
      layer_->doc->render(std::max(1, viewWidth_));
      // What the pointer is over changed under it: its looks are anywhere.
      InvalidateAll();
    }
  }
}

void Page::Layout() {
  if (inLayout_ || !root_) return;
  for (int round = 0; round < kMaxLayoutRounds; ++round) {
    if (!dirty_ && restyle_.empty() && !renderDirty_ && pendingChecks_.empty()) return;
    {
      inLayout_ = true;
      struct Done {
        bool& flag;
        ~Done() { flag = false; }
      } done{inLayout_};
      if (!dirty_ && !restyle_.empty()) {
        // Where only paint changed, the areas asked for as the changes came
        // are all that is drawn anew.
        const bool viewAskedFor = layer_->restyleViewInvalid;
        layer_->restyleViewInvalid = false;
        const bool laidOut = !renderDirty_ && layer_->doc && layer_->doc->root();
        std::vector<DrawnBox> before;
        if (!viewAskedFor && laidOut) before = DrawnBoxes(layer_->doc->root());
        const bool restyled = Restyle();
        if (!restyled) {
          if (!viewAskedFor) InvalidateAll();
          dirty_ = true;
        } else if (layer_->restyleMoved) {
          Render();
          // What moved, came or went is drawn anew where it was and where
          // it is.
          if (!viewAskedFor && !InvalidateMoved(host_, scroll_, before, layer_->doc->root())) InvalidateAll();
        }
      }
      if (dirty_) {
        dirty_ = false;
        Rebuild();
        renderDirty_ = true;
      }
      if (renderDirty_) Render();
    }
    RunPendingCallbacks();
    PlaceControls();
  }
}

// New elements get their control (text boxes and `behavior: windowed`) and
// their behaviour, each once.
void Page::RunPendingCallbacks() {
  std::vector<ElementPtr> pending = std::move(pendingChecks_);
  pendingChecks_.clear();
  for (const ElementPtr& e : pending) {
    if (e->page_ != this || e->checked_) continue;
    e->checked_ = true;
    const std::string behavior = e->ComputedStyle("behavior");
    if (IsTextInput(*e) || behavior == "windowed") {
      Notification create;
      create.code = kCreateControl;
      create.element = e;
      host_.OnNotify(create);
      if (create.control && e->page_ == this) {
        e->control_ = create.control;
        controlled_.push_back(e);
        Notification created;
        created.code = kControlCreated;
        created.element = e;
        host_.OnNotify(created);
      }
      continue;
    }
    if (!behavior.empty() && e->page_ == this) {
      Notification attach;
      attach.code = kAttachBehavior;
      attach.element = e;
      attach.behaviorName = behavior;
      host_.OnNotify(attach);
    }
  }
}

void Page::PlaceControls() {
  std::vector<ElementPtr> controlled = controlled_;
  for (const ElementPtr& e : controlled) {
    if (e->page_ != this || !e->control_) continue;
    Rect box = BoxOf(*e, false);
    box.x -= scroll_.x;
    box.y -= scroll_.y;
    const bool visible = IsVisibleElement(*e) && !box.Empty();
    e->control_->Place(box, visible);
  }
}

void Page::InvalidateAll(bool now) { host_.Invalidate(Rect{0, 0, viewWidth_, viewHeight_}, now); }

void Page::SetViewSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = width;
  viewHeight_ = height;
  renderDirty_ = true;
  InvalidateAll();
}

void Page::ScrollTo(Point position) {
  Layout();
  const Rect doc = DocumentBox();
  position.x = std::clamp(position.x, 0, std::max(0, doc.width - viewWidth_));
  position.y = std::clamp(position.y, 0, std::max(0, doc.height - viewHeight_));
  if (position.x == scroll_.x && position.y == scroll_.y) return;
  scroll_ = position;
  InvalidateAll();
  PlaceControls();
}

Rect Page::DocumentBox() {
  Layout();
  if (!layer_->doc) return {};
  return {0, 0, layer_->doc->width(), layer_->doc->height()};
}

void Page::Paint(cairo_t* cr, const Rect& area) {
  Layout();
  if (cr == nullptr || !layer_->doc) return;
  cairo_save(cr);
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  cairo_translate(cr, -scroll_.x, -scroll_.y);
  const litehtml::position clip(area.x + scroll_.x, area.y + scroll_.y, area.width, area.height);
  layer_->doc->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
  PaintControls(cr);
  cairo_restore(cr);
}

// Progress bars, and the value of a text box that no control covers.
void Page::PaintControls(cairo_t* cr) {
  for (const ElementPtr& e : layer_->inputs) {
    if (e->page_ != this || !IsVisibleElement(*e)) continue;
    const Rect box = BoxOf(*e, false);
    if (IsProgress(*e)) {
      const double max = Number(e->GetAttribute("maxvalue"));
      container_->DrawProgress(cr, box, max > 0 ? Number(e->GetAttribute("value")) / max : 0);
    } else if (!e->control_) {
      container_->DrawPlainText(cr, box, e->Value());
    }
  }
}

// ---- Queries ---------------------------------------------------------------

Element* Page::ElementOf(const void* rendered) const {
  auto it = layer_->owners.find(static_cast<const litehtml::element*>(rendered));
  return it == layer_->owners.end() ? nullptr : it->second;
}

std::string Page::ComputedStyleOf(const Element& element, const std::string& name) {
  Layout();
  if (element.page_ != this || element.rendered_ == nullptr) return {};
  const char* v = element.rendered_->get_style_property(name.c_str(), false, nullptr);
  return v != nullptr ? v : "";
}

std::string Page::RenderedTextOf(const Element& element) {
  Layout();
  if (element.page_ != this || element.rendered_ == nullptr) return {};
  // litehtml keeps generated content as text children of its "::before"
  // and "::after" elements, which its text walk includes.
  litehtml::tstring text;
  element.rendered_->get_text(text);
  return text;
}

bool Page::IsVisibleElement(const Element& element) {
  Layout();
  if (element.page_ != this || element.rendered_ == nullptr) return false;
  for (litehtml::element* el = element.rendered_; el != nullptr;) {
    if (!el->is_visible()) return false;
    litehtml::element::ptr parent = el->parent();
    el = parent.get();
  }
  return !BoxOf(element, true).Empty();
}

// litehtml places the content of inline elements, not the elements: their
// box is what their content covers.
Rect Page::InlineBox(const void* rendered) {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  std::vector<const litehtml::element*> stack{static_cast<const litehtml::element*>(rendered)};
  while (!stack.empty()) {
    const litehtml::element* el = stack.back();
    stack.pop_back();
    for (std::size_t i = 0; i < el->get_children_count(); ++i) {
      const litehtml::element::ptr c = el->get_child(static_cast<int>(i));
      if (c->get_display() == litehtml::display_inline && !c->is_replaced()) {
        stack.push_back(c.get());
        continue;
      }
      if (c->get_display() == litehtml::display_none) continue;
      const litehtml::position p = c->get_placement();
      if (p.width <= 0 && p.height <= 0) continue;
      left = any ? std::min(left, p.x) : p.x;
      top = any ? std::min(top, p.y) : p.y;
      right = any ? std::max(right, p.right()) : p.right();
      bottom = any ? std::max(bottom, p.bottom()) : p.bottom();
      any = true;
    }
  }
  return any ? Rect{left, top, right - left, bottom - top} : Rect{};
}

Rect Page::BoxOf(const Element& element, bool border) {
  Layout();
  if (element.page_ != this || element.rendered_ == nullptr) return {};
  const litehtml::element* el = element.rendered_;
  if (el->get_display() == litehtml::display_inline && !el->is_replaced()) return InlineBox(el);
  const litehtml::position p = el->get_placement();
  if (!border) return {p.x, p.y, p.width, p.height};
  const int left = el->padding_left() + el->border_left();
  const int top = el->padding_top() + el->border_top();
  return {p.x - left, p.y - top, p.width + left + el->padding_right() + el->border_right(),
          p.height + top + el->padding_bottom() + el->border_bottom()};
}

void Page::ScrollIntoView(const Element& element) {
  const Rect box = BoxOf(element, true);
  if (element.rendered_ == nullptr) return;
  Point to = scroll_;
  if (box.y < to.y || box.height > viewHeight_) {
    to.y = box.y;
  } else if (box.y + box.height > to.y + viewHeight_) {
    to.y = box.y + box.height - viewHeight_;
  }
  if (box.x < to.x || box.width > viewWidth_) {
    to.x = box.x;
  } else if (box.x + box.width > to.x + viewWidth_) {
    to.x = box.x + box.width - viewWidth_;
  }
  ScrollTo(to);
}

void Page::UpdateElement(const Element& element, bool now) {
  Layout();
  Rect box = BoxOf(element, true);
  box.x -= scroll_.x;
  box.y -= scroll_.y;
  if (box.Empty()) box = Rect{0, 0, viewWidth_, viewHeight_};
  host_.Invalidate(box, now);
}

ElementPtr Page::ElementById(const std::string& id) const {
  if (idsDirty_) {
    ids_.clear();
    ForEachElement(root_, [this](Element& e) {
      if (const std::string* v = e.FindAttribute("id")) ids_.emplace(*v, &e);
    });
    idsDirty_ = false;
  }
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second->shared_from_this();
}

void Page::Select(const ElementPtr& root, std::string_view selector,
                  const std::function<bool(const ElementPtr&)>& each) const {
  const Selector s(selector);
  if (!root || !s.Valid()) return;
  std::vector<ElementPtr> stack;
  const auto& top = root->Nodes();
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    if (!(*it)->IsText()) stack.push_back(*it);
  }
  while (!stack.empty()) {
    ElementPtr e = std::move(stack.back());
    stack.pop_back();
    if (s.Matches(*e) && each(e)) return;
    const auto& nodes = e->Nodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      if (!(*it)->IsText()) stack.push_back(*it);
    }
  }
}

std::vector<ElementPtr> Page::SelectAll(const ElementPtr& root, std::string_view selector) const {
  std::vector<ElementPtr> out;
  Select(root, selector, [&](const ElementPtr& e) {
    out.push_back(e);
    return false;
  });
  return out;
}

ElementPtr Page::SelectFirst(const ElementPtr& root, std::string_view selector) const {
  ElementPtr out;
  Select(root, selector, [&](const ElementPtr& e) {
    out = e;
    return true;
  });
  return out;
}

ElementPtr Page::SelectFirstEnabledVisible(const ElementPtr& root, std::string_view selector) {
  Layout();
  ElementPtr out;
  Select(root, selector, [&](const ElementPtr& e) {
    if (e->IsEnabled() && IsVisibleElement(*e)) out = e;
    return out != nullptr;
  });
  return out;
}

// ---- Events ----------------------------------------------------------------

ElementPtr Page::HitTest(Point view) {
  Layout();
  if (!layer_->doc || !root_) return nullptr;
  const int x = view.x + scroll_.x;
  const int y = view.y + scroll_.y;
  litehtml::element::ptr el = layer_->doc->root()->get_element_by_point(x, y, view.x, view.y);
  for (litehtml::element* p = el.get(); p != nullptr;) {
    if (Element* e = ElementOf(p)) return e->shared_from_this();
    litehtml::element::ptr parent = p->parent();
    p = parent.get();
  }
  return root_;
}

bool Page::Deliver(const ElementPtr& element, unsigned group, EventParams& params) {
  std::vector<Element::Handler> handlers;
  for (const Element::Handler& h : element->handlers_) {
    if (group == kInitialization || (h.subscription & group) != 0) handlers.push_back(h);
  }
  if (handlers.empty()) return false;
  if (group == kMouseEvents) {
    auto& mouse = static_cast<MouseParams&>(params);
    const Rect box = BoxOf(*element, true);
    mouse.pos = {mouse.pagePos.x - box.x, mouse.pagePos.y - box.y};
  }
  for (const Element::Handler& h : handlers) {
    if (!element->HasHandler(h.handler.get())) continue;
    if (h.handler->HandleElementEvent(element, group, params)) return true;
  }
  return false;
}

bool Page::Route(const ElementPtr& target, unsigned group, EventParams& params) {
  if (!target) return false;
  std::vector<ElementPtr> path;
  for (ElementPtr e = target; e; e = e->Parent()) path.push_back(e);
  const unsigned cmd = params.cmd & ~kSinking;
  const DispatchScope scope(dispatchDepth_);
  bool handled = false;
  for (auto it = path.rbegin(); it != path.rend() && !handled; ++it) {
    params.cmd = cmd | kSinking;
    handled = Deliver(*it, group, params);
  }
  for (auto it = path.begin(); it != path.end() && !handled; ++it) {
    params.cmd = cmd;
    handled = Deliver(*it, group, params);
  }
  params.cmd = cmd;
  return handled;
}

void Page::DeliverPosted() {
  if (dispatchDepth_ != 0) return;
  // Bounded, so handlers that post from posted events cannot spin forever.
  for (int i = 0; i < 1000 && !posted_.empty(); ++i) {
    BehaviorEventParams p = std::move(posted_.front());
    posted_.pop_front();
    if (p.target && p.target->page_ == this) Route(p.target, kBehaviorEvents, p);
  }
}

void Page::UpdateHover(Point view, unsigned buttons, unsigned modifiers) {
  ElementPtr next = HitTest(view);
  if (next == hover_) return;
  std::unordered_set<Element*> nextChain;
  for (ElementPtr e = next; e; e = e->Parent()) nextChain.insert(e.get());
  std::vector<ElementPtr> leaving;
  std::unordered_set<Element*> oldChain;
  for (ElementPtr e = hover_; e; e = e->Parent()) {
    oldChain.insert(e.get());
    if (nextChain.count(e.get()) == 0) leaving.push_back(e);
  }
  std::vector<ElementPtr> entering;
  for (ElementPtr e = next; e; e = e->Parent()) {
    if (oldChain.count(e.get()) == 0) entering.push_back(e);
  }
  hover_ = next;
  MouseParams p;
  p.pagePos = {view.x + scroll_.x, view.y + scroll_.y};
  p.buttons = buttons;
  p.modifiers = modifiers;
  for (const ElementPtr& e : leaving) {
    e->state_ &= ~unsigned{kStateHover};
    p.cmd = kMouseLeave;
    p.target = e;
    Deliver(e, kMouseEvents, p);
  }
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
    (*it)->state_ |= kStateHover;
    p.cmd = kMouseEnter;
    p.target = *it;
    Deliver(*it, kMouseEvents, p);
  }
}

bool Page::Mouse(unsigned cmd, Point at, unsigned buttons, unsigned modifiers) {
  Layout();
  if (!root_) return false;
  pointerInside_ = true;
  pointer_ = at;
  bool handled = false;
  {
    const DispatchScope scope(dispatchDepth_);
    UpdateHover(at, buttons, modifiers);
    if (layer_->doc) {
      litehtml::position::vector boxes;
      if (layer_->doc->on_mouse_over(at.x + scroll_.x, at.y + scroll_.y, at.x, at.y, boxes)) {
        renderDirty_ = true;
        InvalidateAll();
      }
    }
    ElementPtr target = capture_ && capture_->page_ == this ? capture_ : HitTest(at);
    // A disabled element, or one inside a disabled element, takes no press,
    // click or move (it still shows the pointer over it); a capture it held
    // ends with the release.
    if (target && !target->IsEnabled()) {
      if (target == capture_ && cmd == kMouseUp) ReleaseCapture();
      target.reset();
    }
    if (target) {
      if (cmd == kMouseDown || cmd == kMouseDoubleClick) {
        for (ElementPtr e = target; e; e = e->Parent()) {
          const bool focusable =
              e->Tag() == "input" || e->Tag() == "textarea" || e->Tag() == "select" || e->Tag() == "button" ||
              (e->Tag() == "a" && e->HasAttribute("href")) || e->HasAttribute("tabindex") ||
              std::any_of(e->handlers_.begin(), e->handlers_.end(),
                          [](const Element::Handler& h) { return (h.subscription & kFocusEvents) != 0; });
          if (focusable) {
            SetFocus(e);
            break;
          }
        }
      }
      MouseParams p;
      p.cmd = cmd;
      p.target = target;
      p.pagePos = {at.x + scroll_.x, at.y + scroll_.y};
      p.buttons = buttons;
      p.modifiers = modifiers;
      handled = Route(target, kMouseEvents, p);
    }
  }
  DeliverPosted();
  return handled;
}

bool Page::MouseMove(Point at, unsigned buttons, unsigned modifiers) { return Mouse(kMouseMove, at, buttons, modifiers); }
bool Page::MouseDown(Point at, unsigned button, unsigned modifiers) { return Mouse(kMouseDown, at, button, modifiers); }
bool Page::MouseUp(Point at, unsigned button, unsigned modifiers) { return Mouse(kMouseUp, at, button, modifiers); }
bool Page::MouseDoubleClick(Point at, unsigned button, unsigned modifiers) {
  return Mouse(kMouseDoubleClick, at, button, modifiers);
}

void Page::MouseLeave() {
  if (!pointerInside_) return;
  pointerInside_ = false;
  std::vector<ElementPtr> leaving;
  for (ElementPtr e = hover_; e; e = e->Parent()) leaving.push_back(e);
  hover_.reset();
  MouseParams p;
  p.cmd = kMouseLeave;
  for (const ElementPtr& e : leaving) {
    e->state_ &= ~unsigned{kStateHover};
    p.target = e;
    Deliver(e, kMouseEvents, p);
  }
  if (layer_->doc) {
    litehtml::position::vector boxes;
    if (layer_->doc->on_mouse_leave(boxes)) {
      renderDirty_ = true;
      InvalidateAll();
    }
  }
}

bool Page::Key(unsigned cmd, unsigned code, unsigned modifiers) {
  Layout();
  if (!root_) return false;
  if (focus_ && focus_->page_ != this) focus_.reset();
  // Without a focus element keys go to the body, so that handlers on it
  // (access keys) hear them.
  ElementPtr target = focus_;
  for (const ElementPtr& c : root_->Nodes()) {
    if (!target && c->Tag() == "body") target = c;
  }
  if (!target) target = root_;
  // Keys of a disabled element go nowhere.
  if (!target->IsEnabled()) return false;
  KeyParams p;
  p.cmd = cmd;
  p.target = target;
  p.keyCode = code;
  p.modifiers = modifiers;
  const bool handled = Route(p.target, kKeyEvents, p);
  DeliverPosted();
  return handled;
}

bool Page::KeyDown(unsigned virtualKey, unsigned modifiers) { return Key(kKeyDown, virtualKey, modifiers); }
bool Page::KeyUp(unsigned virtualKey, unsigned modifiers) { return Key(kKeyUp, virtualKey, modifiers); }
bool Page::Char(char32_t character, unsigned modifiers) { return Key(kKeyChar, character, modifiers); }

void Page::SetFocus(const ElementPtr& element) {
  if (element == focus_ || (element && element->page_ != this)) return;
  ElementPtr old = focus_;
  focus_ = element;
  if (old) {
    old->SetState(0, kStateFocus);
    FocusParams p;
    p.cmd = kFocusLost;
    p.target = old;
    Route(old, kFocusEvents, p);
  }
  if (element && focus_ == element) {
    element->SetState(kStateFocus);
    FocusParams p;
    p.cmd = kFocusGot;
    p.target = element;
    Route(element, kFocusEvents, p);
  }
  DeliverPosted();
}

void Page::SetCapture(const ElementPtr& element) {
  if (!element || element->page_ != this) return;
  const bool was = capture_ != nullptr;
  capture_ = element;
  if (!was) host_.SetCapture(true);
}

void Page::ReleaseCapture() {
  if (!capture_) return;
  capture_.reset();
  host_.SetCapture(false);
}

bool Page::SendEvent(const ElementPtr& target, unsigned cmd, const ElementPtr& source) {
  if (!target || target->page_ != this) return false;
  BehaviorEventParams p;
  p.cmd = cmd;
  p.target = target;
  p.source = source;
  const bool handled = Route(target, kBehaviorEvents, p);
  DeliverPosted();
  return handled;
}

void Page::PostEvent(const ElementPtr& target, unsigned cmd, const ElementPtr& source) {
  if (!target || target->page_ != this) return;
  BehaviorEventParams p;
  p.cmd = cmd;
  p.target = target;
  p.source = source;
  posted_.push_back(std::move(p));
  DeliverPosted();
}

bool Page::CallMethod(const ElementPtr& element, MethodParams& params) {
  if (!element || element->page_ != this) return false;
  params.target = element;
  return Deliver(element, kMethodCalls, params);
}

}  // namespace platform::html
