#include "document/HandOver.h"

#include <boost/lexical_cast.hpp>
#include <filesystem>
#include <optional>

#include "document/MenuModel.h"
#include "document/SettingsFields.h"
#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"
#include "document/QuietMode.h"
#include "document/StoredValues.h"
#include "platform/text/NoCase.h"

namespace {

using platform::ini::IniFile;

// Far more than any hand-over holds; a larger file is not one.
constexpr std::uint64_t kMaxHandOverBytes = 16u << 20;

std::string Text(const IniFile& ini, const char* section, const char* key) {
  return ini.Get(section, key).value_or(std::string());
}

// "true" in any case; anything else, a missing key too, is false.
std::int32_t Bool(const IniFile& ini, const char* section, const char* key) {
  return platform::text::EqualsNoCase(Text(ini, section, key), "true") ? 1 : 0;
}

// A "Raw" key: record letter ('w' site tools, 'g' menu settings), kind letter
// ('i' integer, 's' text, 'l' append to a list, 'e' empty a list), then the
// field's offset in decimal. The offset table decides whether a field of
// that kind starts there; other keys are skipped, so nothing is ever written
// by a bare offset.
template <class Record>
void ApplyRawKey(const FieldTable<Record>& table, Record& record, char kind, std::uint32_t offset,
                 const std::string& value) {
  switch (kind) {
    case 'i': {
      const int n = platform::ini::ParseProfileInt(value, -1);
      if (std::int32_t* field = table.Int(record, offset); field != nullptr && n != -1) *field = n;
      break;
    }
    case 's':
      if (std::string* field = table.String(record, offset); field != nullptr && !value.empty()) *field = value;
      break;
    case 'l':
      if (StringList* field = table.List(record, offset); field != nullptr && !value.empty()) field->push_back(value);
      break;
    case 'e':
      if (StringList* field = table.List(record, offset)) field->clear();
      break;
    default:
      break;
  }
}

// Each line counts with its own value, so that several "l" lines for one list
// append one element each.
void ApplyRaw(const IniFile& ini, MenuModel& model) {
  for (const IniFile::Entry& entry : ini.Entries("Raw")) {
    const std::string& name = entry.key;
    if (name.size() < 2 || (name[0] != 'w' && name[0] != 'g')) continue;
    // Decimal digits from the third character; none give offset 0.
    std::uint64_t offset = 0;
    for (std::size_t i = 2; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
      offset = offset * 10 + static_cast<std::uint64_t>(name[i] - '0');
      if (offset > 0xFFFFFFFFu) break;
    }
    if (offset > 0xFFFFFFFFu) continue;
    const std::string& value = entry.value;
    if (name[0] == 'w') {
      ApplyRawKey(SiteToolsSettingsFields(), model.siteTools, name[1], static_cast<std::uint32_t>(offset), value);
    } else {
      ApplyRawKey(MenuSettingsFields(), model.settings, name[1], static_cast<std::uint32_t>(offset), value);
    }
  }
}

}  // namespace

void ApplyHandOverFile(const std::string& path, MenuModel& model, std::int32_t& hostMode) {
  const platform::fs::Path file = platform::fs::ToNative(path);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  // A FIFO or a device is refused at once rather than waited on, and a file
  // that cannot be read is an error, not an empty hand-over.
  ApplyHandOver(IniFile::Parse(platform::fs::ReadRegularFile(file, kMaxHandOverBytes)), model, hostMode, path);
}

void ApplyHandOver(const IniFile& ini, MenuModel& model, std::int32_t& hostMode, const std::string& source) {
  MenuSettings& s = model.settings;

  s.optimizeScript = Bool(ini, "General", "OptimizeJS");
  s.trackPath = Bool(ini, "General", "TrackPath");
  ApplyRaw(ini, model);
  Document::CheckStoredValues(s, source, IsQuietMode());
  const std::string mode = Text(ini, "General", "Mode");
  hostMode = (!mode.empty() && platform::text::EqualsNoCase(mode, "dreamweaver")) ? 2 : 0;
  s.separateScript = Bool(ini, "Output", "SeparateJS");
  if (Bool(ini, "Output", "ModifyRelativePaths") != 0) s.relativePathPrefix = Text(ini, "Output", "RelativePathPrefix");
  const std::string objectNumber = Text(ini, "Output", "ObjectNumber");
  if (!objectNumber.empty()) s.objectNumber = boost::lexical_cast<std::int32_t>(objectNumber);
  s.multipleObjects = s.objectNumber > 1 ? 1 : 0;
  const std::string outputDir = Text(ini, "Output", "OutputDir");
  model.siteTools.siteOutputDir = outputDir;
  s.outputDirEmpty = outputDir.empty() ? 1 : 0;
  s.outputDir = outputDir;
  s.outputFileName = Text(ini, "Output", "OutputName");
  s.scriptFolderHtml = Text(ini, "Output", "ScriptFolderHtml");
  s.scriptFolderUpload = Text(ini, "Output", "ScriptFolderUpload");
}
