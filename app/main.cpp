// The designer's entry point. The command line and the batch actions arrive
// with the application shell; until then the program reports where it stands.
#include <cstdio>
#include <exception>

#include "document/ProgramFolder.h"
#include "document/QuitApplication.h"

int main() {
  try {
    std::printf("Velliard: program folder %s\n", GetProgramPath().c_str());
    std::printf("Velliard: batch generation is not available in this build yet.\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Velliard: %s\n", e.what());
  }
  return GetApplicationExitCode();
}
