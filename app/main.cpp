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

// Debian 12's sanitizer runtime can take a library's thread storage, where
// a block happens to begin at a certain offset in its page, for one with an
// older C library's header, and its leak check then crashes at exit reading
// a wrong range. The plug-in and picture loaders come and go while the
// program runs, so their storage is left out of the check.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDesigner(arguments);
}
