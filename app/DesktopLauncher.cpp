#include "app/DesktopLauncher.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/process/ChildProcess.h"

namespace {

// The openers started so far; those that have ended are reaped at the next
// start, so none is left as a zombie for long.
std::mutex g_lock;
std::vector<std::unique_ptr<platform::process::Process>> g_started;

}  // namespace

bool OpenWithDesktop(const std::string& url) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (auto it = g_started.begin(); it != g_started.end();) {
    it = (*it)->Running() ? it + 1 : g_started.erase(it);
  }
  auto opener = std::make_unique<platform::process::Process>();
  // An argument vector, never a shell: the address is one argument.
  for (const char* program : {"/usr/bin/xdg-open", "/usr/bin/gio"}) {
    std::vector<std::string> argv{program};
    if (std::string(program) == "/usr/bin/gio") argv.emplace_back("open");
    argv.push_back(url);
    if (opener->Start(argv) == 0) {
      g_started.push_back(std::move(opener));
      return true;
    }
  }
  return false;
}
