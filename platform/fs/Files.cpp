#include "platform/fs/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "platform/fs/FolderListings.h"
#include "platform/memory/Pages.h"
#include "platform/text/NoCase.h"

namespace platform::fs {
namespace {

std::string Reason(int err) { return std::generic_category().message(err); }

// One generator for the whole process, seeded from the system, so that two
// processes never walk the same sequence of temporary names.
unsigned NextRandom() {
  static std::mutex lock;
  static std::mt19937 gen{std::random_device{}() ^
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<unsigned>(::getpid())};
  std::lock_guard<std::mutex> hold(lock);
  return gen() % 1000000000u;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A name of the form prefix + decimal digits + suffix, as the temporary
// folders and files are named.
bool IsNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

bool LeftAlone(const struct stat& st) {
  const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
  return std::chrono::system_clock::now() - modified >= kLeftoverAge;
}

// Removes the file or folder at `path` when it is the leftover of a run that
// died: ours, of the expected kind, left alone long enough, and not locked by
// a running process. The lock is held while it goes, and the name must still
// lead to what was checked.
bool RemoveIfDead(const Path& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                          (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  bool removed = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
      LeftAlone(st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      std::error_code ec;
      if (folder) {
        std::filesystem::remove_all(path, ec);  // never follows links
        removed = !ec;
      } else {
        removed = ::unlink(path.c_str()) == 0;
      }
    }
  }
  ::close(fd);
  return removed;
}

// The temporaries WriteFileAtomic makes beside a target: "." + the target's
// name + ".tmp" + a number.
const char kSaveTempMark[] = ".tmp";

std::string SaveTempPrefix(const std::string& target) { return "." + target + kSaveTempMark; }

// The leftover temporaries found in each folder written to, listed once per
// process and folder (a generation writes hundreds of files into one folder)
// and handed out by the name of their target, so that a write only ever
// removes temporaries of the file it replaces.
class SaveLeftovers {
 public:
  std::vector<std::string> Take(const Path& folder, const std::string& target) {
    std::lock_guard<std::mutex> hold(lock_);
    auto listed = folders_.find(folder);
    if (listed == folders_.end()) listed = folders_.emplace(folder, List(folder)).first;
    std::vector<std::string> names;
    auto found = listed->second.find(target);
    if (found != listed->second.end()) {
      names = std::move(found->second);
      listed->second.erase(found);
    }
    return names;
  }

 private:
  static std::map<std::string, std::vector<std::string>> List(const Path& folder) {
    std::map<std::string, std::vector<std::string>> byTarget;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() < 2 || name[0] != '.') continue;
      const std::size_t mark = name.rfind(kSaveTempMark);
      if (mark == std::string::npos || mark < 2) continue;
      const std::string target = name.substr(1, mark - 1);
      if (IsNumberedName(name, SaveTempPrefix(target), "")) byTarget[target].push_back(name);
    }
    return byTarget;
  }

  std::mutex lock_;
  std::map<Path, std::map<std::string, std::vector<std::string>>> folders_;
};

void RemoveDeadSaveTemps(const Path& folder, const std::string& target) {
  static SaveLeftovers leftovers;
  for (const std::string& name : leftovers.Take(folder, target)) RemoveIfDead(folder / name, false);
}

// Makes a rename in the folder last through a crash.
void SyncFolder(const Path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// How many GeneratedFiles scopes are open on this thread. Initial-exec, as
// the other counters that the image plug-in holds: a few bytes of the
// thread's own block instead of one made when the plug-in is loaded, which
// the leak checker trips over at exit now and then.
thread_local int t_generated __attribute__((tls_model("initial-exec"))) = 0;

}  // namespace

GeneratedFiles::GeneratedFiles() { ++t_generated; }

GeneratedFiles::~GeneratedFiles() { --t_generated; }

namespace {

// How many UnchangedFilesKept scopes are open on this thread; initial-exec,
// as t_generated.
thread_local int t_kept __attribute__((tls_model("initial-exec"))) = 0;

// Whether the regular file open as `fd`, of `size` bytes, holds exactly the
// `total` bytes that `pieces` hands out.
bool Holds(int fd, std::uint64_t size, std::uint64_t total, const std::function<void(const PieceSink&)>& pieces) {
  if (size != total) return false;
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(total, 1 << 20)) + 1);
  bool same = true;
  pieces([&](std::string_view piece) {
    while (same && !piece.empty()) {
      const ssize_t n = ::read(fd, buffer.data(), std::min(piece.size(), buffer.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        same = false;
        break;
      }
      const auto got = static_cast<std::size_t>(n);
      same = piece.compare(0, got, std::string_view(buffer.data(), got)) == 0;
      piece.remove_prefix(got);
    }
    return same;
  });
  if (!same) return false;
  // Nothing more than the pieces: the file may have grown since its size was taken.
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 0;
  }
}

}  // namespace

