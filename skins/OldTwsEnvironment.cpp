#include "skins/OldTwsEnvironment.h"

#include <filesystem>

#include "document/ProgramFolder.h"
#include "document/RegistryKey.h"
#include "platform/fs/Files.h"

namespace {

const char kSettingsKey[] = "HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings";
const char kShellFoldersKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Compared element by element, so "a/b/", "a//b" and "a/b" name one folder.
std::filesystem::path Canonical(const std::string& path) {
  std::filesystem::path p = platform::fs::ToNative(path).lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

}  // namespace

OldTwsEnvironment& OldTwsEnvironment::Instance() {
  // Created once, under the lock the language puts around local statics.
  static OldTwsEnvironment instance;
  return instance;
}

std::string OldTwsEnvironment::GetProgramPath() const {
  try {
    const RegistryKey key(kSettingsKey);
    return RegistryKey::Value(key, "ProgramPath").GetString();
  } catch (const std::exception& e) {
    throw Exception("unable to read Tarnwick Studio program path", e);
  }
}

std::string OldTwsEnvironment::GetLegacyFolder() const {
  const RegistryKey shell(kShellFoldersKey);
  const std::filesystem::path data = platform::fs::ToNative(RegistryKey::Value(shell, "Common AppData").GetString());
  return (data / "Quandor" / "Tarnwick" / "Legacy").string();
}

bool OldTwsEnvironment::IsPresent() const {
  try {
    const std::string path = GetProgramPath();
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(platform::fs::ToNative(path), ec);
  } catch (const std::exception&) {
    return false;
  }
}

bool OldTwsEnvironment::IsLegacy() const {
  return Canonical(GetProgramPath()) == Canonical(GetLegacyFolder());
}

bool OldTwsEnvironment::RequireInstallation() const {
  if (!IsPresent()) throw Exception("unable to locate Tarnwick Studio installation");
  return true;
}

void OldTwsEnvironment::SetUpLegacy() const {
  if (IsPresent()) return;
  const std::filesystem::path legacy = GetLegacyFolder();
  // A data folder that cannot be written (a read-only home, say) leaves the
  // folder missing: it then holds nothing to read, and the program goes on
  // with its own skins.
  std::error_code ec;
  for (const std::filesystem::path& folder : {legacy / SchemesFolderName(), legacy / GraphicsFolderName()}) {
    std::filesystem::create_directories(folder, ec);
  }
  const RegistryKey key(kSettingsKey);
  key.Create(RegistryKey::kKeyWrite);
  RegistryKey::Value(key, "ProgramPath") = legacy.string();
  RegistryKey::Value(key, "Version") = "4.0.3";
}
