// What the designer does with the whole menu on every change of a modified
// document: tell whether it still differs from what was saved (the title's
// mark, the question at the end), and undo and redo one step back to the
// saved menu. Time per item should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMenus.h"
#include "document/MenuDocument.h"
#include "document/MenuFile.h"
#include "document/MenuTree.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

const platform::testing::Sandbox sandbox;

// A saved menu of `count` items with one caption changed since.
void Prepare(Menu::Document& document, int count) {
  BuildTenWayMenu(document.GetModel(), count);
  document.SetBaseline();
  MenuModel& model = document.GetModel();
  MenuTree::SetItemText(true, model.items.at(kRootId).children[0], "Changed", model, nullptr);
  document.modified = true;
}

void BM_UnsavedChangesCheck(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Menu::Document document;
  Prepare(document, count);
  for (auto _ : state) benchmark::DoNotOptimize(document.HasUnsavedChanges());
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_UndoAndRedoAStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Menu::Document document;
  Prepare(document, count);
  for (auto _ : state) {
    document.Undo();
    document.Redo();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Opening a menu file as the designer does: read, placeholders, history and
// view reset. Every item on the top level: one long level.
void BM_OpenDocumentOneBar(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const platform::fs::TempFolder folder(sandbox.path(), "open");
  const std::string path = (folder.path() / "menu.tws").string();
  {
    MenuModel model;
    BuildOneBarMenu(model, count);
    MenuFile::Write(path, model);
  }
  Menu::Document document;
  for (auto _ : state) document.Open(path);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_OpenDocumentOneBar)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsavedChangesCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoAndRedoAStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