UnchangedFilesKept::UnchangedFilesKept() { ++t_kept; }

UnchangedFilesKept::~UnchangedFilesKept() { --t_kept; }

bool UnchangedFilesKept::Active() { return t_kept > 0; }

std::string FolderStamp(const Path& folder, bool recursive, const std::function<bool(const std::string&)>& skip) {
  std::vector<std::string> entries;
  std::vector<std::string> pending = {std::string()};  // folders to list, relative to `folder`
  while (!pending.empty()) {
    const std::string relative = std::move(pending.back());
    pending.pop_back();
    const Path path = relative.empty() ? folder : folder / relative;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      entries.push_back(relative + "\t?" + std::to_string(errno));
      continue;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || (relative.empty() && skip && skip(name))) continue;
      struct stat st {};
      const std::string shown = relative.empty() ? name : relative + "/" + name;
      if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entries.push_back(shown + "\t?");
        continue;
      }
      // A folder's own time changes with every file made in it, temporaries
      // included: what it holds is what counts.
      if (S_ISDIR(st.st_mode)) {
        entries.push_back(shown + "\t/");
        if (recursive) pending.push_back(shown);
        continue;
      }
      entries.push_back(shown + '\t' + std::to_string(st.st_mode) + '\t' + std::to_string(st.st_size) + '\t' +
                        std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\t' +
                        std::to_string(st.st_ino));
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end());
  std::string listing;
  for (const std::string& entry : entries) listing.append(entry).push_back('\n');
  return std::to_string(entries.size()) + ':' + std::to_string(std::hash<std::string>()(listing));
}

Path ToNative(std::string_view storedPath) {
  std::string s(storedPath);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return Path(s);
}

bool IsWritableFolder(const Path& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool IsWritableFile(const Path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), W_OK) == 0;
}

std::optional<std::string> ModulePath() {
  std::vector<char> buf(1024);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    if (buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

Path ResolveNoCase(const Path& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::exists(path, ec)) return path;
  Path current = path.has_root_path() ? path.root_path() : Path(".");
  Path built = path.has_root_path() ? path.root_path() : Path();
  // Each leading part of an existing path exists as written, so the walk
  // starts below the longest one that does: a look-up of a missing picture
  // asks about its folder once rather than about every folder from the root.
  const Path relative = path.relative_path();
  const std::vector<Path> parts(relative.begin(), relative.end());
  // The leading parts joined once as text, with where each prefix ends: a
  // generation asks about dozens of missing pictures, and joining paths part
  // by part for every prefix tried costs more than the look-ups.
  std::string joined = built.native();
  std::vector<std::size_t> ends;
  ends.reserve(parts.size());
  for (const Path& part : parts) {
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += part.native();
    ends.push_back(joined.size());
  }
  std::size_t existing = parts.empty() ? 0 : parts.size() - 1;
  for (; existing > 0; --existing) {
    Path prefix(joined.substr(0, ends[existing - 1]));
    if (std::filesystem::exists(prefix, ec)) {
      current = path.has_root_path() ? prefix : Path(".") / prefix;
      built = std::move(prefix);
      break;
    }
  }
  for (std::size_t i = existing; i < parts.size(); ++i) {
    const Path& part = parts[i];
    const std::string name = part.string();
    if (name == "." || name == "..") {
      current /= part;
      built /= part;
      continue;
    }
    Path exact = current / part;
    if (std::filesystem::exists(exact, ec)) {
      current = exact;
      built /= part;
      continue;
    }
    const std::optional<std::string> candidate = FolderListings::Shared().Find(current, name);
    if (!candidate) return path;
    current /= *candidate;
    built /= *candidate;
  }
  return built;
}

Path ResolveNoCaseForWrite(const Path& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::exists(path, ec)) return path;
  Path built = path.has_root_path() ? path.root_path() : Path();
  Path current = path.has_root_path() ? path.root_path() : Path(".");
  bool matching = true;  // every part so far exists
  for (const Path& part : path.relative_path()) {
    const std::string name = part.string();
    std::string chosen = name;
    if (matching && name != "." && name != ".." && !std::filesystem::exists(current / part, ec)) {
      const std::optional<std::string> candidate = FolderListings::Shared().Find(current, name);
      matching = candidate.has_value();
      if (candidate) chosen = *candidate;
    }
    current /= chosen;
    built /= chosen;
  }
  return built;
}

