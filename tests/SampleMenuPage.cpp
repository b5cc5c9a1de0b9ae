// Generates the sample menu of a new document into a folder, with the
// program folder the build makes, for the tests that load generated pages in
// a browser.
//
//   SampleMenuPage <output folder> [vertical | tree]
//
// Prints the path of the page.
#include <cstdio>
#include <exception>
#include <string>

#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/Generator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output folder> [vertical | tree]\n", argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride program(VELLIARD_BIN_DIR);
    Menu::Document document;
    document.New();
    MenuSettings& s = document.GetModel().settings;
    // One page without frames, so that the test sees the menu itself.
    s.topFrame.clear();
    s.popupFrame.clear();
    s.outputDir = argv[1];
    s.outputFileName = "index.html";
    const std::string mode = argc == 3 ? argv[2] : "";
    if (mode == "vertical" || mode == "tree") s.orientation = 1;
    // A vertical menu without pop-ups is written as a tree.
    if (mode == "tree") {
      s.verticalNoPopups = 1;
      s.treeFolderImageSet = 4;  // folders get their open/close pictures
    }
    if (!OutputCreator::Generate(true, document.GetModel())) {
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
