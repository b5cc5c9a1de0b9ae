// An older installation's scheme folder for the benchmarks of the gallery
// and the import.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Makes `older`/Schemes and `older`/Graphics with `count` copies of the
// shipped schemes under new names ("<name>Copy<i>"), copy i made from the
// (i * step)-th shipped scheme; bitmap ones share their .sbs file and
// pictures. Returns the new names in order.
std::vector<std::string> CopyShippedSchemes(const std::filesystem::path& shipped, const std::filesystem::path& older,
                                            int count, int step);
