#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform::process {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int StatusToExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kStillActive;
}

}  // namespace

// ---- Process ------------------------------------------------------------------

Process::~Process() {
  // Reap a child that has already ended; one that still runs is left to run,
  // as a started tool outlives the handle that started it.
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    ::waitpid(pid_, &status, WNOHANG);
  }
}

int Process::Start(const std::vector<std::string>& argv, int stdinFd, int stdoutFd, int stderrFd) {
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    ::waitpid(pid_, &status, WNOHANG);
  }
  pid_ = -1;
  reaped_ = false;
  exitCode_ = kStillActive;
  if (argv.empty() || argv[0].empty()) return ENOENT;

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (int err = ::posix_spawn_file_actions_init(&actions); err != 0) return err;
  if (int err = ::posix_spawnattr_init(&attr); err != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return err;
  }
  int err = 0;
  const int fds[3] = {stdinFd, stdoutFd, stderrFd};
  for (int target = 0; target < 3 && err == 0; ++target) {
    if (fds[target] >= 0) err = ::posix_spawn_file_actions_adddup2(&actions, fds[target], target);
  }
  // A process group of its own, so that Terminate reaches the tool's own
  // children too; default signal handling whatever this process ignores.
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  if (err == 0) err = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (err == 0) err = ::posix_spawnattr_setpgroup(&attr, 0);
  if (err == 0) err = ::posix_spawnattr_setsigmask(&attr, &none);
  if (err == 0) err = ::posix_spawnattr_setsigdefault(&attr, &defaults);
  pid_t pid = -1;
  if (err == 0) err = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return err;
  pid_ = pid;
  return 0;
}

bool Process::GetExitCode(int& code) {
  if (pid_ <= 0) return false;
  if (!reaped_) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return false;
    if (r == pid_) {
      reaped_ = true;
      exitCode_ = StatusToExitCode(status);
    }
  }
  code = exitCode_;
  return true;
}

bool Process::Running() {
  int code = 0;
  return GetExitCode(code) && !reaped_;
}

void Process::WaitFor(std::chrono::milliseconds limit) {
  if (pid_ <= 0 || reaped_) return;
  // A process descriptor becomes readable when the child ends, so the wait
  // ends with the child rather than at the next tick.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (fd < 0) {
    std::this_thread::sleep_for(limit);
    return;
  }
  pollfd ended{fd, POLLIN, 0};
  while (::poll(&ended, 1, static_cast<int>(limit.count())) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

void Process::Terminate() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exitCode_ = kTerminatedExitCode;
}

// ---- Redirector ---------------------------------------------------------------

Redirector::Redirector(Sink onOutput, Sink onError) : onOutput_(std::move(onOutput)), onError_(std::move(onError)) {}

Redirector::~Redirector() { Close(); }

bool Redirector::Start(const std::vector<std::string>& argv) {
  Close();
  int output[2] = {-1, -1};
  int input[2] = {-1, -1};
  int stop[2] = {-1, -1};
  int err = 0;
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) {
    err = errno;
  }
  if (err == 0 && ::fcntl(output[0], F_SETFL, O_NONBLOCK) != 0) err = errno;
  if (err == 0) err = process_.Start(argv, input[0], output[1], output[1]);
  // The child holds its own copies now; keeping ours would hide its end of
  // output from the reader.
  CloseFd(output[1]);
  CloseFd(input[0]);
  outputRead_ = output[0];
  inputWrite_ = input[1];
  stopRead_ = stop[0];
  stopWrite_ = stop[1];
  if (err == 0) {
    try {
      reader_ = std::thread(&Redirector::ReadLoop, this);
    } catch (const std::system_error& e) {
      err = e.code().value();
      if (err == 0) err = EAGAIN;
    }
  }
  if (err != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Redirect console error: %x\r\n", static_cast<unsigned>(err));
    if (onError_) onError_(text);
    ClosePipes();
    return false;
  }
  return true;
}

void Redirector::ReadLoop() {
  char buf[4096];
  bool stopping = false;
  for (;;) {
    struct pollfd fds[2] = {{outputRead_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
    // Once asked to stop, take what the pipe already holds and no more.
    const int ready = ::poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      if (onError_) onError_("Read stdout pipe error\r\n");
      return;
    }
    if (ready == 0) return;  // stopping and the pipe is empty
    if (fds[0].revents != 0) {
      const ssize_t n = ::read(outputRead_, buf, sizeof buf);
      if (n > 0) {
        if (onOutput_) onOutput_(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n == 0) return;  // every writer has closed its end
      if (errno != EAGAIN && errno != EINTR) {
        if (onError_) onError_("Read stdout pipe error\r\n");
        return;
      }
    }
    if (!stopping && fds[1].revents != 0) stopping = true;
  }
}

void Redirector::Close() {
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      const char one = 1;
      while (::write(stopWrite_, &one, 1) < 0 && errno == EINTR) {
      }
      reader_.join();
    }
  }
  ClosePipes();
}

void Redirector::ClosePipes() {
  CloseFd(outputRead_);
  CloseFd(inputWrite_);
  CloseFd(stopRead_);
  CloseFd(stopWrite_);
}

}  // namespace platform::process
