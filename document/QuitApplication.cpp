/*
 * Stores the exit code before posting the close, so code run by the close can already read it.
 */
#include "document/QuitApplication.h"

#include <atomic>

#include "platform/ui/UiService.h"

namespace {
std::atomic<std::int32_t> g_exitCode{0};
}

void QuitApplication(std::int32_t exitCode) {
  g_exitCode.store(exitCode);
  platform::ui::Current().PostCloseMainWindow();
}

std::int32_t GetApplicationExitCode() { return g_exitCode.load(); }
