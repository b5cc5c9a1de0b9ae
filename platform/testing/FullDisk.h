// A full disk for a test: a tiny tmpfs mounted on a folder of the test's
// sandbox and filled up, so that folders and empty files can still be made
// in it but every write fails with "No space left on device". Mounting needs
// the right to (root in CI); where it is missing, mounted() is false and the
// test skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

}  // namespace platform::testing
