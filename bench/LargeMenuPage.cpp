// Generates a drop-down menu of a given number of items, with the program
// folder the build makes, for the browser benchmark.
//
//   LargeMenuPage <output folder> <item count>
//
// Prints the path of the page.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/Generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <item count>\n", argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride program(VELLIARD_BIN_DIR);
    const int count = std::stoi(argv[2]);
    Menu::Document document;
    document.New();
    MenuModel& model = document.GetModel();
    model.Reset();
    // A complete ten-way tree: item i goes below item (i - 10) / 10, the
    // first ten at the top level.
    std::vector<ItemId> all;
    all.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      MenuItemData data;
      data.text = "Item " + std::to_string(i);
      data.properties.emplace("URL", "http://site.test/" + std::to_string(i) + ".htm");
      const ItemId parent = i < 10 ? kRootId : all[static_cast<std::size_t>((i - 10) / 10)];
      all.push_back(MenuTree::InsertItem(false, 0, std::move(data), parent, -2, model, nullptr));
    }
    MenuSettings& s = model.settings;
    s.topFrame.clear();
    s.popupFrame.clear();
    s.outputDir = argv[1];
    s.outputFileName = "index.html";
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
