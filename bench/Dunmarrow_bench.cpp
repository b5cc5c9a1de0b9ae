// The image plug-in's two heavy operations: rendering a whole menu bar (text
// measuring, composition, palette reduction, PNG) and reducing a large
// picture to 256 colours.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "imageplugin/OctreeQuantizer.h"
#include "imageplugin/PlugInApp.h"
#include "platform/graphics/Png.h"
#include "platform/testing/Sandbox.h"

namespace {

using platform::graphics::MakeArgb;
using platform::graphics::Surface;

// Copies at most kTextField - 1 bytes over a zeroed field, so the text always ends in a null and
// longer text is cut. The array reference lets only fields of exactly that size compile.
void SetField(char (&field)[imageplugin::kTextField], const std::string& text) {
  std::memset(field, 0, imageplugin::kTextField);
  std::memcpy(field, text.data(), std::min(text.size(), imageplugin::kTextField - 1));
}

// Writes an opaque gradient picture and returns its path, ready for a parameter field. Green grows
// downwards and blue to the right, both stopping short of 255: with h = 28 the last row gets 27 *
// 255 / 28 = 245.
std::string Part(const platform::fs::Path& folder, const char* name, int w, int h, unsigned shade) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.Set(x, y, MakeArgb(255, shade, (y * 255) / h, (x * 255) / w));
  }
  const std::string path = (folder / name).string();
  platform::graphics::SavePng(s, path);
  return path;
}

// A horizontal palette bar with a transparent background: every step of a
// render runs, the colour key search included.
void BM_RenderBar(benchmark::State& state) {
  // Declared before the plug-in object, so the folder holding the part pictures outlives it. The
  // parts are written ahead of the loop and their cost is not timed.
  platform::testing::Sandbox sandbox;
  imageplugin::PlugInParameters block;
  // Fields not set below stay zero.
  std::memset(&block, 0, sizeof block);
  block.supersampling = 2;
  block.transparent = 1;
  block.fontSize = 12;
  block.horizontal = 1;
  block.paddingLeft = block.paddingRight = 6;
  block.verticalAlign = 1;
  block.horizontalAlign = 1;
  block.hueShift = 20;
  SetField(block.fontFace, "Arial");
  SetField(block.beginImage, Part(sandbox.path(), "b.png", 8, 28, 40));
  SetField(block.itemImage, Part(sandbox.path(), "i.png", 4, 28, 90));
  SetField(block.separatorImage, Part(sandbox.path(), "s.png", 2, 28, 200));
  SetField(block.endImage, Part(sandbox.path(), "e.png", 8, 28, 40));
  SetField(block.barImagePath, (sandbox.path() / "bar.png").string());
  const int items = static_cast<int>(state.range(0));
  // Four ints per menu item, so 50 items need 200. The plug-in receives a bare pointer and the
  // length in ints.
  std::vector<int> rects(static_cast<std::size_t>(items) * 4);
  imageplugin::PlugInApp app;
  for (auto _ : state) {
    // Init and the strings are repeated in each iteration, so their cost counts as part of the
    // render.
    app.Init(block, rects.data(), static_cast<int>(rects.size()));
    for (int i = 0; i < items; ++i) {
      const std::string text = "Menu item " + std::to_string(i);
      app.AddString(text.c_str(), i, 0, 0, 0, 0, 0, 0, 0);
    }
    app.Run();
    benchmark::DoNotOptimize(rects.data());
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_RenderBar)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// Smooth gradients with noise: far more than 256 colours, as a photo-like
// background part would have.
void BM_ReducePicture(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Surface picture(side, side);
  // The fixed seed gives the same picture on every run, which keeps timings comparable.
  std::mt19937 noise(7);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const unsigned n = noise() % 16;
      // Red and green share the noise and can pass 255, where the modulo wraps them: at side 256,
      // x = 255 gives 254, and noise 15 makes 269, stored as 13. Blue peaks at 253 and never
      // wraps.
      picture.Set(x, y, MakeArgb(255, (x * 255 / side + n) % 256, (y * 255 / side + n) % 256, ((x + y) * 127 / side) % 256));
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(imageplugin::ReducePicture(picture, true, 0x0D5F85));
  }
  const std::int64_t pixels = std::int64_t{side} * side;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * 4);
  // The counter takes the pixels of a single iteration; the flag multiplies by the iteration count
  // and divides by the time.
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReducePicture)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
