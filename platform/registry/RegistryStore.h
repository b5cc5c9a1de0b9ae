// A file-backed stand-in for the Windows registry: one human-readable file per
// root, keys and value names compared without regard to case, typed values kept
// as bytes. Writes are serialised across processes by a lock file and land
// atomically (temporary file, then rename), so concurrent writers lose nothing
// and a reader never sees half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Root { ClassesRoot, CurrentConfig, CurrentUser, DynData, LocalMachine, Users };

// Value types, numbered as the registry numbers them.
enum : std::uint32_t {
  kNone = 0,
  kString = 1,
  kExpandString = 2,
  kBinary = 3,
  kDword = 4,
  kDwordBigEndian = 5,
  kLink = 6,
  kMultiString = 7,
};

struct Value {
  std::uint32_t type = kNone;
  std::string data;  // the stored bytes; strings carry their terminating NUL
};

enum class Status {
  Ok,
  NotFound,      // no such key or value
  AccessDenied,  // the root's file or folder cannot be written
  Corrupt,       // the machine root's file cannot be parsed; it is left untouched
  IoError,
};

// The root for one of the six full root names ("HKEY_CURRENT_USER"), compared
// ignoring case. Short forms such as "HKCU" are not roots.
std::optional<Root> RootFromName(std::string_view name);
const char* RootName(Root root);

// The file that holds a root. The local machine lives in the first machine-wide
// configuration folder (often not writable: its writes then fail with
// AccessDenied, as they would for an ordinary user); the others below the
// user's configuration folder.
std::filesystem::path StoreFile(Root root);

// `subKey` is the path below the root, its parts without separators; empty
// addresses the root itself.
bool KeyExists(Root root, const std::vector<std::string>& subKey);
// Creates the key and every missing parent; `created` tells whether it is new.
Status CreateKey(Root root, const std::vector<std::string>& subKey, bool& created);
Status GetValue(Root root, const std::vector<std::string>& subKey, std::string_view name, Value& out);
// Writes into an existing key only, as the registry does.
Status SetValue(Root root, const std::vector<std::string>& subKey, std::string_view name, const Value& value);
// Removes one value of the key; NotFound when the key or the value is missing.
Status DeleteValue(Root root, const std::vector<std::string>& subKey, std::string_view name);
// Removes the key with every key and value below it; NotFound when there is
// no such key. The root itself cannot be removed (AccessDenied).
Status DeleteKey(Root root, const std::vector<std::string>& subKey);

// One key of a listing: its path below the root (parts joined by
// backslashes, as stored) and its values.
struct KeyListing {
  std::string path;
  std::vector<std::pair<std::string, Value>> values;
};
// The key and every key below it, parents before children; NotFound when
// there is no such key.
Status ListTree(Root root, const std::vector<std::string>& subKey, std::vector<KeyListing>& out);

// The user's own roots (all but the local machine) always answer: a damaged
// file is renamed "<file>.damaged-<time>" and the root starts empty; a file
// or folder that cannot be read or written makes the root live in memory for
// the rest of the process. Each such event leaves one notice, in the
// program's words, for the program to show; this hands them over once.
std::vector<std::string> TakeNotices();
// True once the root lives in memory: what is written now is not kept.
bool RunsFromMemory(Root root);
// Whether what is written to the root will be kept. A user root whose folder
// cannot be written moves into memory now, with its notice, rather than at
// the first write; false then.
bool EnsureWritable(Root root);

// Points every root at files in one folder while the object lives (tests and
// isolated runs); restores the previous location afterwards.
class ScopedStoreFolder {
 public:
  explicit ScopedStoreFolder(std::filesystem::path folder);
  ~ScopedStoreFolder();
  ScopedStoreFolder(const ScopedStoreFolder&) = delete;
  ScopedStoreFolder& operator=(const ScopedStoreFolder&) = delete;

 private:
  std::optional<std::filesystem::path> previous_;
};

}  // namespace platform::registry
