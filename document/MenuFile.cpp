#include "document/MenuFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <boost/format.hpp>

#include "document/MenuArchive.h"
#include "document/MenuModel.h"
#include "document/MenuTreeListener.h"
#include "document/QuietMode.h"
#include "document/StoredValues.h"
#include "document/SettingsHooks.h"
#include "document/XCompFile.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;
using platform::fs::Path;

namespace MenuFile {

const char kInvalidFormat[] = "Cannot open file. Invalid file format.";

namespace {

const char kSettingsEntry[] = "settings.kv";
const char kExtensionEntry[] = "settings.TWS";
const char kContainerName[] = "out.tws";
const char kSourceCopyName[] = "in.ses";
constexpr std::size_t kContainerChunk = 1024;

// A new folder for one save. The first of a process clears away the folders
// of runs that were killed in the middle of a save, an open or a generation.
platform::fs::TempFolder MakeTempFolder(const std::string& suffix) {
  const Path parent = platform::fs::PrivateTempRoot() / "KVTemp";
  platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP");
  platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP", "up");
  return platform::fs::TempFolder(parent, "~KVUP", suffix);
}

[[noreturn]] void Invalid(const std::string& path, const std::string& reason) {
  throw Exception((boost::format("%1%\n\"%2%\": %3%") % kInvalidFormat % path % reason).str());
}

[[noreturn]] void CannotSave(const std::string& path, const std::string& reason) {
  throw Exception((boost::format("cannot save \"%1%\"\n%2%") % path % reason).str());
}

// The files of the folder in a fixed order, so the same menu always gives the
// same bytes: "settings.kv" before "settings.TWS".
std::vector<std::string> ListFiles(const Path& folder) {
  std::vector<Path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end(), [](const Path& a, const Path& b) {
    return platform::text::LessNoCase(a.filename().string(), b.filename().string());
  });
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const Path& p : files) out.push_back(p.string());
  return out;
}

void DoWrite(const std::string& path, MenuModel& model) {
  const platform::fs::TempFolder folder = MakeTempFolder("");
  const Path& dir = folder.path();

  // Written through the file layer, whose error says why (a full temporary
  // folder, say).
  ArchiveWriter extension;
  MenuArchive::WriteExtension(extension, model);
  platform::fs::WriteFileAtomic(dir / kExtensionEntry, extension.bytes());
  ArchiveWriter settings;
  MenuArchive::WriteSettings(settings, model);
  platform::fs::WriteFileAtomic(dir / kSettingsEntry, settings.bytes());

  const std::vector<std::string> files = ListFiles(dir);
  const std::string container = (dir / kContainerName).string();
  if (!XCompFile::Create(container)) CannotSave(path, "cannot create \"" + container + "\"");
  for (const std::string& file : files) {
    if (!XCompFile::Append(container, file)) CannotSave(path, "cannot add \"" + file + "\" to \"" + container + "\"");
  }
  ArchiveWriter bytes;
  if (!XCompFile::CopyFileToArchive(container, kContainerChunk, bytes)) {
    CannotSave(path, "cannot read \"" + container + "\"");
  }
  platform::fs::SaveOwnFileAtomic(path, bytes.bytes());
}

// The entry of that name, whatever its case: later entries replace earlier
// ones of the same name, and a name spelt exactly so is taken before one
// spelt otherwise. Null when there is none.
const std::string_view* FindEntry(const std::vector<XCompFile::EntryView>& entries, std::string_view name) {
  const std::string_view* exact = nullptr;
  const std::string_view* other = nullptr;
  for (const XCompFile::EntryView& entry : entries) {
    if (entry.name == name) {
      exact = &entry.data;
    } else if (platform::text::EqualsNoCase(entry.name, name)) {
      other = &entry.data;
    }
  }
  return exact != nullptr ? exact : other;
}

// Reading needs no temporary folder, but a read is where a session's first
// look at the folder used to clear away the leftovers of killed runs; it
// still does. A temporary folder that cannot be had is no reason not to read.
void RemoveLeftovers() {
  try {
    const Path parent = platform::fs::PrivateTempRoot() / "KVTemp";
    platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP");
    platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP", "up");
  } catch (const platform::fs::Error&) {
  }
}

void DoRead(const std::string& path, MenuModel& model) {
  std::string bytes;
  try {
    bytes = platform::fs::ReadRegularFile(path);
  } catch (const platform::fs::Error& e) {
    throw Exception(e.what());  // it names the file and the reason
  }
  RemoveLeftovers();

  // The container's entries are read where they lie in the file's bytes.
  if (!XCompFile::IsContainer(bytes)) Invalid(path, "not a menu file");
  std::uint32_t count = 0;
  if (!XCompFile::EntryCount(bytes, count)) Invalid(path, "the file is damaged");
  if (count > kMaxEntries) {
    Invalid(path,
            (boost::format("the file claims %1% entries; a menu file holds at most %2%") % count % kMaxEntries).str());
  }
  std::vector<XCompFile::EntryView> entries;
  if (!XCompFile::ReadEntries(bytes, entries)) Invalid(path, "the file is damaged");
  // Every earlier reader refused this name: it named the copy of the file
  // they unpacked the entries beside.
  for (const XCompFile::EntryView& entry : entries) {
    if (entry.name == kSourceCopyName) Invalid(path, "the file is damaged");
  }
  const std::string_view* settings = FindEntry(entries, kSettingsEntry);
  if (settings == nullptr) Invalid(path, std::string("the file holds no ") + kSettingsEntry);

  MenuModel scratch;
  scratch.undo.recording = model.undo.recording;
  scratch.Reset();
  try {
    const UndoStack::LimitHold hold(scratch.undo);
    ArchiveReader archive(*settings);
    MenuArchive::ReadSettings(archive, scratch, nullptr);
  } catch (const ArchiveReader::Exception& e) {
    Invalid(path, std::string(kSettingsEntry) + ": " + e.what());
  }
  NormalizeMenuSettings(scratch);

  // The extension archive is optional: without it the newer settings keep
  // their defaults.
  if (const std::string_view* extension = FindEntry(entries, kExtensionEntry)) {
    try {
      ArchiveReader archive(*extension);
      MenuArchive::ReadExtension(archive, scratch);
    } catch (const ArchiveReader::Exception& e) {
      Invalid(path, std::string(kExtensionEntry) + ": " + e.what());
    }
  }
  Document::CheckStoredValues(scratch, path, IsQuietMode());
  model = std::move(scratch);
}

}  // namespace

void Write(const std::string& path, MenuModel& model) {
  try {
    DoWrite(path, model);
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    CannotSave(path, e.what());
  }
}

void Read(const std::string& path, MenuModel& model, MenuTreeListener* listener) {
  try {
    DoRead(path, model);
  } catch (const Exception&) {
    throw;
  } catch (const platform::fs::Error& e) {
    throw Exception("cannot read \"" + path + "\"\n" + e.what());
  }
  // The items were read into a model of their own, so the views hear of them
  // once, when the whole menu is in place.
  if (listener != nullptr) listener->ModelReloaded();
}

}  // namespace MenuFile
