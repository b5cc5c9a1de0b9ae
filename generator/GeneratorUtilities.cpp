/*
 * Gives the generator file, path, text and user-interface helpers as free functions over
 * platform::fs, std::filesystem and platform::text. The functions that read, write, copy or list
 * files first pass the stored path through FsPath, and an empty or drive path ends there as a
 * plain failure. Deleting and finding walk folders through ListFolder and pick names with
 * WildcardMatch. Text is tested by IsAscii first, and only text with bytes above 0x7F is
 * rewritten, with one escape style each for markup, script and style content. TextOutput gathers
 * writes in a fixed area and drains them to a string or a spill file. The temporary-file functions
 * share the "KVTemp" folder and also clear old entries from it.
 */
#include "generator/GeneratorUtilities.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "platform/fs/ScratchFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf8.h"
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
  // Only an ASCII letter before the colon makes a drive, so "1:x" remains an ordinary name, while
  // "C:" alone and "c:web" without a separator are refused too.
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
  // starP is the last '*' seen and starT the place in the text where the run it swallows currently
  // ends. With text "abcbd" and pattern "a*bd", 'b' matches at 1 but 'd' fails on 'c' at 2; the
  // run grows to 2 and then 3, where "bd" matches and both strings end together.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // A later '*' replaces the earlier one as the point of return. That loses no match: the
      // earlier star took the shortest run that worked, which leaves the most text for the rest of
      // the pattern.
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // Restart just behind the star with its run one character longer. The run only grows, so the
      // loop must end.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Any pattern left after the trailing stars needs a character the text no longer has: "ab" fails
  // here against "ab?", and an empty text matches "*" but not "?".
  return p == pattern.size();
}

struct FolderEntry {
  std::string name;
  bool folder = false;
};

