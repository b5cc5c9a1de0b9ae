#include "generator/OutputTree.h"

#include <algorithm>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const OutputText& text) { return out << text.view(); }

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
    for (const auto& sub : m->subMenus) {
      if (!sub->leftIcon.empty()) return true;
      pending.push_back(sub.get());
    }
  }
  return false;
}

OutputMenuCursor::OutputMenuCursor(const OutputMenu* menu) : menu_(menu) {}

const OutputItem* OutputMenuCursor::Next(bool peek, bool* isMenu) {
  if (menu_ == nullptr) return nullptr;
  const bool haveMenu = nextMenu_ < menu_->subMenus.size();
  const bool haveLeaf = nextLeaf_ < menu_->leaves.size();
  if (!haveMenu && !haveLeaf) return nullptr;
  const bool takeMenu =
      haveMenu && (!haveLeaf || menu_->subMenus[nextMenu_]->index <= menu_->leaves[nextLeaf_].index);
  if (isMenu != nullptr) *isMenu = takeMenu;
  if (takeMenu) {
    const OutputItem* item = menu_->subMenus[nextMenu_].get();
    if (!peek) ++nextMenu_;
    return item;
  }
  const OutputItem* item = &menu_->leaves[nextLeaf_];
  if (!peek) ++nextLeaf_;
  return item;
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

}  // namespace OutputCreator
