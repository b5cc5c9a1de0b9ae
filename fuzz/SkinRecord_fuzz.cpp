// Reads a skin whose stored snapshot and files are made of the fuzzer's
// bytes, as a damaged or hostile skin database would hand them over: the
// skin is read, turned into its scheme files, and applied to a document.
// The input is split in three at the first two bytes 0xFF 0x00: the
// snapshot, the style file (.kvs) and the bitmap scheme (.sbs).
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/MenuDocument.h"
#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "skins/SchemeConverter.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"

namespace fs = std::filesystem;

namespace {

constexpr char kGuid[] = "0123456789ABCDEF0123456789ABCDEF";

std::array<std::string, 3> Split(std::string_view bytes) {
  static constexpr std::string_view kSeparator("\xFF\x00", 2);
  std::array<std::string, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t at = i + 1 < parts.size() ? bytes.find(kSeparator) : std::string_view::npos;
    parts[i] = std::string(bytes.substr(0, at));
    bytes = at == std::string_view::npos ? std::string_view() : bytes.substr(at + kSeparator.size());
  }
  return parts;
}

SkinRepository& Repository() {
  static const platform::fs::TempFolder work(platform::fs::TempRoot() / "velliard-fuzz", "skin");
  static SkinRepository* repository = [] {
    for (const char* name : {"kvsguid.tsv", "kvstags.tsv", "kvstaggroups.tsv"}) {
      platform::fs::WriteFileAtomic(work.path() / name, "");
    }
    auto* r = new SkinRepository((work.path() / "skins").string(), {work.path().string()});
    // Thousands of runs a second: nothing needs to survive a crash here.
    sqlite3x::sqlite3_statement(r->GetConnection(), "PRAGMA synchronous = OFF").execute();
    Skin skin;
    skin.guid = kGuid;
    skin.name = "Fuzz";
    skin.components = {{"Fuzz.kvs", "kvs", "application/x-kvs", 1}, {"Fuzz.sbs", "sbs", "application/x-sbs", 1}};
    r->PutSkin(skin);
    return r;
  }();
  return *repository;
}

void Store(SkinRepository& repository, const char* sql, const std::string& bytes) {
  sqlite3x::sqlite3_statement update(repository.GetConnection(), sql);
  update.bind(1, bytes);
  update.execute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SkinRepository& repository = Repository();
  const std::array<std::string, 3> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  Store(repository, "UPDATE Skins SET snapshot = ?", parts[0]);
  Store(repository, "UPDATE Components SET data = ? WHERE name = 'Fuzz.kvs'", parts[1]);
  Store(repository, "UPDATE Components SET data = ? WHERE name = 'Fuzz.sbs'", parts[2]);

  const Skin skin = repository.Get(kGuid);
  try {
    SchemeConverter::ToScheme(skin);
  } catch (const std::exception&) {
  }
  SchemeDiskMapper::ReadBitmapPaths(parts[2]);
  Menu::Document document;
  SkinApplier applier(document, repository);
  try {
    applier.Apply(skin);
  } catch (const std::exception&) {
  }
  return 0;
}
