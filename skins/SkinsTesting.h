// Fixtures shared by the skin subsystem's tests: scheme files made by the
// program's own writer, files with chosen times, and a skin database in a
// sandbox with an empty catalogue.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "document/MenuSettings.h"
#include "document/SchemeFile.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "skins/Skin.h"

namespace skins::testing {

struct KvsFields {
  bool bitmap = false;
  std::string skinName;  // the .sbs file's base name for a bitmap scheme
  int orientation = 0;   // 0 horizontal, 1 vertical
  int tree = 0;          // 1: a tree menu
  int fadeTime = 0;      // a value to tell schemes apart by
};

// A .kvs file (first word 2) with the program's defaults and `fields`.
inline std::string KvsBytes(const KvsFields& fields) {
  MenuSettings s;
  s.schemeBlockKind = 2;
  s.hasBitmapScheme = fields.bitmap ? 1 : 0;
  s.skinName = fields.skinName;
  s.orientation = fields.orientation;
  s.verticalNoPopups = fields.tree;
  s.fadeTime = fields.fadeTime;
  platform::archive::ArchiveWriter w;
  SchemeFile::WriteBlock1(w, s);
  SchemeFile::WriteBlock2(w, s);
  return w.Take();
}

// Writes `bytes` (making the folders) and gives the file the time `seconds`.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes, std::int32_t seconds) {
  std::filesystem::create_directories(path.parent_path());
  platform::fs::WriteFileAtomic(path, bytes);
  platform::fs::SetModificationTime(path, std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::string bytes;
  platform::fs::ReadFile(path, bytes);
  return bytes;
}

inline std::int64_t SecondsOf(const std::filesystem::path& path) {
  const auto time = platform::fs::ModificationTime(path);
  return time ? std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count() : -1;
}

// A valid skin with the given components ({name, data, mime type}).
inline Skin MakeSkin(const std::string& guid, const std::string& name, std::vector<SkinComponent> components) {
  Skin skin;
  skin.guid = guid;
  skin.name = name;
  skin.components = std::move(components);
  return skin;
}

// Writes an empty known-scheme catalogue into `folder`, so that a
// repository can be made with it, and returns the folder.
inline std::filesystem::path EmptyCatalogue(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const char* name : {"kvsguid.tsv", "kvstags.tsv", "kvstaggroups.tsv"}) {
    platform::fs::WriteFileAtomic(folder / name, "");
  }
  return folder;
}

// The text of what `f` throws, or "no error".
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace skins::testing
