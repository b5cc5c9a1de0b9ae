#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/text/NoCase.h"

namespace platform::registry {
namespace {

using text::EqualsNoCase;
using text::NoCaseLess;

using Values = std::map<std::string, Value, NoCaseLess>;
// Keys by their whole path below the root, parts joined by backslashes.
using Keys = std::map<std::string, Values, NoCaseLess>;

const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                                  "HKEY_DYN_DATA",     "HKEY_LOCAL_MACHINE",  "HKEY_USERS"};

// The shell-folders key, whose "Common AppData" value is the shared data folder.
const char* const kShellFolders[] = {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Explorer",
                                     "Shell Folders"};
const char kCommonAppData[] = "Common AppData";

std::mutex g_overrideLock;
std::optional<std::filesystem::path> g_override;

std::string JoinKey(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) {
    if (!s.empty()) s.push_back('\\');
    s += p;
  }
  return s;
}

bool IsShellFoldersPrefix(Root root, const std::vector<std::string>& subKey, bool whole) {
  constexpr std::size_t n = sizeof kShellFolders / sizeof kShellFolders[0];
  if (root != Root::LocalMachine || subKey.size() > n || (whole && subKey.size() != n)) return false;
  for (std::size_t i = 0; i < subKey.size(); ++i) {
    if (!EqualsNoCase(subKey[i], kShellFolders[i])) return false;
  }
  return true;
}

// ---- the file form ---------------------------------------------------------

const char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// Reads a quoted string at `pos`; leaves `pos` after the closing quote.
bool Unquote(std::string_view line, std::size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++pos >= line.size()) return false;
    const char e = line[pos];
    if (e == '\\' || e == '"') {
      out.push_back(e);
    } else if (e == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 && HexDigit(line[pos + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2])));
      pos += 2;
    } else {
      return false;
    }
  }
  return false;
}

std::string EncodeKey(std::string_view path) {
  std::string out;
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '%') {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool DecodeKey(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size() || HexDigit(in[i + 1]) < 0 || HexDigit(in[i + 2]) < 0) return false;
    out.push_back(static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
    i += 2;
  }
  return true;
}

bool IsPlainString(const Value& v) {
  if (v.type != kString && v.type != kExpandString) return false;
  if (v.data.empty() || v.data.back() != '\0') return false;
  return v.data.find('\0') == v.data.size() - 1;
}

std::string FormatData(const Value& v) {
  if (IsPlainString(v)) {
    return std::string(v.type == kString ? "sz:" : "expand_sz:") +
           Quote(std::string_view(v.data).substr(0, v.data.size() - 1));
  }
  if (v.type == kDword && v.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<std::size_t>(i)]);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    return buf;
  }
  std::string out = "hex(" + std::to_string(v.type) + "):";
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    const auto u = static_cast<unsigned char>(v.data[i]);
    if (i > 0) out.push_back(',');
    out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 15]);
  }
  return out;
}

bool ParseData(std::string_view s, Value& v) {
  auto startsWith = [&](std::string_view p) { return s.substr(0, p.size()) == p; };
  std::string text;
  std::size_t pos;
  if (startsWith("sz:") || startsWith("expand_sz:")) {
    v.type = startsWith("sz:") ? kString : kExpandString;
    pos = s.find(':') + 1;
    if (!Unquote(s, pos, text) || pos != s.size()) return false;
    v.data = text;
    v.data.push_back('\0');
    return true;
  }
  if (startsWith("dword:")) {
    const std::string_view digits = s.substr(6);
    if (digits.size() != 8) return false;
    std::uint32_t n = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return false;
      n = n * 16 + static_cast<std::uint32_t>(HexDigit(c));
    }
    v.type = kDword;
    v.data.assign(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) v.data[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return true;
  }
  if (startsWith("hex(")) {
    const std::size_t close = s.find("):");
    if (close == std::string_view::npos || close == 4 || close > 14) return false;
    std::uint64_t type = 0;
    for (char c : s.substr(4, close - 4)) {
      if (c < '0' || c > '9') return false;
      type = type * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (type > 0xffffffffu) return false;
    v.type = static_cast<std::uint32_t>(type);
    v.data.clear();
    std::string_view bytes = s.substr(close + 2);
    for (std::size_t i = 0; i < bytes.size();) {
      if (i + 2 > bytes.size() || HexDigit(bytes[i]) < 0 || HexDigit(bytes[i + 1]) < 0) return false;
      v.data.push_back(static_cast<char>(HexDigit(bytes[i]) * 16 + HexDigit(bytes[i + 1])));
      i += 2;
      if (i < bytes.size()) {
        if (bytes[i] != ',' || i + 1 == bytes.size()) return false;
        ++i;
      }
    }
    return true;
  }
  return false;
}

void AddWithParents(Keys& keys, const std::string& path) {
  for (std::size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1)) {
    keys.emplace(path.substr(0, pos), Values());
  }
  keys.emplace(path, Values());
}

