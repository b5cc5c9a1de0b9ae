// Writes one of the benchmarks' menus of a given size as a menu file, for
// measuring the designer's batch runs and keys on it: the ten-way tree, or
// with "one-bar" that many items side by side on the bar.
#include <cstdio>
#include <exception>
#include <string>

#include "bench/BenchMenus.h"
#include "document/MenuFile.h"

int main(int argc, char** argv) {
  const std::string shape = argc == 4 ? argv[3] : "ten-way";
  if ((argc != 3 && argc != 4) || (shape != "ten-way" && shape != "one-bar")) {
    std::fprintf(stderr, "usage: %s ITEMS FILE.tws [ten-way|one-bar]\n", argv[0]);
    return 2;
  }
  try {
    const int count = std::stoi(argv[1]);
    if (count < 0) throw std::out_of_range("a negative count");
    MenuModel model;
    if (shape == "one-bar") {
      BuildOneBarMenu(model, count);
    } else {
      BuildTenWayMenu(model, count);
    }
    MenuFile::Write(argv[2], model);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
