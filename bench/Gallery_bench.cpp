// The "--gallery" start option run as a user runs it, on an older
// installation with `count` schemes: copies of the shipped ones under new
// names (bitmap ones share their .sbs file and pictures), all named by one
// gallery file. The first run stores the schemes and writes the pages; a
// re-run with nothing new should cost a small part of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/OlderSchemes.h"
#include "generator/ChildProcessRunner.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

namespace fs = std::filesystem;

const platform::testing::Sandbox sandbox;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  platform::fs::WriteFileAtomic(path, text);
}

// An older installation of `count` schemes and the registry entry that
// names it; each call makes a fresh one with a fresh user.
fs::path OlderInstallation(int count, int run) {
  const fs::path older = sandbox.path() / ("older" + std::to_string(count) + "-" + std::to_string(run));
  std::string gallery;
  for (const std::string& name : CopyShippedSchemes(fs::path(VELLIARD_SOURCE_DIR) / "runtime", older, count, 1)) {
    gallery += name + "\r\n";
  }
  Write(older / "Schemes" / "Bench.gal", gallery);
  return older;
}

// The designer's settings and gallery start afresh for each older installation.
void UseOlderInstallation(const fs::path& older) {
  const fs::path config = older.string() + "-config";
  Write(config / "Quandor" / "registry" / "HKEY_CURRENT_USER.reg",
        "[Software\\Quandor\\TarnwickStudio\\Settings]\n\"ProgramPath\"=sz:\"" + older.string() +
            "\"\n\"Version\"=sz:\"4.0.3\"\n");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (older.string() + "-data").c_str(), 1);
}

void RunGallery(benchmark::State& state) {
  std::string output;
  const int code = RunRedirectedFor(
      CommandLine::FromArguments({std::string(VELLIARD_BIN_DIR) + "/Velliard", "--gallery=Bench"}), false, output,
      std::chrono::seconds(600));
  if (code != 0) state.SkipWithError(("the run ended with " + std::to_string(code) + ": " + output).c_str());
}

void BM_GalleryFirstRun(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    UseOlderInstallation(OlderInstallation(static_cast<int>(state.range(0)), run++));
    state.ResumeTiming();
    RunGallery(state);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GalleryFirstRun)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GalleryRerunWithNothingNew(benchmark::State& state) {
  UseOlderInstallation(OlderInstallation(static_cast<int>(state.range(0)), -1));
  RunGallery(state);
  for (auto _ : state) RunGallery(state);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GalleryRerunWithNothingNew)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
