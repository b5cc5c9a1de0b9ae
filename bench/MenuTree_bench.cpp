// Item tree edits at growing menu sizes: time per item should stay flat.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "platform/fs/Locations.h"
#include "platform/ini/IniFile.h"
#include "platform/testing/Sandbox.h"

namespace {

// A private settings folder whose undo depth keeps every entry, so that the
// undo runs restore whole menus.
struct DeepUndo {
  DeepUndo() {
    std::filesystem::create_directories(platform::fs::SystemProfilePath().parent_path());
    platform::ini::WriteValue(platform::fs::SystemProfilePath(), "Settings", "UndoSize", "100000000");
  }
  platform::testing::Sandbox sandbox;
};
const DeepUndo deepUndo;

// A complete ten-way tree: item i goes below item (i - 10) / 10, the first ten
// at the top level; then every level gets its placeholder.
std::vector<ItemId> Build(MenuModel& model, int count) {
  model.Reset();
  std::vector<ItemId> all;
  all.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    MenuItemData data;
    data.text = "Item " + std::to_string(i);
    data.properties.emplace("URL", "http://example.org/" + std::to_string(i));
    const ItemId parent = i < 10 ? kRootId : all[static_cast<std::size_t>((i - 10) / 10)];
    all.push_back(MenuTree::InsertItem(i % 10 == 0, 0, std::move(data), parent, -2, model, nullptr));
  }
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  return all;
}

void BM_BuildMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    MenuModel model;
    benchmark::DoNotOptimize(Build(model, count));
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// In every folder, moves the first item (with its subtree) to the end of the
// folder, then undoes all the moves.
void BM_MoveSubtreesAndUndo(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  Build(model, count);
  std::vector<std::pair<ItemId, ItemId>> moves;  // (item, its folder)
  for (const auto& [id, item] : model.items) {
    if (MenuTree::HasRealChildren(item, model.items)) moves.emplace_back(item.children.front(), id);
  }
  for (auto _ : state) {
    model.undo.Clear();
    for (const auto& [id, folder] : moves) MenuTree::MoveItem(true, id, folder, -1, model, nullptr);
    while (MenuTree::Undo(model, nullptr)) {
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Removes the whole menu folder by folder, then undoes every removal.
void BM_RemoveSubtreesAndUndo(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  Build(model, count);
  std::vector<ItemId> top;
  for (ItemId id : model.items.at(kRootId).children) {
    if (!MenuTree::IsPlaceholder(id, model.items)) top.push_back(id);
  }
  for (auto _ : state) {
    model.undo.Clear();
    for (ItemId id : top) MenuTree::RemoveItem(true, id, model, nullptr);
    while (MenuTree::Undo(model, nullptr)) {
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_BuildMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveSubtreesAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveSubtreesAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