bool Parse(std::string_view bytes, Keys& keys) {
  keys.clear();
  keys.emplace(std::string(), Values());  // the root key always exists
  Values* current = nullptr;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::string path;
      if (!DecodeKey(line.substr(1, line.size() - 2), path)) return false;
      if (path.find("\\\\") != std::string::npos || (!path.empty() && (path.front() == '\\' || path.back() == '\\'))) {
        return false;
      }
      AddWithParents(keys, path);
      current = &keys.find(path)->second;
      continue;
    }
    if (current == nullptr) return false;
    std::string name;
    std::size_t at = 0;
    if (line[0] == '@') {
      at = 1;
    } else if (!Unquote(line, at, name)) {
      return false;
    }
    if (at >= line.size() || line[at] != '=') return false;
    Value v;
    if (!ParseData(line.substr(at + 1), v)) return false;
    (*current)[name] = std::move(v);
  }
  return true;
}

std::string Serialize(const Keys& keys) {
  std::string out = "; Quandor registry store: one key per [section], one value per line\r\n";
  for (const auto& [path, values] : keys) {
    if (path.empty() && values.empty()) continue;
    out += "\r\n[" + EncodeKey(path) + "]\r\n";
    for (const auto& [name, value] : values) {
      out += name.empty() ? std::string("@") : Quote(name);
      out += "=" + FormatData(value) + "\r\n";
    }
  }
  return out;
}

Status FromErrno(int err) { return (err == EACCES || err == EPERM || err == EROFS) ? Status::AccessDenied : Status::IoError; }

// The user's own roots never keep a program from running: a damaged file is
// set aside and a store that cannot be written is kept in memory for the run.
// The machine-wide root stays as it is, read-only for ordinary users.
bool IsUserRoot(Root root) { return root != Root::LocalMachine; }

std::mutex g_memoryLock;
// Roots run from memory, by their file: a later override (another folder)
// starts afresh.
std::map<std::filesystem::path, Keys> g_memory;
std::vector<std::string> g_notices;

bool FromMemory(const std::filesystem::path& file, Keys& keys) {
  std::lock_guard<std::mutex> hold(g_memoryLock);
  const auto it = g_memory.find(file);
  if (it == g_memory.end()) return false;
  keys = it->second;
  return true;
}

// From now on the root lives in memory for this process, starting from
// `keys`; says so once.
template <typename Change>
Status ChangeInMemory(const std::filesystem::path& file, Keys keys, Change& change) {
  std::lock_guard<std::mutex> hold(g_memoryLock);
  auto it = g_memory.find(file);
  if (it == g_memory.end()) {
    it = g_memory.emplace(file, std::move(keys)).first;
    g_notices.push_back("The settings folder \"" + file.parent_path().string() +
                        "\" cannot be written: this run uses the settings it could read or the defaults, and "
                        "changes to them are not kept.");
  }
  bool changed = false;
  return change(it->second, changed);
}

std::string Timestamp() {
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  return when;
}

// Moves a damaged store file aside as "<file>.damaged-<time>", never over an
// earlier one; the caller holds the root's lock.
bool SetAside(const std::filesystem::path& file, std::string& aside) {
  const std::string base = file.string() + ".damaged-" + Timestamp();
  aside = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec) || std::filesystem::is_symlink(aside, ec); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  return ::rename(file.c_str(), aside.c_str()) == 0;
}

Status Recover(Root root, Keys& keys, bool locked);

// Reads the root. `locked` tells that the caller holds the root's lock.
Status Load(Root root, Keys& keys, bool locked = false) {
  const std::filesystem::path file = StoreFile(root);
  if (IsUserRoot(root) && FromMemory(file, keys)) return Status::Ok;
  std::string bytes;
  if (!fs::ReadFile(file, bytes)) {
    std::error_code ec;
    Parse({}, keys);
    if (!std::filesystem::exists(file, ec)) return Status::Ok;
    if (!IsUserRoot(root)) return Status::IoError;
    // Unreadable: the run goes on with the defaults and keeps the file.
    auto nothing = [](Keys&, bool&) { return Status::Ok; };
    return ChangeInMemory(file, keys, nothing);
  }
  if (Parse(bytes, keys)) return Status::Ok;
  if (!IsUserRoot(root)) return Status::Corrupt;
  return Recover(root, keys, locked);
}

// Runs `body` holding the root's lock file; false when the lock cannot be had.
template <typename Body>
bool WithLock(const std::filesystem::path& file, Status& failure, Body body) {
  const std::string lockPath = file.string() + ".lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) {
    failure = FromErrno(errno);
    return false;
  }
  while (::flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      failure = FromErrno(errno);
      ::close(lock);
      return false;
    }
  }
  body();
  ::close(lock);  // releases the lock
  return true;
}

