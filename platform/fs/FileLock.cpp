/*
 * Keeps an flock for as long as one FileLock owns the open descriptor; closing it gives the lock
 * up.
 */
#include "platform/fs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::fs {

std::optional<FileLock> FileLock::TryAcquire(const Path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw Error("cannot open \"" + path.string() + "\": " + std::generic_category().message(errno));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock(fd);
    if (errno == EINTR) continue;
    // close may overwrite errno, so the flock failure is saved first.
    const int error = errno;
    ::close(fd);
    // The holder may even be this process, through a separate open of the file.
    if (error == EWOULDBLOCK) return std::nullopt;
    throw Error("cannot lock \"" + path.string() + "\": " + std::generic_category().message(error));
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

// The -1 stops the moved-from destructor from closing the descriptor.
FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace platform::fs
