// The build's step that makes the skin database shipped beside the skins,
// from which a new user's gallery starts:
//   make_skin_database <folder of the shipped skins> <database to write>
// A shipped scheme that cannot be read fails the build.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "skins/ShippedSkins.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_skin_database <folder of the shipped skins> <database to write>" << std::endl;
    return 2;
  }
  try {
    int skipped = 0;
    ShippedSkins::MakeDatabase(argv[1], argv[2], [&skipped](const std::string& file, const std::string& reason) {
      std::cerr << "The shipped scheme \"" << file << "\" cannot be read: " << reason << std::endl;
      ++skipped;
    });
    if (skipped > 0) {
      std::remove(argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}
