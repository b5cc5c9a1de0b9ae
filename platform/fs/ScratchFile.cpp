#include "platform/fs/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::fs {

ScratchFile::ScratchFile(const Path& folder) {
  // A file without a name is never linked into the folder: no leftover for
  // another run to find, no name for anyone to plant a link on.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    const std::string reason = std::generic_category().message(errno);
    throw Error("cannot make a scratch file in \"" + folder.string() + "\": " + reason, reason);
  }
}

ScratchFile::~ScratchFile() { ::close(fd_); }

bool ScratchFile::Append(std::string_view bytes) {
  while (!failed_ && !bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // A write that takes nothing and reports nothing has found no room.
      reason_ = std::generic_category().message(n < 0 ? errno : ENOSPC);
      break;
    }
    size_ += static_cast<std::uint64_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failed_;
}

std::size_t ScratchFile::ReadAt(std::uint64_t offset, char* out, std::size_t count) const {
  std::size_t got = 0;
  while (got < count && offset + got < size_) {
    const ssize_t n = ::pread(fd_, out + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? std::generic_category().message(errno) : "the file is shorter than written";
      throw Error("cannot read a scratch file: " + reason, reason);
    }
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace platform::fs