Path TempRoot() {
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && env[0] == '/') return Path(env);
  return Path("/tmp");
}

namespace {

// A folder that only we can enter: ours, not a link, no rights for others.
bool IsPrivateFolder(const Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

Path PrivateBase() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/') return Path(tmp);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) return Path(runtime);
  return Path("/tmp");
}

// The user's root in the base: "velliard-<uid>", made with mode 0700 when
// missing and used only when it is a private folder of ours. When someone else
// holds that name, a fresh folder of this process is made instead and removed
// at its normal end (a child made by fork shares the list, not the folder).
class PrivateRoots {
 public:
  ~PrivateRoots() {
    for (const auto& [base, made] : fallback_) {
      if (made.maker != ::getpid()) continue;
      std::error_code ec;
      std::filesystem::remove_all(made.path, ec);
    }
  }

  Path Get() {
    const Path base = PrivateBase();
    const Path own = base / ("velliard-" + std::to_string(::geteuid()));
    if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(own)) return own;

    std::lock_guard<std::mutex> hold(lock_);
    Made& made = fallback_[base.string()];
    if (made.maker == ::getpid() && IsPrivateFolder(made.path)) return made.path;
    std::string pattern = own.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw Error("cannot create a temporary folder in \"" + base.string() + "\": " + Reason(errno));
    }
    if (!IsPrivateFolder(pattern)) {
      throw Error("temporary folder \"" + pattern + "\" is not private to this user");
    }
    made = Made{Path(pattern), ::getpid()};
    return made.path;
  }

 private:
  struct Made {
    Path path;
    pid_t maker = 0;
  };
  std::mutex lock_;
  std::map<std::string, Made> fallback_;
};

}  // namespace

Path PrivateTempRoot() {
  static PrivateRoots roots;
  return roots.Get();
}

Path MakeUniqueFolder(const Path& parent, const std::string& prefix, const std::string& suffix) {
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) throw Error("cannot create folder \"" + parent.string() + "\": " + ec.message());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Path candidate = parent / (prefix + std::to_string(NextRandom()) + suffix);
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    if (errno != EEXIST) {
      throw Error("cannot create folder \"" + candidate.string() + "\": " + Reason(errno));
    }
  }
  throw Error("cannot create a unique folder in \"" + parent.string() + "\"");
}

Path MakeUniqueFile(const Path& folder, const std::string& prefix) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw Error("cannot create folder \"" + folder.string() + "\": " + ec.message());
  std::string pattern = (folder / (prefix + "XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw Error("cannot create a file in \"" + folder.string() + "\": " + Reason(errno));
  ::close(fd);
  return Path(pattern);
}

TempFolder::TempFolder(const Path& parent, const std::string& prefix, const std::string& suffix)
    : path_(MakeUniqueFolder(parent, prefix, suffix)), maker_(static_cast<int>(::getpid())) {
  // Without a lock (a file system that has none) the folder still serves;
  // a later run then takes nothing for a leftover, as it cannot lock either.
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
}

void TempFolder::Release() noexcept {
  if (!path_.empty() && maker_ == static_cast<int>(::getpid())) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The lock goes only once the folder has.
  if (lock_ >= 0) ::close(lock_);
  path_.clear();
  lock_ = -1;
}

TempFolder::~TempFolder() { Release(); }

TempFolder::TempFolder(TempFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(other.lock_), maker_(other.maker_) {
  other.path_.clear();
  other.lock_ = -1;
}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::move(other.path_);
    lock_ = other.lock_;
    maker_ = other.maker_;
    other.path_.clear();
    other.lock_ = -1;
  }
  return *this;
}

std::size_t RemoveDeadTempFolders(const Path& parent, const std::string& prefix, const std::string& suffix) {
  std::vector<Path> candidates;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsNumberedName(it->path().filename().string(), prefix, suffix)) candidates.push_back(it->path());
  }
  std::size_t removed = 0;
  for (const Path& folder : candidates) {
    if (RemoveIfDead(folder, true)) ++removed;
  }
  return removed;
}