// The entries of a folder in name order; a link counts as a file, so that
// nothing below a link to a folder is ever visited.
std::vector<FolderEntry> ListFolder(const std::string& folder) {
  // The listing is complete before a caller sees the first entry, so DeleteFolderFiles can remove
  // entries without disturbing an open iterator. A folder that is refused or cannot be opened
  // gives an empty list, and an error on the way ends the list early with what was read so far.
  std::vector<FolderEntry> entries;
  const std::optional<stdfs::path> native = FsPath(folder);
  if (!native) return entries;
  std::error_code ec;
  stdfs::directory_iterator it(*native, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    // symlink_status looks at the link itself, not at its target. Its error has a variable of its
    // own, so that one entry whose status cannot be read counts as a file and does not end the
    // listing through `ec`.
    const stdfs::file_status status = it->symlink_status(sec);
    entries.push_back({it->path().filename().string(), !sec && stdfs::is_directory(status)});
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int c = platform::text::CompareNoCase(a.name, b.name);
    // Names that differ only in case are ordered by their bytes, so the result does not depend on
    // the order in which the system lists them.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries;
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

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  const std::optional<stdfs::path> native = FsPath(path);
  return native && platform::fs::ReadFile(*native, bytes);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::uint64_t maxBytes) {
  bytes.clear();
  const std::optional<stdfs::path> native = FsPath(path);
  if (!native) return false;
  try {
    // The assignment happens only after the read has returned, so `bytes` is still empty when
    // either exception is caught. A file within `maxBytes` may still be more than memory can hold,
    // hence the second handler.
    bytes = platform::fs::ReadRegularFile(*native, maxBytes);
    return true;
  } catch (const platform::fs::Error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  return WriteFileBytes(path, bytes.size(), [bytes](const platform::fs::PieceSink& sink) { sink(bytes); });
}

bool WriteFileBytes(const std::string& path, std::uint64_t size,
                    const std::function<void(const platform::fs::PieceSink&)>& pieces) {
  const std::optional<stdfs::path> native = FsPath(path);
  if (!native) return false;
  try {
    platform::fs::WriteFileAtomic(*native, size, pieces);
    return true;
  } catch (const platform::fs::Error&) {
    return false;
  }
}

bool FileExists(const std::string& path) {
  const std::optional<stdfs::path> native = FsPath(path);
  if (!native) return false;
  const auto when = platform::fs::ModificationTime(*native);
  // 1901-01-01 00:00:00 UTC: the first moment of a calendar year after 1900.
  constexpr std::int64_t kYear1901 = -2177452800;
  // The limit is 25202 days before 1970 times 86400 seconds. A time that cannot be read and a time
  // before the limit both count as no file.
  return when && std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count() >= kYear1901;
}

bool MakeFileWritable(const std::string& path) {
  const std::optional<stdfs::path> native = FsPath(path);
  std::error_code ec;
  if (!native || !stdfs::exists(*native, ec)) return false;
  // `add` leaves the other permission bits as they are. The result tells only that the file
  // exists, not whether the change succeeded.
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
    // The platform is not called for a path that FsPath refuses, so the message is made here. On
    // success `error` is left untouched.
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
  std::string reason;
  return CreateFolderPath(folder, reason);
}

bool CreateFolderPath(const std::string& folder, std::string& reason) {
  // Must come before FsPath, which refuses an empty path and would turn this success into a
  // failure.
  if (folder.empty()) return true;
  const std::optional<stdfs::path> native = FsPath(folder);
  if (!native) {
    reason = "not a folder name of this system";
    return false;
  }
  std::error_code made;
  stdfs::create_directories(*native, made);
  // A second error code keeps `made` intact for the message below. The folder's existence decides,
  // not the result of creating it, so a folder that another process makes in the meantime is a
  // success as well.
  std::error_code ec;
  if (stdfs::is_directory(*native, ec)) return true;
  // A name taken by a file makes create_directories succeed or fail
  // without saying so; the folder's absence is then the reason.
  reason = made ? made.message() : std::make_error_code(std::errc::not_a_directory).message();
  return false;
}

void DeleteFolderFiles(const std::string& folder, std::string_view pattern, bool recursive) {
  if (folder.empty()) return;
  for (const FolderEntry& entry : ListFolder(folder)) {
    const std::string path = JoinFs(folder, entry.name);
    std::error_code ec;
    if (entry.folder) {
      if (recursive && entry.name[0] != '.') {
        // The contents go first because remove deletes only an empty folder. The same pattern
        // applies at each depth.
        DeleteFolderFiles(path, pattern, true);
        stdfs::remove(ToNative(path), ec);  // fails, as it should, while files that did not match remain
      }
    } else if (WildcardMatch(entry.name, pattern)) {
      stdfs::remove(ToNative(path), ec);
    }
  }
}

void FindFiles(const std::string& folder, std::string_view pattern, StringList& found, bool recursive) {
  // `found` is appended to, not cleared, so calls for several folders can share one list. Files of
  // a sub-folder appear at the place where the sub-folder's own name sorts.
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
  // "readme.*" needs a dot in the first attempt, so "README" fails there and matches the shortened
  // pattern "readme" here. In the same way "*.*" falls back to "*" and takes names without a dot.
  if (n >= 2 && pattern[n - 2] == '.' && (pattern[n - 1] == '*' || pattern[n - 1] == '?')) {
    return MatchWildcard(text, pattern.substr(0, n - 2));
  }
  return false;
}

std::string FindSchemeImage(const std::string& programFolder, std::string_view name) {
  const stdfs::path graphics = FindProgramFileIn(programFolder, JoinFs(GraphicsFolderName(), std::string(name)));
  std::error_code ec;
  // `!ec` has to be tested last: file_size returns the largest possible value when it fails, which
  // would pass as "greater than 0".
  if (stdfs::is_regular_file(graphics, ec) && stdfs::file_size(graphics, ec) > 0 && !ec) return graphics.string();
  return FindProgramFileIn(programFolder, JoinFs(SchemesFolderName(), std::string(name)));
}

// ---- paths and names --------------------------------------------------------------

std::string GetFolderPart(std::string_view path, int* position) {
  const std::size_t sep = path.find_last_of("\\/");
  // The index can be handed on to GetFileNamePart to save a second search: "web\img/a.gif" gives
  // "web\img" and 7, and the name then starts at 8. It also tells "/a", with 0, from "a", with -1,
  // as both have an empty folder part.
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
  // Only the last dot counts, so "a.b.gif" gives "a.b" and ".gif" gives an empty title. Separators
  // are not looked at: pass a bare name, since a dot in a folder name would be taken for the
  // extension's.
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool StaysInsideFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive
  std::size_t start = 0;
  // Each component is compared as a whole: "a/../b" fails at its second one, while "a..b" and
  // "..." pass. `<=` lets an empty component after a trailing separator through the loop; at the
  // last component `end` is the size, so `start` moves past it and the loop stops.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL is refused because system calls end a name there and would open a shorter one than was
  // checked.
  return std::none_of(name.begin(), name.end(), [](char c) { return IsSeparator(c) || c == '\0'; });
}

std::string GetTempFolder() { return platform::fs::PrivateTempRoot().string(); }

namespace {

// A define file lives while a script is made, seconds at most, and holds no
// lock: one older than this is a killed run's.
constexpr std::chrono::minutes kDefineFileAge{10};

void RemoveOldDefineFiles(const stdfs::path& folder) {
  std::error_code ec;
  const auto cutoff = stdfs::file_time_type::clock::now() - kDefineFileAge;
  for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // last_write_time returns the earliest possible time when it fails, which would look old, so
    // `!ec` follows it. is_regular_file follows links, which makes the separate symlink test
    // necessary.
    if (name.rfind("qdr", 0) == 0 && it->is_regular_file(ec) && !it->is_symlink(ec) &&
        it->last_write_time(ec) < cutoff && !ec) {
      stdfs::remove(it->path(), ec);
    }
    // The loop condition reads the same `ec`, so without this an entry that vanished or could not
    // be removed would end the whole pass. Errors of the listing itself are set by the increment
    // afterwards and still stop it.
    ec.clear();
  }
}

}  // namespace

std::string GetTempFileName() {
  try {
    const stdfs::path folder = platform::fs::PrivateTempRoot() / "KVTemp";
    // Each call clears old files first, so a name returned here stays valid only while its file
    // has been written within kDefineFileAge; a caller must be done with it by then.
    RemoveOldDefineFiles(folder);
    return platform::fs::MakeUniqueFile(folder, "qdr").string();
  } catch (const platform::fs::Error&) {
    return std::string();
  }
}

void RemoveStaleTemporaries(const std::string& previewParentName) {
  try {
    const stdfs::path root = platform::fs::PrivateTempRoot();
    const stdfs::path work = root / "KVTemp";
    platform::fs::RemoveDeadTempFolders(work, "~KVUP");
    platform::fs::RemoveDeadTempFolders(work, "~KVUP", "up");
    RemoveOldDefineFiles(work);
    platform::fs::RemoveDeadTempFolders(root / previewParentName, "");
  } catch (const platform::fs::Error&) {
    // Without a temporary folder there is nothing of ours to remove.
  }
}

platform::fs::TempFolder CreateUniqueTempFolder(const std::string& base) {
  // The first of a process clears away those of runs that were killed in the
  // middle of a generation, a save or an open.
  const platform::fs::Path parent = ToNative(base) / "KVTemp";
  platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP");
  platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP", "up");
  return platform::fs::TempFolder(parent, "~KVUP");
}

std::string GetProgramFilePath(std::string_view relative) { return FindProgramFile(std::string(relative)); }

// ---- text output --------------------------------------------------------------------

std::string TextOutput::Take() {
  flush();
  return buffer_.Take();
}

std::string TextOutput::Buffer::Take() {
  // The area may still hold bytes that have not reached text_. While a spill file is set they go
  // to that file, and what is returned is only the text collected before the switch.
  Drain();
  std::string text = std::move(text_);
  // A moved-from string has an unspecified value, so only the clear makes the next text start
  // empty.
  text_.clear();
  return text;
}

void TextOutput::Buffer::Drain() {
  const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  if (spill_ != nullptr) {
    spill_->Append(bytes);
  } else {
    text_.append(bytes);
  }
  // Resets the write position to the start of the area. It comes after the bytes were passed on,
  // because `bytes` is only a view of the area and later writes overwrite it.
  setp(area_, area_ + sizeof area_);
}

// Called by the stream when the area is full. After the drain there is room for `c`; an
// end-of-file argument carries no character and only asks for the drain. The result must differ
// from end-of-file, which the stream would take for a failed write.
TextOutput::Buffer::int_type TextOutput::Buffer::overflow(int_type c) {
  Drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize TextOutput::Buffer::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    // The cast to int loses nothing, as n is at most the size of the area here.
    pbump(static_cast<int>(n));
  } else {
    // A block that does not fit bypasses the area, but what is already there must go first to keep
    // the order. With 4000 bytes waiting, a write of 200 finds only 96 free: the 4000 are drained,
    // then the 200 are appended directly.
    Drain();
    if (spill_ != nullptr) {
      spill_->Append(std::string_view(s, static_cast<std::size_t>(n)));
    } else {
      text_.append(s, static_cast<std::size_t>(n));
    }
  }
  return n;
}

