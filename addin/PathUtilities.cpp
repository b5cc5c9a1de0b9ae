/*
 * Converts and joins paths and file URLs as plain text, without looking at the disk, and does the
 * file work of a hand-over. A HandOverFolder is made below the temporary folder first, and the
 * paths of the hand-over and result files are built from it, so they are good only while that
 * object lives. Saving writes line feeds as CR LF and loading folds them back. File failures while
 * saving or loading raise AddinException with the path, and descriptors are closed before the
 * exception leaves.
 */
#include "addin/PathUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "addin/AddinErrors.h"
#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"
#include "platform/text/NoCase.h"

namespace addin {
namespace {

// The limit is applied twice in LoadStringFromFile: to the size reported at opening and to the
// text as it grows.
constexpr std::size_t kMaxLoadBytes = 64u << 20;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last part is stored too. Empty parts are
  // dropped: "/a//b/" gives "a" and "b", and "/" gives no parts.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool HasDrive(const std::string& path) {
  // The separator after the colon is required, so "C:/x" counts as a drive path but "C:x", which
  // is relative to the drive's current folder, does not.
  return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && IsSeparator(path[2]);
}

}  // namespace

std::string GetTempFolder() {
  try {
    return WithSeparator(platform::fs::PrivateTempRoot().string());
  } catch (const platform::fs::Error&) {
    // Nowhere to write: the root folder, where an ordinary user's writes fail.
    return "/";
  }
}

std::string JoinPath(const std::string& a, const std::string& b, char separator) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool aEnds = a.back() == separator;
  const bool bStarts = b.front() == separator;
  if (aEnds && bStarts) return a + b.substr(1);
  if (aEnds || bStarts) return a + b;
  return a + separator + b;
}

std::string JoinUrlPath(const std::string& a, const std::string& b) { return ToForwardSlashes(JoinPath(a, b, '/')); }

std::string GetFileNamePart(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string GetFolderPart(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/");
  // A file directly below the root, such as "/x.tws", gives an empty text, just like a name
  // without a folder.
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string FileUrlToPath(const std::string& text) {
  const std::string_view t(text);
  if (t.substr(0, 8) == "file:///" && HasDrive(text.substr(8))) return text.substr(8);
  // A POSIX path keeps the slash that makes it absolute.
  if (t.substr(0, 7) == "file://") return text.substr(7);
  if (t.substr(0, 5) == "file:") return text.substr(5);
  return text;
}

std::string ToBackslashes(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

std::string ToForwardSlashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

HandOverFolder::HandOverFolder() {
  const std::string temp = GetTempFolder();
  try {
    // The member is an optional so that it can be built inside the try block, once the temporary
    // folder is known. If GetTempFolder had to fall back to "/", an ordinary user's attempt fails
    // here and becomes the AddinException below.
    folder_.emplace(temp, "handover-");
  } catch (const platform::fs::Error&) {
    throw AddinException("Unable to write to file: " + JoinPath(temp, "temp.ini", kPathSeparator));
  }
  path_ = WithSeparator(folder_->path().string());
}

std::string GetHandOverFilePath(const HandOverFolder& folder) {
  return JoinPath(folder.Path(), "temp.ini", kPathSeparator);
}

std::string GetResultFilePath(const HandOverFolder& folder, int menuNumber) {
  return JoinPath(folder.Path(), "menu" + std::to_string(menuNumber) + ".txt", kPathSeparator);
}

std::string GetMenuFilesFolder(const std::string& webRoot) { return JoinUrlPath(webRoot, "menu-files"); }

std::optional<std::string> RelativePathFromFileToFolder(const std::string& file, const std::string& folder) {
  const bool driveForm = HasDrive(file);
  // A drive path and a POSIX path have no common root, so no relative path can join them.
  if (driveForm != HasDrive(folder)) return std::nullopt;
  if (!driveForm && (file.empty() || file[0] != '/' || folder.empty() || folder[0] != '/')) return std::nullopt;
  std::vector<std::string> from = SplitPath(file);
  const std::vector<std::string> to = SplitPath(folder);
  if (from.empty()) return std::nullopt;
  from.pop_back();  // the file's own name
  auto same = [driveForm](const std::string& x, const std::string& y) {
    return driveForm ? platform::text::EqualsNoCase(x, y) : x == y;
  };
  if (driveForm && !same(from.front(), to.front())) return std::nullopt;  // another drive

  // For the file "/w/a/b/p.htm" and the folder "/w/c", the parts are w, a, b and w, c, so common
  // is 1. The two parts left of the file's folder give "../..", and the rest of the target adds
  // "/c", making "../../c".
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && same(from[common], to[common])) ++common;
  std::string out;
  if (common == from.size()) {
    out = ".";
  } else {
    for (std::size_t i = common; i < from.size(); ++i) out += i == common ? ".." : "/..";
  }
  for (std::size_t i = common; i < to.size(); ++i) out += "/" + to[i];
  // The checks at the top have refused an empty folder, so back() is valid here.
  if (IsSeparator(folder.back())) out += "/";
  return out;
}

std::optional<int> ParseLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Testing after every digit keeps value small enough that the next multiplication cannot
    // overflow a long long. "12ab" gives 12, while "-5" and " 5" give nothing because they do not
    // begin with a digit.
    if (value > INT_MAX) return std::nullopt;
  }
  if (i == 0) return std::nullopt;
  return static_cast<int>(value);
}

void SaveStringToFile(const std::string& path, const std::string& text) {
  CheckArgument(!path.empty(), "SaveStringToFile", 1);
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // A CR LF already in the text becomes CR CR LF; LoadStringFromFile drops only the CR next to
    // the line feed, so the text comes back as it was.
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  const AddinException failure("Unable to write to file: " + path);
  // The mode 0600 applies only when the file is created; an existing file is emptied but keeps its
  // permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw failure;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done, and an interrupted
    // call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw failure;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a delayed write error only at close, so its result counts as part of
  // saving.
  if (::close(fd) != 0) throw failure;
}

std::string LoadStringFromFile(const std::string& path) {
  CheckArgument(!path.empty(), "LoadStringFromFile", 1);
  const AddinException failure("Unable to read from file: " + path);
  // Not blocking on open, so that a pipe planted under the name cannot hold
  // the add-in up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw failure;
  struct stat st {};
  // The checks use the open descriptor and not the path, so they apply to the very file that is
  // read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxLoadBytes) {
    ::close(fd);
    throw failure;
  }
  std::string text;
  char block[1024];
  // A CR is held back until the next character is known. The flag outlives the block, so a CR LF
  // split across two reads is still folded.
  bool pendingCr = false;
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + static_cast<std::size_t>(n) > kMaxLoadBytes) {
      ::close(fd);
      throw failure;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = block[i];
      if (pendingCr && c != '\n') text.push_back('\r');
      pendingCr = c == '\r';
      if (!pendingCr) text.push_back(c);
    }
  }
  // A CR that ends the file has no line feed after it and is kept.
  if (pendingCr) text.push_back('\r');
  ::close(fd);
  return text;
}

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key) {
  return platform::ini::ReadValue(file, section, key).value_or(std::string());
}

bool DeleteFileIfExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as present, and
  // unlink removes the link itself. Errors other than ENOENT give false.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace addin
