// INI files with the rules of the Windows private-profile functions: section
// and key names compared without regard to case, the first match wins, values
// trimmed and one pair of surrounding quotes removed, lists in file order, and
// writes that keep every other line of the file as it was.
//
// Names and values are UTF-8. A file is read as UTF-16 after the mark FF FE,
// as UTF-8 after EF BB BF or when its bytes are valid UTF-8, and otherwise as
// Windows-1252; a write keeps the file's encoding, except that a
// Windows-1252 file that must hold a character the code page lacks becomes
// UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

class IniFile {
 public:
  struct Entry {
    std::string key;
    std::string value;
  };

  // Never fails: lines that are neither a section, a key nor a comment are
  // ignored, as the Windows reader ignores them.
  static IniFile Parse(std::string_view bytes);
  // A missing or unreadable file reads as an empty one.
  static IniFile Load(const std::filesystem::path& file);

  // The value of the first matching key of the first matching section.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::vector<std::string> SectionNames() const;
  // Key names of the first matching section, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The keys of the first matching section with each line's own value, in
  // file order (duplicates included); empty when there is no such section.
  const std::vector<Entry>& Entries(std::string_view section) const;

 private:
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;
};

std::optional<std::string> ReadValue(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key);

// The integer rule of the profile functions: missing or empty gives `fallback`;
// otherwise an optional sign and decimal digits (or 0x and hex digits), reading
// stops at the first other character, and no digit at all gives 0.
int ParseProfileInt(std::string_view text, int fallback);
int ReadInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback);

// Writes one key, creating the file, the section and the key as needed; a new
// section is appended after a line break, a new key after the last key of its
// section. Returns false when the write fails or when the names or the value
// would break the file's lines (a line break anywhere, '=' in the key, ']' in
// the section name).
bool WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value);

// An integer of the system profile (see fs::SystemProfilePath). The parsed
// file is kept while its size and modification time stay the same, because
// some callers ask on every edit.
int SystemProfileInt(std::string_view section, std::string_view key, int fallback);

}  // namespace platform::ini
