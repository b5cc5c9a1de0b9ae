// Hands pictures made of the fuzzer's bytes to the image plug-in through its
// exports, as the designer does: measured as an item icon, then drawn as the
// item picture and an icon of a one-item bar. Every call answers 1 or 0.
// Pictures are held to a tight decoding budget, so that the plug-in's own
// drawing of small pictures, not the decoders, gets the fuzzer's time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "imageplugin/PlugInParameters.h"
#include "fuzz/FuzzInput.h"
#include "platform/fs/Files.h"
#include "platform/graphics/ImageFile.h"

extern "C" {
int InitPlugIn(const imageplugin::PlugInParameters* block, int* rects, int rectInts);
int AddPlugInString(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic, int underline,
                    int textColour, int hasTextColour);
int AddMenuItemImage(int kind, const char* file, int id);
int RunPlugIn();
int GetImgSize(const char* file, int* width, int* height);
int CleanUpPlugIn();
}

// The font libraries under the text drawing keep their caches to the end of
// the process, on purpose.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libpango\n";
}

namespace {

void Copy(char (&field)[1024], const std::string& text) {
  std::strncpy(field, text.c_str(), sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

void Check(int result) {
  if (result != 0 && result != 1) std::abort();
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::graphics::LowerDecodeBudget({64 * 64, 100});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::fs::TempFolder work(platform::fs::TempRoot() / "velliard-fuzz", "plugin");
  static const std::string picture = (work.path() / "picture").string();
  static const std::string output = (work.path() / "out").string();
  static const bool folder = std::filesystem::create_directories(output);
  (void)folder;
  if (!fuzzing::WriteInPlace(picture, data, size)) return 0;

  // What the plug-in saves is made again on every run, as a generation's
  // pictures are: not flushed to disk.
  const platform::fs::GeneratedFiles generated;
  auto block = std::make_unique<imageplugin::PlugInParameters>();
  int width = 0;
  int height = 0;
  Check(InitPlugIn(block.get(), nullptr, 0));
  Check(GetImgSize(picture.c_str(), &width, &height));
  Check(CleanUpPlugIn());

  block->horizontal = 1;
  block->layoutKind = 1;
  block->trueColour = 1;
  block->fontSize = 12;
  Copy(block->itemImage, picture);
  Copy(block->itemHoverImage, picture);
  Copy(block->outputFolder, output);
  Copy(block->imagePrefix, "m");
  int rects[4] = {0, 0, 0, 0};
  Check(InitPlugIn(block.get(), rects, 4));
  Check(AddPlugInString("Item", 0, 0, 0, 0, 0, 0, 0, 0));
  Check(AddMenuItemImage(1, picture.c_str(), 0));
  Check(RunPlugIn());
  Check(CleanUpPlugIn());
  return 0;
}
