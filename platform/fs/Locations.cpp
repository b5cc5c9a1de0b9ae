/*
 * Works out folders from the environment afresh on each call, without creating them or checking
 * that they exist. Values that are empty or relative count as unset. ConfigHome and DataHome fall
 * back on HomeFolder, which falls back on the password database.
 */
#include "platform/fs/Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::fs {
namespace {

const char kVendor[] = "Quandor";

std::filesystem::path FromPasswd() {
  // Returning a path copies pw_dir, whose storage a later getpwuid call may overwrite.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/tmp";
}

// XDG variables count only when they hold an absolute path.
std::filesystem::path FromEnv(const char* name, const char* fallbackBelowHome) {
  const char* value = std::getenv(name);
  if (value != nullptr && value[0] == '/') return value;
  return HomeFolder() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  return FromPasswd();
}

std::filesystem::path ConfigHome() { return FromEnv("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path DataHome() { return FromEnv("XDG_DATA_HOME", ".local/share"); }

std::vector<std::filesystem::path> ConfigDirs() {
  std::vector<std::filesystem::path> dirs;
  if (const char* value = std::getenv("XDG_CONFIG_DIRS"); value != nullptr) {
    std::string all(value);
    std::size_t start = 0;
    // "/a::b:/c" splits into "/a", "", "b" and "/c", of which "/a" and "/c" are kept in that
    // order. After a trailing colon start equals the size, where substr still validly gives an
    // empty part.
    while (start <= all.size()) {
      const std::size_t end = all.find(':', start);
      const std::string part = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty() && part[0] == '/') dirs.emplace_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // Also applies when the variable is set but holds no absolute path, so the result has at least
  // one entry.
  if (dirs.empty()) dirs.emplace_back("/etc/xdg");
  return dirs;
}

std::filesystem::path VendorConfigFolder() { return ConfigHome() / kVendor; }

std::filesystem::path SystemProfilePath() { return VendorConfigFolder() / "win.ini"; }


}  // namespace platform::fs