// ---- texts ----------------------------------------------------------------------------

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: generated pages run to megabytes.
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    // memcpy reads eight bytes from any address without an alignment requirement. The mask tests
    // the top bit of every byte, so byte order makes no difference.
    std::memcpy(&word, p, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  return std::all_of(p, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Highest digit first, with leading zeros: 0x41C in 4 digits gives "041C". Bits above the
  // requested digits are dropped, so callers must ask for enough.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

void AppendReference(std::string& out, char32_t c) { out += "&#" + std::to_string(c) + ";"; }

void AppendScriptEscape(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    // Splits a character into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // 0x3D give D83D and whose lower ten bits 0x200 give DE00. Both halves are below 0x10000, so
    // the recursion goes one level deep.
    c -= 0x10000;
    AppendScriptEscape(out, 0xD800 + (c >> 10));
    AppendScriptEscape(out, 0xDC00 + (c & 0x3FF));
    return;
  }
  out += "\\u";
  AppendHex(out, c, 4);
}

// The blank ends the escape (and is not part of the text), so a hex digit
// may follow it.
void AppendStyleEscape(std::string& out, char32_t c) {
  std::string hex;
  AppendHex(hex, c, 6);
  out += '\\';
  // Drops the leading zeros: 0x41C becomes "00041C" and is written as "\41C ". The minimum keeps
  // one digit if all are zero.
  out += hex.substr(std::min(hex.find_first_not_of('0'), hex.size() - 1));
  out += ' ';
}

void AppendAscii(std::string& out, std::string_view text, void (*escape)(std::string&, char32_t)) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out.push_back(text[at++]);
    } else {
      // NextCodePoint moves `at` past the character it reads; the loop has no step of its own
      // here. ASCII, markup characters included, is copied untouched, so this does not replace
      // HTML escaping.
      escape(out, platform::text::NextCodePoint(text, at));
    }
  }
}

