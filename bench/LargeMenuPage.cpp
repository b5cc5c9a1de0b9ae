// Generates a drop-down menu of a given number of items, with the program
// folder the build makes, for the browser benchmarks: a ten-way tree, or with
// "popup" one top-level folder that holds them all; with "inline" the ten-way
// tree's script stands in the page instead of a file of its own.
//
//   LargeMenuPage <output folder> <item count> [popup|inline]
//
// Prints the path of the page.
#include <cstdio>
#include <exception>
#include <string>

#include "bench/BenchMenus.h"
#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/Generator.h"

int main(int argc, char** argv) {
  const std::string form = argc == 4 ? argv[3] : "";
  const bool onePopup = form == "popup";
  if ((argc != 3 && argc != 4) || (argc == 4 && !onePopup && form != "inline")) {
    std::fprintf(stderr, "usage: %s <output folder> <item count> [popup|inline]\n", argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride program(VELLIARD_BIN_DIR);
    const int count = std::stoi(argv[2]);
    Menu::Document document;
    document.New();
    MenuModel& model = document.GetModel();
    if (onePopup) {
      BuildOnePopupMenu(model, count);
    } else {
      BuildTenWayMenu(model, count);
    }
    MenuSettings& s = model.settings;
    s.topFrame.clear();
    s.popupFrame.clear();
    s.outputDir = argv[1];
    s.outputFileName = "index.html";
    if (form == "inline") s.separateScript = 0;
    if (!OutputCreator::Generate(true, model)) {
      std::fprintf(stderr, "generation failed\n");
      return 1;
    }
    std::printf("%s/index.html\n", argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
