// The designer's process: brings up the process-wide services, hands the run
// to the application controller, and shows a failed start.
#pragma once

#include <string>
#include <vector>

// Runs the designer with the given arguments (without the program's own
// path) and returns the process exit code: 0 for a finished run or a batch
// action that succeeded, 1 for a failure, whose error chain is shown, 2 for
// a command line that cannot be read.
int RunDesigner(const std::vector<std::string>& arguments);
