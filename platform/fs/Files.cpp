#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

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

}  // namespace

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
  for (const Path& part : path.relative_path()) {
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
    bool found = false;
    std::filesystem::directory_iterator it(current, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::string candidate = it->path().filename().string();
      if (text::EqualsNoCase(candidate, name)) {
        current = it->path();
        built /= candidate;
        found = true;
        break;
      }
    }
    if (!found) return path;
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
      matching = false;
      std::filesystem::directory_iterator it(current, ec), end;
      for (; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (text::EqualsNoCase(candidate, name)) {
          chosen = candidate;
          matching = true;
          break;
        }
      }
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
    : path_(MakeUniqueFolder(parent, prefix, suffix)) {}

TempFolder::~TempFolder() {
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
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

bool ReadFile(const Path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

void WriteFileAtomic(const Path& path, std::string_view bytes) {
  // Replace the file a link points at, not the link.
  Path target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    Path resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }

  mode_t mode = 0644;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw Error("cannot write \"" + path.string() + "\": not a regular file");
    if (::access(target.c_str(), W_OK) != 0) {
      throw Error("cannot write \"" + path.string() + "\": " + Reason(errno));
    }
    mode = st.st_mode & 07777;
  }

  Path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string stem = target.filename().string();
  Path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / ("." + stem + ".tmp" + std::to_string(NextRandom()));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw Error("cannot write \"" + path.string() + "\": " + Reason(errno));

  bool ok = WriteAll(fd, bytes);
  int err = ok ? 0 : errno;
  if (ok && ::fchmod(fd, mode) != 0) {
    ok = false;
    err = errno;
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    throw Error("cannot write \"" + path.string() + "\": " + Reason(err));
  }
}

void CopyFileAtomic(const Path& from, const Path& to) {
  std::string bytes;
  if (!ReadFile(from, bytes)) throw Error("cannot read \"" + from.string() + "\"");
  WriteFileAtomic(to, bytes);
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
  try {
    WriteFileAtomic(path, ToCrLf(text));
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace platform::fs
