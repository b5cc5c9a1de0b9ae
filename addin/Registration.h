// The add-in's registration: the application id, the class with its ProgIDs,
// and the page editor's add-in key; and the per-user welcome flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addin/Host.h"
#include "platform/registry/RegistryStore.h"

namespace addin {

// One key, or one value of a key, that a registration script writes.
struct RegistryRow {
  platform::registry::Root root;
  const char* key;
  const char* valueName;  // null: the key alone; "": its default value
  std::uint32_t type;
  const char* data;  // "%MODULE%" and "%APPID%" are replaced when written
};

// A key that belongs to the add-in alone: removed whole at unregistration,
// and before registration too when `forceRemove` is set. The shared parents
// (AppID, CLSID, Software, ...\Addins) are never removed.
struct OwnKey {
  platform::registry::Root root;
  const char* key;
  bool forceRemove;
};

struct RegistrationScript {
  std::vector<OwnKey> ownKeys;
  std::vector<RegistryRow> rows;
};

const RegistrationScript& ApplicationIdScript();
const RegistrationScript& ClassScript();

// Runs a script; the first failure's result is returned.
HResult RegisterScript(const RegistrationScript& script, const std::string& modulePath);
HResult UnregisterScript(const RegistrationScript& script);

// The application id, then the class (and its type library), then the
// proxy/stub; stops at the first failure. The module path replaces
// "%MODULE%".
HResult RegisterServer(const std::string& modulePath);
// The class (and its type library), then the application id, then the
// proxy/stub's registration.
HResult UnregisterServer();

// The welcome flag lives under a key of its own, which the add-in reads and
// clears but never creates.
constexpr char kWelcomeKey[] = "Software\\Microsoft\\Office\\FrontPage\\Addins\\TarnwickStudio.Addin";

// 0 when the key cannot be opened, the value is missing or is not 4 bytes.
std::uint32_t ReadUserDword(const std::string& keyPath, const std::string& valueName);
// False when the key does not exist or the value cannot be set.
bool WriteUserDword(const std::string& keyPath, const std::string& valueName, std::uint32_t data);
// True exactly when the flag reads 1.
bool IsWelcomeRequested();
void ClearWelcomeFlag();

}  // namespace addin
