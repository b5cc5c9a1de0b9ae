// Test isolation: a fresh folder per test, with the settings folders, the
// data folder and the registry store pointed into it, so tests never read or
// write the user's own settings.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/Files.h"
#include "platform/registry/RegistryStore.h"

namespace platform::testing {

class Sandbox {
 public:
  // The folder that holds the tests' folders: the running user's own, so
  // that a run of the tests by another user of the machine (or by root) does
  // not lock the next one out. Others may pass through it, for the tests
  // that run the program as another user.
  static fs::Path TestsFolder() { return fs::TempRoot() / ("velliard-tests-" + std::to_string(::geteuid())); }

  Sandbox()
      : folder_(FreshFolder()),
        configHome_(Swap("XDG_CONFIG_HOME", (folder_.path() / "config").string())),
        configDirs_(Swap("XDG_CONFIG_DIRS", (folder_.path() / "machine").string())),
        dataHome_(Swap("XDG_DATA_HOME", (folder_.path() / "data").string())),
        registry_(folder_.path() / "registry") {}

  ~Sandbox() {
    Restore("XDG_CONFIG_HOME", configHome_);
    Restore("XDG_CONFIG_DIRS", configDirs_);
    Restore("XDG_DATA_HOME", dataHome_);
  }

  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::Path& path() const { return folder_.path(); }

 private:
  // Tests that crashed or were stopped left theirs; they go with the next
  // run, while those of tests running beside it stay.
  static fs::TempFolder FreshFolder() {
    const fs::Path parent = TestsFolder();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    ::chmod(parent.c_str(), 0755);  // whatever the umask
    fs::RemoveDeadTempFoldersOnce(parent, "t");
    return fs::TempFolder(parent, "t");
  }

  static std::optional<std::string> Swap(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name, value.c_str(), 1);
    return previous;
  }
  static void Restore(const char* name, const std::optional<std::string>& previous) {
    if (previous) {
      ::setenv(name, previous->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  fs::TempFolder folder_;
  std::optional<std::string> configHome_;
  std::optional<std::string> configDirs_;
  std::optional<std::string> dataHome_;
  registry::ScopedStoreFolder registry_;
};

}  // namespace platform::testing
