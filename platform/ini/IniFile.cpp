/*
 * Reads INI text into sections and entries, and edits single values in place. Reading and writing
 * share the same line splitter and line parser, but writing works on byte offsets in the original
 * text instead of the parsed model, so that untouched lines survive exactly. The free functions
 * load the file afresh on each call; only SystemProfileInt keeps a parsed copy between calls,
 * guarded by a mutex and checked against the file's size and time.
 */
#include "platform/ini/IniFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/text/NoCase.h"

namespace platform::ini {
namespace {

using text::EqualsNoCase;
using text::TrimBlanks;

// One physical line of a file: where its text starts and ends and where the
// next line starts (after its terminator).
struct Line {
  // Offsets into the split text. `next` equals `end` only for a last line without a terminator,
  // which WriteValue uses to detect that case.
  std::size_t begin;
  std::size_t end;
  std::size_t next;
};

// A line ends at LF, at CR LF, or at a CR alone, as the Windows reader ends
// it: a value never runs on into the next key.
std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
    std::size_t next = end;
    // CR LF must count as one terminator, or each such line would be followed by an empty one. LF
    // CR is two line ends.
    if (next < bytes.size()) next += bytes.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

enum class Kind { Other, Section, Key };

// The views point into the text given to ParseLine and are valid only as long as that text.
struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes removed
};

Parsed ParseLine(std::string_view line) {
  Parsed p;
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t[0] == ';') return p;
  if (t[0] == '[') {
    std::string_view inner = t.substr(1);
    const std::size_t close = inner.find(']');
    // A header without "]" takes the rest of the line as its name, and text after the first "]" is
    // ignored.
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    p.kind = Kind::Section;
    p.name = TrimBlanks(inner);
    return p;
  }
  // The first "=" splits, so "a=b=c" is key "a" with value "b=c".
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::Key;
  p.name = TrimBlanks(t.substr(0, eq));
  std::string_view v = TrimBlanks(t.substr(eq + 1));
  // The length check keeps a lone quote from being taken as both ends of a pair. Trimming came
  // before, so blanks inside the quotes survive: "\" 12\"" yields " 12".
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  p.value = v;
  return p;
}

// Left in place, the mark would stand before a "[" on the first line and hide that section.
std::string_view StripBom(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
  return bytes;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile file;
  bytes = StripBom(bytes);
  Section* current = nullptr;
  for (const Line& line : SplitLines(bytes)) {
    const Parsed p = ParseLine(bytes.substr(line.begin, line.end - line.begin));
    if (p.kind == Kind::Section) {
      file.sections_.push_back({std::string(p.name), {}});
      // push_back may move the sections, so the pointer is taken anew after each one and never
      // used across a growth.
      current = &file.sections_.back();
    } else if (p.kind == Kind::Key && current != nullptr) {
      current->entries.push_back({std::string(p.name), std::string(p.value)});
    }
  }
  return file;
}

IniFile IniFile::Load(const std::filesystem::path& file) {
  std::string bytes;
  if (!fs::ReadFile(file, bytes)) return IniFile();
  return Parse(bytes);
}

// Repeated sections are stored separately and not merged, so the contents of a later one with the
// same name cannot be reached through the lookups.
const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_) {
    if (EqualsNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

// An existing key with nothing after "=" gives an empty string, not nullopt.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const Entry& e : s->entries) {
    if (EqualsNoCase(e.key, key)) return e.value;
  }
  return std::nullopt;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* s = FindSection(section)) {
    names.reserve(s->entries.size());
    for (const Entry& e : s->entries) names.push_back(e.key);
  }
  return names;
}

// The reference points into this object, or to a shared empty list, so it must not outlive the
// IniFile.
const std::vector<IniFile::Entry>& IniFile::Entries(std::string_view section) const {
  static const std::vector<Entry> kNone;
  const Section* s = FindSection(section);
  return s != nullptr ? s->entries : kNone;
}

// Parses the whole file for one value; to read several, load an IniFile once.
std::optional<std::string> ReadValue(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key) {
  return IniFile::Load(file).Get(section, key);
}

int ParseProfileInt(std::string_view text, int fallback) {
  text = TrimBlanks(text);
  if (text.empty()) return fallback;
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  // Checked after the sign, so "-0x10" gives -16. A bare "0x" has no digits left and gives 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Wraps like the 32-bit arithmetic of the Windows reader instead of overflowing.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // "0x1F" goes 1, then 1 * 16 + 15 = 31. "4294967296" wraps to 0.
    value = value * base + digit;
  }
  // Unsigned negation is defined for every value: 7 becomes 4294967289, which converts to -7.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int ReadInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback) {
  const std::optional<std::string> v = ReadValue(file, section, key);
  return v ? ParseProfileInt(*v, fallback) : fallback;
}