// A damaged user store: under the lock (another process may have mended it
// meanwhile) it is read again and, still damaged, kept aside; the run starts
// with the defaults and says so.
Status Recover(Root root, Keys& keys, bool locked) {
  const std::filesystem::path file = StoreFile(root);
  auto attempt = [&] {
    std::string bytes;
    if (fs::ReadFile(file, bytes) && Parse(bytes, keys)) return;
    Parse({}, keys);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string aside;
    if (SetAside(file, aside)) {
      std::lock_guard<std::mutex> hold(g_memoryLock);
      g_notices.push_back("The settings file \"" + file.string() + "\" is damaged. It was kept as \"" + aside +
                          "\", and the program starts with the default settings.");
      return;
    }
    auto nothing = [](Keys&, bool&) { return Status::Ok; };
    ChangeInMemory(file, keys, nothing);
  };
  Status failure = Status::Ok;
  if (locked || !WithLock(file, failure, attempt)) {
    if (locked) {
      attempt();
    } else {
      // Without the lock nothing is renamed: the defaults, from memory.
      Parse({}, keys);
      auto nothing = [](Keys&, bool&) { return Status::Ok; };
      ChangeInMemory(file, keys, nothing);
    }
  }
  return Status::Ok;
}

// Runs `change` on the root's keys under the root's lock and saves the result
// when it reports a change.
template <typename Change>
Status Modify(Root root, Change change) {
  const std::filesystem::path file = StoreFile(root);
  const bool user = IsUserRoot(root);
  Keys keys;
  if (user && FromMemory(file, keys)) return ChangeInMemory(file, keys, change);
  // A folder or lock that cannot be had (not writable, a file in its place):
  // a user root goes on in memory.
  auto unwritable = [&](Status failure) {
    if (!user) return failure;
    Load(root, keys);
    return ChangeInMemory(file, keys, change);
  };
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return unwritable(FromErrno(ec.value()));
  Status status = Status::Ok;
  bool saveRefused = false;
  const bool held = WithLock(file, status, [&] {
    status = Load(root, keys, true);
    if (user && FromMemory(file, keys)) {
      // Load found it unreadable and moved the root into memory.
      saveRefused = true;
      return;
    }
    bool changed = false;
    if (status == Status::Ok) status = change(keys, changed);
    if (status == Status::Ok && changed) {
      try {
        fs::SaveOwnFileAtomic(file, Serialize(keys));
      } catch (const fs::Error&) {
        status = ::access(file.parent_path().c_str(), W_OK) != 0 ? Status::AccessDenied : Status::IoError;
        // The change is applied to the copy that goes on in memory.
        if (user) {
          Keys before;
          Load(root, before, true);
          keys = std::move(before);
          saveRefused = true;
        }
      }
    }
  });
  if (!held) return unwritable(status);
  if (saveRefused) return ChangeInMemory(file, keys, change);
  return status;
}

// Keys below `path` follow it directly in the folded order, because they all
// begin with `path` and a backslash.
template <typename Map>
auto SubtreeEnd(Map& keys, const std::string& path) {
  const std::string prefix = path + "\\";
  auto it = keys.lower_bound(prefix);
  while (it != keys.end() && it->first.size() > prefix.size() &&
         EqualsNoCase(std::string_view(it->first).substr(0, prefix.size()), prefix)) {
    ++it;
  }
  return it;
}

}  // namespace

std::optional<Root> RootFromName(std::string_view name) {
  for (std::size_t i = 0; i < sizeof kRootNames / sizeof kRootNames[0]; ++i) {
    if (EqualsNoCase(name, kRootNames[i])) return static_cast<Root>(i);
  }
  return std::nullopt;
}

const char* RootName(Root root) { return kRootNames[static_cast<std::size_t>(root)]; }

std::filesystem::path StoreFile(Root root) {
  const std::string file = std::string(RootName(root)) + ".reg";
  {
    std::lock_guard<std::mutex> hold(g_overrideLock);
    if (g_override) return *g_override / file;
  }
  if (root == Root::LocalMachine) return fs::ConfigDirs().front() / "Quandor" / "registry" / file;
  return fs::VendorConfigFolder() / "registry" / file;
}

bool KeyExists(Root root, const std::vector<std::string>& subKey) {
  if (IsShellFoldersPrefix(root, subKey, false)) return true;
  Keys keys;
  if (Load(root, keys) != Status::Ok) return false;
  return keys.count(JoinKey(subKey)) != 0;
}

