// Running external tools (the script optimiser above all) while the user
// interface stays responsive: the child's output is captured, the wait polls
// and pumps events, and an optional time-out ends a hung child.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// The runner's own result codes; any other result is the child's exit code.
constexpr int kRunTimedOut = 9998;
constexpr int kRunNotStarted = 9999;

// A program and its arguments. Programs start from the vector itself, never
// through a shell; `text` is only what messages show.
struct CommandLine {
  std::vector<std::string> arguments;  // the program's path first
  std::string text;

  // `text` made from the arguments, those with blanks or quotes, and empty
  // ones, in double quotes.
  static CommandLine FromArguments(std::vector<std::string> arguments);
};

// With `wait` set and `visible` clear: RunRedirected. Otherwise the child
// starts with this process's standard streams; with `wait` the call polls
// until it ends and returns its exit code, without it returns 0 once it runs.
// `output` is emptied first. kRunNotStarted when the child did not start.
int RunCommand(const CommandLine& command, bool wait, std::string& output, bool visible, bool pump,
               int timeoutSeconds);

// Runs the child with its standard output and error captured into `output`,
// looking at it every 20 ms at most (pumping events when `pump` is set) and
// going on as soon as it ends. A time-out above 0
// ends the child once it has run for the time-out plus 20 seconds and gives
// kRunTimedOut; `output` then holds what the child wrote until then.
int RunRedirected(const CommandLine& command, bool pump, std::string& output, int timeoutSeconds);
// The same with the whole allowance given directly (zero: none).
int RunRedirectedFor(const CommandLine& command, bool pump, std::string& output,
                     std::chrono::milliseconds allowance);
