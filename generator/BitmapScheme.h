// Reading a bitmap scheme: the ".sbs" INI file beside a skin's pictures that
// names the picture of each part of the bar and the pop-ups, with their sizes
// and the hover type. A missing file or key reads as empty text or the default.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/ini/IniFile.h"

struct MenuSettings;

// The picture names of section "BitmapPaths", in this order. The first seven
// are the backgrounds numbered 0 to 6.
constexpr std::array<const char*, 12> kBitmapPathKeys = {
    "TopLevelOpen",      "TopLevelItem",       "TopLevelSeparator",        "TopLevelClose",
    "PopupOpen",         "PopupItem",          "PopupClose",               "TopLevelOpenHover",
    "TopLevelCloseHover", "TopLevelItemHover", "TopLevelSeparatorLeftHover", "TopLevelSeparatorRightHover"};

// The largest integer a scheme may give: each one is a pixel size, a padding
// or a margin of a part picture.
constexpr int kMaxSbsPixels = 4096;

// A larger .sbs file is no bitmap scheme (one holds a few dozen keys): it
// reads as a missing file, and the generation log says so.
constexpr std::uint64_t kMaxSbsBytes = 1u << 20;

// While one lives on the calling thread, each .sbs file is read and parsed
// once, however many keys a generation asks of it; a generation run holds
// one. Without one every call reads the file. Scopes nest: the outermost
// keeps the files.
class BitmapSchemeReading {
 public:
  BitmapSchemeReading();
  ~BitmapSchemeReading();
  BitmapSchemeReading(const BitmapSchemeReading&) = delete;
  BitmapSchemeReading& operator=(const BitmapSchemeReading&) = delete;

  // The parsed file at `path` (empty when it is missing, unreadable or too
  // large), read the first time it is asked for. Only while a scope lives on
  // the thread; the file stays valid as long as the outermost one.
  static const platform::ini::IniFile& File(const std::string& path);
  // Where `sbsName` is found (see ReadSbsInt), looked up the first time it is
  // asked for: the lookup ignores letter case and so reads folders.
  static const std::string& Location(const std::string& sbsName);

 private:
  bool outermost_;
  std::map<std::string, platform::ini::IniFile> files_;
  std::map<std::string, std::string> locations_;
};

struct BitmapSchemeMetrics {
  std::array<std::string, 12> paths;  // in the order of kBitmapPathKeys
  int topLevelItemWidth = 0;
  int popupItemWidth = 0;
  int topLevelItemHeight = 0;
};

// `sbsName` is the skin name followed by ".sbs". The file is the one in the
// program's graphics folder when it is there and not empty, else the one in
// its schemes folder. Texts keep at most 19 bytes. An integer outside
// 0..kMaxSbsPixels (-1.. for the margins of one side, where -1 is "not set")
// reads as `fallback`, and the generation log names the file and the key.
void ReadSbsInt(const std::string& sbsName, const std::string& section, const std::string& key, int& value,
                int fallback);
void ReadSbsString(const std::string& sbsName, const std::string& section, const std::string& key,
                   std::string& value);
// The picture names (at most 254 bytes each) and the three sizes, read from
// the schemes folder only; a size out of range reads as 0, logged.
void LoadBitmapSchemeMetrics(const std::string& sbsName, BitmapSchemeMetrics& metrics);
// Sets `orientation` of `settings` when the scheme's "Orientation" is
// "horizontal" or "vertical" (any case): its pictures were drawn for one.
void ApplySchemeOrientation(MenuSettings& settings);
// 1 "Simple", 2 "Advanced", else 0; then `topGenerationMethod` 1 turns 0
// into 1 and 2 turns every type into 0.
int GetBitmapHoverType(const MenuSettings& settings);
// The top-level items are drawn as pictures.
bool IsBitmapTopLevel(const MenuSettings& settings);
// The pop-ups can use the scheme's backgrounds: the option is on and the
// scheme names a "PopupItem" picture.
bool HasPopupBitmaps(const MenuSettings& settings);
