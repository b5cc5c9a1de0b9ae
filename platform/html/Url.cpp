/*
 * Resolves addresses by text, apart from one look at the disk to tell a folder from a file.
 * CombineUrl splits the base into a fixed prefix (scheme and authority) and a path, reduces that
 * path to its folder, appends the relative address and lets the normaliser remove the dot steps.
 * FilePathOfUrl goes the other way, from an address to a name on disk, and shares the scheme test,
 * so both agree on what counts as local.
 */
#include "platform/html/Url.h"

#include <sys/stat.h>

#include <cctype>

#include <vector>

namespace platform::html {
namespace {

constexpr char kFileScheme[] = "file://";

// Length of a "scheme:" prefix; 0 when there is none. One letter before the
// colon is a drive, not a scheme.
std::size_t SchemeLength(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.')) {
    ++i;
  }
  if (i < 2 || i >= s.size() || s[i] != ':' || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  return i + 1;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves "." and ".." in a path, keeping its query and fragment.
std::string Normalise(const std::string& path) {
  // Split off first, so that slashes and dots inside a query are not taken for path steps.
  const std::size_t cut = path.find_first_of("?#");
  const std::string head = path.substr(0, cut);
  const std::string tail = cut == std::string::npos ? std::string() : path.substr(cut);
  const bool absolute = !head.empty() && head[0] == '/';
  std::vector<std::string> parts;
  std::size_t i = 0;
  // The "<=" allows one more round after a final slash; its empty part is what keeps that slash in
  // the result.
  while (i <= head.size()) {
    std::size_t j = head.find('/', i);
    if (j == std::string::npos) j = head.size();
    std::string part = head.substr(i, j - i);
    if (part == "..") {
      // A ".." that could not be resolved stays in a relative path, so "../../x" keeps both steps;
      // in an absolute path it is dropped and "/../x" becomes "/x".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (part != "." && !(part.empty() && j < head.size())) {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out + tail;
}

// The result ends with "/" or is empty, so a relative name can be appended directly.
std::string FolderOf(const std::string& base, bool local) {
  const std::size_t cut = base.find_first_of("?#");
  std::string path = base.substr(0, cut);
  if (!path.empty() && path.back() == '/') return path;
  if (local && IsFolder(path)) return path + '/';
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string CombineUrl(const std::string& base, const std::string& relative) {
  if (relative.empty()) return base;
  if (SchemeLength(relative) != 0) return relative;
  // Only the fragment changes, the base's query stays: "a.htm?q#x" with "#y" gives "a.htm?q#y".
  if (relative[0] == '#') return base.substr(0, base.find('#')) + relative;

  std::string prefix;
  std::string path = base;
  const std::size_t scheme = SchemeLength(base);
  bool local = scheme == 0;
  // Tested before the general scheme branch, which "file:" would also enter, because only local
  // paths may be looked up on disk.
  if (base.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0) {
    prefix = kFileScheme;
    path = base.substr(prefix.size());
    local = true;
  } else if (scheme != 0) {
    // scheme://authority/path: the authority stays.
    std::size_t start = scheme;
    if (base.compare(scheme, 2, "//") == 0) {
      const std::size_t slash = base.find('/', scheme + 2);
      start = slash == std::string::npos ? base.size() : slash;
    }
    prefix = base.substr(0, start);
    path = base.substr(start);
    if (path.empty()) path = "/";
  }
  if (relative[0] == '/') return prefix + Normalise(relative);
  return prefix + Normalise(FolderOf(path, local) + relative);
}

std::optional<std::string> FilePathOfUrl(const std::string& url) {
  std::string path;
  if (url.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0) {
    const std::string rest = url.substr(sizeof kFileScheme - 1);
    // "%XX" escapes are only undone in URLs; plain paths keep their bytes.
    for (std::size_t i = 0; i < rest.size(); ++i) {
      // Both digits are checked first, so std::stoi cannot throw, and a cut-off "%4" at the end
      // stays as text. The test for "?" and "#" sees only raw characters, so "%23" puts a "#" into
      // the path without ending it.
      if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
        path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else if (rest[i] == '?' || rest[i] == '#') {
        break;
      } else {
        path += rest[i];
      }
    }
    return path;
  }
  if (SchemeLength(url) != 0) return std::nullopt;
  return url.substr(0, url.find_first_of("?#"));
}

}  // namespace platform::html
