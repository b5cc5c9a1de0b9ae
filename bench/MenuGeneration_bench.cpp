// Drop-down menu generation at growing menu sizes: time per item should stay
// flat.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <locale>
#include <sstream>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/DropDownMenu.h"
#include "generator/OutputCreator.h"
#include "platform/testing/Sandbox.h"

namespace {

// Private settings, an empty program folder (the runtime files are not what
// is measured) and an output folder of the benchmark's own.
struct Folders {
  Folders() {
    std::filesystem::create_directories(program());
    SetProgramPathOverride(program().string());
    SetQuietMode(true);
  }
  std::filesystem::path program() const { return sandbox.path() / "program"; }
  std::filesystem::path site() const { return sandbox.path() / "site"; }
  platform::testing::Sandbox sandbox;
};
const Folders folders;

// A complete ten-way tree: item i goes below item (i - 10) / 10, the first ten
// at the top level.
void Build(MenuModel& model, int count) {
  model.Reset();
  std::vector<ItemId> all;
  all.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    MenuItemData data;
    data.text = "Item " + std::to_string(i);
    data.properties.emplace("URL", "http://example.org/" + std::to_string(i) + ".htm");
    if (i % 7 == 0) data.properties.emplace("TextStyle", "Bold");
    const ItemId parent = i < 10 ? kRootId : all[static_cast<std::size_t>((i - 10) / 10)];
    all.push_back(MenuTree::InsertItem(false, 0, std::move(data), parent, -2, model, nullptr));
  }
  model.settings.outputDir = folders.site().string();
  model.settings.outputFileName = "index.html";
  model.settings.separateScript = 0;
}

// The writers of the menu script and the top-level bar on an exported menu.
void BM_WriteDropDownMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  Build(model, count);
  model.ValidateSettings();
  OutputMenu root;
  int budget = -1;
  bool truncated = false;
  OutputCreator::ExportItems(model.items, kRootId, 0, budget, root, truncated);
  std::size_t bytes = 0;
  for (auto _ : state) {
    OutputContext context;
    context.outputFolder = folders.site().string();
    context.noMessage = true;
    context.scriptPrefix = "index_m1_";
    context.fileMap.prefix = context.scriptPrefix;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    std::string fileList;
    OutputCreator::WriteMenuScript(out, model.settings, model.siteTools, context, root, folders.program().string(),
                                   fileList, false);
    OutputCreator::WriteTopLevelMenu(out, model.settings, model.siteTools, context, root,
                                     folders.program().string());
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The whole per-menu output: validation, export, writers and the body code.
void BM_GenerateDropDownMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  Build(model, count);
  for (auto _ : state) {
    std::string head;
    std::string body;
    benchmark::DoNotOptimize(OutputCreator::WriteMenuOutput(false, true, true, model, head, body));
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_WriteDropDownMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateDropDownMenu)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
