// A full disk for a test: a tiny tmpfs mounted on a folder of the test's
// sandbox and filled up, so that folders and empty files can still be made
// in it but every write fails with "No space left on device". Mounting needs
// the right to (root in CI); where it is missing, mounted() is false and the
// test skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/fs/Files.h"

namespace platform::testing {

class FullDisk {
 public:
  explicit FullDisk(fs::Path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k,mode=1777") == 0;
    if (!mounted_) return;
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }

  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }

  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const fs::Path& path() const { return folder_; }

 private:
  fs::Path folder_;
  bool mounted_ = false;
};

// A tiny tmpfs of the test's own, mounted on a folder of its sandbox, that the
// test fills with its files and then takes away from writers: filled up (every
// write fails with "No space left on device") or made read-only ("Read-only
// file system", which holds for root too, unlike a folder's permissions).
// Where mounting is not allowed, mounted() is false and the test skips.
class SmallDisk {
 public:
  explicit SmallDisk(fs::Path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=256k,mode=1777") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const fs::Path& path() const { return folder_; }

  // Takes what room is left with a file "filler".
  void Fill() {
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(1024, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  bool MakeReadOnly() {
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                   nullptr) == 0;
  }

 private:
  fs::Path folder_;
  bool mounted_ = false;
};

// Runs `body` in a child process whose files may grow to `bytes` at most and
// that leaves no core file; `body`'s result is the child's exit code. Returns
// the child's wait status, or -1 when no child could be made. A write past
// the limit raises SIGXFSZ, which ends the child unless `body` ignores it.
inline int InChildWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const rlimit none{0, 0};
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    try {
      code = body();
    } catch (...) {
      code = 125;
    }
    ::_exit(code);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace platform::testing
