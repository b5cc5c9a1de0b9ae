// Saving and opening menu files at growing menu sizes: time per item should
// stay flat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/MenuFile.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

// Settings of the user (the undo depth is read for every recorded edit) stay
// out of the measurement.
const platform::testing::Sandbox sandbox;

// A complete ten-way tree: item i goes below item (i - 10) / 10, the first ten
// at the top level; every item has a link and a status text; then every level
// gets its placeholder.
void Build(MenuModel& model, int count) {
  model.Reset();
  model.undo.recording = 0;
  std::vector<ItemId> all;
  all.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    MenuItemData data;
    data.text = "Item " + std::to_string(i);
    data.properties.emplace("URL", "http://example.org/page" + std::to_string(i) + ".htm");
    data.properties.emplace("StatusText", "Status of item " + std::to_string(i));
    const ItemId parent = i < 10 ? kRootId : all[static_cast<std::size_t>((i - 10) / 10)];
    all.push_back(MenuTree::InsertItem(false, 0, std::move(data), parent, -2, model, nullptr));
  }
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  model.undo.recording = 1;
}

void BM_SaveMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  Build(model, count);
  const platform::fs::TempFolder folder(sandbox.path(), "save");
  const std::string path = (folder.path() / "menu.tws").string();
  for (auto _ : state) MenuFile::Write(path, model);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_OpenMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const platform::fs::TempFolder folder(sandbox.path(), "open");
  const std::string path = (folder.path() / "menu.tws").string();
  {
    MenuModel model;
    Build(model, count);
    MenuFile::Write(path, model);
  }
  MenuModel model;
  for (auto _ : state) {
    MenuFile::Read(path, model, nullptr);
    benchmark::DoNotOptimize(model.items.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_SaveMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
