// Writes the sample menu document kept in this folder: the designer's own
// sample menu with a few settings a site would change.
#include <cstdio>
#include <exception>

#include "document/MenuDocument.h"
#include "document/MenuTree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample <file.tws>\n");
    return 2;
  }
  try {
    Menu::Document doc;
    doc.Clear();
    doc.New();
    MenuModel& model = doc.GetModel();
    model.settings.pageTitle = "Sample menu";
    model.settings.outputFileName = "index.htm";
    doc.Save(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
