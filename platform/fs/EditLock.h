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

// A lock stays only while its designer runs: a process ended by SIGTERM,
// SIGHUP (the desktop session ends) or SIGINT removes the locks it holds
// before it ends as the signal says.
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
  EditLock(Path file, FileIdentity identity);
  void Release() noexcept;

  Path file_;
  FileIdentity identity_;  // the file as written: another run's replacement is never removed
  int slot_ = -1;          // where a signal that ends the process finds it; -1 when nowhere
};

}  // namespace platform::fs
