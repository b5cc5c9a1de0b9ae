#include "platform/fs/EditLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform::fs {
namespace {

// A lock file is a few short lines; anything longer is not ours.
constexpr std::uint64_t kMaxLockBytes = 4096;

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::string UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(::geteuid());
}

// A line break would end a value early.
std::string Clean(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  }
  return text;
}

bool ParseNumber(const std::string& text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

// The holder the file names; false when it is not a lock of ours.
bool Parse(const std::string& bytes, LockHolder& holder) {
  bool havePid = false;
  bool haveSince = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "user") holder.user = value;
    if (key == "host") holder.host = value;
    if (key == "pid") havePid = ParseNumber(value, holder.pid) && holder.pid > 0;
    if (key == "since") haveSince = ParseNumber(value, holder.since);
  }
  return havePid && haveSince;
}

bool IsStale(const LockHolder& holder, const Path& file) {
  if (holder.host == HostName()) {
    if (holder.pid == ::getpid()) return false;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH) return true;
  }
  const auto modified = ModificationTime(file);
  return !modified || std::chrono::system_clock::now() - *modified > kStaleEditLockAge;
}

// The locks a signal handler removes when a signal ends the process. The
// handler may only read what is already written and call what is safe in a
// handler (lstat, unlink, sigaction, raise): the paths are kept in fixed
// buffers, and a slot is read only while it is armed.
struct HeldLock {
  std::atomic<int> state{0};  // kFree, kFilling or kArmed
  char path[PATH_MAX] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kArmed = 2;
std::array<HeldLock, 8> g_held;

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, kEndSignals.size()> g_previous;

void RemoveHeldLocks() noexcept {
  for (HeldLock& held : g_held) {
    if (held.state.load() != kArmed) continue;
    struct stat st {};
    // Only the file as written: another run's lock that replaced it stays.
    if (::lstat(held.path, &st) == 0 && st.st_dev == held.device && st.st_ino == held.inode) ::unlink(held.path);
  }
}

extern "C" void OnEndSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  RemoveHeldLocks();
  std::size_t index = 0;
  while (index < kEndSignals.size() && kEndSignals[index] != signal) ++index;
  const struct sigaction* previous = index < kEndSignals.size() ? &g_previous[index] : nullptr;
  if (previous != nullptr && (previous->sa_flags & SA_SIGINFO) != 0 && previous->sa_sigaction != nullptr) {
    previous->sa_sigaction(signal, info, context);
  } else if (previous != nullptr && previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
    previous->sa_handler(signal);
  } else {
    // The signal ends the process as it would have: it is blocked while
    // this runs and arrives again, with the default action, once it returns.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
  }
  errno = savedErrno;
}

// Once per process. A signal that was ignored (a run under nohup) stays
// ignored.
void CatchEndSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
      if (::sigaction(kEndSignals[i], nullptr, &g_previous[i]) != 0) continue;
      if ((g_previous[i].sa_flags & SA_SIGINFO) == 0 && g_previous[i].sa_handler == SIG_IGN) continue;
      struct sigaction caught {};
      caught.sa_sigaction = OnEndSignal;
      caught.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&caught.sa_mask);
      ::sigaction(kEndSignals[i], &caught, nullptr);
    }
  });
}

// A slot armed with `file`, or -1 when none is free or the path is too long.
int Arm(const Path& file, const FileIdentity& identity) {
  std::error_code ec;
  const std::string path = std::filesystem::absolute(file, ec).string();
  if (ec || path.size() >= PATH_MAX) return -1;
  CatchEndSignals();
  for (std::size_t i = 0; i < g_held.size(); ++i) {
    int expected = kFree;
    if (!g_held[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_held[i].path, path.c_str(), path.size() + 1);
    g_held[i].device = static_cast<dev_t>(identity.device);
    g_held[i].inode = static_cast<ino_t>(identity.inode);
    g_held[i].state.store(kArmed);
    return static_cast<int>(i);
  }
  return -1;
}

void Disarm(int slot) {
  if (slot >= 0) g_held[static_cast<std::size_t>(slot)].state.store(kFree);
}

}  // namespace

EditLock::EditLock(Path file, FileIdentity identity)
    : file_(std::move(file)), identity_(identity), slot_(Arm(file_, identity_)) {}

Path EditLock::LockFileOf(const Path& document) {
  return document.parent_path() / ("." + document.filename().string() + ".lock");
}

std::optional<EditLock> EditLock::Take(const Path& document, LockHolder& holder) {
  const Path file = LockFileOf(document);
  const std::string text = "user=" + Clean(UserName()) + "\nhost=" + Clean(HostName()) +
                           "\npid=" + std::to_string(::getpid()) +
                           "\nsince=" + std::to_string(static_cast<std::int64_t>(std::time(nullptr))) + "\n";
  // Two rounds: a stale lock is removed once and the file made again; a run
  // that made it meanwhile wins.
  for (int round = 0; round < 2; ++round) {
    holder = LockHolder();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      const bool closed = ::close(fd) == 0;
      const auto identity = IdentityOf(file);
      if (written && closed && identity) return EditLock(file, *identity);
      ::unlink(file.c_str());
      return std::nullopt;
    }
    if (errno != EEXIST) return std::nullopt;  // a folder that takes no lock file
    LockHolder found;
    std::string bytes;
    try {
      bytes = ReadRegularFile(file, kMaxLockBytes);
    } catch (const Error&) {
      bytes.clear();
    }
    const bool ours = Parse(bytes, found);
    if (ours && !IsStale(found, file)) {
      holder = found;
      return std::nullopt;
    }
    // Stale or not a lock at all: it goes, but only the file that was read.
    const auto before = IdentityOf(file);
    struct stat st {};
    if (before && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
  }
  return std::nullopt;
}

EditLock::~EditLock() { Release(); }

EditLock::EditLock(EditLock&& other) noexcept
    : file_(std::move(other.file_)), identity_(other.identity_), slot_(other.slot_) {
  other.file_.clear();
  other.slot_ = -1;
}

EditLock& EditLock::operator=(EditLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
    identity_ = other.identity_;
    slot_ = other.slot_;
    other.file_.clear();
    other.slot_ = -1;
  }
  return *this;
}

void EditLock::Release() noexcept {
  Disarm(slot_);
  slot_ = -1;
  if (file_.empty()) return;
  const auto now = IdentityOf(file_);
  if (now && *now == identity_) ::unlink(file_.c_str());
  file_.clear();
}

}  // namespace platform::fs
