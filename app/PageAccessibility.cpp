#include "app/PageAccessibility.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>
#include <unordered_map>

#include "app/CHTMLayoutCtrl.h"
#include "platform/html/Page.h"
#include "platform/text/NoCase.h"

namespace html = platform::html;
namespace win = platform::window;
namespace st = platform::window::accessible_state;
using Role = platform::window::AccessibleRole;

namespace {

std::uintptr_t KeyOf(const html::Element* e) { return reinterpret_cast<std::uintptr_t>(e); }

// Roles named the way pages name them for assistive tools.
bool RoleByName(const std::string& name, Role& role) {
  static const std::unordered_map<std::string, Role> roles = {
      {"button", Role::PushButton}, {"checkbox", Role::CheckBox}, {"radio", Role::RadioButton},
      {"tablist", Role::PageTabList}, {"tab", Role::PageTab},     {"textbox", Role::Entry},
      {"grid", Role::Table},          {"table", Role::Table},     {"row", Role::TableRow},
      {"gridcell", Role::TableCell},  {"cell", Role::TableCell},  {"dialog", Role::Dialog},
      {"list", Role::List},           {"listitem", Role::ListItem}, {"img", Role::Image},
      {"tree", Role::TreeTable},      {"treeitem", Role::TreeItem}, {"link", Role::Link},
      {"group", Role::Panel},         {"region", Role::Panel}};
  auto it = roles.find(name);
  if (it == roles.end()) return false;
  role = it->second;
  return true;
}

// Whether a text says something in words: a letter or digit, or more than
// one character of another script. A lone sign ("×", "›") does not.
bool HasWord(const std::string& text) {
  int characters = 0;
  for (unsigned char c : text) {
    if (c < 0x80 && std::isalnum(c)) return true;
    if (c >= 0x80 && c < 0xC0) continue;  // inside a character
    if (c != ' ') ++characters;
  }
  return characters > 1 && std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

// A whole number written in an attribute; false for anything else.
bool WholeNumber(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end;
}

// A progress bar tells how far it got as a number in its range; while its
// end is unknown (no maximum yet) it has no range, as readers expect of a
// task that has not started. Without a label of its own it is named by
// the message it stands in ("Importing Dusk").
void DescribeProgress(const html::Element& e, win::AccessibleNode& node) {
  int current = 0;
  int maximum = 0;
  if (WholeNumber(e.Value(), current) && WholeNumber(e.GetAttribute("maxvalue"), maximum) && maximum > 0) {
    node.minimum = 0;
    node.maximum = maximum;
    node.current = std::clamp(current, 0, maximum);
  }
  if (HasWord(node.name)) return;
  if (const html::ElementPtr holder = e.Parent()) node.name = PageAccessibility::SpokenText(holder->InnerText());
}

}  // namespace

std::string PageAccessibility::SpokenText(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

win::AccessibleNode PageAccessibility::AccessibleSelf() {
  win::AccessibleNode self;
  self.role = Role::Panel;
  if (const html::ElementPtr title = host_.GetPage().SelectFirst(host_.GetPage().Root(), "title")) {
    self.name = SpokenText(title->InnerText());
  }
  if (self.name.empty()) self.name = host_.Text();
  host_.DescribeWindow(self);
  return self;
}

std::vector<win::AccessibleNode> PageAccessibility::AccessibleNodes() {
  std::vector<win::AccessibleNode> nodes;
  html::Page& page = host_.GetPage();
  const html::ElementPtr root = page.Root();
  if (!root) return nodes;
  const html::Rect view = page.View();
  const html::ElementPtr focus = page.Focus();
  // Where each listed element sits in `nodes`, so that a part finds the
  // nearest listed ancestor as its parent.
  std::unordered_map<const html::Element*, int> listed;
  struct Pending {
    html::ElementPtr element;
    int parent;
  };
  std::vector<Pending> pending{{root, -1}};
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    const html::ElementPtr& e = p.element;
    if (e->IsText() || !e->IsVisible() || e->Tag() == "popup" || e->Tag() == "head") continue;
    if (host_.ControlWindowOf(e) != nullptr || host_.LeavesOutElement(e)) continue;
    win::AccessibleNode node;
    bool described = host_.DescribeElement(e, node);
    if (!described) {
      const std::string role = e->GetAttribute("role");
      const std::string behavior = e->ComputedStyle("behavior");
      const std::string type = e->GetAttribute("type");
      if (!role.empty() && RoleByName(role, node.role)) {
        described = true;
      } else if (e->HasAttribute("panel")) {
        node.role = Role::PageTab;
        described = true;
      } else if (behavior == "command" || e->HasAttribute("tabindex")) {
        node.role = Role::PushButton;
        described = true;
      } else if (behavior == "hyperlink") {
        node.role = Role::Link;
        described = true;
      } else if (e->Tag() == "input") {
        node.role = type == "checkbox" ? Role::CheckBox : type == "radio" ? Role::RadioButton : Role::Entry;
        if (platform::text::EqualsNoCase(type, "progress")) node.role = Role::ProgressBar;
        described = true;
      }
      if (described) {
        if (const std::string* label = e->FindAttribute("aria-label")) {
          node.name = *label;
        } else if (node.role != Role::Entry) {
          node.name = SpokenText(e->InnerText());
          // A button labelled by the page's style alone (an empty element
          // whose "content" shows its word) is read by that word.
          if (!HasWord(node.name)) {
            const std::string shown = SpokenText(e->RenderedText());
            if (HasWord(shown)) node.name = shown;
          }
        }
        // A sign alone ("×") says less than the element's title.
        if (!HasWord(node.name) && e->HasAttribute("title")) node.name = e->GetAttribute("title");
        if (node.role == Role::ProgressBar) DescribeProgress(*e, node);
        if (node.role == Role::Entry) {
          node.value = e->Value();
          node.states |= st::kEditable;
        }
        if (node.role != Role::PageTabList && node.role != Role::Panel && node.role != Role::Table &&
            node.role != Role::List && node.role != Role::ProgressBar) {
          node.states |= st::kFocusable;
        }
        if (node.role == Role::PageTab) node.states |= st::kSelectable;
        if (e->HasAttribute("selected")) node.states |= st::kSelected;
        if (e->HasAttribute("checked")) node.states |= st::kChecked;
        if (e == focus) node.states |= st::kFocused;
      }
    }
    int parent = p.parent;
    if (described) {
      // Tabs hang on a strip: their parent element stands for it.
      if (node.role == Role::PageTab) {
        const html::ElementPtr strip = e->Parent();
        auto at = strip ? listed.find(strip.get()) : listed.end();
        if (strip && at == listed.end()) {
          win::AccessibleNode list;
          list.key = KeyOf(strip.get());
          list.parent = p.parent;
          list.role = Role::PageTabList;
          const html::Rect b = strip->BorderBox();
          list.bounds = win::Rect::OfSize({b.width, b.height}).Offset(b.x - view.x, b.y - view.y);
          listed[strip.get()] = static_cast<int>(nodes.size());
          nodes.push_back(list);
          at = listed.find(strip.get());
        }
        if (at != listed.end()) parent = at->second;
      }
      if (node.key == 0) node.key = KeyOf(e.get());
      node.parent = parent;
      if (!e->IsEnabled()) node.states |= st::kDisabled;
      const html::Rect b = e->BorderBox();
      node.bounds = win::Rect::OfSize({b.width, b.height}).Offset(b.x - view.x, b.y - view.y);
      parent = static_cast<int>(nodes.size());
      listed[e.get()] = parent;
      nodes.push_back(std::move(node));
    }
    const std::vector<html::ElementPtr> children = e->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, parent});
  }
  return nodes;
}

