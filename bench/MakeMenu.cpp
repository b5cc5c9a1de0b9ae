// Writes the benchmarks' ten-way menu of a given size as a menu file, for
// measuring the designer's batch runs on it; with "bar" after the file, the
// menu of that many items side by side on the bar.
#include <cstdio>
#include <exception>
#include <string>

#include "bench/BenchMenus.h"
#include "document/MenuFile.h"

int main(int argc, char** argv) {
  const bool bar = argc == 4 && std::string(argv[3]) == "bar";
  if (argc != 3 && !bar) {
    std::fprintf(stderr, "usage: %s ITEMS FILE.tws [bar]\n", argv[0]);
    return 2;
  }
  try {
    const int count = std::stoi(argv[1]);
    if (count < 0) throw std::out_of_range("a negative count");
    MenuModel model;
    if (bar) {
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