// True when a start tag named `name` begins at `at` (which holds '<').
bool IsStartTag(std::string_view html, std::size_t at, std::string_view name) {
  if (html.size() - at < name.size() + 1 || !EqualsNoCase(html.substr(at + 1, name.size()), name)) return false;
  // The name must end here, so that "<scripts>" or "<styled>" is not taken for a raw-text element.
  // A tag cut off by the end of the text still counts.
  const std::size_t after = at + 1 + name.size();
  return after == html.size() || std::string_view(" \t\r\n\f/>").find(html[after]) != std::string_view::npos;
}

// Just after the '>' that closes the tag starting at `at`; quoted values may
// hold '>'. The end of the text when the tag is not closed.
std::size_t AfterTag(std::string_view html, std::size_t at) {
  char quote = '\0';
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != '\0') {
      // Only the same kind of quote closes a value, so in title="it's > 1" neither the apostrophe
      // nor the '>' has an effect.
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  // Jumps from one '<' to the next, so `what` must begin with '<'. When nothing is found the
  // result is the text's size, not npos, and the caller can use it as an end directly: an element
  // that is never closed runs to the end of the text.
  for (std::size_t i = text.find('<', from); i != std::string_view::npos; i = text.find('<', i + 1)) {
    if (EqualsNoCase(text.substr(i, what.size()), what)) return i;
  }
  return text.size();
}

}  // namespace

