#include "generator/GeneratorUtilities.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/text/CodePage.h"
#include "platform/text/NoCase.h"

namespace stdfs = std::filesystem;
using platform::fs::ToNative;
using platform::text::EqualsNoCase;
using platform::text::FoldAscii;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A drive path ("C:\web") kept in a document made on Windows names no folder
// here; taken as a relative path it would land below whatever the current
// directory is, so the file operations refuse it like a missing file.
std::optional<stdfs::path> FsPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  if (path.empty() || drive) return std::nullopt;
  return ToNative(path);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Greedy matching with one back-tracking point per '*': linear for the
// patterns in use and never exponential for hostile ones.
bool MatchWildcard(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct FolderEntry {
  std::string name;
  bool folder = false;
};

// The entries of a folder in name order; a link counts as a file, so that
// nothing below a link to a folder is ever visited.
std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::optional<stdfs::path> native = FsPath(folder);
  if (!native) return entries;
  std::error_code ec;
  stdfs::directory_iterator it(*native, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    const stdfs::file_status status = it->symlink_status(sec);
    entries.push_back({it->path().filename().string(), !sec && stdfs::is_directory(status)});
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int c = platform::text::CompareNoCase(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries;
}

std::string JoinFs(const std::string& folder, const std::string& name) {
  return JoinPath(folder, name, PathSeparator::Slash);
}

}  // namespace

// ---- files and folders ----------------------------------------------------------

bool ReadTextFile(const std::string& path, std::string& text) {
  text.clear();
  const std::optional<stdfs::path> native = FsPath(path);
  return native && platform::fs::ReadTextFile(*native, text);
}

bool WriteTextFile(const std::string& path, std::string_view text) {
  const std::optional<stdfs::path> native = FsPath(path);
  return native && platform::fs::WriteTextFile(*native, text);
}

bool FileExists(const std::string& path) {
  const std::optional<stdfs::path> native = FsPath(path);
  if (!native) return false;
  const auto when = platform::fs::ModificationTime(*native);
  // 1901-01-01 00:00:00 UTC: the first moment of a calendar year after 1900.
  constexpr std::int64_t kYear1901 = -2177452800;
  return when && std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count() >= kYear1901;
}

bool MakeFileWritable(const std::string& path) {
  const std::optional<stdfs::path> native = FsPath(path);
  std::error_code ec;
  if (!native || !stdfs::exists(*native, ec)) return false;
  stdfs::permissions(*native, stdfs::perms::owner_write, stdfs::perm_options::add, ec);
  return true;
}

bool CopyFileOver(const std::string& source, const std::string& destination) {
  std::string error;
  return CopyFileOver(source, destination, error);
}

bool CopyFileOver(const std::string& source, const std::string& destination, std::string& error) {
  const std::optional<stdfs::path> from = FsPath(source);
  const std::optional<stdfs::path> to = FsPath(destination);
  if (!from) {
    error = "cannot read \"" + source + "\"";
    return false;
  }
  if (!to) {
    error = "cannot write \"" + destination + "\"";
    return false;
  }
  try {
    platform::fs::CopyFileAtomic(*from, *to);
    return true;
  } catch (const platform::fs::Error& e) {
    error = e.what();
    return false;
  }
}

bool CreateFolderPath(const std::string& folder) {
  if (folder.empty()) return true;
  const std::optional<stdfs::path> native = FsPath(folder);
  if (!native) return false;
  std::error_code ec;
  stdfs::create_directories(*native, ec);
  return stdfs::is_directory(*native, ec);
}

void DeleteFolderFiles(const std::string& folder, std::string_view pattern, bool recursive) {
  if (folder.empty()) return;
  for (const FolderEntry& entry : ListFolder(folder)) {
    const std::string path = JoinFs(folder, entry.name);
    std::error_code ec;
    if (entry.folder) {
      if (recursive && entry.name[0] != '.') {
        DeleteFolderFiles(path, pattern, true);
        stdfs::remove(ToNative(path), ec);  // fails, as it should, while files that did not match remain
      }
    } else if (WildcardMatch(entry.name, pattern)) {
      stdfs::remove(ToNative(path), ec);
    }
  }
}

void FindFiles(const std::string& folder, std::string_view pattern, StringList& found, bool recursive) {
  for (const FolderEntry& entry : ListFolder(folder)) {
    const std::string path = JoinFs(folder, entry.name);
    if (entry.folder) {
      if (recursive && entry.name[0] != '.') FindFiles(path, pattern, found, true);
    } else if (WildcardMatch(entry.name, pattern)) {
      found.push_back(path);
    }
  }
}

bool WildcardMatch(std::string_view text, std::string_view pattern) {
  if (MatchWildcard(text, pattern)) return true;
  const std::size_t n = pattern.size();
  if (n >= 2 && pattern[n - 2] == '.' && (pattern[n - 1] == '*' || pattern[n - 1] == '?')) {
    return MatchWildcard(text, pattern.substr(0, n - 2));
  }
  return false;
}

std::string FindSchemeImage(const std::string& programFolder, std::string_view name) {
  const stdfs::path graphics = FindProgramFileIn(programFolder, JoinFs(GraphicsFolderName(), std::string(name)));
  std::error_code ec;
  if (stdfs::is_regular_file(graphics, ec) && stdfs::file_size(graphics, ec) > 0 && !ec) return graphics.string();
  return FindProgramFileIn(programFolder, JoinFs(SchemesFolderName(), std::string(name)));
}

// ---- paths and names --------------------------------------------------------------

std::string GetFolderPart(std::string_view path, int* position) {
  const std::size_t sep = path.find_last_of("\\/");
  if (position != nullptr) *position = sep == std::string_view::npos ? -1 : static_cast<int>(sep);
  if (sep == std::string_view::npos) return std::string();
  return std::string(path.substr(0, sep));
}

std::string GetFileNamePart(std::string_view path, int position) {
  std::size_t start = 0;
  if (position >= 0) {
    start = static_cast<std::size_t>(position) + 1;
  } else {
    const std::size_t sep = path.find_last_of("\\/");
    start = sep == std::string_view::npos ? 0 : sep + 1;
  }
  if (start >= path.size()) return std::string();
  return std::string(path.substr(start));
}

std::string GetFileTitle(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return IsSeparator(c) || c == '\0'; });
}

