#include <string>
#include <vector>

#include "app/DesignerApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDesigner(arguments);
}
