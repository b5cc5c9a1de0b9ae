#include <string>
#include <vector>

#include "app/DesignerApp.h"

#ifdef __SANITIZE_ADDRESS__
// fontconfig (pages, item pictures) and GTK with the libraries under it keep
// memory until the process ends, on purpose; sanitizer builds of the
// program are told so, and report only leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgtk-3.so\nleak:libgdk-3.so\n"
         "leak:libdbus-1.so\nleak:libatk-bridge-2.0.so\nleak:libatspi.so\n";
}
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDesigner(arguments);
}
