// A lock file beside a document that a designer has open for editing, so that
// a second designer opening it can say who has it. The file holds one
// "key=value" line each for the user, the host, the process and the time it
// was taken. It is advice, not enforcement: it keeps nobody from reading or
// writing the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fs/Files.h"

namespace platform::fs {

struct LockHolder {
  std::string user;
  std::string host;
  std::int64_t pid = 0;
  std::int64_t since = 0;  // seconds since 1970
};

// A lock older than this is taken for one that a crash left behind, whatever
// process its number names now.
constexpr std::chrono::hours kStaleEditLockAge{24};

class EditLock {
 public:
  // The lock file of `document`: "." + its name + ".lock" in its folder.
  static Path LockFileOf(const Path& document);

  // Takes the lock unless a live one is there: then nothing, with `holder`
  // telling whose it is. A lock is stale, and replaced, when its process is
  // gone from this host, when it is older than kStaleEditLockAge, or when it
  // cannot be read as ours. Nothing (and an empty holder) too when the
  // folder does not take a lock file: the document is then edited unlocked.
  static std::optional<EditLock> Take(const Path& document, LockHolder& holder);

  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;
  EditLock(EditLock&& other) noexcept;
  EditLock& operator=(EditLock&& other) noexcept;

 private:
  EditLock(Path file, FileIdentity identity) : file_(std::move(file)), identity_(identity) {}
  void Release() noexcept;

  Path file_;
  FileIdentity identity_;  // the file as written: another run's replacement is never removed
};

}  // namespace platform::fs
