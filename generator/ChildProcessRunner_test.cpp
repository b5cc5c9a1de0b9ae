/*
 * Runs real programs from /bin through both the capturing and the plain path, checking exit codes,
 * captured text and the runner's own codes. The tests therefore need a Unix-like system.
 */
#include "generator/ChildProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

CommandLine Shell(const std::string& script) { return CommandLine::FromArguments({"/bin/sh", "-c", script}); }

TEST(ChildProcessRunnerTest, CapturesLongOutputWithStandardErrorAndKeepsTheExitCode) {
  // Text left from before must not survive into the captured output.
  std::string output = "stale";
  // 6000 bytes in one go, then a line on standard error.
  const int code = RunCommand(Shell("head -c 6000 /dev/zero | tr '\\000' x; echo oops >&2; exit 3"), true, output,
                              false, false, 0);
  EXPECT_EQ(code, 3);
  // 6000 filler bytes plus the five of "oops" and its newline.
  ASSERT_EQ(output.size(), 6005u);
  EXPECT_EQ(output.find_first_not_of('x'), 6000u);
  EXPECT_EQ(output.substr(6000), "oops\n");
}

TEST(ChildProcessRunnerTest, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  std::string output;
  const std::string tricky = "a \"b\" $HOME; `x` 'c'";
  EXPECT_EQ(RunCommand(CommandLine::FromArguments({"/bin/echo", tricky, ""}), true, output, false, true, 0), 0);
  // echo joins its arguments with blanks, so the empty last one shows up as the blank before the
  // newline.
  EXPECT_EQ(output, tricky + " \n");
  EXPECT_EQ(CommandLine::FromArguments({"/bin/echo", "two words", ""}).text, "/bin/echo \"two words\" \"\"");
}

TEST(ChildProcessRunnerTest, TimeOutEndsTheChildAndKeepsWhatItWrote) {
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  // With exec, sleep takes the shell's place, so ending the child ends the sleep itself and no
  // grandchild keeps the output open.
  const int code = RunRedirectedFor(Shell("echo started; exec sleep 30"), false, output, std::chrono::milliseconds(300));
  EXPECT_EQ(code, kRunTimedOut);
  EXPECT_EQ(output, "started\n");
  // Far below the 30 seconds of the sleep, which shows that the child was ended and not waited
  // out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ChildProcessRunnerTest, MissingProgramDoesNotStart) {
  std::string output;
  EXPECT_EQ(RunRedirected(CommandLine::FromArguments({"/nonexistent/tool", "-x"}), false, output, 0), kRunNotStarted);
  EXPECT_EQ(output, "Redirect console error: 2\r\n");  // ENOENT, in hex
  // `visible` is set here, so this checks the plain start rather than the redirected one.
  EXPECT_EQ(RunCommand(CommandLine::FromArguments({"/nonexistent/tool"}), true, output, true, false, 0),
            kRunNotStarted);
  EXPECT_EQ(RunCommand(CommandLine::FromArguments({}), true, output, false, false, 0), kRunNotStarted);
}

TEST(ChildProcessRunnerTest, PlainStartWaitsForTheExitCodeOrReturnsAtOnce) {
  std::string output;
  EXPECT_EQ(RunCommand(Shell("exit 7"), true, output, true, true, 0), 7);
  // Without waiting, the result is 0 for a started child, not its exit code 7.
  EXPECT_EQ(RunCommand(Shell("exit 7"), false, output, true, false, 0), 0);
  EXPECT_EQ(output, "");
}

}  // namespace
