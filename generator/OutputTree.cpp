#include "generator/OutputTree.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <utility>

#include "document/MenuItem.h"
#include "generator/ScriptText.h"
#include "platform/text/NoCase.h"

std::ostream& operator<<(std::ostream& out, const OutputText& text) { return out << text.view(); }

namespace {

constexpr std::string_view kLeftIconProperty = "LeftIcon";

// Whether the record of `item` would have a left icon, without making it:
// the last property of that name holds, as in FillItemRecord.
bool HasLeftIcon(const MenuItem& item) {
  bool has = false;
  for (const auto& [name, value] : item.data.properties) {
    if (platform::text::EqualsNoCase(name, kLeftIconProperty)) has = !value.empty();
  }
  return has;
}

}  // namespace

bool OutputMenu::HasLeftIcons(const OutputMenu* menu) {
  if (menu == nullptr) return false;
  // Iterative, so that a very deep menu cannot exhaust the stack.
  std::vector<const OutputMenu*> pending{menu};
  while (!pending.empty()) {
    const OutputMenu* m = pending.back();
    pending.pop_back();
    for (const OutputItem& leaf : m->leaves) {
      if (!leaf.leftIcon.empty()) return true;
    }
    for (const OutputItemRef& ref : m->itemLeaves) {
      if (HasLeftIcon(*ref.item)) return true;
    }
    for (const auto& sub : m->subMenus) {
      if (!sub->leftIcon.empty()) return true;
      pending.push_back(sub.get());
    }
  }
  return false;
}

OutputMenuCursor::OutputMenuCursor(const OutputMenu* menu) : menu_(menu) {}

const OutputItem* OutputMenuCursor::Next(bool peek, bool* isMenu) { return Step(peek, isMenu, true); }

bool OutputMenuCursor::Skip(const OutputMenu** menu) {
  bool isMenu = false;
  const OutputItem* item = Step(false, &isMenu, false);
  *menu = isMenu ? static_cast<const OutputMenu*>(item) : nullptr;
  return item != nullptr;
}

const OutputItem* OutputMenuCursor::Step(bool peek, bool* isMenu, bool fill) {
  if (menu_ == nullptr) return nullptr;
  const std::size_t menus = menu_->subMenus.size();
  const std::size_t leaves = menu_->leaves.size();
  const std::size_t refs = menu_->itemLeaves.size();
  if (nextMenu_ == menus && nextLeaf_ == leaves && nextRef_ == refs) return nullptr;
  // A used-up list compares as past every index.
  constexpr int kNone = std::numeric_limits<int>::max();
  const int menuIndex = nextMenu_ < menus ? menu_->subMenus[nextMenu_]->index : kNone;
  const int leafIndex = nextLeaf_ < leaves ? menu_->leaves[nextLeaf_].index : kNone;
  const int refIndex = nextRef_ < refs ? menu_->itemLeaves[nextRef_].index : kNone;
  const bool takeMenu = nextMenu_ < menus && menuIndex <= leafIndex && menuIndex <= refIndex;
  if (isMenu != nullptr) *isMenu = takeMenu;
  if (takeMenu) {
    const OutputItem* item = menu_->subMenus[nextMenu_].get();
    if (!peek) ++nextMenu_;
    return item;
  }
  if (nextLeaf_ < leaves && leafIndex <= refIndex) {
    const OutputItem* item = &menu_->leaves[nextLeaf_];
    if (!peek) ++nextLeaf_;
    return item;
  }
  if (fill && filledRef_ != nextRef_) {
    const OutputItemRef& ref = menu_->itemLeaves[nextRef_];
    record_ = OutputItem();
    OutputCreator::FillItemRecord(record_, *ref.item, menu_->itemLevel, ref.index, const_cast<OutputMenu*>(menu_),
                                  menu_->itemQuoting, caption_, link_);
    filledRef_ = nextRef_;
  }
  if (!peek) ++nextRef_;
  return &record_;
}

namespace OutputCreator {

const OutputItem* GetTopAncestor(const OutputItem& item) {
  if (item.level < 1) return nullptr;
  const OutputItem* current = &item;
  // The root is the only record without a parent; stop at its child.
  while (current->parent != nullptr && current->parent->parent != nullptr) current = current->parent;
  return current == &item && item.parent == nullptr ? nullptr : current;
}

bool IsAllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// `text` quoted for an HTML attribute: a view of `text` itself when it has
// none of the characters that quoting changes, as most have; else a view of
// `quoted`.
OutputText Quoted(std::string_view text, std::string& quoted) {
  // Two scans for one character each: a set of characters is looked up once
  // per character of the text.
  if (text.find('"') == std::string_view::npos && text.find('\\') == std::string_view::npos) return text;
  quoted.assign(text);
  QuoteHtmlAttribute(quoted);
  return OutputText(quoted);
}

}  // namespace

void FillItemRecord(OutputItem& r, const MenuItem& item, int level, int index, OutputMenu* parent, bool htmlQuoting,
                    std::string& caption, std::string& link) {
  const MenuItemData& d = item.data;
  r.level = level;
  r.index = index;
  r.parent = parent;
  r.caption = d.text;
  // One pass over the item's few properties in place of a search for each
  // field; names match without regard to case, as the property map orders
  // them.
  using platform::text::EqualsNoCase;
  using namespace std::string_view_literals;
  const std::pair<std::string_view, OutputText*> fields[] = {
      {"Frame"sv, &r.targetFrame},     {kLeftIconProperty, &r.leftIcon},     {"RightIcon"sv, &r.rightIcon},
      {"TextColor"sv, &r.textColor},   {"BgColor"sv, &r.bgColor},       {"PopupBgColor"sv, &r.popupBgColor},
      {"PopupWidth"sv, &r.popupWidth}, {"StatusText"sv, &r.statusText}, {"TextStyle"sv, &r.textStyle},
      {"URL"sv, &r.link}};
  for (const auto& [name, value] : d.properties) {
    for (const auto& [field, target] : fields) {
      if (EqualsNoCase(name, field)) {
        *target = value;
        break;
      }
    }
  }
  r.targetFrame = platform::text::TrimBlanks(r.targetFrame);
  // The item's own link, so that generated links work; "#" stands for an
  // item without one below the top level.
  if (r.link.empty() && level > 0) r.link = "#";
  // The copy keeps the link as typed, for the script strings whose link the
  // runtime puts into an attribute itself.
  r.linkCopy = r.link;
  if (level > 0 && htmlQuoting) {
    r.caption = Quoted(r.caption, caption);
    r.link = Quoted(r.link, link);
  }
}

}  // namespace OutputCreator
