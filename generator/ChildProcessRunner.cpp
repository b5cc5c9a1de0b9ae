/*
 * Starts a child program from an argument vector and gives back its exit code or one of the
 * runner's own codes. RunCommand picks the path: a hidden child that is waited for goes through
 * RunRedirected to RunRedirectedFor, which captures output and applies the allowance; other
 * children start plainly, without capture or deadline. Both waits poll in short steps so that
 * messages can be pumped in between.
 */
#include "generator/ChildProcessRunner.h"

#include <exception>

#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/process/ChildProcess.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

CommandLine CommandLine::FromArguments(std::vector<std::string> arguments) {
  CommandLine command;
  for (const std::string& a : arguments) {
    // An empty argument still adds two quotes, so the text is empty only before the first
    // argument.
    if (!command.text.empty()) command.text.push_back(' ');
    if (a.empty() || a.find_first_of(" \t\"") != std::string::npos) {
      command.text += "\"" + a + "\"";
    } else {
      command.text += a;
    }
  }
  command.arguments = std::move(arguments);
  return command;
}

int RunCommand(const CommandLine& command, bool wait, std::string& output, bool visible, bool pump,
               int timeoutSeconds) {
  output.clear();
  if (wait && !visible) return RunRedirected(command, pump, output, timeoutSeconds);

  platform::process::Process child;
  if (child.Start(command.arguments) != 0) return kRunNotStarted;
  if (!wait) return 0;
  int code = platform::process::kStillActive;
  for (;;) {
    child.WaitFor(kPollInterval);
    if (pump) PumpMessages();
    if (!child.GetExitCode(code)) return kRunNotStarted;
    if (code != platform::process::kStillActive) return code;
  }
}

int RunRedirected(const CommandLine& command, bool pump, std::string& output, int timeoutSeconds) {
  // A time-out of 30 gives 50 seconds; 0 or less gives zero, which switches the deadline off.
  const auto allowance = timeoutSeconds > 0 ? std::chrono::seconds(timeoutSeconds) + std::chrono::seconds(20)
                                            : std::chrono::seconds(0);
  return RunRedirectedFor(command, pump, output, allowance);
}

int RunRedirectedFor(const CommandLine& command, bool pump, std::string& output,
                     std::chrono::milliseconds allowance) {
  // The reader thread appends to `captured`; it is read only after Close has
  // stopped the reader.
  std::string captured;
  const auto append = [&captured](std::string_view chunk) { captured.append(chunk); };
  // Declared after `captured` and `append`, so it is destroyed before the string that its
  // callbacks write to.
  platform::process::Redirector redirector(append, append);
  int result = kRunNotStarted;
  try {
    const auto start = std::chrono::steady_clock::now();
    // A failed start skips the loop: the result stays kRunNotStarted, and anything captured is
    // still handed back.
    if (redirector.Start(command.arguments)) {
      int code = platform::process::kStillActive;
      do {
        redirector.WaitFor(kPollInterval);
        if (pump) PumpMessages();
        // Tested before the exit code, so a child found past its allowance counts as timed out
        // even if it has just ended.
        if (allowance.count() > 0 && std::chrono::steady_clock::now() - start > allowance) {
          result = kRunTimedOut;
          output = "Timeout while converting file";
          redirector.Terminate();
          break;
        }
        if (!redirector.GetExitCode(code)) {
          redirector.Close();
          output = captured;
          return kRunNotStarted;
        }
        result = code;
      } while (code == platform::process::kStillActive);
    }
  } catch (const std::exception& e) {
    ShowMessageBox(std::string("Error: ") + e.what(), GetProductName(), platform::ui::Buttons::Ok,
                   platform::ui::Icon::Error, platform::ui::Answer::Ok);
    result = kRunNotStarted;
  } catch (...) {
    // The message below reads `captured`, so the reader must stop first; Close then runs again
    // after the handler.
    redirector.Close();
    ShowMessageBox("Error: cannot execute application\n" + command.text + "\n" + captured, GetProductName(),
                   platform::ui::Buttons::Ok, platform::ui::Icon::Error, platform::ui::Answer::Ok);
    result = kRunNotStarted;
  }
  redirector.Close();
  output = captured;
  return result;
}
