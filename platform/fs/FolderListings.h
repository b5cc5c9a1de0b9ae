// Case-insensitive name look-up in folders. A generation looks up a dozen
// pictures and more in the same folders, and each name missing as written
// would otherwise list its folder again; so a folder's listing is kept while
// the folder stays as it was.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::fs {

class FolderListings {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // A listing is kept only while the folder's identity and status change
  // time stay as they were, and only when that time lay kSettled before the
  // listing began: a change made later always gets a later time, even where
  // the file system keeps its times coarsely (two seconds on FAT), and no one
  // can set the status change time back.
  static constexpr std::chrono::seconds kSettled{3};
  // What the kept listings may hold in all; a larger folder is listed on
  // each look-up.
  static constexpr std::size_t kMaxKeptNames = 100000;

  // `now` tells the time a listing begins.
  explicit FolderListings(Clock now = std::chrono::system_clock::now, std::size_t maxKeptNames = kMaxKeptNames);

  // The name in `folder` that equals `name` ignoring ASCII case, the first
  // that a listing gives when several do; nothing when there is none or the
  // folder cannot be read. Safe to call from any thread.
  std::optional<std::string> Find(const std::filesystem::path& folder, const std::string& name);

  // The one the process's look-ups share.
  static FolderListings& Shared();

  // How many times a folder was listed, for tests.
  std::size_t listingsMade() const { return listingsMade_; }

 private:
  struct Names {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changedSeconds = 0;  // the folder's status change time when listed
    std::int64_t changedNanoseconds = 0;
    std::unordered_map<std::string, std::string> byFolded;  // folded name -> as on disk
  };

  void Keep(const std::string& folder, Names names);

  Clock now_;
  std::size_t maxKeptNames_;
  std::mutex lock_;
  std::unordered_map<std::string, Names> kept_;  // by the folder's path as asked
  std::size_t keptNames_ = 0;
  std::atomic<std::size_t> listingsMade_{0};
};

}  // namespace platform::fs
