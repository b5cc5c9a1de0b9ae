// The plug-in in a host of its own kind: a program that links none of the
// text and picture libraries the plug-in brings along, and loads, uses and
// unloads it again and again, as the designer does for every bitmap bar.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "imageplugin/PlugInParameters.h"
#include "imageplugin/TestBasics.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/testing/Sandbox.h"

// Fontconfig keeps a little of its configuration parse for the life of the
// process; that is the library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace imageplugin {
namespace {

using testing::SetField;

bool Loaded(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

// One whole render through a fresh load; the bar's size as the plug-in reads it.
std::pair<int, int> RenderOnce(const std::filesystem::path& out, const std::string& part) {
  platform::dl::DynamicLibrary lib(DUNMARROW_PATH);
  const auto init = lib.Find<InitPlugInFn>("InitPlugIn");
  const auto addString = lib.Find<AddPlugInStringFn>("AddPlugInString");
  const auto run = lib.Find<RunPlugInFn>("RunPlugIn");
  const auto imageSize = lib.Find<GetImgSizeFn>("GetImgSize");
  const auto cleanUp = lib.Find<CleanUpPlugInFn>("CleanUpPlugIn");
  if (!init || !addString || !run || !imageSize || !cleanUp) return {-1, -1};
  // The copy stays loaded between uses; it must still start empty, holding
  // nothing of the last caller's (its rectangle array is gone by now).
  if (run() != 0) return {-2, -2};

  PlugInParameters block;
  std::memset(&block, 0, sizeof block);
  block.supersampling = 2;
  block.trueColour = 1;
  block.horizontal = 1;
  block.fontSize = 12;
  block.verticalAlign = 1;
  block.horizontalAlign = 1;
  block.backgroundColour = 0xEEEEEE;
  SetField(block.fontFace, "DejaVu Sans");
  SetField(block.beginImage, part);
  SetField(block.endImage, part);
  const std::string bar = (out / "bar.png").string();
  SetField(block.barImagePath, bar);
  SetField(block.outputFolder, out.string() + "/");
  SetField(block.imagePrefix, "m");

  std::array<int, 8> rects{};
  int w = -1, h = -1;
  if (init(&block, rects.data(), static_cast<int>(rects.size())) == 1 &&
      addString("Home", 0, 0, 50, 0, 0, 0, 0, 0) == 1 && addString("About us", 1, 0, 0, 1, 0, 0, 0, 0) == 1 &&
      run() == 1) {
    imageSize(bar.c_str(), &w, &h);
  }
  cleanUp();
  return {w, h};
}

TEST(PlugInHostTest, HostWithoutTheTextLibrariesLoadsUsesAndUnloadsItManyTimes) {
  // The fault shows only when the host itself does not keep these loaded.
  ASSERT_FALSE(Loaded("libgobject-2.0.so.0"));
  ASSERT_FALSE(Loaded("libpango-1.0.so.0"));

  platform::testing::Sandbox sandbox;
  const std::string part = testing::SolidBmp(sandbox.path(), 4, 20);
  const std::pair<int, int> first = RenderOnce(sandbox.path(), part);
  ASSERT_GT(first.first, 50);
  ASSERT_GT(first.second, 0);
  for (int round = 1; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(sandbox.path() / "bar.png");
    ASSERT_EQ(RenderOnce(sandbox.path(), part), first);
  }
}

}  // namespace
}  // namespace imageplugin