html::ElementPtr PageAccessibility::ElementOf(std::uintptr_t key) {
  html::ElementPtr found;
  html::Page& page = host_.GetPage();
  if (!page.Root() || key == 0) return found;
  std::vector<html::ElementPtr> pending{page.Root()};
  while (!pending.empty() && !found) {
    const html::ElementPtr e = pending.back();
    pending.pop_back();
    win::AccessibleNode described;
    if (KeyOf(e.get()) == key || (host_.DescribeElement(e, described) && described.key == key)) {
      found = e;
      break;
    }
    for (const html::ElementPtr& c : e->Children()) pending.push_back(c);
  }
  return found;
}

bool PageAccessibility::AccessibleActivate(std::uintptr_t key) {
  const html::ElementPtr e = ElementOf(key);
  if (!e) return false;
  if (host_.ActivateDescribedElement(e)) return true;
  return host_.ActivateElement(e);
}

bool PageAccessibility::AccessibleFocus(std::uintptr_t key) {
  const html::ElementPtr e = ElementOf(key);
  if (!e || !e->IsVisible() || !e->IsEnabled()) return false;
  host_.FocusStop(e);
  // A described part (a gallery's cell) has the keyboard where it is
  // selected, as the arrow keys select it.
  win::AccessibleNode described;
  if (host_.DescribeElement(e, described)) host_.ActivateDescribedElement(e);
  return true;
}

bool PageAccessibility::AccessibleSetValue(std::uintptr_t key, const std::string& value) {
  const html::ElementPtr e = ElementOf(key);
  // A progress bar shows the program's count, which no reader writes.
  if (!e || e->Tag() != "input" || !e->IsEnabled() || platform::text::EqualsNoCase(e->GetAttribute("type"), "progress")) {
    return false;
  }
  e->SetValue(value);
  return true;
}
