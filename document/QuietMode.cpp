#include "document/QuietMode.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_quiet{false};
std::mutex g_argumentsLock;
bool g_quietArguments = false;

// The switches "q" and "g" (and every long option beginning with either
// letter, such as "--generate" or "/gal..."), given with '-' or '/'. Only
// whole arguments count: a path such as /home/george/menu.tws must not make a
// run quiet.
bool IsQuietSwitch(const std::string& arg) {
  std::size_t i = 0;
  if (arg.size() >= 2 && arg[0] == '/') {
    if (arg.find('/', 1) != std::string::npos) return false;
    i = 1;
  } else {
    while (i < arg.size() && arg[i] == '-') ++i;
    if (i == 0) return false;
  }
  return i < arg.size() && (arg[i] == 'q' || arg[i] == 'g');
}

}  // namespace

void SetQuietMode(bool quiet) { g_quiet.store(quiet); }

bool IsQuietMode() {
  if (g_quiet.load()) return true;
  std::lock_guard<std::mutex> hold(g_argumentsLock);
  return g_quietArguments;
}

void SetCommandLineArguments(std::vector<std::string> arguments) {
  bool quiet = false;
  // After "--" comes the document, whatever it is called.
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
    quiet = quiet || IsQuietSwitch(arguments[i]);
  }
  std::lock_guard<std::mutex> hold(g_argumentsLock);
  g_quietArguments = quiet;
}