void RemoveDeadTempFoldersOnce(const Path& parent, const std::string& prefix, const std::string& suffix) {
  static std::mutex lock;
  static std::set<std::string> done;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!done.insert(parent.string() + '\0' + prefix + '\0' + suffix).second) return;
  }
  RemoveDeadTempFolders(parent, prefix, suffix);
}

std::optional<FileIdentity> IdentityOf(const Path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

std::optional<std::chrono::system_clock::time_point> ModificationTime(const Path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

bool SetModificationTime(const Path& path, std::chrono::system_clock::time_point when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ns / 1000000000);
  times[1].tv_nsec = static_cast<long>(ns % 1000000000);
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += 1000000000;
    times[1].tv_sec -= 1;
  }
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string ReadRegularFile(const Path& path, std::uint64_t maxBytes, FinalLink links) {
  const auto fail = [&path](const std::string& reason) {
    return Error("cannot read \"" + path.string() + "\": " + reason, reason);
  };
  const bool follow = links == FinalLink::Follow;
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device may act on it.
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) throw fail(Reason(errno));
  if (S_ISLNK(st.st_mode)) throw fail("a symbolic link, not followed");
  if (!S_ISREG(st.st_mode)) throw fail("not a regular file");
  // Should the name have been replaced by a FIFO since, the open still does
  // not wait; by a link, the open fails.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) throw fail(errno == ELOOP && !follow ? std::string("a symbolic link, not followed") : Reason(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) throw fail(Reason(errno));
  if (!S_ISREG(st.st_mode)) throw fail("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) throw fail("the file is too large");
  // The bytes are read straight into the result, sized by the file, and a
  // large one asks for huge pages: touching its memory a page at a time
  // costs more than reading it. A file that grows while it is read still
  // ends at `maxBytes`.
  const std::size_t expected = static_cast<std::size_t>(st.st_size);
  std::string data;
  data.reserve(expected + 1);  // the +1 sees the end without growing
  memory::AdviseHugePages(data.data(), data.capacity());
  std::size_t filled = 0;
  for (;;) {
    if (filled == data.size()) {
      std::size_t more = filled < expected + 1 ? expected + 1 - filled : std::max<std::size_t>(filled, 65536);
      if (maxBytes - filled < more) more = static_cast<std::size_t>(maxBytes - filled) + 1;
      data.resize(filled + more);
    }
    const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(Reason(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (filled > maxBytes) throw fail("the file is too large");
  }
  data.resize(filled);
  return data;
}

bool ReadFile(const Path& path, std::string& out) {
  try {
    out = ReadRegularFile(path);
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CheckReplaceable(const Path& path) {
  Path target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    Path resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw Error("cannot write \"" + path.string() + "\": not a regular file");
    if (::access(target.c_str(), W_OK) != 0) throw Error("cannot write \"" + path.string() + "\": " + Reason(errno));
    if ((st.st_mode & 0222) == 0) throw Error("cannot write \"" + path.string() + "\": the file is read-only");
  }
  Path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) throw Error("cannot write \"" + path.string() + "\": " + Reason(errno));
}

namespace {

// The first link on the way to `folder` that another user made in a folder
// everyone may write to (a sticky one such as /tmp), or nothing. Such a link
// is never followed, since it could turn the write onto the files of whoever
// runs the program. Links of the running user, of root and of the shared
// folder's owner are followed: the kernel's own rule for shared folders,
// which a system may have switched off.
std::optional<Path> ForeignLinkOnTheWay(const Path& folder) {
  std::error_code ec;
  const Path full = std::filesystem::absolute(folder, ec);
  if (ec) return std::nullopt;
  Path at = full.root_path();
  for (const Path& part : full.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const Path next = at / part;
    struct stat link {};
    if (::lstat(next.c_str(), &link) != 0) return std::nullopt;  // the write itself tells
    if (!S_ISLNK(link.st_mode)) {
      at = next;
      continue;
    }
    struct stat holder {};
    const bool shared =
        ::stat(at.c_str(), &holder) == 0 && (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != 0 && link.st_uid != holder.st_uid) return next;
    at = std::filesystem::canonical(next, ec);
    if (ec) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void WriteFileAtomic(const Path& path, std::string_view bytes) {
  WriteFileAtomic(path, bytes.size(), [bytes](const PieceSink& sink) { sink(bytes); });
}

void WriteFileAtomic(const Path& path, std::uint64_t size, const std::function<void(const PieceSink&)>& pieces) {
  const auto fail = [&path](const std::string& reason) {
    return Error("cannot write \"" + path.string() + "\": " + reason, reason);
  };
  // The name itself is looked at, never what a link there points to: a link
  // is replaced like a file, and its target stays as it was.
  mode_t mode = 0644;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) throw fail("not a regular file");
    if (::access(path.c_str(), W_OK) != 0) throw fail(Reason(errno));
    mode = st.st_mode & 07777;
    if (t_kept > 0) {
      // Not blocking: what stands there now may no longer be the file looked at.
      const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      bool same = false;
      try {
        same = fd >= 0 && Holds(fd, static_cast<std::uint64_t>(st.st_size), size, pieces);
      } catch (...) {
        if (fd >= 0) ::close(fd);
        throw;
      }
      if (fd >= 0) ::close(fd);
      if (same) return;
    }
  }

  Path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  if (const std::optional<Path> link = ForeignLinkOnTheWay(dir)) {
    throw fail("\"" + link->string() + "\" is another user's link in a shared folder");
  }
  const std::string name = path.filename().string();
  RemoveDeadSaveTemps(dir, name);

  Path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / (SaveTempPrefix(name) + std::to_string(NextRandom()));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw fail(Reason(errno));
  // Locked until it has its name, so that no other run takes it for a
  // leftover.
  ::flock(fd, LOCK_EX | LOCK_NB);

  bool ok = true;
  int err = 0;
  std::uint64_t written = 0;
  try {
    pieces([&](std::string_view piece) {
      ok = WriteAll(fd, piece);
      if (!ok) err = errno;
      written += piece.size();
      return ok;
    });
  } catch (...) {
    // What failed in the caller leaves no temporary behind.
    ::unlink(temp.c_str());
    ::close(fd);
    throw;
  }
  // Pieces that do not add up to what was announced are a fault of the
  // caller; the target keeps what it held.
  if (ok && written != size) {
    ok = false;
    err = EINVAL;
  }
  if (ok && ::fchmod(fd, mode) != 0) {
    ok = false;
    err = errno;
  }
  // A generated file is not flushed (see GeneratedFiles).
  const bool generated = t_generated > 0;
  if (ok && !generated && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) ::unlink(temp.c_str());
  // Closed after the rename, so the lock lasts; the data was synced before.
  ::close(fd);
  if (!ok) throw fail(Reason(err));
  if (!generated) SyncFolder(dir);
}

namespace {

// Where a chain of links owned by the running user leads: the first name that
// is no such link. Each link is opened without following it and read through
// that descriptor, so the link whose owner was checked is the one read, even
// if the name is swapped meanwhile.
Path OwnLinkTarget(const Path& path) {
  Path at = path;
  for (int hop = 0; hop < 16; ++hop) {
    const int fd = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return at;
    struct stat st {};
    std::string target(PATH_MAX, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == ::geteuid()) {
      n = ::readlinkat(fd, "", target.data(), target.size());
    }
    ::close(fd);
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return at;
    target.resize(static_cast<std::size_t>(n));
    const Path next(target);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

}  // namespace

void SaveOwnFileAtomic(const Path& path, std::string_view bytes) {
  const Path target = OwnLinkTarget(path);
  if (target == path) return WriteFileAtomic(path, bytes);
  try {
    WriteFileAtomic(target, bytes);
  } catch (const Error& e) {
    throw Error("cannot write \"" + path.string() + "\": " + e.reason(), e.reason());
  }
}

void CopyFileAtomic(const Path& from, const Path& to) {
  std::string bytes;
  if (!ReadFile(from, bytes)) throw Error("cannot read \"" + from.string() + "\"");
  WriteFileAtomic(to, bytes);
}

namespace {

// Copies what remains of `in` to `out` and flushes it; 0, or the reason
// (errno) it failed.
int CopyAndSync(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return errno;
  }
  return ::fsync(out) != 0 ? errno : 0;
}

}  // namespace

bool CopyFileIfAbsent(const Path& from, const Path& to) {
  auto fail = [](const Path& file, int err) -> Error {
    return Error("cannot copy to \"" + file.string() + "\": " + Reason(err));
  };
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw Error("cannot read \"" + from.string() + "\": " + Reason(errno));
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(in);
    throw Error("cannot read \"" + from.string() + "\": " + (err != 0 ? Reason(err) : "not a regular file"));
  }
  Path dir = to.parent_path();
  if (dir.empty()) dir = ".";
  if (const std::optional<Path> link = ForeignLinkOnTheWay(dir)) {
    ::close(in);
    throw Error("cannot copy to \"" + to.string() + "\": \"" + link->string() +
                "\" is another user's link in a shared folder");
  }

  const std::string name = to.filename().string();
  RemoveDeadSaveTemps(dir, name);

  // First into a file without a name, which a run killed during the copy
  // (of a gallery of megabytes, at a first start) cannot leave behind; it is
  // named through /proc, since naming it by its descriptor needs a privilege.
  const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (unnamed >= 0) {
    int err = CopyAndSync(in, unnamed);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    bool placed = false;
    bool named = false;  // false: the system cannot name it, try a named temporary
    if (err == 0) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        placed = named = true;
      } else if (errno == EEXIST) {
        named = true;
      } else if (errno != ENOENT) {
        err = errno;
      }
    }
    ::close(unnamed);  // its data was synced
    if (err != 0) {
      ::close(in);
      throw fail(to, err);
    }
    if (named) {
      ::close(in);
      if (placed) SyncFolder(dir);
      return placed;
    }
    if (::lseek(in, 0, SEEK_SET) != 0) {
      err = errno;
      ::close(in);
      throw fail(to, err);
    }
  }

  // Else a named temporary beside it, locked while it is written.
  Path temp;
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    temp = dir / (SaveTempPrefix(name) + std::to_string(NextRandom()));
    out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    const int err = errno;
    ::close(in);
    throw fail(to, err);
  }
  ::flock(out, LOCK_EX | LOCK_NB);
  int err = CopyAndSync(in, out);
  ::close(in);
  if (::close(out) != 0 && err == 0) err = errno;
  bool placed = false;
  bool renamed = false;
  if (err == 0) {
    // A link never replaces what another process put there meanwhile.
    if (::link(temp.c_str(), to.c_str()) == 0) {
      placed = true;
    } else if (errno != EEXIST && ::lstat(to.c_str(), &st) != 0) {
      // A file system without links: a rename, as nothing stands there.
      renamed = placed = ::rename(temp.c_str(), to.c_str()) == 0;
      if (!renamed) err = errno;
    }
  }
  if (!renamed) ::unlink(temp.c_str());
  if (err != 0) throw fail(to, err);
  if (placed) SyncFolder(dir);
  return placed;
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenMemoryStream(std::string_view bytes) {
  // The stream only reads; fmemopen takes a writable pointer all the same,
  // and a real one even for no bytes.
  static char none = '\0';
  char* data = bytes.empty() ? &none : const_cast<char*>(bytes.data());
  std::FILE* f = ::fmemopen(data, bytes.size(), "rb");
  return {f, &std::fclose};
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // Copied a line at a time: generated pages run to megabytes.
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
    if (nl > 0 && text[nl - 1] == '\r') continue;
    out.append(text.substr(start, nl - start));
    out.append("\r\n");
    start = nl + 1;
  }
  out.append(text.substr(start));
  return out;
}

std::string FromCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

bool ReadTextFile(const Path& path, std::string& out) {
  std::string raw;
  if (!ReadFile(path, raw)) return false;
  out = FromCrLf(raw);
  return true;
}

bool WriteTextFile(const Path& path, std::string_view text) {
  std::uint64_t size = text.size();
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
    if (lf == 0 || text[lf - 1] != '\r') ++size;
  }
  // Converted a part at a time: a generated script runs to megabytes, and
  // is not copied whole to be written.
  const auto pieces = [text](const PieceSink& sink) {
    constexpr std::size_t kPart = 1 << 16;
    std::string buffer;
    buffer.reserve(2 * kPart);
    for (std::size_t at = 0; at < text.size();) {
      const std::string_view part = text.substr(0, std::min(text.size(), at + kPart));
      buffer.clear();
      while (at < part.size()) {
        const std::size_t lf = std::min(part.find('\n', at), part.size());
        buffer.append(part.substr(at, lf - at));
        at = lf;
        if (lf == part.size()) break;
        if (lf == 0 || text[lf - 1] != '\r') buffer += '\r';
        buffer += '\n';
        ++at;
      }
      if (!sink(buffer)) return;
    }
  };
  try {
    WriteFileAtomic(path, size, pieces);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace platform::fs
