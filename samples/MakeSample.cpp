// Writes the sample menu document kept in this folder: the designer's own
// sample menu in the look of one of the program's shipped schemes, with a few
// settings a site would change.
#include <cstdio>
#include <exception>

#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/SchemeFile.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_sample <file.tws> [<scheme.kvs>]\n");
    return 2;
  }
  try {
    Menu::Document doc;
    doc.Clear();
    doc.New();
    MenuModel& model = doc.GetModel();
    if (argc == 3 && !SchemeFile::ReadFile(true, argv[2], model.settings, model.siteTools)) {
      std::fprintf(stderr, "make_sample: cannot read the scheme %s\n", argv[2]);
      return 1;
    }
    model.settings.pageTitle = "Sample menu";
    model.settings.outputFileName = "index.htm";
    doc.Save(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
