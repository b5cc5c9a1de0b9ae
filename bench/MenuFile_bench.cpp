// Saving and opening menu files at growing menu sizes: time per item should
// stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMenus.h"
#include "document/MenuFile.h"
#include "document/MenuModel.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

// Settings of the user (the undo depth is read for every recorded edit) stay
// out of the measurement.
const platform::testing::Sandbox sandbox;

void BM_SaveMenu(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  BuildTenWayMenu(model, count);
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
    BuildTenWayMenu(model, count);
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
