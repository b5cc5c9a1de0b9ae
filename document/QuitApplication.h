// The orderly end of an interactive run.
#pragma once

#include <cstdint>

// Stores `exitCode` as the process exit code and asks the main window to
// close; returns at once.
void QuitApplication(std::int32_t exitCode);
// The code stored by QuitApplication; 0 when none was stored.
std::int32_t GetApplicationExitCode();
