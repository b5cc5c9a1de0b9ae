// Child processes started from an argument vector (never through a shell),
// and the redirector that collects a child's standard output and error
// through one pipe drained by a reader thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::process {

// The exit code reported while the child still runs. Exit codes on Linux are
// 0 to 255, so no child can end with it.
constexpr int kStillActive = 259;
// The exit code recorded for a child ended by Terminate.
constexpr int kTerminatedExitCode = 13;

// One child process. The object does not end the child when it goes away.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts argv[0] (a path; no search, no shell) with the other elements as
  // its arguments, in a process group of its own. `stdinFd`, `stdoutFd` and
  // `stderrFd` become the child's standard streams; -1 keeps the parent's.
  // Returns 0, or the system error number when the child did not start.
  int Start(const std::vector<std::string>& argv, int stdinFd = -1, int stdoutFd = -1, int stderrFd = -1);

  bool Started() const { return pid_ > 0; }
  pid_t Id() const { return pid_; }
  // kStillActive while the child runs; then its exit status, or 128 plus the
  // signal number for a child ended by a signal. False when no child is held
  // or its state cannot be read.
  bool GetExitCode(int& code);
  // True while the child runs; false once it has ended (its exit code is
  // then kept for GetExitCode) or when no child is held.
  bool Running();
  // Returns once the child has ended or `limit` has passed, whichever comes
  // first; the child is not reaped.
  void WaitFor(std::chrono::milliseconds limit);
  // Kills the child and reaps it; its exit code becomes kTerminatedExitCode.
  void Terminate();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int exitCode_ = kStillActive;
};

// Runs a child whose standard output and error share one pipe. A reader
// thread drains the pipe as the child writes and hands each chunk to the
// output sink; the redirector's own error texts go to the error sink.
class Redirector {
 public:
  using Sink = std::function<void(std::string_view)>;

  Redirector(Sink onOutput, Sink onError);
  ~Redirector();
  Redirector(const Redirector&) = delete;
  Redirector& operator=(const Redirector&) = delete;

  // Closes what an earlier start left, then starts the child and the reader.
  // On failure reports "Redirect console error: <errno in hex>\r\n" to the
  // error sink and returns false.
  bool Start(const std::vector<std::string>& argv);
  bool GetExitCode(int& code) { return process_.GetExitCode(code); }
  void WaitFor(std::chrono::milliseconds limit) { process_.WaitFor(limit); }
  void Terminate() { process_.Terminate(); }
  // Stops the reader after it has drained what the pipe holds, then closes
  // the pipes. Sinks are never called after Close returns.
  void Close();

 private:
  void ReadLoop();
  void ClosePipes();

  Sink onOutput_;
  Sink onError_;
  Process process_;
  std::thread reader_;
  int outputRead_ = -1;
  int inputWrite_ = -1;
  int stopRead_ = -1;
  int stopWrite_ = -1;
};

}  // namespace platform::process
