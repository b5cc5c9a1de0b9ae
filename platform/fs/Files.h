// File-system services: native paths, case-insensitive lookup, exclusive
// temporary folders, atomic saves and the CR LF text form of the Windows
// program's files.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::fs {

using Path = std::filesystem::path;

// Thrown by the operations that report through exceptions; the text names the
// file and the reason.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A path in the stored, Windows-style form ("schemes\a.kvs") as a native path.
// Only separators change; the bytes of names are kept as they are.
Path ToNative(std::string_view storedPath);

// The full path of the running executable, or nothing when it cannot be read.
std::optional<std::string> ModulePath();

// `path` itself when it exists; otherwise the existing path whose components
// match it ignoring ASCII case, component by component. When nothing matches
// the input is returned unchanged, so callers report the name they were given.
Path ResolveNoCase(const Path& path);
// The path to write to for `path`: its longest existing leading part matched
// ignoring ASCII case as ResolveNoCase matches it, the rest as given. So a
// file written under "graphics/Sub/x.gif" lands in an existing "Graphics/sub"
// rather than in a second folder that differs only in case.
Path ResolveNoCaseForWrite(const Path& path);

// An existing folder in which this process may create files.
bool IsWritableFolder(const Path& folder);

// The system temporary folder ($TMPDIR or /tmp).
Path TempRoot();

// The user's private temporary root, below which every temporary folder and
// file of the program goes, in $TMPDIR when set, else in $XDG_RUNTIME_DIR when
// that is a private folder of ours, else in /tmp: "velliard-<uid>", made with
// mode 0700 and used only when it is a folder of ours that no one else may
// enter (not a link). When another holds that name, a new folder
// "velliard-<uid>-XXXXXX" of this process, removed when the process ends.
// Throws Error when none can be had.
Path PrivateTempRoot();

// Makes `parent` (with its parents) and then a new folder in it named
// `prefix` + a random decimal number + `suffix`, never one that existed
// before; throws Error on failure. The folder stays when the caller is done.
Path MakeUniqueFolder(const Path& parent, const std::string& prefix, const std::string& suffix = "");

// Makes `folder` (with its parents) and then a new empty file in it named
// `prefix` + random characters, never one that existed before; throws Error.
Path MakeUniqueFile(const Path& folder, const std::string& prefix);

// A folder created exclusively (never one that existed before) and removed with
// everything below it when the object goes away.
class TempFolder {
 public:
  // Makes `parent` (with its parents) and then a new folder in it named
  // `prefix` + a random decimal number + `suffix`; throws Error on failure.
  TempFolder(const Path& parent, const std::string& prefix, const std::string& suffix = "");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;

  const Path& path() const { return path_; }

 private:
  Path path_;
};

// The modification time of a file or folder (links followed); nothing when
// its status cannot be read.
std::optional<std::chrono::system_clock::time_point> ModificationTime(const Path& path);
// Sets the modification time; false when it cannot be set.
bool SetModificationTime(const Path& path, std::chrono::system_clock::time_point when);

// Reads the whole file; false when it cannot be opened or read.
bool ReadFile(const Path& path, std::string& out);

// Replaces `path` with `bytes` through a temporary file beside it, checking
// every write and the close before renaming it over the target, so the old
// content survives any failure. A symbolic link is followed and its target
// replaced. Throws Error naming the file and the reason.
void WriteFileAtomic(const Path& path, std::string_view bytes);

// Replaces `to` with a copy of the regular file `from` the way
// WriteFileAtomic replaces a file; throws Error naming the file and the reason.
void CopyFileAtomic(const Path& from, const Path& to);

// A read-only stdio stream over `bytes`, which must outlive it; null when none
// can be made. Lets readers written for files read what is held in memory.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenMemoryStream(std::string_view bytes);

// Text as the Windows program wrote it: every LF not already preceded by CR
// becomes CR LF.
std::string ToCrLf(std::string_view text);
// Text as read: every CR LF becomes LF; lone CRs stay.
std::string FromCrLf(std::string_view text);

// Reads a text file accepting CR LF and LF line ends.
bool ReadTextFile(const Path& path, std::string& out);
// Writes a text file with CR LF line ends, atomically; false on any failure.
bool WriteTextFile(const Path& path, std::string_view text);

}  // namespace platform::fs