bool WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  // Names are trimmed on reading, so one with outer blanks would never be found again and each
  // write would add another copy.
  if (TrimBlanks(section) != section || TrimBlanks(key) != key) return false;

  std::string bytes;
  std::error_code ec;
  // A file that exists but cannot be read must not be treated as empty, or the write would replace
  // its contents with this one key.
  if (!fs::ReadFile(file, bytes) && std::filesystem::exists(file, ec)) return false;

  // `all` and the offsets in `lines` refer to `bytes`, which must stay unchanged from here on; the
  // new text is built in `out`.
  const std::string_view all(bytes);
  const std::vector<Line> lines = SplitLines(all);
  const std::string newLine = std::string(key) + "=" + std::string(value);

  // Find the first matching section, its first matching key, and its last key.
  bool inSection = false;
  bool sectionFound = false;
  std::size_t insertAfter = 0;  // index into `lines` of the line after which a new key goes
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const Parsed p = ParseLine(all.substr(line.begin, line.end - line.begin));
    if (p.kind == Kind::Section) {
      // Only the first matching section counts, as in Get, so the next header ends the search.
      if (sectionFound) break;
      inSection = EqualsNoCase(p.name, section);
      if (inSection) {
        sectionFound = true;
        insertAfter = i;
      }
      continue;
    }
    // Blank lines and comments do not move the insertion point, so a new key lands before those
    // that trail the section. In a section without keys it follows the header.
    if (!inSection || p.kind != Kind::Key) continue;
    insertAfter = i;
    if (EqualsNoCase(p.name, key)) {
      // Keep the line's own key spelling and indentation; replace what follows '='.
      const std::size_t eq = all.find('=', line.begin);
      std::string out;
      out.reserve(bytes.size() + value.size());
      out.append(all.substr(0, eq + 1));
      out.append(value);
      out.append(all.substr(line.end));
      try {
        fs::WriteFileAtomic(file, out);
      } catch (const fs::Error&) {
        return false;
      }
      return true;
    }
  }

  std::string out;
  // The 8 covers the added punctuation at its largest: CR LF before the section, two brackets, and
  // CR LF after the header and after the key.
  out.reserve(bytes.size() + section.size() + newLine.size() + 8);
  if (sectionFound) {
    const Line& after = lines[insertAfter];
    out.append(all.substr(0, after.next));
    if (after.next == after.end) out.append("\r\n");  // the last line had no terminator
    out.append(newLine).append("\r\n");
    out.append(all.substr(after.next));
  } else {
    out.append(all);
    // The header must start a line of its own; a final CR already ends one.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append("\r\n");
    out.append("[").append(section).append("]\r\n");
    out.append(newLine).append("\r\n");
  }
  try {
    fs::WriteFileAtomic(file, out);
  } catch (const fs::Error&) {
    return false;
  }
  return true;
}

int SystemProfileInt(std::string_view section, std::string_view key, int fallback) {
  static std::mutex lock;
  static std::string cachedEnv;
  static std::filesystem::path cachedPath;
  static bool cached = false;
  static struct timespec cachedTime {};
  static off_t cachedSize = -1;
  static IniFile cachedFile;

  // The location follows the environment; recomputing it on every call would
  // cost more than the read, so it is kept while the variables stay the same.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The zero character keeps the two variables apart: "/a" with "/b" must differ from "/a/b" with
  // nothing. Unset and empty count as the same.
  std::string env = std::string(config ? config : "") + '\0' + (home ? home : "");

  // Held until return, because the lookup below still reads the shared parsed file.
  std::lock_guard<std::mutex> hold(lock);
  if (env != cachedEnv || cachedPath.empty()) {
    cachedEnv = std::move(env);
    cachedPath = fs::SystemProfilePath();
    // The stored size and time belong to the previous path and say nothing about the new one.
    cached = false;
  }
  struct stat st {};
  // Taken before the load: if the file changes in between, the older stamp is stored and the next
  // call reads again.
  const bool exists = ::stat(cachedPath.c_str(), &st) == 0;
  const bool fresh = cached && exists && cachedSize == st.st_size && cachedTime.tv_sec == st.st_mtim.tv_sec &&
                     cachedTime.tv_nsec == st.st_mtim.tv_nsec;
  if (!fresh) {
    cachedFile = exists ? IniFile::Load(cachedPath) : IniFile();
    // A missing file is not cached, so each call looks for it again and notices when it appears.
    cached = exists;
    cachedSize = exists ? st.st_size : -1;
    cachedTime = exists ? st.st_mtim : timespec{};
  }
  const std::optional<std::string> v = cachedFile.Get(section, key);
  return v ? ParseProfileInt(*v, fallback) : fallback;
}

}  // namespace platform::ini
