/*
 * Each look-up stats the folder first and trusts a kept listing only if device, inode and status
 * change time all match. Otherwise Find walks the folder without holding the lock and hands a
 * complete, settled listing to Keep. Two threads may therefore list one folder at once; the later
 * Keep replaces the earlier entry.
 */
#include "platform/fs/FolderListings.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "platform/text/NoCase.h"

namespace platform::fs {
namespace {

std::string Folded(std::string text) {
  for (char& c : text) c = text::FoldAscii(c);
  return text;
}

}  // namespace

FolderListings::FolderListings(Clock now, std::size_t maxKeptNames)
    : now_(std::move(now)), maxKeptNames_(maxKeptNames) {}

FolderListings& FolderListings::Shared() {
  // Never destroyed: a thread may still look a file up while the process
  // ends.
  static FolderListings* const listings = new FolderListings();
  return *listings;
}

std::optional<std::string> FolderListings::Find(const std::filesystem::path& folder, const std::string& name) {
  // Read before the stat and the walk, so a slow walk cannot make a fresh change look settled.
  const auto begun = now_();
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  const auto same = [&info](const Names& names) {
    return names.device == info.st_dev && names.inode == info.st_ino && names.changedSeconds == info.st_ctim.tv_sec &&
           names.changedNanoseconds == info.st_ctim.tv_nsec;
  };
  const std::string folded = Folded(name);
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto kept = kept_.find(folder.native());
    if (kept != kept_.end() && same(kept->second)) {
      const auto found = kept->second.byFolded.find(folded);
      // Kept listings are whole, so a missing key is a final answer.
      if (found == kept->second.byFolded.end()) return std::nullopt;
      return found->second;
    }
  }

  Names names;
  names.device = info.st_dev;
  names.inode = info.st_ino;
  names.changedSeconds = info.st_ctim.tv_sec;
  names.changedNanoseconds = info.st_ctim.tv_nsec;
  ++listingsMade_;
  std::optional<std::string> result;
  bool whole = true;  // every name is in `names`
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    std::string key = Folded(candidate);
    if (!result && key == folded) result = candidate;
    if (names.byFolded.size() < maxKeptNames_) {
      // When "A.gif" and "a.GIF" share a key, emplace leaves the first in place, matching what
      // `result` holds.
      names.byFolded.emplace(std::move(key), std::move(candidate));
    } else {
      // Too many to keep: a plain walk that ends at the name.
      whole = false;
      if (result) break;
    }
  }
  // Whole seconds, compared strictly: a walk begun at 100.9 gives 97, so a change at 96.8 is kept
  // and one at 97.0 is not.
  const std::int64_t settledBefore =
      std::chrono::duration_cast<std::chrono::seconds>(begun.time_since_epoch() - kSettled).count();
  if (!ec && whole && names.changedSeconds < settledBefore) Keep(folder.native(), std::move(names));
  return result;
}

void FolderListings::Keep(const std::string& folder, Names names) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto old = kept_.find(folder);
  if (old != kept_.end()) {
    keptNames_ -= old->second.byFolded.size();
    kept_.erase(old);
  }
  // Over the limit, every kept listing goes, not just the oldest. The new one then fits, since
  // Find stops adding at maxKeptNames_.
  if (keptNames_ + names.byFolded.size() > maxKeptNames_) {
    kept_.clear();
    keptNames_ = 0;
  }
  keptNames_ += names.byFolded.size();
  kept_.emplace(folder, std::move(names));
}

}  // namespace platform::fs