Status CreateKey(Root root, const std::vector<std::string>& subKey, bool& created) {
  created = false;
  for (const std::string& part : subKey) {
    if (part.empty() || part.find('\\') != std::string::npos) return Status::NotFound;
  }
  const std::string path = JoinKey(subKey);
  return Modify(root, [&](Keys& keys, bool& changed) {
    if (keys.count(path) == 0) {
      AddWithParents(keys, path);
      created = changed = true;
    }
    return Status::Ok;
  });
}

Status GetValue(Root root, const std::vector<std::string>& subKey, std::string_view name, Value& out) {
  Keys keys;
  const Status status = Load(root, keys);
  if (status != Status::Ok) return status;
  const auto key = keys.find(JoinKey(subKey));
  if (key != keys.end()) {
    const auto value = key->second.find(name);
    if (value != key->second.end()) {
      out = value->second;
      return Status::Ok;
    }
  }
  if (IsShellFoldersPrefix(root, subKey, true) && EqualsNoCase(name, kCommonAppData)) {
    out.type = kString;
    out.data = fs::DataHome().string();
    out.data.push_back('\0');
    return Status::Ok;
  }
  return Status::NotFound;
}

Status SetValue(Root root, const std::vector<std::string>& subKey, std::string_view name, const Value& value) {
  const std::string path = JoinKey(subKey);
  const bool virtualKey = IsShellFoldersPrefix(root, subKey, false);
  return Modify(root, [&](Keys& keys, bool& changed) {
    auto key = keys.find(path);
    if (key == keys.end()) {
      if (!virtualKey) return Status::NotFound;
      AddWithParents(keys, path);
      key = keys.find(path);
    }
    auto existing = key->second.find(name);
    if (existing != key->second.end()) {
      existing->second = value;
    } else {
      key->second.emplace(std::string(name), value);
    }
    changed = true;
    return Status::Ok;
  });
}

Status DeleteValue(Root root, const std::vector<std::string>& subKey, std::string_view name) {
  const std::string path = JoinKey(subKey);
  return Modify(root, [&](Keys& keys, bool& changed) {
    const auto key = keys.find(path);
    if (key == keys.end()) return Status::NotFound;
    const auto value = key->second.find(name);
    if (value == key->second.end()) return Status::NotFound;
    key->second.erase(value);
    changed = true;
    return Status::Ok;
  });
}

Status DeleteKey(Root root, const std::vector<std::string>& subKey) {
  if (subKey.empty()) return Status::AccessDenied;
  const std::string path = JoinKey(subKey);
  return Modify(root, [&](Keys& keys, bool& changed) {
    const auto key = keys.find(path);
    if (key == keys.end()) return Status::NotFound;
    keys.erase(keys.lower_bound(path + "\\"), SubtreeEnd(keys, path));
    keys.erase(key);
    changed = true;
    return Status::Ok;
  });
}

Status ListTree(Root root, const std::vector<std::string>& subKey, std::vector<KeyListing>& out) {
  out.clear();
  Keys keys;
  const Status status = Load(root, keys);
  if (status != Status::Ok) return status;
  const std::string path = JoinKey(subKey);
  const auto key = keys.find(path);
  if (key == keys.end()) return Status::NotFound;
  auto add = [&](const Keys::value_type& entry) {
    KeyListing listing{entry.first, {}};
    for (const auto& value : entry.second) listing.values.emplace_back(value.first, value.second);
    out.push_back(std::move(listing));
  };
  add(*key);
  const auto end = path.empty() ? keys.end() : SubtreeEnd(keys, path);
  for (auto it = path.empty() ? std::next(key) : keys.lower_bound(path + "\\"); it != end; ++it) add(*it);
  return Status::Ok;
}

bool RunsFromMemory(Root root) {
  if (!IsUserRoot(root)) return false;
  const std::filesystem::path file = StoreFile(root);
  std::lock_guard<std::mutex> hold(g_memoryLock);
  return g_memory.count(file) != 0;
}

bool EnsureWritable(Root root) {
  if (RunsFromMemory(root)) return false;
  const std::filesystem::path file = StoreFile(root);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (!ec && ::access(file.parent_path().c_str(), W_OK | X_OK) == 0) return true;
  if (!IsUserRoot(root)) return false;
  Keys keys;
  Load(root, keys);
  auto nothing = [](Keys&, bool&) { return Status::Ok; };
  ChangeInMemory(file, keys, nothing);
  return false;
}

std::vector<std::string> TakeNotices() {
  std::lock_guard<std::mutex> hold(g_memoryLock);
  std::vector<std::string> notices;
  notices.swap(g_notices);
  return notices;
}

ScopedStoreFolder::ScopedStoreFolder(std::filesystem::path folder) {
  std::lock_guard<std::mutex> hold(g_overrideLock);
  previous_ = g_override;
  g_override = std::move(folder);
}

ScopedStoreFolder::~ScopedStoreFolder() {
  std::lock_guard<std::mutex> hold(g_overrideLock);
  g_override = previous_;
}

}  // namespace platform::registry
