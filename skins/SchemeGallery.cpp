/*
 * Keeps a list of scheme names in a gallery file and loads the schemes it names. No list is held
 * in memory: Has, Add, Remove and GetSchemes each read the file afresh through ReadEntries, and
 * edits go back whole through WriteEntries. Only the path, fixed by the constructor, is shared
 * between calls.
 */
#include "skins/SchemeGallery.h"

#include <algorithm>
#include <filesystem>

#include "generator/GeneratorUtilities.h"
#include "generator/SchemeGallery.h"
#include "platform/fs/Files.h"
#include "platform/text/Utf8.h"

namespace {

// C:\old\Schemes\Red.kvs becomes Red.
std::string EntryOf(const std::string& scheme) { return GetFileTitle(GetFileNamePart(scheme)); }

}  // namespace

SchemeGallery::SchemeGallery(const std::string& baseFolder, const std::string& galleryFileName)
    : SchemeDiskMapper(baseFolder) {
  // The base class is constructed first, so its folders are made even when the name is then
  // refused.
  if (galleryFileName.empty() || !IsPlainFileName(galleryFileName)) throw Exception("invalid filename");
  path_ = platform::fs::ResolveNoCase(std::filesystem::path(GetSchemesFolder()) / galleryFileName).string();
}

std::vector<std::string> SchemeGallery::ReadEntries(const std::string& path) {
  std::string text;
  if (!ReadTextFile(path, text)) return {};
  // Decoded before splitting, so entries are UTF-8 whichever encoding the file has.
  return SplitGalleryLines(platform::text::DecodeUnmarkedText(text));
}

void SchemeGallery::WriteEntries(const std::string& path, const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  // Windows-1252, as older versions wrote and read the list, unless a name
  // needs more.
  platform::fs::WriteFileAtomic(path, platform::text::Utf8ToCp1252(text).value_or(text));
}

bool SchemeGallery::Has(const std::string& scheme) const {
  const std::vector<std::string> entries = ReadEntries(path_);
  return std::find(entries.begin(), entries.end(), EntryOf(scheme)) != entries.end();
}

void SchemeGallery::Add(const std::string& scheme) {
  std::vector<std::string> entries = ReadEntries(path_);
  const std::string entry = EntryOf(scheme);
  if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return;
  entries.push_back(entry);
  WriteEntries(path_, entries);
}

void SchemeGallery::Remove(const std::string& scheme) {
  std::vector<std::string> entries = ReadEntries(path_);
  const std::string entry = EntryOf(scheme);
  const auto kept = std::remove(entries.begin(), entries.end(), entry);
  // Must be taken before the erase, after which `kept` is no longer valid.
  const bool removed = kept != entries.end();
  entries.erase(kept, entries.end());
  if (!entries.empty()) {
    // Replacing the file in one step: the gallery is never missing meanwhile.
    WriteEntries(path_, entries);
  } else if (removed) {
    // Reached only when this call took out the last entry; a gallery that had none is left alone.
    std::filesystem::remove(path_);
  }
}

std::vector<Scheme> SchemeGallery::GetSchemes() const {
  std::vector<Scheme> schemes;
  for (const std::string& entry : ReadEntries(path_)) {
    try {
      // A name listed twice is loaded twice, as duplicates are not filtered.
      schemes.push_back(Load(entry + ".kvs"));
    } catch (const std::exception&) {
      // A scheme the gallery names but that cannot be loaded is left out.
    }
  }
  return schemes;
}
