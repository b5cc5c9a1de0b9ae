#include "generator/BitmapScheme.h"

#include "document/MenuSettings.h"
#include "generator/GeneratorUtilities.h"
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

}  // namespace

void ReadSbsInt(const std::string& sbsName, const std::string& section, const std::string& key, int& value,
                int fallback) {
  const std::string file = SbsFile(sbsName);
  value = file.empty() ? fallback : platform::ini::ReadInt(file, section, key, fallback);
}

void ReadSbsString(const std::string& sbsName, const std::string& section, const std::string& key,
                   std::string& value) {
  const std::string file = SbsFile(sbsName);
  value = file.empty() ? std::string() : Cut(platform::ini::ReadValue(file, section, key).value_or(""), 20);
}

void LoadBitmapSchemeMetrics(const std::string& sbsName, BitmapSchemeMetrics& metrics) {
  const platform::ini::IniFile ini =
      IsPlainFileName(sbsName)
          ? platform::ini::IniFile::Load(GetProgramFilePath(JoinPath(SchemesFolderName(), sbsName)))
          : platform::ini::IniFile();
  for (std::size_t i = 0; i < kBitmapPathKeys.size(); ++i) {
    metrics.paths[i] = Cut(ini.Get(kPathsSection, kBitmapPathKeys[i]).value_or(""), 255);
  }
  const auto number = [&ini](const char* key) {
    return platform::ini::ParseProfileInt(ini.Get(kSettingsSection, key).value_or(""), 0);
  };
  metrics.topLevelItemWidth = number("TopLevelItemWidth");
  metrics.popupItemWidth = number("PopupItemWidth");
  metrics.topLevelItemHeight = number("TopLevelItemHeight");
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
