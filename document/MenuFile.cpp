#include "document/MenuFile.h"

#include <algorithm>
#include <optional>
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
const char kSourceCopyName[] = "in.ses";

[[noreturn]] void Invalid(const std::string& path, const std::string& reason) {
  throw Exception((boost::format("%1%\n\"%2%\": %3%") % kInvalidFormat % path % reason).str());
}

[[noreturn]] void CannotSave(const std::string& path, const std::string& reason) {
  throw Exception((boost::format("cannot save \"%1%\"\n%2%") % path % reason).str());
}

constexpr std::uint64_t kMiB = 1024 * 1024;

// Saving and opening need no temporary folder, but they are where a session
// first clears away the folders that killed runs of older versions left. A
// temporary folder that cannot be had is no reason not to read or save.
void RemoveLeftovers() {
  try {
    const Path parent = platform::fs::PrivateTempRoot() / "KVTemp";
    platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP");
    platform::fs::RemoveDeadTempFoldersOnce(parent, "~KVUP", "up");
  } catch (const platform::fs::Error&) {
  }
}

// One entry of the file to be written; the settings archive is written into
// the file's bytes in its place.
struct OutEntry {
  std::string_view name;
  std::string_view data;
  bool settings = false;
};

// The entries in the order the file that was read had them, the archives
// written anew in their places under the names they had; a new menu's are
// "settings.kv" and then "settings.TWS". An extension archive that was not
// read goes after the last entry of its name that was not read either, or
// else after the settings: the reader takes the last of a name.
std::vector<OutEntry> EntriesToWrite(const KeptFileParts& kept, std::string_view extension) {
  std::vector<OutEntry> out;
  std::size_t extensionAfter = 0;
  bool extensionPlaced = false;
  for (const KeptFileParts::Entry& entry : kept.entries) {
    switch (entry.role) {
      case KeptFileParts::Role::kSettings:
        if (out.empty() || !platform::text::EqualsNoCase(out[extensionAfter].name, kExtensionEntry)) {
          extensionAfter = out.size();
        }
        out.push_back({entry.name, {}, true});
        break;
      case KeptFileParts::Role::kExtension:
        out.push_back({entry.name, extension});
        extensionPlaced = true;
        break;
      case KeptFileParts::Role::kOther:
        if (platform::text::EqualsNoCase(entry.name, kExtensionEntry)) extensionAfter = out.size();
        out.push_back({entry.name, entry.data});
        break;
    }
  }
  if (out.empty()) out.push_back({kSettingsEntry, {}, true});
  if (!extensionPlaced) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(extensionAfter) + 1, {kExtensionEntry, extension});
  }
  return out;
}

// A little more than the file will take, so that its bytes are never copied
// as they grow: each item's record is its strings and about 50 bytes more,
// and the settings take some kilobytes. Text that goes into the file in its
// 16-bit form may take more, and then the bytes grow once or twice.
std::size_t EstimateBytes(const MenuModel& model, const std::vector<OutEntry>& entries) {
  std::size_t bytes = 256 * 1024 + model.kept.afterEntries.size() + model.kept.settingsTail.size();
  for (const OutEntry& entry : entries) bytes += entry.name.size() + entry.data.size() + 16;
  for (const auto& [id, item] : model.items) {
    bytes += 64 + item.data.text.size();
    for (const auto& [name, value] : item.data.properties) bytes += 5 + value.size();
  }
  return bytes;
}

// The whole file is made in memory, the settings archive written straight
// into its bytes, and written once, through a temporary file beside the
// target that replaces it only when every byte is on the disk.
void DoWrite(const std::string& path, MenuModel& model) {
  RemoveLeftovers();
  ArchiveWriter extensionWriter;
  MenuArchive::WriteExtension(extensionWriter, model);
  const std::string extension = extensionWriter.Take();

  const std::vector<OutEntry> entries = EntriesToWrite(model.kept, extension);
  if (entries.size() > kMaxEntries) {
    CannotSave(path, (boost::format("the menu file would hold %1% entries; a menu file holds at most %2%") %
                      entries.size() % kMaxEntries)
                         .str());
  }
  ArchiveWriter file;
  file.Reserve(EstimateBytes(model, entries));
  XCompFile::BeginContainer(file, static_cast<std::uint32_t>(entries.size()));
  for (const OutEntry& entry : entries) {
    if (entry.settings) {
      const std::size_t start = XCompFile::BeginEntry(file, entry.name);
      MenuArchive::WriteSettings(file, model);
      XCompFile::EndEntry(file, start);
    } else {
      XCompFile::AddEntry(file, entry.name, entry.data);
    }
  }
  file.WriteBytes(model.kept.afterEntries);
  if (file.size() > kMaxFileBytes) {
    CannotSave(path, (boost::format("the menu would take %1% MiB; a menu file holds at most %2% MiB") %
                      ((file.size() + kMiB - 1) / kMiB) % (kMaxFileBytes / kMiB))
                         .str());
  }
  platform::fs::SaveOwnFileAtomic(path, file.bytes());
}