std::string HtmlToAscii(std::string_view html) {
  if (IsAscii(html)) return std::string(html);
  std::string out;
  out.reserve(html.size() + html.size() / 2);
  std::size_t at = 0;
  while (at < html.size()) {
    // Where the next script or style element starts, if any: the text up to
    // there is markup, the element's content raw text.
    std::size_t open = html.find('<', at);
    bool script = false;
    // The assignment inside the condition records which of the two elements ended the search:
    // `script` stays false for a style element and when neither is found.
    while (open != std::string_view::npos && !(script = IsStartTag(html, open, "script")) &&
           !IsStartTag(html, open, "style")) {
      open = html.find('<', open + 1);
    }
    if (open == std::string_view::npos) open = html.size();
    // The start tag itself belongs to the markup, so its attribute values get character references
    // and only what follows its '>' is raw text.
    const std::size_t content = open == html.size() ? open : AfterTag(html, open);
    AppendAscii(out, html.substr(at, content - at), AppendReference);
    if (content == html.size()) break;
    const std::size_t close = FindNoCase(html, script ? "</script" : "</style", content);
    AppendAscii(out, html.substr(content, close - content), script ? AppendScriptEscape : AppendStyleEscape);
    at = close;
  }
  return out;
}

std::string HtmlToAscii(std::string&& html) {
  if (IsAscii(html)) return std::move(html);
  return HtmlToAscii(std::string_view(html));
}

// Each call begins as markup, since nothing is remembered between calls. A script or style element
// must therefore arrive whole in one piece; its second half alone would get character references
// instead of script escapes.
void AppendHtmlAsAscii(std::string& out, std::string_view html) {
  if (IsAscii(html)) {
    out.append(html);
  } else {
    out.append(HtmlToAscii(html));
  }
}

std::string ScriptToAscii(std::string_view script) {
  if (IsAscii(script)) return std::string(script);
  std::string out;
  out.reserve(script.size() + script.size() / 2);
  AppendAscii(out, script, AppendScriptEscape);
  return out;
}

std::string ConvertToUtf8(std::string_view text, int length, unsigned codePage) {
  // The cut is made before the conversion and so counts bytes of the source encoding: two UTF-16
  // letters need a `length` of 4. A length beyond the text takes all of it.
  if (length > 0 && static_cast<std::size_t>(length) < text.size()) text = text.substr(0, static_cast<std::size_t>(length));
  return platform::text::ToUtf8(text, codePage);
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
  // Has to precede the search for the port, which takes only '/' as the end of the host; in
  // "host:80\a" the path would otherwise be erased along with the port.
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
  // A number too long for the buffer gives "0": 1e70, for example, has 71 digits before the point.
  // to_chars writes no terminating NUL, so the string is built from the end pointer.
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// ---- user interface ------------------------------------------------------------------

bool PumpMessages() {
  static std::atomic<unsigned> calls{0};
  // One counter serves all callers in the process, and being atomic it may be raised from several
  // threads. Idle work falls on the calls numbered 51, 102 and so on.
  const bool idle = (++calls % 51) == 0;
  if (!platform::ui::Current().PumpEvents(idle)) {
    std::fflush(nullptr);
    // std::exit does not destroy the local objects of the functions still running, so a TempFolder
    // held by a caller up the stack leaves its folder behind for the clean-up of a later run. Code
    // after a call of PumpMessages runs only when no quit was asked for.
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
