/*
 * Works out which folder counts as the program folder, and finds files below it and its fallbacks.
 * FindProgramFile takes the folder from GetProgramPath and hands it to FindProgramFileIn, which
 * tries the candidates in turn. The override and the user's folder are process-wide strings behind
 * `g_guard`. `g_generationLock` is a separate lock, held for the whole life of a
 * ProgramPathOverride, so other threads can still read the program path meanwhile, and they see
 * the override too.
 */
#include "document/ProgramFolder.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "document/RegistryKey.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"

namespace {

const char kUserSettingsKey[] = "HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings";
const char kMachineSettingsKey[] = "HKEY_LOCAL_MACHINE\\Software\\Quandor\\TarnwickStudio\\Settings";

// The override string, guarded for readers on threads that hold no override.
std::recursive_mutex g_guard;
// Empty means that no override is in force, so an override with an empty folder has no effect:
// GetProgramPath goes on to the settings keys.
std::string g_override;
// Held for as long as an override is in force.
std::mutex g_generationLock;
// The default id belongs to no running thread and stands for "nobody holds it". Atomic because it
// is read before the lock is taken.
std::atomic<std::thread::id> g_holder{};
std::string g_userFolder;  // guarded by g_guard

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::filesystem::path Below(const std::string& folder, const std::string& relative) {
  return platform::fs::ResolveNoCase(platform::fs::ToNative(folder) / platform::fs::ToNative(relative));
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Whether `relative` lies below one of the folders of the program's own parts.
bool IsOwnPart(std::string_view relative) {
  // Without a separator find_first_of gives npos and substr takes the whole text, so "Assistant"
  // alone counts as a part too.
  const std::string_view top = relative.substr(0, relative.find_first_of("\\/"));
  for (const std::string_view own : {"extensions", "scripts", "Assistant"}) {
    if (platform::text::EqualsNoCase(top, own)) return true;
  }
  return false;
}

}  // namespace

const std::string& SchemesFolderName() {
  static const std::string name = "Schemes";
  return name;
}

const std::string& GraphicsFolderName() {
  static const std::string name = "Graphics";
  return name;
}

std::string GetModulePath() {
  std::optional<std::string> path = platform::fs::ModulePath();
  if (!path) throw std::runtime_error("Cannot obtain current module directory");
  return *path;
}

std::string GetModuleDirectory() {
  const std::string path = GetModulePath();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  // A slash at index 0 means the executable lies in the root, where the cut would leave empty text
  // instead of "/".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SetProgramPathOverride(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(g_guard);
  g_override = path;
}

std::string GetProgramPath() {
  {
    std::lock_guard<std::recursive_mutex> hold(g_guard);
    if (!g_override.empty()) return g_override;
  }
  for (const char* name : {kUserSettingsKey, kMachineSettingsKey}) {
    const RegistryKey key(name);
    if (!key.Exists()) continue;
    try {
      return RegistryKey::Value(key, "ProgramPath").GetString();
    } catch (const std::exception&) {
      // The first key that exists decides: when its value cannot be read the search ends here, and
      // the machine's key is not asked.
      return std::string();
    }
  }
  return GetModuleDirectory();
}

void SetUserProgramFolder(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(g_guard);
  g_userFolder = path;
}

std::string GetUserProgramFolder() {
  std::lock_guard<std::recursive_mutex> hold(g_guard);
  return g_userFolder;
}

std::string GetWritableProgramFolder() { return GetWritableProgramFolder(GetProgramPath()); }

std::string GetWritableProgramFolder(const std::string& program) {
  const std::string user = GetUserProgramFolder();
  // Without a user folder there is nowhere else to write, so the program folder is returned
  // without testing it.
  if (user.empty() || platform::fs::IsWritableFolder(platform::fs::ToNative(program))) return program;
  return user;
}

std::string FindProgramFileIn(const std::string& programFolder, const std::string& relative) {
  // The executable stays where it was started from; a generation looks
  // pictures up by the dozen.
  static const std::string own = [] {
    try {
      return GetModuleDirectory();
    } catch (const std::exception&) {
      // Without it, the program's own parts are looked for as any file.
      return std::string();
    }
  }();
  return FindProgramFileIn(programFolder, relative, own);
}

std::string FindProgramFileIn(const std::string& programFolder, const std::string& relative,
                              const std::string& ownFolder) {
  if (!ownFolder.empty() && IsOwnPart(relative)) {
    const std::string top = relative.substr(0, relative.find_first_of("\\/"));
    if (IsFolder(Below(ownFolder, top))) return Below(ownFolder, relative).string();
  }
  const std::filesystem::path inProgram = Below(programFolder, relative);
  const std::string user = GetUserProgramFolder();
  // The comparison is of texts, to spare a second look into the same folder; another spelling of
  // it merely costs that look.
  if (!user.empty() && user != programFolder) {
    const std::filesystem::path inUser = Below(user, relative);
    if (Exists(inUser)) return inUser.string();
  }
  if (Exists(inProgram)) return inProgram.string();
  // An older installation's folder, or the user's own, lacks the program's
  // own runtime files (the image plug-in, templates, pictures).
  if (!ownFolder.empty()) {
    const std::filesystem::path own = Below(ownFolder, relative);
    if (Exists(own)) return own.string();
  }
  return inProgram.string();
}

std::string FindProgramFile(const std::string& relative) { return FindProgramFileIn(GetProgramPath(), relative); }

ProgramPathOverride::ProgramPathOverride(const std::string& folder) {
  // Needs no lock: this thread's id is stored by this thread alone, so a match means that it holds
  // the override, and any other value means that it does not.
  if (g_holder.load() == std::this_thread::get_id()) {
    throw std::logic_error("ProgramPathOverride: this thread already holds the program folder override");
  }
  g_generationLock.lock();
  g_holder.store(std::this_thread::get_id());
  // Set after the lock is taken, or a waiting thread would replace the folder the present holder
  // is working with.
  SetProgramPathOverride(folder);
}

ProgramPathOverride::~ProgramPathOverride() {
  // The folder and the holder are cleared while the lock is still held; after unlocking, this
  // could wipe out what the next holder has just set.
  SetProgramPathOverride(std::string());
  g_holder.store(std::thread::id());
  g_generationLock.unlock();
}
