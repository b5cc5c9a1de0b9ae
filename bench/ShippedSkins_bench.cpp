// A user's first start copies the skin database that ships with the program
// as that user's gallery; a later start only looks whether the shipped
// database changed. The difference between the two, at the size of the
// shipped gallery, is what the first start costs. Storing the shipped files
// one by one, as the build does to make that database, is measured beside.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/Sandbox.h"
#include "skins/ShippedSkins.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"
#include "skins/UserGallery.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

const platform::testing::Sandbox sandbox;

// `count` shipped schemes, one in four a bitmap scheme with six pictures,
// each with a 300 x 60 snapshot and a catalogue line; made once per size.
fs::path ProgramFolder(int count) {
  const fs::path program = sandbox.path() / ("program" + std::to_string(count));
  if (fs::exists(program)) return program;
  std::string guids, tags;
  std::string snapshot;
  gfx::Image picture(300, 60);
  gfx::Image::DeviceContext dc = picture.GetDC();
  // Text-like detail, so that the picture packs like a real snapshot.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) dc->Set(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 7 + y * 13) % 251) * 0x10101u);
  }
  picture.ReleaseDC(dc);
  picture.Save(snapshot, "image/png");
  std::string part;
  gfx::Image(40, 20).Save(part, "image/png");
  for (int i = 0; i < count; ++i) {
    const std::string name = "Scheme" + std::to_string(i);
    const bool bitmap = i % 4 == 0;
    WriteFile(program / "Schemes" / (name + ".kvs"), KvsBytes({bitmap, name + "Bar", i % 2, 0, i}), 100);
    if (bitmap) {
      std::string sbs = "[BitmapPaths]\r\n";
      for (int p = 0; p < 6; ++p) {
        const std::string image = name + "\\part" + std::to_string(p) + ".png";
        sbs += "p" + std::to_string(p) + "=" + image + "\r\n";
        WriteFile(program / "Graphics" / name / ("part" + std::to_string(p) + ".png"), part, 100);
      }
      WriteFile(program / "Schemes" / (name + "Bar.sbs"), sbs, 100);
    }
    WriteFile(program / "Snapshots" / (name + ".png"), snapshot, 100);
    guids += name + ".kvs\tG" + std::to_string(1000000 + i) + "\n";
    tags += name + ".kvs\t" + (i % 3 == 0 ? "blue" : "grey") + "\t" + (bitmap ? "glossy" : "flat") + "\n";
  }
  fs::create_directories(program / "Graphics");
  WriteFile(program / "kvsguid.tsv", guids, 100);
  WriteFile(program / "kvstags.tsv", tags, 100);
  WriteFile(program / "kvstaggroups.tsv", "blue\tnavy\nglossy\tshiny\nflat\tplain\ngrey\tsilver\n", 100);
  // The build's step: the shipped database beside the shipped files.
  ShippedSkins::MakeDatabase(program.string(), (program / "skins.db").string());
  return program;
}

// The gallery as the program opens it at start-up, then the shipped skins.
int Start(const fs::path& database, const fs::path& program) {
  UserGallery gallery = UserGallery::Open(database.string(), program.string());
  return ShippedSkins(*gallery.repository, program.string()).Import() + gallery.repository->Count();
}

void BM_FirstStart(benchmark::State& state) {
  const fs::path program = ProgramFolder(static_cast<int>(state.range(0)));
  int run = 0;
  for (auto _ : state) {
    const fs::path database = sandbox.path() / ("first" + std::to_string(run++)) / "skins";
    benchmark::DoNotOptimize(Start(database, program));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FirstStart)->Arg(100)->Arg(820)->Arg(1020)->Unit(benchmark::kMillisecond);

void BM_LaterStart(benchmark::State& state) {
  const fs::path program = ProgramFolder(static_cast<int>(state.range(0)));
  const fs::path database = sandbox.path() / ("later" + std::to_string(state.range(0))) / "skins";
  Start(database, program);
  for (auto _ : state) benchmark::DoNotOptimize(Start(database, program));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LaterStart)->Arg(100)->Arg(820)->Arg(1020)->Unit(benchmark::kMillisecond);

// What a first start cost before the database shipped, and what the build
// now does once: every shipped file read, converted and stored.
void BM_StoreShippedFiles(benchmark::State& state) {
  const fs::path program = ProgramFolder(static_cast<int>(state.range(0)));
  int run = 0;
  for (auto _ : state) {
    const fs::path database = sandbox.path() / ("files" + std::to_string(run++)) / "skins";
    benchmark::DoNotOptimize(ShippedSkins::MakeDatabase(program.string(), database.string()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreShippedFiles)->Arg(100)->Arg(820)->Unit(benchmark::kMillisecond);

}  // namespace