std::string GetTempFolder() { return platform::fs::PrivateTempRoot().string(); }

std::string GetTempFileName() {
  try {
    return platform::fs::MakeUniqueFile(platform::fs::PrivateTempRoot() / "KVTemp", "qdr").string();
  } catch (const platform::fs::Error&) {
    return std::string();
  }
}

platform::fs::TempFolder CreateUniqueTempFolder(const std::string& base) {
  return platform::fs::TempFolder(ToNative(base) / "KVTemp", "~KVUP");
}

std::string GetProgramFilePath(std::string_view relative) { return FindProgramFile(std::string(relative)); }

// ---- texts ----------------------------------------------------------------------------

void QuoteHtmlAttribute(std::string& text) {
  if (text.find('"') == std::string::npos && text.find('\\') == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '\\') {
      out += "&#92;";
    } else {
      out.push_back(c);
    }
  }
  text = std::move(out);
}

std::string EscapeXml(std::string_view text, unsigned codePage) {
  const std::string utf8 = ConvertToUtf8(text, 0, codePage);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string ConvertToUtf8(std::string_view text, int length, unsigned codePage) {
  if (length > 0 && static_cast<std::size_t>(length) < text.size()) text = text.substr(0, static_cast<std::size_t>(length));
  return platform::text::ToUtf8(text, codePage);
}

std::string UrlPathSegment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kUnsafe = " \"#%'<>?\\`";
  std::string url;
  url.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || kUnsafe.find(c) != std::string_view::npos) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    } else {
      url += c;
    }
  }
  return url;
}

bool IsAbsoluteUrl(std::string_view text) {
  if (text.empty() || IsSeparator(text[0])) return false;
  for (std::string_view prefix : {"http:/", "https:", "file:/", "ftp://", "mailto:", "javascript:"}) {
    if (StartsWithNoCase(text, prefix)) return true;
  }
  return false;
}

void NormalizeUrl(std::string& text, bool slashes) {
  const std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  if (StartsWithNoCase(text, "file://")) {
    text.erase(0, 7);
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
    if (text.size() >= 2 && text[1] == '|') text[1] = ':';
  } else if (StartsWithNoCase(text, "http://")) {
    text.erase(0, 7);
  } else if (StartsWithNoCase(text, "https:/")) {
    text.erase(0, std::min<std::size_t>(8, text.size()));
  }
  if (StartsWithNoCase(text, "www.")) text.erase(0, 4);
  if (slashes) std::replace(text.begin(), text.end(), '\\', '/');
  // The port between the host and the first '/'. A colon in the second place
  // is a drive letter ("c:"), not a port.
  const std::size_t slash = text.find('/');
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos && colon != 1 && (slash == std::string::npos || colon < slash)) {
    text.erase(colon, slash == std::string::npos ? std::string::npos : slash - colon);
  }
}

std::string FormatFixed(double value, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// ---- user interface ------------------------------------------------------------------

bool PumpMessages() {
  static std::atomic<unsigned> calls{0};
  const bool idle = (++calls % 51) == 0;
  if (!platform::ui::Current().PumpEvents(idle)) {
    std::fflush(nullptr);
    std::exit(1);
  }
  return true;
}

platform::ui::Answer ShowMessageBox(const std::string& text, const std::string& caption,
                                    platform::ui::Buttons buttons, platform::ui::Icon icon,
                                    platform::ui::Answer defaultAnswer) {
  platform::ui::MessageBox box;
  box.text = text;
  box.caption = caption;
  box.buttons = buttons;
  box.icon = icon;
  box.defaultAnswer = defaultAnswer;
  return platform::ui::Show(box);
}
