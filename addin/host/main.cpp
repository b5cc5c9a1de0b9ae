// Skellbridge: the page editor's command line.
#include <iostream>
#include <string>
#include <vector>

#include "addin/host/CommandLineHost.h"

// Passes the arguments after the program name to RunCommandLine and returns its result; a standard
// exception prints to stderr and yields 1.
int main(int argc, char** argv) {
  try {
    return addin::host::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "Skellbridge: " << e.what() << "\n";
    return 1;
  }
}
