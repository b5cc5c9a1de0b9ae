/*
 * Gathers the shipped .kvs files into a sorted list, then copies picks from it under numbered
 * names.
 */
#include "bench/OlderSchemes.h"

#include <algorithm>

namespace fs = std::filesystem;

std::vector<std::string> CopyShippedSchemes(const fs::path& shipped, const fs::path& older, int count, int step) {
  fs::create_directories(older / "Schemes");
  std::vector<fs::path> kvs;
  for (const auto& entry : fs::directory_iterator(shipped / "Schemes")) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".kvs") kvs.push_back(entry.path());
    if (extension == ".sbs") fs::copy_file(entry.path(), older / "Schemes" / entry.path().filename());
  }
  // Directory order is unspecified; sorting makes copy i come from the same scheme every run.
  std::sort(kvs.begin(), kvs.end());
  fs::copy(shipped / "Graphics", older / "Graphics", fs::copy_options::recursive);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Wraps round: with 10 schemes and step 7, copy 3 takes index 21 % 10 = 1.
    const fs::path& from = kvs[static_cast<std::size_t>(i) * static_cast<std::size_t>(step) % kvs.size()];
    names.push_back(from.stem().string() + "Copy" + std::to_string(i));
    // Throws if the target exists, so `older` must be fresh.
    fs::copy_file(from, older / "Schemes" / (names.back() + ".kvs"));
  }
  return names;
}
