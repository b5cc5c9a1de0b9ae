// Where the program keeps its settings and shared data (the XDG base folders).
#pragma once

#include <filesystem>
#include <vector>

namespace platform::fs {

// $HOME when it is absolute, else the user's home from the password
// database, else /tmp.
std::filesystem::path HomeFolder();
// $XDG_CONFIG_HOME, else $HOME/.config.
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share. This is the "Common AppData" folder.
std::filesystem::path DataHome();
// $XDG_CONFIG_DIRS, else /etc/xdg: the machine-wide configuration folders.
std::vector<std::filesystem::path> ConfigDirs();

// The vendor's folder below the configuration home, holding the registry store
// and the system profile.
std::filesystem::path VendorConfigFolder();
// The system profile (the INI file read for settings such as "UndoSize").
std::filesystem::path SystemProfilePath();

}  // namespace platform::fs
