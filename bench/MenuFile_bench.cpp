// Saving and opening menu files at growing menu sizes: time per item should
// stay flat, and a save should write the file's bytes once. The counters
// say what one save or open costs the process in system calls and bytes
// (from /proc/self/io: bytes handed to write and read, whatever the disk).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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

// The process's input and output so far, by the names of /proc/self/io.
std::map<std::string, std::int64_t> ProcessIo() {
  std::map<std::string, std::int64_t> out;
  std::ifstream in("/proc/self/io");
  std::string name;
  std::int64_t value = 0;
  while (in >> name >> value) out[name.substr(0, name.size() - 1)] = value;
  return out;
}

// Per iteration: bytes written and read, write and read calls, and the file's
// size for comparison.
void CountIo(benchmark::State& state, const std::map<std::string, std::int64_t>& before, const std::string& file) {
  const std::map<std::string, std::int64_t> after = ProcessIo();
  const auto per = [&](const char* name) {
    const auto a = after.find(name);
    const auto b = before.find(name);
    const double delta = a == after.end() || b == before.end() ? 0.0 : static_cast<double>(a->second - b->second);
    return benchmark::Counter(delta, benchmark::Counter::kAvgIterations);
  };
  state.counters["wbytes"] = per("wchar");
  state.counters["rbytes"] = per("rchar");
  state.counters["writes"] = per("syscw");
  state.counters["reads"] = per("syscr");
  std::error_code ec;
  state.counters["file"] = static_cast<double>(std::filesystem::file_size(file, ec));
}

using Build = void (*)(MenuModel&, int);

void SaveMenu(benchmark::State& state, Build build) {
  const int count = static_cast<int>(state.range(0));
  MenuModel model;
  build(model, count);
  const platform::fs::TempFolder folder(sandbox.path(), "save");
  const std::string path = (folder.path() / "menu.tws").string();
  const auto before = ProcessIo();
  for (auto _ : state) MenuFile::Write(path, model);
  CountIo(state, before, path);
  state.SetItemsProcessed(state.iterations() * count);
}

void OpenMenu(benchmark::State& state, Build build) {
  const int count = static_cast<int>(state.range(0));
  const platform::fs::TempFolder folder(sandbox.path(), "open");
  const std::string path = (folder.path() / "menu.tws").string();
  {
    MenuModel model;
    build(model, count);
    MenuFile::Write(path, model);
  }
  MenuModel model;
  const auto before = ProcessIo();
  for (auto _ : state) {
    MenuFile::Read(path, model, nullptr);
    benchmark::DoNotOptimize(model.items.size());
  }
  CountIo(state, before, path);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_SaveMenu(benchmark::State& state) { SaveMenu(state, BuildTenWayMenu); }
void BM_OpenMenu(benchmark::State& state) { OpenMenu(state, BuildTenWayMenu); }
// Every item on the top level: one long level of the tree.
void BM_SaveMenuOneBar(benchmark::State& state) { SaveMenu(state, BuildOneBarMenu); }
void BM_OpenMenuOneBar(benchmark::State& state) { OpenMenu(state, BuildOneBarMenu); }

BENCHMARK(BM_SaveMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMenuOneBar)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMenuOneBar)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
