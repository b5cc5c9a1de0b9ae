#include "platform/fs/EditLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>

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

}  // namespace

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

EditLock::EditLock(EditLock&& other) noexcept : file_(std::move(other.file_)), identity_(other.identity_) {
  other.file_.clear();
}

EditLock& EditLock::operator=(EditLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
    identity_ = other.identity_;
    other.file_.clear();
  }
  return *this;
}

void EditLock::Release() noexcept {
  if (file_.empty()) return;
  const auto now = IdentityOf(file_);
  if (now && *now == identity_) ::unlink(file_.c_str());
  file_.clear();
}

}  // namespace platform::fs
