// Texts of paths and URLs, the add-in's temporary folder, and the small file
// and INI services of the hand-over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/Files.h"

namespace addin {

// The separator the add-in joins file-system paths with.
constexpr char kPathSeparator = '/';

// The folder for the hand-over files, with a trailing separator: the
// process's private temporary root (platform::fs::PrivateTempRoot), never a
// folder shared with other users; "/" when none can be made.
std::string GetTempFolder();

// `a` and `b` with exactly one `separator` between them; only that
// character counts at the seam. An empty part gives the other one.
std::string JoinPath(const std::string& a, const std::string& b, char separator);
// JoinPath with '/', then every '\' turned into '/'.
std::string JoinUrlPath(const std::string& a, const std::string& b);
// The text after the last '\' or '/'; the whole text without either.
std::string GetFileNamePart(const std::string& path);
// The text before the file-name part, without the one separator ending it.
std::string GetFolderPart(const std::string& path);
// Drops "file:///" before a drive letter, else "file://", else "file:".
// Nothing is unescaped and separators stay.
std::string FileUrlToPath(const std::string& text);
std::string ToBackslashes(std::string text);
std::string ToForwardSlashes(std::string text);

// The folder of one hand-over, made afresh below GetTempFolder() for each,
// so that two hand-overs at once (two page editors, two sites) never share
// the hand-over file or a result file; it goes, with everything in it, when
// the object does.
class HandOverFolder {
 public:
  // AddinException "Unable to write to file: <its temp.ini>" when no folder
  // can be made.
  HandOverFolder();
  // With a trailing separator.
  const std::string& Path() const { return path_; }

 private:
  std::optional<platform::fs::TempFolder> folder_;
  std::string path_;
};

std::string GetHandOverFilePath(const HandOverFolder& folder);
std::string GetResultFilePath(const HandOverFolder& folder, int menuNumber);
std::string GetMenuFilesFolder(const std::string& webRoot);

// The relative path from the folder of the file `file` to the folder
// `folder`, with '/' between parts: "." for the same folder, ".." for one
// level up, "./sub" below; a trailing separator of `folder` is kept. Both
// must be absolute, in the same form (drive-letter paths compared without
// regard to case, POSIX paths exactly) and on the same drive; otherwise
// nothing.
std::optional<std::string> RelativePathFromFileToFolder(const std::string& file, const std::string& folder);

// The value of the decimal digits that begin `text`; nothing when there are
// none or the value does not fit an int.
std::optional<int> ParseLeadingNumber(std::string_view text);

// Writes `text` with every line feed as CR LF, creating or truncating the
// file (never through a symbolic link); AddinException "Unable to write to
// file: <path>".
void SaveStringToFile(const std::string& path, const std::string& text);
// Reads a regular file whole with every CR LF as a line feed; AddinException
// "Unable to read from file: <path>" (also for anything but a regular file,
// a symbolic link, or a file above 64 MiB).
std::string LoadStringFromFile(const std::string& path);
// The key's value as the profile rules give it; empty when missing.
std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key);
// False for an empty path; true when nothing is there; otherwise whether
// deleting it worked (a folder is not deleted).
bool DeleteFileIfExists(const std::string& path);

}  // namespace addin