// The index of the entry of that name, whatever its case: later entries
// replace earlier ones of the same name, and a name spelt exactly so is taken
// before one spelt otherwise. kNone when there is none.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
std::size_t FindEntry(const std::vector<XCompFile::EntryView>& entries, std::string_view name) {
  std::size_t exact = kNone;
  std::size_t other = kNone;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) {
      exact = i;
    } else if (platform::text::EqualsNoCase(entries[i].name, name)) {
      other = i;
    }
  }
  return exact != kNone ? exact : other;
}

// Every entry in file order, the bytes of those that are not read kept as
// they are, and what follows the last entry. The archives keep their own
// tails.
void KeepParts(std::string_view bytes, const std::vector<XCompFile::EntryView>& entries, std::size_t settings,
               std::size_t extension, KeptFileParts& kept) {
  kept.entries.clear();
  kept.entries.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    KeptFileParts::Entry entry;
    entry.name = entries[i].name;
    if (i == settings) {
      entry.role = KeptFileParts::Role::kSettings;
    } else if (i == extension) {
      entry.role = KeptFileParts::Role::kExtension;
    } else {
      entry.data.assign(entries[i].data);
    }
    kept.entries.push_back(std::move(entry));
  }
  const std::string_view& last = entries.back().data;
  kept.afterEntries.assign(bytes.substr(static_cast<std::size_t>(last.data() + last.size() - bytes.data())));
}

void DoRead(const std::string& path, MenuModel& model) {
  std::string bytes;
  try {
    // Looked at before anything is read, so that a file too large for a
    // menu costs nothing.
    const std::optional<platform::fs::FileIdentity> identity = platform::fs::IdentityOf(path);
    if (identity && static_cast<std::uint64_t>(identity->size) > kMaxFileBytes) {
      throw Exception((boost::format("cannot read \"%1%\": the file is larger than %2% MiB, the most a menu file may "
                                     "hold") %
                       path % (kMaxFileBytes / kMiB))
                          .str());
    }
    bytes = platform::fs::ReadRegularFile(path, kMaxFileBytes);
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
  const std::size_t settings = FindEntry(entries, kSettingsEntry);
  if (settings == kNone) Invalid(path, std::string("the file holds no ") + kSettingsEntry);
  const std::size_t extension = FindEntry(entries, kExtensionEntry);

  MenuModel scratch;
  scratch.undo.recording = model.undo.recording;
  scratch.Reset();
  try {
    const UndoStack::LimitHold hold(scratch.undo);
    ArchiveReader archive(entries[settings].data);
    MenuArchive::ReadSettings(archive, scratch, nullptr);
  } catch (const ArchiveReader::Exception& e) {
    Invalid(path, std::string(kSettingsEntry) + ": " + e.what());
  }
  NormalizeMenuSettings(scratch);

  // The extension archive is optional: without it the newer settings keep
  // their defaults.
  std::size_t extensionRead = kNone;
  if (extension != kNone) {
    try {
      ArchiveReader archive(entries[extension].data);
      if (MenuArchive::ReadExtension(archive, scratch)) extensionRead = extension;
    } catch (const ArchiveReader::Exception& e) {
      Invalid(path, std::string(kExtensionEntry) + ": " + e.what());
    }
  }
  // An extension archive that could not be read is kept as it is, and the
  // one written next follows it, so that it is the one read.
  KeepParts(bytes, entries, settings, extensionRead, scratch.kept);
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
