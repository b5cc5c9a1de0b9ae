// File-system services: native paths, case-insensitive lookup, exclusive
// temporary folders, atomic saves and the CR LF text form of the Windows
// program's files.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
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
  Error(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}

  // The reason alone ("not a regular file"), for callers that name the file
  // their own way; empty when the text has no separate reason.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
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
// An existing regular file that this process may write.
bool IsWritableFile(const Path& file);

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
// everything below it when the object goes away. The process holds a lock on
// it meanwhile, so that a later run tells it from the leftover of a run that
// was killed (see RemoveDeadTempFolders).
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
  void Release() noexcept;

  Path path_;
  int lock_ = -1;
  int maker_ = 0;  // the process that made it: a forked child never removes it
};

// How long a temporary must have been left alone before a run may take it
// for a leftover: a run of an older version holds no lock on its own.
constexpr std::chrono::seconds kLeftoverAge{60};

// Removes the folders `parent`/<prefix><decimal digits><suffix> (as TempFolder
// names them) that are leftovers of runs that died: ours, unlocked, and left
// alone for kLeftoverAge. A folder that a running process holds, another
// user's and a link are kept. Returns how many were removed.
std::size_t RemoveDeadTempFolders(const Path& parent, const std::string& prefix, const std::string& suffix = "");
// The same, once per process for each set of arguments; later calls do
// nothing.
void RemoveDeadTempFoldersOnce(const Path& parent, const std::string& prefix, const std::string& suffix = "");

// What tells one state of a file from another without reading it: the file
// (device and inode, new after every atomic replace), its size and its
// modification time to the nanosecond.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
  }
  friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};
// Links followed; nothing when the file's status cannot be read.
std::optional<FileIdentity> IdentityOf(const Path& path);

// The modification time of a file or folder (links followed); nothing when
// its status cannot be read.
std::optional<std::chrono::system_clock::time_point> ModificationTime(const Path& path);
// Sets the modification time; false when it cannot be set.
bool SetModificationTime(const Path& path, std::chrono::system_clock::time_point when);

// Whether a symbolic link as the last part of a path is followed.
enum class FinalLink { Follow, Refuse };

// Reads the whole of a regular file. A folder, a FIFO, a device or a socket is
// refused at once ("not a regular file"), without waiting on it or touching
// it; so is a file larger than `maxBytes`, and with FinalLink::Refuse a name
// that is a symbolic link ("a symbolic link, not followed"). Throws Error
// naming the file and the reason (the system's own, such as "No such file or
// directory").
std::string ReadRegularFile(const Path& path, std::uint64_t maxBytes = UINT64_MAX,
                            FinalLink links = FinalLink::Follow);
// The same as a result: false when the file cannot be read.
bool ReadFile(const Path& path, std::string& out);

// Replaces `path` with `bytes` through a temporary file beside it, checking
// every write and the close before renaming it over the target and syncing
// the folder, so the old content survives any failure and the new one a crash.
// A symbolic link at `path` is replaced, never followed: a link planted in a
// shared folder cannot turn the write onto another file. Leftover temporaries
// of the same target from runs that died are removed. Throws Error naming the
// file and the reason.
void WriteFileAtomic(const Path& path, std::string_view bytes);
// Takes each piece of a file's bytes; false stops the one handing them out.
using PieceSink = std::function<bool(std::string_view piece)>;
// The same for a file handed out a piece at a time, so that a large one need
// not be put together in memory first: `pieces` gives the sink each piece in
// order, `size` bytes in all, and stops when the sink returns false. It may
// be called twice (to compare with the file there, then to write) and must
// give the same bytes each time.
void WriteFileAtomic(const Path& path, std::uint64_t size, const std::function<void(const PieceSink&)>& pieces);

// Files that are made again whenever they are lost: generated pages,
// scripts and pictures. While a GeneratedFiles scope is open on a thread, the
// atomic writes of that thread (WriteFileAtomic and what is built on it)
// still go through a temporary file and a rename, so no reader ever sees half
// a file and a failed write never replaces a good one; but they are not
// flushed to disk. A flush guards against a power cut in the seconds after
// the write, and costs a wait on the disk that, on a busy machine, can take
// longer than the whole generation; a generated file such a cut loses is
// made again from the saved document, which is flushed. Scopes nest.
class GeneratedFiles {
 public:
  GeneratedFiles();
  ~GeneratedFiles();
  GeneratedFiles(const GeneratedFiles&) = delete;
  GeneratedFiles& operator=(const GeneratedFiles&) = delete;
};

// While an UnchangedFilesKept scope is open on a thread, the atomic writes of
// that thread leave a regular file (not a link) that already holds exactly
// the bytes to be written as it is: its time, inode and permissions stay, so
// that whatever watches the folder (a site upload, a re-run's check) sees only
// what really changed. Scopes nest.
class UnchangedFilesKept {
 public:
  UnchangedFilesKept();
  ~UnchangedFilesKept();
  UnchangedFilesKept(const UnchangedFilesKept&) = delete;
  UnchangedFilesKept& operator=(const UnchangedFilesKept&) = delete;
  // Whether a scope is open on this thread.
  static bool Active();
};

// One value for what a folder holds now: the names, kinds, sizes, times (to
// the nanosecond) and inodes of its files, and the names of its folders, with
// `recursive` of everything below them; links are not followed. Equal values tell that nothing was added, removed
// or written meanwhile, without reading any file; a missing folder has a
// value of its own. Names for which `skip` answers true are left out.
std::string FolderStamp(const Path& folder, bool recursive,
                        const std::function<bool(const std::string& name)>& skip = {});

// WriteFileAtomic for a file the user keeps as their own: a menu document, a
// settings file, a page they edit. A symbolic link at `path` that the running
// user owns is followed (a settings file kept in another folder through a
// link stays there), hop by hop; a link that someone else owns is replaced as
// WriteFileAtomic replaces it, since only they could have planted it.
void SaveOwnFileAtomic(const Path& path, std::string_view bytes);

// Throws Error, naming the file and the reason, when WriteFileAtomic could
// not replace `path` now: it is no regular file, it may not be written (a
// file without any write permission counts as read-only whoever runs), or
// its folder takes no new file. Lets a caller refuse before it starts work
// whose result could not be kept.
void CheckReplaceable(const Path& path);

// Replaces `to` with a copy of the regular file `from` the way
// WriteFileAtomic replaces a file; throws Error naming the file and the reason.
void CopyFileAtomic(const Path& from, const Path& to);

// Makes `to` a copy of the regular file `from` unless something stands at
// `to` already: the copy is written beside it as a file without a name
// (where the file system has none, under a temporary name, whose leftovers
// the next copy removes as WriteFileAtomic does), synced and then linked into
// place, so `to` never holds part of a copy, a run killed meanwhile leaves
// nothing, and a file that another process put there first is kept. False
// when `to` existed; throws Error naming the file and the reason.
bool CopyFileIfAbsent(const Path& from, const Path& to);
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
