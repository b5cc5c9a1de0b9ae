// Generates the sample menu of a new document into a folder, with the
// program folder the build makes, for the tests that load generated pages in
// a browser.
//
//   SampleMenuPage <output folder> [vertical | tree] [ini=<hand-over file>] [program=<folder>] [name=<page>]
//                  [xml=<structure file>] [items=<item file>] [kvs=<scheme file>] [property=<name>=<value>]...
//
// A scheme file is read as applying a skin reads it, before the hand-over.
// A hand-over file is applied last (its "Raw" keys reach any setting); a
// program folder replaces the built one (bitmap schemes of its own). An XML
// structure file replaces the sample items; so does an item file: one item a
// line, indented by two blanks a level, its text and optionally " -> " and
// its link. Each property is set on every item, as a menu file or structure
// file may set it. Prints the path of the page, "index.html" unless named.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/HandOver.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "document/SchemeFile.h"
#include "document/StructureFile.h"
#include "generator/Generator.h"
#include "generator/SitemapXml.h"

namespace {

void ReadItems(const std::string& path, MenuModel& model) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  model.ResetItems();
  std::vector<ItemId> parents{kRootId};  // by depth
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) continue;
    const std::size_t depth = text / 2;
    if (depth >= parents.size()) throw std::runtime_error("item nested too deep: " + line);
    parents.resize(depth + 1);
    MenuItemData data;
    const std::size_t arrow = line.find(" -> ", text);
    data.text = line.substr(text, arrow == std::string::npos ? std::string::npos : arrow - text);
    if (arrow != std::string::npos) data.properties.emplace("URL", line.substr(arrow + 4));
    parents.push_back(MenuTree::InsertItem(false, 0, std::move(data), parents[depth], -2, model, nullptr));
  }
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode, ini, xml, items, kvs, program = VELLIARD_BIN_DIR, name = "index.html";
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
    } else if (arg.rfind("xml=", 0) == 0) {
      xml = arg.substr(4);
    } else if (arg.rfind("items=", 0) == 0) {
      items = arg.substr(6);
    } else if (arg.rfind("kvs=", 0) == 0) {
      kvs = arg.substr(4);
    } else {
      mode = arg;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s <output folder> [vertical | tree] [ini=<file>] [program=<folder>] [name=<page>] "
                 "[xml=<file>] [items=<file>] [kvs=<file>] [property=<name>=<value>]...\n",
                 argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride override(program);
    Menu::Document document;
    document.New();
    if (!items.empty()) ReadItems(items, document.GetModel());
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
    if (!xml.empty()) {
      InstallStructureFileIo(&SitemapXmlIo());
      document.ImportXml(xml);
    }
    if (!kvs.empty()) {
      if (!SchemeFile::ReadFile(false, kvs, s, document.GetModel().siteTools)) {
        std::fprintf(stderr, "cannot read %s\n", kvs.c_str());
        return 1;
      }
      document.Fix(0);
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
