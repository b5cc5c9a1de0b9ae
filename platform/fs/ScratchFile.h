// Bytes too many to hold in memory while they are made, kept in a file that
// has no name: nothing of it is ever seen in its folder, and it is gone when
// the object (or the process) ends, whatever way that happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/Files.h"

namespace platform::fs {

class ScratchFile {
 public:
  // A new, empty file in `folder`; throws Error naming the folder and the
  // reason when none can be made there.
  explicit ScratchFile(const Path& folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Adds the bytes at the end; false when they could not all be written
  // (the file then keeps failing, so that no gap is ever read back).
  bool Append(std::string_view bytes);
  bool failed() const { return failed_; }
  // Why the first failed write failed ("No space left on device").
  const std::string& reason() const { return reason_; }
  std::uint64_t size() const { return size_; }
  // Reads up to `count` bytes from `offset` into `out`: how many were read,
  // fewer only at the end; throws Error when the read fails.
  std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace platform::fs
