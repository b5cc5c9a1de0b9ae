/*
 * Fills a menu model with synthetic items in one of three shapes. Each builder resets the model,
 * switches undo recording off, inserts its items under ids that earlier insertions returned, adds
 * the placeholders once at the end and switches recording on. Whatever the model held before is
 * lost, and recording ends at 1 even if it was off.
 */
#include "bench/BenchMenus.h"

#include <string>
#include <vector>

#include "document/MenuTree.h"

void BuildTenWayMenu(MenuModel& model, int count) {
  model.Reset();
  model.undo.recording = 0;
  std::vector<ItemId> all;
  all.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    MenuItemData data;
    data.text = "Item " + std::to_string(i);
    data.properties.emplace("URL", "http://example.org/page" + std::to_string(i) + ".htm");
    data.properties.emplace("StatusText", "Status of item " + std::to_string(i));
    // Parents precede their children, so the index always hits a stored id: item 25 goes below
    // all[1], item 110 below all[10].
    const ItemId parent = i < 10 ? kRootId : all[static_cast<std::size_t>((i - 10) / 10)];
    all.push_back(MenuTree::InsertItem(false, 0, std::move(data), parent, -2, model, nullptr));
  }
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  model.undo.recording = 1;
}

namespace {

// `count` items with links side by side below `parent`.
void AddItems(MenuModel& model, ItemId parent, int count) {
  for (int i = 0; i < count; ++i) {
    MenuItemData data;
    data.text = "Item " + std::to_string(i);
    data.properties.emplace("URL", "http://example.org/page" + std::to_string(i) + ".htm");
    MenuTree::InsertItem(false, 0, std::move(data), parent, -2, model, nullptr);
  }
}

}  // namespace

void BuildOnePopupMenu(MenuModel& model, int count) {
  model.Reset();
  model.undo.recording = 0;
  MenuItemData folder;
  folder.text = "Everything";
  // The folder is inserted first, since its id is the parent that AddItems needs.
  AddItems(model, MenuTree::InsertItem(false, 0, std::move(folder), kRootId, -2, model, nullptr), count);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  model.undo.recording = 1;
}

void BuildOneBarMenu(MenuModel& model, int count) {
  model.Reset();
  model.undo.recording = 0;
  AddItems(model, kRootId, count);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  model.undo.recording = 1;
}
