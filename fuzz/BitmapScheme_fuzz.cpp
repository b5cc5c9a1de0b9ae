// Reads bitmap schemes (.sbs files) made of the fuzzer's bytes as the menu
// writers and the skin files read them: the bar's settings record, the hover
// type, and the picture names, which must never lead out of the graphics
// folder when they become paths.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "document/MenuSettings.h"
#include "document/ProgramFolder.h"
#include "generator/BitmapScheme.h"
#include "generator/BitmapTopLevelMenu.h"
#include "fuzz/FuzzInput.h"
#include "platform/fs/Files.h"
#include "skins/SchemeDiskMapper.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::fs::TempFolder program(platform::fs::TempRoot() / "velliard-fuzz", "sbs");
  static const ProgramPathOverride programFolder(program.path().string());
  static const fs::path graphics = program.path() / "Graphics";
  static const fs::path sbs = program.path() / "Schemes" / "Fuzz.sbs";
  static const bool folders = fs::create_directories(graphics) && fs::create_directories(sbs.parent_path());
  (void)folders;
  if (!fuzzing::WriteInPlace(sbs.string(), data, size)) return 0;

  // As in a generation: the scheme is read once for all that follows.
  const BitmapSchemeReading run;
  BitmapSchemeMetrics metrics;
  LoadBitmapSchemeMetrics("Fuzz.sbs", metrics);
  MenuSettings s;
  s.hasBitmapScheme = 1;
  s.skinName = "Fuzz";
  s.topGenerationMethod = 1;
  GetBitmapHoverType(s);
  HasPopupBitmaps(s);
  OutputContext context;
  context.outputFolder = (program.path() / "out").string();
  OutputCreator::GetBitmapMenuSettings("m1", s, context, program.path().string());

  const std::string folder = graphics.string() + "/";
  for (const std::string& name :
       SchemeDiskMapper::ReadBitmapPaths(std::string_view(reinterpret_cast<const char*>(data), size))) {
    const std::string path = SchemeDiskMapper::ImagePath(graphics.string(), name);
    if (path.empty()) continue;
    const std::string normal = fs::path(path).lexically_normal().string();
    if (normal.compare(0, folder.size(), folder) != 0) std::abort();
  }
  return 0;
}
