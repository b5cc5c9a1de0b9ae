// The import of an older installation's schemes as the skin update window
// runs it: each scheme converted into a skin, its snapshot rendered in the
// browser, and stored, one scheme at a time or in the taker's batches. Runs
// on a display (xvfb-run); the time per item is the time per skin. A
// sanitized build needs UBSAN_OPTIONS=suppressions= the designer tests' file
// (testdata/designer/ubsan-suppressions.txt), for the browser's script engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/OlderSchemes.h"
#include "platform/browser/GuiThread.h"
#include "platform/testing/Sandbox.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SchemeImporter.h"
#include "skins/SchemeSnapshotTaker.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;

const platform::testing::Sandbox sandbox;
int run = 0;  // each import starts from an older installation of its own

// A program folder like the built one: its scripts, plug-in and own pictures.
fs::path ProgramFolder(const std::string& name) {
  const fs::path built = VELLIARD_BIN_DIR;
  const fs::path base = sandbox.path() / name;
  if (fs::exists(base)) return base;
  fs::create_directories(base / "Graphics");
  for (const char* folder : {"scripts", "extensions"}) fs::create_directory_symlink(built / folder, base / folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(built / "Graphics")) {
    if (entry.is_regular_file()) fs::create_symlink(entry.path(), base / "Graphics" / entry.path().filename());
  }
  return base;
}

// `count` copies of the shipped schemes under new names; bitmap ones share
// their .sbs file and pictures.
fs::path OlderInstallation(int count, int run) {
  const fs::path older = sandbox.path() / ("older" + std::to_string(count) + "-" + std::to_string(run));
  // Every few schemes a bitmap one, as in the shipped gallery.
  CopyShippedSchemes(fs::path(VELLIARD_SOURCE_DIR) / "runtime", older, count, 7);
  return older;
}

// With VELLIARD_BENCH_KEEP naming a folder, the skin database and the
// scheme files that an import wrote are copied there, one folder per run,
// so that the output of two builds can be compared file by file.
void Keep(const std::string& database, const fs::path& program) {
  const char* keep = std::getenv("VELLIARD_BENCH_KEEP");
  if (keep == nullptr || *keep == '\0') return;
  const fs::path into = fs::path(keep) / ("run" + std::to_string(run));
  fs::create_directories(into);
  // The repository is still open: what it stored may lie in the journal.
  for (const char* suffix : {"", "-wal"}) {
    if (fs::exists(database + suffix)) {
      fs::copy_file(database + suffix, into / (std::string("skins") + suffix), fs::copy_options::overwrite_existing);
    }
  }
  for (const char* folder : {"Schemes", "Graphics"}) {
    fs::copy(program / folder, into / folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks);
  }
}

// The taker one scheme at a time, as the import rendered before batches.
class OneAtATime : public SnapshotRenderer {
 public:
  explicit OneAtATime(SchemeDiskMapper& mapper) : taker_(mapper) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override { return taker_.TakeSnapshot(scheme); }

 private:
  SchemeSnapshotTaker taker_;
};

template <bool kBatches>
void BM_ImportWithSnapshots(benchmark::State& state) {
  if (!SchemeSnapshotTaker::IsAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const fs::path program = ProgramFolder("program");
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path older = OlderInstallation(static_cast<int>(state.range(0)), run++);
    SkinRepository repository(older.string() + "-skins",
                              {skins::testing::EmptyCatalogue(older.string() + "-catalogue").string()});
    SchemeImporter importer(repository, older.string(), program.string(),
                            [](SchemeDiskMapper& mapper) -> std::unique_ptr<SnapshotRenderer> {
                              if (kBatches) return std::make_unique<SchemeSnapshotTaker>(mapper);
                              return std::make_unique<OneAtATime>(mapper);
                            });
    importer.FindUpdates();
    state.ResumeTiming();
    // As in the designer: the import on a thread of its own, the GUI thread
    // free to render.
    std::atomic<bool> done{false};
    std::string failed;
    std::thread import([&] {
      try {
        importer.Import();
      } catch (const std::exception& e) {
        failed = e.what();
      }
      done = true;
      platform::browser::WakeGuiThread();
    });
    platform::browser::PumpUntil([&done] { return done.load(); });
    import.join();
    state.PauseTiming();
    if (!failed.empty()) state.SkipWithError(failed.c_str());
    if (repository.Count() < state.range(0)) state.SkipWithError("not every skin was stored");
    Keep(older.string() + "-skins", program);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(BM_ImportWithSnapshots, false)
    ->Arg(4)
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_ImportWithSnapshots, true)
    ->Arg(4)
    ->Arg(20)
    ->Arg(40)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
