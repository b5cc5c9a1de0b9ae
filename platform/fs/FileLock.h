// An exclusive lock that processes of one user take on a file, to keep two
// runs from doing the same thing at once. The lock goes with the process, so
// a killed run never leaves it held.
#pragma once

#include <optional>

#include "platform/fs/Files.h"

namespace platform::fs {

class FileLock {
 public:
  // Takes the lock on `path` (made, mode 0600, when missing) without waiting:
  // nothing while another holds it. Throws Error when the file cannot be
  // opened (a link is never followed).
  static std::optional<FileLock> TryAcquire(const Path& path);

  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform::fs
