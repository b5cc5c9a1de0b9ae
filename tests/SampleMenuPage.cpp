// Generates the sample menu of a new document into a folder, with the
// program folder the build makes, for the tests that load generated pages in
// a browser.
//
//   SampleMenuPage <output folder> [vertical | tree] [ini=<hand-over file>] [program=<folder>] [name=<page>]
//                  [property=<name>=<value>]...
//
// A hand-over file is applied last (its "Raw" keys reach any setting); a
// program folder replaces the built one (bitmap schemes of its own); each
// property is set on every item, as a menu file or structure file may set
// it. Prints the path of the page, "index.html" unless named.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "document/HandOver.h"
#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/Generator.h"

int main(int argc, char** argv) {
  std::string mode, ini, program = VELLIARD_BIN_DIR, name = "index.html";
  std::vector<std::pair<std::string, std::string>> properties;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("property=", 0) == 0) {
      const std::size_t equals = arg.find('=', 9);
      if (equals != std::string::npos) properties.emplace_back(arg.substr(9, equals - 9), arg.substr(equals + 1));
    } else if (arg.rfind("ini=", 0) == 0) {
      ini = arg.substr(4);
    } else if (arg.rfind("program=", 0) == 0) {
      program = arg.substr(8);
    } else if (arg.rfind("name=", 0) == 0) {
      name = arg.substr(5);
    } else {
      mode = arg;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [vertical | tree] [ini=<file>] [program=<folder>] [name=<page>]\n",
                 argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride override(program);
    Menu::Document document;
    document.New();
    MenuSettings& s = document.GetModel().settings;
    // One page without frames, so that the test sees the menu itself.
    s.topFrame.clear();
    s.popupFrame.clear();
    s.outputDir = argv[1];
    s.outputFileName = name;
    if (mode == "vertical" || mode == "tree") s.orientation = 1;
    // A vertical menu without pop-ups is written as a tree.
    if (mode == "tree") {
      s.verticalNoPopups = 1;
      s.treeFolderImageSet = 4;  // folders get their open/close pictures
    }
    std::int32_t hostMode = 0;
    if (!ini.empty()) ApplyHandOverFile(ini, document.GetModel(), hostMode);
    for (auto& [id, item] : document.GetModel().items) {
      if (id == kRootId || item.IsPlaceholder()) continue;
      for (const auto& [key, value] : properties) item.data.SetProperty(key, value);
    }
    // The page always goes into the given folder under its usual name.
    s.outputDir = argv[1];
    s.outputDirEmpty = 0;
    s.outputFileName = name;
    if (!OutputCreator::Generate(true, document.GetModel())) {
      std::fprintf(stderr, "generation failed\n");
      return 1;
    }
    std::printf("%s/%s\n", argv[1], name.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
