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

FolderListings::FolderListings(Clock now) : now_(std::move(now)) {}

FolderListings& FolderListings::Shared() {
  static FolderListings listings;
  return listings;
}

std::optional<std::string> FolderListings::Find(const std::filesystem::path& folder, const std::string& name) {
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
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    names.byFolded.emplace(Folded(candidate), std::move(candidate));
  }
  std::optional<std::string> result;
  const auto found = names.byFolded.find(folded);
  if (found != names.byFolded.end()) result = found->second;
  const std::int64_t settledBefore =
      std::chrono::duration_cast<std::chrono::seconds>(begun.time_since_epoch() - kSettled).count();
  if (!ec && names.changedSeconds < settledBefore && names.byFolded.size() <= kMaxKeptNames) {
    Keep(folder.native(), std::move(names));
  }
  return result;
}

void FolderListings::Keep(const std::string& folder, Names names) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto old = kept_.find(folder);
  if (old != kept_.end()) {
    keptNames_ -= old->second.byFolded.size();
    kept_.erase(old);
  }
  if (keptNames_ + names.byFolded.size() > kMaxKeptNames) {
    kept_.clear();
    keptNames_ = 0;
  }
  keptNames_ += names.byFolded.size();
  kept_.emplace(folder, std::move(names));
}

}  // namespace platform::fs
