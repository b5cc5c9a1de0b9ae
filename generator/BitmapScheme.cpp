#include "generator/BitmapScheme.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "document/MenuSettings.h"
#include "document/StoredValues.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"
#include "platform/text/NoCase.h"
#include "platform/text/Utf8.h"

namespace {

constexpr char kSettingsSection[] = "BitmapSchemeFileSettings";
constexpr char kPathsSection[] = "BitmapPaths";

// The Windows readers fill a fixed buffer of characters: one goes to the
// terminator.
std::string Cut(std::string value, std::size_t buffer) {
  std::size_t at = 0;
  for (std::size_t n = 1; n < buffer && at < value.size(); ++n) platform::text::NextCodePoint(value, at);
  value.resize(at);
  return value;
}

// A skin name comes from the document: one that is not a plain file name
// reads as a missing file rather than reaching outside the program folder.
std::string SbsFile(const std::string& sbsName) {
  if (!IsPlainFileName(sbsName)) return std::string();
  return FindSchemeImage(GetProgramPath(), sbsName);
}

// The least value of a key: the margin of one side reads -1 as "not set";
// every other integer is a size, a padding or a margin.
int SbsIntFloor(std::string_view key) {
  return key == "TopLevelMinHorizontalMarginLeft" || key == "TopLevelMinHorizontalMarginRight" ? -1 : 0;
}

// `value` as read for `key` from `file` when it is within the key's range,
// else `fallback`, as if the key were absent; the refusal is logged. The
// numbers go into pages as pixel counts and to the image plug-in as picture
// sizes.
int CheckedSbsInt(const std::string& file, std::string_view key, int value, int fallback) {
  const int floor = SbsIntFloor(key);
  if (value >= floor && value <= kMaxSbsPixels) return value;
  WriteGenerationLog("Warning: " + Document::DescribeRefusedValues(
                                       file, {{std::string(key), "it is not a number from " + std::to_string(floor) +
                                                                     " to " + std::to_string(kMaxSbsPixels)}}));
  return fallback;
}

thread_local BitmapSchemeReading* t_reading = nullptr;

platform::ini::IniFile LoadSbs(const std::string& path) {
  try {
    return platform::ini::IniFile::Parse(platform::fs::ReadRegularFile(path, kMaxSbsBytes));
  } catch (const platform::fs::Error& e) {
    // A missing file reads as one without keys, silently; any other
    // failure is told.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      WriteGenerationLog("Warning: the bitmap scheme \"" + path + "\" is not read: " +
                         (e.reason().empty() ? std::string(e.what()) : e.reason()));
    }
    return platform::ini::IniFile();
  }
}

}  // namespace

BitmapSchemeReading::BitmapSchemeReading() : outermost_(t_reading == nullptr) {
  if (outermost_) t_reading = this;
}

BitmapSchemeReading::~BitmapSchemeReading() {
  if (outermost_) t_reading = nullptr;
}

const std::string& BitmapSchemeReading::Location(const std::string& sbsName) {
  auto& locations = t_reading->locations_;
  auto it = locations.find(sbsName);
  if (it == locations.end()) it = locations.emplace(sbsName, SbsFile(sbsName)).first;
  return it->second;
}

const platform::ini::IniFile& BitmapSchemeReading::File(const std::string& path) {
  auto& files = t_reading->files_;
  auto it = files.find(path);
  if (it == files.end()) it = files.emplace(path, LoadSbs(path)).first;
  return it->second;
}

void ReadSbsInt(const std::string& sbsName, const std::string& section, const std::string& key, int& value,
                int fallback) {
  const BitmapSchemeReading scope;  // one of its own when the caller holds none
  const std::string& file = BitmapSchemeReading::Location(sbsName);
  if (file.empty()) {
    value = fallback;
    return;
  }
  const std::optional<std::string> text = BitmapSchemeReading::File(file).Get(section, key);
  value = CheckedSbsInt(file, key, text ? platform::ini::ParseProfileInt(*text, fallback) : fallback, fallback);
}

void ReadSbsString(const std::string& sbsName, const std::string& section, const std::string& key,
                   std::string& value) {
  const BitmapSchemeReading scope;
  const std::string& file = BitmapSchemeReading::Location(sbsName);
  value = file.empty() ? std::string() : Cut(BitmapSchemeReading::File(file).Get(section, key).value_or(""), 20);
}

void LoadBitmapSchemeMetrics(const std::string& sbsName, BitmapSchemeMetrics& metrics) {
  const std::string file =
      IsPlainFileName(sbsName) ? GetProgramFilePath(JoinPath(SchemesFolderName(), sbsName)) : std::string();
  static const platform::ini::IniFile kNoFile;
  const BitmapSchemeReading scope;
  const platform::ini::IniFile& ini = file.empty() ? kNoFile : BitmapSchemeReading::File(file);
  for (std::size_t i = 0; i < kBitmapPathKeys.size(); ++i) {
    metrics.paths[i] = Cut(ini.Get(kPathsSection, kBitmapPathKeys[i]).value_or(""), 255);
  }
  const auto number = [&ini, &file](const char* key) {
    return CheckedSbsInt(file, key, platform::ini::ParseProfileInt(ini.Get(kSettingsSection, key).value_or(""), 0), 0);
  };
  metrics.topLevelItemWidth = number("TopLevelItemWidth");
  metrics.popupItemWidth = number("PopupItemWidth");
  metrics.topLevelItemHeight = number("TopLevelItemHeight");
}

void ApplySchemeOrientation(MenuSettings& settings) {
  std::string text;
  ReadSbsString(settings.skinName + ".sbs", kSettingsSection, "Orientation", text);
  if (platform::text::EqualsNoCase(text, "horizontal")) {
    settings.orientation = 0;
  } else if (platform::text::EqualsNoCase(text, "vertical")) {
    settings.orientation = 1;
  }
}

int GetBitmapHoverType(const MenuSettings& settings) {
  std::string text;
  ReadSbsString(settings.skinName + ".sbs", kSettingsSection, "HoverType", text);
  int type = 0;
  if (platform::text::EqualsNoCase(text, "Simple")) {
    type = 1;
  } else if (platform::text::EqualsNoCase(text, "Advanced")) {
    type = 2;
  }
  if (settings.topGenerationMethod == 1 && type == 0) type = 1;
  if (settings.topGenerationMethod == 2) type = 0;
  return type;
}

bool IsBitmapTopLevel(const MenuSettings& settings) {
  return settings.hasBitmapScheme != 0 && !settings.skinName.empty() && settings.topGenerationMethod != 0 &&
         GetBitmapHoverType(settings) != 0;
}

bool HasPopupBitmaps(const MenuSettings& settings) {
  if (settings.popupBitmapBackground == 0) return false;
  std::string item;
  ReadSbsString(settings.skinName + ".sbs", kPathsSection, "PopupItem", item);
  return !item.empty();
}
