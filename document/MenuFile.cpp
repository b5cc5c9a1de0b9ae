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
constexpr std::size_t kSourceChunk = 1310720;

const char kCannotUnpack[] = "cannot unpack it in the temporary folder";

// A new folder for one save or open. The first of a process clears away the
// folders of runs that were killed in the middle of a save, an open or a
// generation.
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

// The extracted entry of that name, whatever its case; empty when none.
Path FindEntry(const Path& folder, const char* name) {
  const Path found = platform::fs::ResolveNoCase(folder / name);
  std::error_code ec;
  return std::filesystem::is_regular_file(found, ec) ? found : Path();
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
  platform::fs::WriteFileAtomic(path, bytes.bytes());
}

void DoRead(const std::string& path, MenuModel& model) {
  std::string bytes;
  try {
    bytes = platform::fs::ReadRegularFile(path);
  } catch (const platform::fs::Error& e) {
    throw Exception(e.what());  // it names the file and the reason
  }

  const platform::fs::TempFolder folder = MakeTempFolder("up");
  ArchiveReader source(bytes);
  std::string failure;
  if (!Unpack(source, folder.path().string(), &failure)) {
    // The file is fine, but the temporary folder could not take it.
    if (failure.rfind(kCannotUnpack, 0) == 0) throw Exception("cannot read \"" + path + "\"\n" + failure);
    Invalid(path, failure);
  }
  const Path settingsPath = FindEntry(folder.path(), kSettingsEntry);
  std::string settings;
  if (settingsPath.empty() || !platform::fs::ReadFile(settingsPath, settings)) {
    Invalid(path, std::string("the file holds no ") + kSettingsEntry);
  }

  MenuModel scratch;
  scratch.undo.recording = model.undo.recording;
  scratch.Reset();
  try {
    const UndoStack::LimitHold hold(scratch.undo);
    ArchiveReader archive(settings);
    MenuArchive::ReadSettings(archive, scratch, nullptr);
  } catch (const ArchiveReader::Exception& e) {
    Invalid(path, std::string(kSettingsEntry) + ": " + e.what());
  }
  NormalizeMenuSettings(scratch);

  // The extension archive is optional: without it the newer settings keep
  // their defaults.
  const Path extensionPath = FindEntry(folder.path(), kExtensionEntry);
  std::string extension;
  if (!extensionPath.empty() && platform::fs::ReadFile(extensionPath, extension)) {
    try {
      ArchiveReader archive(extension);
      MenuArchive::ReadExtension(archive, scratch);
    } catch (const ArchiveReader::Exception& e) {
      Invalid(path, std::string(kExtensionEntry) + ": " + e.what());
    }
  }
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

bool Unpack(ArchiveReader& source, const std::string& folder, std::string* failure) {
  const auto fail = [failure](const std::string& why) {
    if (failure != nullptr) *failure = why;
    return false;
  };
  const auto cannotWrite = [&fail, &folder](const std::error_code& ec) {
    return fail((boost::format("%1% \"%2%\": %3%") % kCannotUnpack % folder % ec.message()).str());
  };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return cannotWrite(ec);
  const std::string copy = (Path(folder) / kSourceCopyName).string();
  if (!XCompFile::CopyArchiveToFile(source, kSourceChunk, copy, &ec)) {
    return cannotWrite(ec ? ec : std::make_error_code(std::errc::io_error));
  }
  if (!XCompFile::CheckHeader(copy)) return fail("not a menu file");
  std::uint32_t count = 0;
  if (!XCompFile::GetCount(copy, count)) return fail("the file is damaged");
  if (count > kMaxEntries) {
    return fail((boost::format("the file claims %1% entries; a menu file holds at most %2%") % count % kMaxEntries).str());
  }
  if (!XCompFile::ExtractAll(copy, folder, &ec)) return ec ? cannotWrite(ec) : fail("the file is damaged");
  return true;
}

}  // namespace MenuFile
