// The hand-over INI file of a host program: where the output goes, how
// scripts are placed, the object number, the host mode, and any settings
// field through its "Raw" section.
#pragma once

#include <cstdint>
#include <string>

class MenuModel;

namespace platform::ini {
class IniFile;
}

// Applies the file at `path` to the model's settings and sets `hostMode`
// (2 for the "dreamweaver" host, else 0). A missing file changes nothing.
// Throws what stops it (a malformed "ObjectNumber", say); fields applied
// before keep their new values.
void ApplyHandOverFile(const std::string& path, MenuModel& model, std::int32_t& hostMode);
// The same for a file already read. A "Raw" value that is not of its
// option's kind is refused and reported naming `source`; the option keeps
// its default.
void ApplyHandOver(const platform::ini::IniFile& ini, MenuModel& model, std::int32_t& hostMode,
                   const std::string& source = "hand-over file");
