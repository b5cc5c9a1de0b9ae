/*
 * Reads and writes single INI values by file, section and key. A Key holds names, not contents,
 * and Read loads the file on each call, so what SetString wrote is seen by the next GetString,
 * even through another Key.
 */
#include "document/Profile.h"

#include <boost/lexical_cast.hpp>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"

namespace Utilities {
namespace {

std::string JoinWithNul(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.push_back('\0');
    out += names[i];
  }
  return out;
}

}  // namespace

std::string Profile::Read(const std::string& file, const std::string& section, const std::string& key) {
  const platform::ini::IniFile ini = platform::ini::IniFile::Load(platform::fs::ToNative(file));
  // The section is tested first, so an empty one lists the sections even when a key is given.
  if (section.empty()) return JoinWithNul(ini.SectionNames());
  if (key.empty()) return JoinWithNul(ini.KeyNames(section));
  std::string value = ini.Get(section, key).value_or(std::string());
  // A value ends at its first NUL, as the profile functions hand it over.
  const std::size_t nul = value.find('\0');
  if (nul != std::string::npos) value.resize(nul);
  return value;
}

std::string Profile::Key::GetString() const { return Read(file_, section_, key_); }

// A missing key reads as empty text, which lexical_cast refuses, so it throws just as "12a" does
// instead of passing for 0.
std::int32_t Profile::Key::GetInt() const { return boost::lexical_cast<std::int32_t>(GetString()); }

void Profile::Key::SetString(const std::string& value) const {
  if (!platform::ini::WriteValue(platform::fs::ToNative(file_), section_, key_, value)) {
    throw Exception("cannot set key value");
  }
}

}  // namespace Utilities
